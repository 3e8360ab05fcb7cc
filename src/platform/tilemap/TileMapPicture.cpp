/*
 * Paints a tile map into an image by blending one small square per occupied cell, layer after
 * layer. DrawTileMapPicture picks the layers, then walks their cells and takes each square from a
 * cache local to the call, keyed by the stored gid. A missing square is filled from the tile's
 * colour, read by ParseTiledColor, or made from its picture by ScaleDown and then ApplyFlips, or
 * filled with the fallback. Over then mixes the square into what earlier layers left in the image,
 * so layer order decides the result.
 */
#include "platform/tilemap/TileMapPicture.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/tilemap/TileMap.h"

namespace cb {

namespace {

// Gives -1 for anything but a hex digit, which is how ParseTiledColor notices malformed text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The picture's part under each pixel of an n × n square, averaged with the alpha as weight.
std::vector<Rgba> ScaleDown(const Image& picture, int n) {
    std::vector<Rgba> square(static_cast<size_t>(n * n));
    for (int by = 0; by < n; ++by) {
        const int y0 = by * picture.height / n;
        // At least one row is read even when the picture is smaller than the square, so `count` is
        // never 0. With height 2 and n = 4, target rows 0 and 1 both read source row 0, and rows 2
        // and 3 read source row 1.
        const int y1 = std::max(y0 + 1, (by + 1) * picture.height / n);
        for (int bx = 0; bx < n; ++bx) {
            const int x0 = bx * picture.width / n;
            const int x1 = std::max(x0 + 1, (bx + 1) * picture.width / n);
            uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const Rgba c = picture.At(x, y);
                    // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                    // average. One opaque red pixel and one fully transparent pixel give full red
                    // with alpha 128.
                    r += uint64_t{c.r} * c.a;
                    g += uint64_t{c.g} * c.a;
                    b += uint64_t{c.b} * c.a;
                    a += c.a;
                    ++count;
                }
            }
            Rgba out;
            // The colour sums are divided by `a`, so a fully transparent part must skip this.
            // Adding half the divisor rounds to nearest.
            if (a > 0) {
                out.r = static_cast<uint8_t>((r + a / 2) / a);
                out.g = static_cast<uint8_t>((g + a / 2) / a);
                out.b = static_cast<uint8_t>((b + a / 2) / a);
                out.a = static_cast<uint8_t>((a + count / 2) / count);
            }
            square[static_cast<size_t>(by * n + bx)] = out;
        }
    }
    return square;
}

// Tiled turns a tile over its diagonal first, then mirrors it; each step undoes itself, so a
// drawn pixel reads its source by mirroring and then turning back.
std::vector<Rgba> ApplyFlips(const std::vector<Rgba>& square, int n, uint32_t stored) {
    const bool h = (stored & TileFlags::kFlipHorizontal) != 0;
    const bool v = (stored & TileFlags::kFlipVertical) != 0;
    const bool d = (stored & TileFlags::kFlipDiagonal) != 0;
    if (!h && !v && !d) return square;
    std::vector<Rgba> out(square.size());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int sx = h ? n - 1 - x : x;
            int sy = v ? n - 1 - y : y;
            // The swap has to follow the mirroring. With n = 4 and the horizontal and diagonal
            // bits set, pixel (0, 1) mirrors to (3, 1) and then reads column 1, row 3.
            if (d) std::swap(sx, sy);
            out[static_cast<size_t>(y * n + x)] = square[static_cast<size_t>(sy * n + sx)];
        }
    }
    return out;
}

// `top` with its alpha scaled by `opacity` laid over `bottom`.
Rgba Over(Rgba top, Rgba bottom, float opacity) {
    const auto a = static_cast<uint32_t>(std::clamp(top.a * opacity, 0.0f, 255.0f) + 0.5f);
    // Returning here also keeps `outA` above 0 for the divisions below.
    if (a == 0) return bottom;
    // Example: a = 128 over an opaque bottom gives under = 127 and outA = 255, so white over black
    // comes out as 128.
    const uint32_t under = bottom.a * (255 - a) / 255;  // how much of the bottom shows through
    const uint32_t outA = a + under;
    auto channel = [&](uint8_t t, uint8_t b) {
        return static_cast<uint8_t>((t * a + b * under + outA / 2) / outA);
    };
    return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b),
            static_cast<uint8_t>(outA)};
}

}  // namespace

