// A tool for whoever lays out a screen: F12 in the window shows (and hides) outlines of every
// active UI node and a panel with the full path, the rectangle (canvas units) and the components of
// the node under the pointer — the path is what GameObject lookups in code take.
//
// It only watches the input the UI is offered (UiRenderer::Observe): pointers still reach the UI
// and the world as before. Drawn after every canvas.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

class FontLibrary;
class GameObject;
class Renderer;
struct InputEvent;

class UiNodeViewer {
public:
    static constexpr const char* kToggleKey = "F12";

    bool visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    // F12 (not a repeat) toggles; pointer events move the inspected point.
    void Observe(const InputEvent& event);
    void Draw(Renderer& out, FontLibrary* fonts);

    // The node under a screen pixel: the last drawn (top-most) active UI node whose rectangle holds
    // it, over every enabled canvas; null when none.
    static GameObject* NodeAt(Vec2 screenPixel);
    // "path", "rect x y w h", "components …" — the panel's lines.
    static std::vector<std::string> Describe(const GameObject& node);

    // Where the pointer was last seen, in pixels, and whether it was seen at all.
    Vec2 pointer() const { return _pointer; }
    bool hasPointer() const { return _hasPointer; }
    // Whether the last Draw found a node under the pointer, and its lines.
    const std::vector<std::string>& shownLines() const { return _shown; }

private:
    bool _visible = false;
    bool _hasPointer = false;
    Vec2 _pointer;
    std::vector<std::string> _shown;
};

}  // namespace cb
