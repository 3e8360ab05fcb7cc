/*
 * Converts pictures between packed RGBA bytes, SDL surfaces and PNG data. Loading reads the whole
 * file, lets SDL_image decode it into a surface and copies that into an Image. Saving encodes into
 * memory first, through an SDL stream that writes to a vector, and only then opens the file.
 * Failures come back as an empty result or false, and the PNG functions also put the reason in
 * `error` when the caller passes one.
 */
#include "platform/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/render/SdlImage.h"

namespace cb {

Image::Image(int w, int h, Rgba fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // Uses the clamped members, since w and h may be negative; such a side becomes 0 and the image
    // has no pixels. Widening before the product avoids int overflow: 40000 by 40000 needs 6.4
    // billion bytes.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

Rgba Image::At(int x, int y) const {
    // Reading outside the picture gives a default Rgba, and Set ignores such positions, so callers
    // need not clip.
    if (!Contains(x, y)) return {};
    // Rows follow each other without padding, four bytes a pixel: in a picture 10 wide, (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p =
        &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba c) {
    if (!Contains(x, y)) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    // The rectangle is clipped to the picture: x = -2 with w = 5 fills columns 0 to 2. A width or
    // height of zero or less fills nothing.
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) Set(xx, yy, c);
}

namespace sdl {

SurfacePtr SurfaceFromImage(const Image& image) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide) return nullptr;
    // Wrap the RGBA bytes, then convert into a surface that owns its pixels in ARGB8888.
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!view) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);
    // The view only borrows the image's bytes, so freeing it leaves them alone. It is freed before
    // the result is looked at, which covers a failed conversion too; that one returns null.
    SDL_FreeSurface(view);
    return SurfacePtr(converted);
}

std::optional<Image> ImageFromSurface(SDL_Surface* surface) {
    if (!surface || surface->w <= 0 || surface->h <= 0) return std::nullopt;
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return std::nullopt;
    Image image(rgba->w, rgba->h);
    // Some surfaces, such as RLE-encoded ones, have readable pixels only while locked.
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because the surface's pitch may be larger than width * 4, while Image rows
    // are packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4],
                    src + static_cast<ptrdiff_t>(y) * rgba->pitch, static_cast<size_t>(image.width) * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

}  // namespace sdl

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// An SDL stream that appends everything written to it to a byte vector.
struct VectorStream {
    // Not owned: the vector must live until the stream is closed.
    std::vector<uint8_t>* out;
    size_t position = 0;
};

Sint64 StreamSize(SDL_RWops* rw) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    return static_cast<Sint64>(s->out->size());
}
Sint64 StreamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->position)
                                          : static_cast<Sint64>(s->out->size());
    Sint64 target = base + offset;
    // SDL_SetError returns -1, the failure value of a seek, and the position stays as it was. A
    // target past the end is accepted; the next write fills the gap with zeros.
    if (target < 0) return SDL_SetError("seek before the start of a memory stream");
    s->position = static_cast<size_t>(target);
    return target;
}
// The stream is for writing only, so a read reports that nothing was read.
size_t StreamRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
size_t StreamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    size_t n = size * count;
    // Grows only as far as needed, so a write after a backward seek overwrites bytes in place.
    // With 10 bytes held and position 8, writing 4 makes the size 12.
    if (s->position + n > s->out->size()) s->out->resize(s->position + n);
    std::memcpy(s->out->data() + s->position, data, n);
    s->position += n;
    // SDL counts the objects written here, not the bytes.
    return count;
}
int StreamClose(SDL_RWops* rw) {
    // Frees the stream object alone; the vector with the encoded bytes stays with EncodePng.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::optional<Image> DecodePng(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        SetError(error, "no image bytes");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        SetError(error, SDL_GetError());
        return std::nullopt;
    }
    // The 1 makes SDL_image close the stream on success and on failure, so no path below has to.
    // The format is detected from the content, so other formats that SDL_image supports can load
    // as well.
    sdl::SurfacePtr surface(IMG_Load_RW(rw, 1));
    if (!surface) {
        SetError(error, std::string("not a readable image: ") + IMG_GetError());
        return std::nullopt;
    }
    if (surface->w > kMaxImageSide || surface->h > kMaxImageSide) {
        SetError(error, "image larger than " + std::to_string(kMaxImageSide) + " pixels a side");
        return std::nullopt;
    }
    auto image = sdl::ImageFromSurface(surface.get());
    if (!image) SetError(error, std::string("cannot convert the image: ") + SDL_GetError());
    return image;
}

std::optional<std::vector<uint8_t>> EncodePng(const Image& image, std::string* error) {
    // The byte count is checked because SDL trusts the width, height and pitch it is given: with
    // too few bytes the encoder would read past the end of the vector.
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        SetError(error, "empty or malformed image");
        return std::nullopt;
    }
    if (image.width > kMaxImageSide || image.height > kMaxImageSide) {
        SetError(error, "image larger than " + std::to_string(kMaxImageSide) + " pixels a side");
        return std::nullopt;
    }
    // The surface borrows the image's bytes without copying, and the const_cast only satisfies
    // SDL's signature, since encoding just reads them.
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!view) {
        SetError(error, SDL_GetError());
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    VectorStream stream{&out};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(view);
        SetError(error, SDL_GetError());
        return std::nullopt;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = StreamSize;
    rw->seek = StreamSeek;
    rw->read = StreamRead;
    rw->write = StreamWrite;
    rw->close = StreamClose;
    // Points at a local variable, which is valid because the save call below closes the stream
    // before this function returns.
    rw->hidden.unknown.data1 = &stream;
    // The 1 closes the stream through StreamClose, whether or not encoding succeeds. The view is
    // still ours to free.
    int rc = IMG_SavePNG_RW(view, rw, 1);
    SDL_FreeSurface(view);
    if (rc != 0 || out.empty()) {
        SetError(error, std::string("PNG encoding failed: ") + IMG_GetError());
        return std::nullopt;
    }
    return out;
}

bool SavePng(const Image& image, const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto bytes = EncodePng(image, &why);
    if (!bytes) {
        SetError(error, why);
        return false;
    }
    // Opened only after encoding has succeeded, because truncation discards the old content: a
    // picture that cannot be encoded leaves an existing file untouched.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        SetError(error, "cannot open " + file.string() + " for writing");
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Closed before the check because buffered bytes may reach the disk only now, so an error such
    // as a full disk can first show here.
    out.close();
    if (!out) {
        SetError(error, "cannot write " + file.string());
        std::error_code ec;
        std::filesystem::remove(file, ec);  // no half-written picture left behind
        return false;
    }
    return true;
}

std::optional<Image> LoadPng(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + file.string());
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which DecodePng reports as having no image bytes.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto image = DecodePng(bytes, &why);
    // The reason is collected in a local string so that the file name can be put in front of it.
    if (!image) SetError(error, file.string() + ": " + why);
    return image;
}

}  // namespace cb
