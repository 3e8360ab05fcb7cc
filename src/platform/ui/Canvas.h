// The root of a screen's UI: a tree of RectTransform nodes drawn over the world, in hierarchy order
// (later siblings on top), canvases in `sortingOrder` (then in the order they were enabled).
//
// Canvas units: the canvas is laid out for a `referenceWidth` × `referenceHeight` (1080 × 1920)
// portrait screen and scaled to the window with one uniform factor that keeps the reference canvas
// inside it: scale = min(width / 1080, height / 1920) output pixels per canvas unit. On a portrait
// window (the game's shape, a phone's or the default 540 × 960) that is the width: the canvas is
// always 1080 units across and as tall as the window's shape makes it. A window wider than 9:16
// keeps the full 1920 units of height and grows the canvas sideways, so no screen is cut off.
// Origin at the bottom-left corner, y up; the canvas's own rectangle is (0, 0, size).
//
// The canvas's node may sit anywhere in the scene (the game keeps it under "Main Camera"); its
// Transform is ignored: screen-space UI does not move with the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class RectTransform;

class Canvas : public Component {
public:
    static void Register();

    float referenceWidth = 1080;
    float referenceHeight = 1920;
    int sortingOrder = 0;

    // The output it is shown on, in pixels; the UI system sets it every frame from the renderer's
    // output (and tests set it directly). Sizes that are not positive are ignored.
    void SetScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return _screen; }
    // Output pixels per canvas unit.
    float scaleFactor() const { return _scale; }
    // The canvas size in canvas units.
    Vec2 size() const { return _size; }
    // Counts size changes (the root rectangle's inputs).
    uint64_t sizeVersion() const { return _sizeVersion; }

    // Screen pixels (origin top-left, y down) ↔ canvas units (origin bottom-left, y up).
    Vec2 ScreenToCanvas(Vec2 pixel) const { return {pixel.x / _scale, (_screen.y - pixel.y) / _scale}; }
    Vec2 CanvasToScreen(Vec2 canvas) const { return {canvas.x * _scale, _screen.y - canvas.y * _scale}; }

    // The canvas node's RectTransform (added at Awake when the template has none).
    RectTransform* rectTransform() const;

    // Every enabled canvas, lowest sortingOrder first (ties: in the order they were enabled).
    static std::vector<Canvas*> Sorted();
    static const std::vector<Canvas*>& Live();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

private:
    void Recompute();
    Vec2 _screen{540, 960};
    float _scale = 0.5f;
    Vec2 _size{1080, 1920};
    uint64_t _sizeVersion = 1;
    uint64_t _enableOrder = 0;
};

}  // namespace cb
