// Conversions between Image and SDL surfaces, shared by the SDL parts of the render backend. Only
// engine-layer .cpp files include this; nothing outside src/platform sees SDL.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/render/Image.h"

namespace cb::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new ARGB8888 surface holding a copy of the image (the renderer's native layout).
SurfacePtr SurfaceFromImage(const Image& image);
// Any surface converted to an RGBA image.
std::optional<Image> ImageFromSurface(SDL_Surface* surface);

}  // namespace cb::sdl
