// Between the world and the UI: a world point as the canvas sees it and back, through the camera
// that draws the world onto the same screen (floating numbers over a monster, a drop flying to a
// counter in the top bar, a tap on the map).
//
//   Vec2 at = WorldToCanvas(canvas, camera->ViewFor(PixelSizeOf(canvas)), monster.position().xy());
#pragma once

#include <cmath>

#include "platform/render/Camera2D.h"
#include "platform/ui/Canvas.h"

namespace cb {

// The pixel size of the screen the canvas is shown on.
inline PixelSize PixelSizeOf(const Canvas& canvas) {
    return {static_cast<int>(std::lround(canvas.screenSize().x)),
            static_cast<int>(std::lround(canvas.screenSize().y))};
}

inline Vec2 WorldToCanvas(const Canvas& canvas, const CameraView& view, Vec2 world) {
    return canvas.ScreenToCanvas(view.WorldToScreen(world));
}

inline Vec2 CanvasToWorld(const Canvas& canvas, const CameraView& view, Vec2 canvasPoint) {
    return view.ScreenToWorld(canvas.CanvasToScreen(canvasPoint));
}

}  // namespace cb
