// Draws a laid-out canvas into a renderer: the node tree in hierarchy order (parents first, later
// siblings on top), each active node's enabled UI elements in component order. CanvasGroups fade
// their subtree (alphas multiply down the tree; a subtree at alpha 0 is skipped), RectMasks clip
// it (nested masks intersect). Canvas units become output pixels through the canvas's scale.
//
// Sprites and fonts come from the libraries set here, else from the current RenderSystem's.
// After every canvas, the node inspector (F12) draws over everything when it is shown.
#pragma once

#include <memory>

namespace cb {

class Canvas;
class FontLibrary;
class GameObject;
class Renderer;
class SpriteLibrary;
class UiDrawContext;
class UiNodeViewer;
class UiSystem;
struct InputEvent;

class UiRenderer {
public:
    explicit UiRenderer(UiSystem& ui);
    ~UiRenderer();

    void DrawCanvas(Canvas& canvas, Renderer& out);
    // After the last canvas: the inspector's outlines and panel.
    void DrawOverlay(Renderer& out);
    // Sees every input event the UI is offered (the inspector's F12 and pointer); never takes one.
    void Observe(const InputEvent& event);

    // Null: the current RenderSystem's.
    void SetLibraries(SpriteLibrary* sprites, FontLibrary* fonts);
    SpriteLibrary* sprites() const;
    FontLibrary* fonts() const;

    UiNodeViewer& inspector() { return *_inspector; }

private:
    void DrawNode(GameObject& node, UiDrawContext& ctx);
    UiSystem& _ui;
    SpriteLibrary* _sprites = nullptr;
    FontLibrary* _fonts = nullptr;
    std::unique_ptr<UiNodeViewer> _inspector;
};

}  // namespace cb
