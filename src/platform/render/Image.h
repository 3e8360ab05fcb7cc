// A picture in memory: 8-bit RGBA pixels, top row first. Sprites are decoded into it, screenshots
// are read back into it, and the PNG helpers turn it into bytes or files and back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cb {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes: r, g, b, a

    Image() = default;
    Image(int w, int h, Rgba fill = {});

    bool empty() const { return width <= 0 || height <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Out-of-range positions read as transparent black and ignore writes.
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba c);
    void FillRect(int x, int y, int w, int h, Rgba c);
};

// Largest side a decoded or encoded picture may have; bigger ones are refused as damaged.
inline constexpr int kMaxImageSide = 8192;

// PNG (or any format the image decoder knows) to pixels. On failure returns nothing and, when
// `error` is given, a one-line reason.
std::optional<Image> DecodePng(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<std::vector<uint8_t>> EncodePng(const Image& image, std::string* error = nullptr);

// Files. SavePng writes the whole file or reports why it could not.
bool SavePng(const Image& image, const std::filesystem::path& file, std::string* error = nullptr);
std::optional<Image> LoadPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace cb
