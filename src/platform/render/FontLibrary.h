// Fonts by name, opened from bytes (the archive holds "wqy-microhei", one file covering Latin and
// CJK). A font is opened once per pixel size on first use. Text is measured and drawn in pixels.
//
// A name the source does not have, or whose bytes are not a font, is reported once as a warning
// and then answered with null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/SpriteLibrary.h"

struct _TTF_Font;

namespace cb {

// The font the game ships with.
inline constexpr std::string_view kDefaultFontName = "wqy-microhei";

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return _name; }
    uint64_t id() const { return _id; }

    // Engine layer only: the opened face at a pixel size (1 … kMaxFontPixels), or null.
    _TTF_Font* Face(int pixelSize) const;

private:
    friend class FontLibrary;
    Font() = default;
    std::string _name;
    uint64_t _id = 0;
    std::vector<uint8_t> _bytes;  // the face reads from these for as long as it is open
    mutable std::map<int, _TTF_Font*> _faces;
};

struct TextSize {
    int width = 0;
    int height = 0;
};

class FontLibrary {
public:
    static constexpr int kMaxFontPixels = 512;

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    void SetSource(AssetBytesSource source);
    // Opens and keeps a font from bytes directly; null (and a warning) when they are not a font.
    const Font* Add(std::string name, std::vector<uint8_t> bytes);
    const Font* Find(std::string_view name);

    // Size of one line of UTF-8 text at a pixel size; zero when the font cannot do it.
    static TextSize Measure(const Font& font, int pixelSize, std::string_view text);
    // How far the pen moves after one character at a pixel size (0 when the font lacks it or
    // cannot open at that size); for breaking text into lines without measuring every prefix.
    static int GlyphAdvance(const Font& font, int pixelSize, char32_t codepoint);
    // Height of one rendered line at a pixel size (the height of Measure's result); 0 when the font
    // cannot open at that size.
    static int LineHeight(const Font& font, int pixelSize);

private:
    AssetBytesSource _source;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> _fonts;
    std::map<std::string, bool, std::less<>> _missing;
    bool _ttfReady = false;
};

}  // namespace cb