bool ParseTiledColor(const std::string& text, Rgba& out) {
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Held as alpha, red, green, blue. Six digits start at index 1 and leave alpha at 255:
    // "#336699" becomes {255, 51, 102, 153}. `out` is written only once every digit has passed.
    uint8_t bytes[4] = {255, 0, 0, 0};
    const size_t first = hex.size() == 8 ? 0 : 1;
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[first + i] = static_cast<uint8_t>(high * 16 + low);
    }
    out = {bytes[1], bytes[2], bytes[3], bytes[0]};
    return true;
}

Image DrawTileMapPicture(const TileMap& map, const TileMapPictureOptions& options,
                         const TilePictureSource& pictures) {
    const int n = std::max(1, options.pixelsPerTile);
    const int width = std::min(map.width() * n, kMaxImageSide);
    const int height = std::min(map.height() * n, kMaxImageSide);
    Image image(std::max(width, 0), std::max(height, 0), options.background);
    if (image.empty()) return image;

    std::vector<const TileLayer*> layers;
    if (options.layers.empty()) {
        for (const TileLayer& layer : map.tileLayers()) layers.push_back(&layer);
    } else {
        for (const std::string& name : options.layers)
            if (const TileLayer* layer = map.FindTileLayer(name)) layers.push_back(layer);
    }

    // One square per stored gid (flip bits included): maps repeat a handful of tiles.
    std::map<uint32_t, std::vector<Rgba>> squares;
    // The returned reference stays valid while more squares are added, because std::map does not
    // move its elements.
    auto squareOf = [&](uint32_t stored) -> const std::vector<Rgba>& {
        auto it = squares.find(stored);
        if (it != squares.end()) return it->second;
        const uint32_t gid = TileFlags::Gid(stored);
        std::vector<Rgba> square;
        Rgba colour;
        const Tileset::Tile* data = map.TileData(gid);
        const Image* picture = pictures ? pictures(gid) : nullptr;
        // A colour that does not parse falls through to the picture. Flips are not needed for a
        // square of one colour.
        if (data && data->properties.Has("color") &&
            ParseTiledColor(data->properties.GetString("color"), colour)) {
            square.assign(static_cast<size_t>(n * n), colour);
        } else if (picture && !picture->empty()) {
            square = ApplyFlips(ScaleDown(*picture, n), n, stored);
        } else {
            square.assign(static_cast<size_t>(n * n), options.fallback);
        }
        return squares.emplace(stored, std::move(square)).first->second;
    };

    for (const TileLayer* layer : layers) {
        if (!layer->visible) continue;
        const TileBounds area = layer->area();
        // A layer's area may reach beyond the map, so only the overlap is walked.
        for (int y = std::max(area.yMin, 0); y < std::min(area.yMax, map.height()); ++y) {
            for (int x = std::max(area.xMin, 0); x < std::min(area.xMax, map.width()); ++x) {
                const uint32_t stored = layer->StoredAt({x, y});
                // Tested without the flip bits, so a stored value holding nothing else counts as
                // no tile.
                if (TileFlags::Gid(stored) == 0) continue;
                const std::vector<Rgba>& square = squareOf(stored);
                // Cell rows count upwards but image rows downwards. In a map 3 cells high with n =
                // 4, row 2 starts at pixel row 0 and row 0 at pixel row 8.
                const int left = x * n, top = (map.height() - 1 - y) * n;
                for (int py = 0; py < n; ++py)
                    for (int px = 0; px < n; ++px)
                        image.Set(left + px, top + py,
                                  Over(square[static_cast<size_t>(py * n + px)],
                                       image.At(left + px, top + py), layer->opacity));
            }
        }
    }
    return image;
}

}  // namespace cb
