// Pictures of a headless engine's UI for screenshot tests: a software renderer (540 × 960 unless
// told otherwise) attached to the UI system, with the archive's fonts and sprites, drawing one
// frame into a PNG that is read back. ScreenRect and Count check that a node is drawn where its
// rectangle is. Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiGeometry.h"

namespace cb {
class Archive;
class Engine;
class GameObject;
class InputSystem;
class UiSystem;
}  // namespace cb

namespace cb::test {

class TempDir;

class UiShot {
public:
    // A playfield-like green behind the UI.
    static constexpr Color kFieldGreen{0.16f, 0.30f, 0.22f, 1};

    // Draws `ui` (which takes its pointer input from `input`, when given) with the archive's fonts
    // and sprites; `clear` is the colour behind everything (the renderer's own when unset).
    UiShot(Engine& engine, Archive& archive, UiSystem& ui, InputSystem* input,
           std::optional<Color> clear = kFieldGreen, PixelSize size = {540, 960});
    ~UiShot();
    UiShot(const UiShot&) = delete;
    UiShot& operator=(const UiShot&) = delete;

    // Runs one frame of 1/60 s, saves its picture as `name` in `dir` and returns it.
    Image Shoot(const TempDir& dir, const std::string& name);
    // The same for any engine and renderer (a fixture that draws more than the UI).
    static Image ShootFrame(Engine& engine, RenderSystem& render, const TempDir& dir,
                            const std::string& name);

    RenderSystem& render() { return *_render; }

    // The node's rectangle in screen pixels (origin top-left).
    static UiRect ScreenRect(const GameObject* node);
    // Pixels inside `r` for which `pred(colour)` holds.
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
        return n;
    }

private:
    Engine& _engine;
    UiSystem& _ui;
    std::unique_ptr<RenderSystem> _render;
};

}  // namespace cb::test
