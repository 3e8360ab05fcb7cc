/*
 * Opens fonts from bytes in memory through SDL_ttf and measures text with them. Find looks among
 * the kept fonts, then among the names known to be missing, and only then asks the source and
 * hands the bytes to Add. A Font owns its bytes and one face per pixel size; the measuring
 * functions get their face from Font::Face and answer zero when it is null.
 */
#include "platform/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "platform/log/Log.h"

namespace cb {

namespace {
uint64_t NextFontId() {
    // Ids start at 1, so none equals the 0 of a Font that has not been given one, and a font that
    // replaces another of the same name gets a new id.
    static std::atomic<uint64_t> next{1};
    return next++;
}

TTF_Font* OpenFace(const std::vector<uint8_t>& bytes, int pixelSize) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
    // The stream reads the bytes in place, so they must outlive the face. The 1 passed below hands
    // the stream to SDL_ttf, which closes it even when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // Face 0 of a collection file (.ttc) is the proportional face.
    return TTF_OpenFontIndexRW(rw, 1, pixelSize, 0);
}
}  // namespace

Font::~Font() {
    for (auto& [size, face] : _faces)
        if (face) TTF_CloseFont(face);
}

_TTF_Font* Font::Face(int pixelSize) const {
    if (pixelSize < 1 || pixelSize > FontLibrary::kMaxFontPixels) return nullptr;
    if (auto it = _faces.find(pixelSize); it != _faces.end()) return it->second;
    TTF_Font* face = OpenFace(_bytes, pixelSize);
    if (!face) Log::Warningf("Font \"{}\" cannot be opened at {} px: {}", _name, pixelSize, TTF_GetError());
    // A failure is stored as null too, so a size that cannot be opened is tried and reported once
    // per font.
    _faces[pixelSize] = face;
    return face;
}

FontLibrary::FontLibrary() {
    if (TTF_Init() == 0)
        _ttfReady = true;
    else
        Log::Errorf("Text rendering is unavailable: {}", TTF_GetError());
}

FontLibrary::~FontLibrary() {
    _fonts.clear();  // faces close before the library shuts down
    if (_ttfReady) TTF_Quit();
}

void FontLibrary::SetSource(AssetBytesSource source) {
    _source = std::move(source);
    // Names the old source lacked may exist in the new one, so they are asked for again. Fonts
    // already loaded stay.
    _missing.clear();
}

const Font* FontLibrary::Add(std::string name, std::vector<uint8_t> bytes) {
    if (!_ttfReady) return nullptr;
    // Opening once at a common size proves the bytes are a font before they are kept.
    TTF_Font* probe = OpenFace(bytes, 16);
    if (!probe) {
        Log::Warningf("Font \"{}\" cannot be read: {}", name, TTF_GetError());
        _missing.emplace(name, true);
        return nullptr;
    }
    TTF_CloseFont(probe);
    auto font = std::unique_ptr<Font>(new Font());
    font->_name = name;
    font->_id = NextFontId();
    font->_bytes = std::move(bytes);
    const Font* raw = font.get();
    _missing.erase(name);
    // Adding a name that is already kept destroys the earlier Font and closes its faces, so
    // pointers to it must no longer be used.
    _fonts[name] = std::move(font);
    return raw;
}

const Font* FontLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = _fonts.find(name); it != _fonts.end()) return it->second.get();
    if (_missing.find(name) != _missing.end()) return nullptr;
    std::optional<std::vector<uint8_t>> bytes;
    if (_source) bytes = _source(name);
    if (!bytes) {
        Log::Warningf("Font \"{}\" is not in the resources", name);
        _missing.emplace(std::string(name), true);
        return nullptr;
    }
    return Add(std::string(name), std::move(*bytes));
}

TextSize FontLibrary::Measure(const Font& font, int pixelSize, std::string_view text) {
    TextSize size;
    TTF_Font* face = font.Face(pixelSize);
    // Empty text measures 0 by 0, not one line high; LineHeight gives the height without text.
    if (!face || text.empty()) return size;
    // A string_view need not end in a zero byte, which SDL_ttf expects.
    std::string copy(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(face, copy.c_str(), &w, &h) == 0) {
        size.width = w;
        size.height = h;
    }
    return size;
}

int FontLibrary::GlyphAdvance(const Font& font, int pixelSize, char32_t codepoint) {
    TTF_Font* face = font.Face(pixelSize);
    if (!face) return 0;
    int advance = 0;
    if (TTF_GlyphMetrics32(face, static_cast<Uint32>(codepoint), nullptr, nullptr, nullptr, nullptr,
                           &advance) != 0)
        return 0;
    // Kerning between neighbouring characters is not included, so a sum of advances can differ
    // from Measure's width.
    return advance;
}

int FontLibrary::LineHeight(const Font& font, int pixelSize) {
    TTF_Font* face = font.Face(pixelSize);
    return face ? TTF_FontHeight(face) : 0;
}

}  // namespace cb
