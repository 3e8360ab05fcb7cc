// Blending pictures and flat colours straight into a 32-bit picture in memory (0xAARRGGBB words,
// the software renderer's own layout), with the same pixels as SDL's software renderer gives for
// the same draw: the same nearest-pixel sampling of a stretched picture (also when a clip cuts
// it), the same order of tint, fade and premultiply, every step rounded down. The loops divide by
// 255 with a shift and handle four pixels at a time; fully transparent runs are skipped.
//
// Nothing here knows SDL: the renderer hands over plain pixel memory.
#pragma once

#include <cstdint>

#include "platform/render/Renderer.h"

namespace cb::soft {

// Pixels a row at a time; `pitch` is in pixels (words), not bytes.
struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

struct Picture {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// Multiplies the picture's colour and alpha (255 = unchanged).
struct Tint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool none() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Over: blended over what is there (the picture's alpha times the tint's); Add: colour × alpha
// added onto it (flashes, glows); Copy: replaces it (the colour still tinted), for pictures known
// to be opaque.
enum class Mix { Over, Add, Copy };

// The part `from` of `picture` stretched onto `to` (nearest pixel), cut by `clip` (which lies
// inside the target), mixed with what is there. `from` must lie inside the picture.
void BlendPicture(const Target& target, const RectI& clip, const Picture& picture, const RectI& from,
                  const RectI& to, Tint tint, Mix mix = Mix::Over);

// Whether BlendPicture samples a stretch onto `to` as if it were drawn whole — true unless the
// clip cuts a stretch lying inside the target, which shifts the samples. Then a copy made once
// with StretchOnto can stand in for the picture (BlendStretched).
bool StretchesWhole(const Target& target, const RectI& clip, const RectI& to);
// The part `from` of `picture` stretched onto `w` × `h` words at `out` (nearest pixel).
void StretchOnto(const Picture& picture, const RectI& from, int w, int h, uint32_t* out);
// What BlendPicture draws for a stretch onto `to` that StretchesWhole, from the stretched copy.
void BlendStretched(const Target& target, const RectI& clip, const Picture& stretched, const RectI& to,
                    Tint tint, Mix mix = Mix::Over);

// `area` (inside the target) blended with a flat colour at part alpha.
void BlendFill(const Target& target, const RectI& area, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Processors with 256-bit integer vectors get loops eight pixels wide (the same pixels); off
// (for tests) runs the four-pixel loops everywhere. On when the processor has them.
void UseWideLoops(bool on);
bool WideLoops();

// The intersection of two rectangles; false when it is empty.
bool Intersect(const RectI& a, const RectI& b, RectI* out);

}  // namespace cb::soft
