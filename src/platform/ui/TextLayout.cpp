/*
 * Turns a UTF-8 string into lines made of coloured runs with measured widths. BreakTextLines first
 * decodes the source into glyphs, taking out colour tags and noting each glyph's bytes and palette
 * entry, then measures the glyphs, and last walks them to choose where lines end. Its emit lambda
 * builds each finished line, starting a new run where the palette entry changes. The functions
 * before it decode and classify characters and parse the tags' colours.
 */
#include "platform/ui/TextLayout.h"

#include <cstdint>

namespace cb {

namespace {

// A character that remains once the tags are out. It keeps its byte range in the source, so runs
// copy the original bytes, and malformed ones pass through unchanged although cp reads U+FFFD.
struct Glyph {
    char32_t cp = 0;
    uint32_t byteStart = 0;
    uint32_t byteLen = 0;
    int colour = -1;  // index into the palette, -1: the text's own colour
    bool newline = false;
};

// One code point from `s` at `i`; malformed bytes read as U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view s, size_t i, uint32_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Checks the bounds before reading, so at() may only be used for an offset that cont() has
    // accepted. A sequence cut off by the end of the string therefore falls through to the last
    // return.
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    // For the bytes C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        len = 2;
        return (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        len = 3;
        return (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        len = 4;
        return (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    }
    // Advancing by a single byte lets a valid character right after the bad byte still be read.
    len = 1;
    return 0xFFFD;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool CanBreakBefore(const Glyph& prev, const Glyph& cur) {
    if (IsSpace(cur.cp)) return false;  // breaks come after spaces
    // Must come before the CJK test, because marks such as 0x3002 also lie in the ranges of
    // IsCjkBreakable and would be allowed to start a line. It also wins over a space before the
    // mark.
    if (IsClosingPunctuation(cur.cp) || IsOpeningPunctuation(prev.cp)) return false;
    if (IsSpace(prev.cp)) return true;
    return IsCjkBreakable(cur.cp) || IsCjkBreakable(prev.cp);
}

}  // namespace

bool IsCjkBreakable(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, CJK punctuation, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x2FFFF);  // extension planes
}

bool IsClosingPunctuation(char32_t c) {
    switch (c) {
        case ',':
        case '.':
        case '!':
        case '?':
        case ';':
        case ':':
        case ')':
        case ']':
        case '}':
        case '%':
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1B:
        case 0xFF1A:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x300B:
        case 0x3009:
        case 0x3011:
        case 0x3015:
        case 0x201D:
        case 0x2019:
        case 0x2026:
        case 0xFF0E:
        case 0xFF5D:
        case 0xFF3D:
            return true;
        default:
            return false;
    }
}

bool IsOpeningPunctuation(char32_t c) {
    switch (c) {
        case '(':
        case '[':
        case '{':
        case 0xFF08:
        case 0x300C:
        case 0x300E:
        case 0x300A:
        case 0x3008:
        case 0x3010:
        case 0x3014:
        case 0x201C:
        case 0x2018:
        case 0xFF5B:
        case 0xFF3B:
            return true;
        default:
            return false;
    }
}

std::optional<Color> ParseHexColor(std::string_view hex) {
    // Only lengths 7 and 9 pass, so the digits come in full pairs and the loop below stays inside
    // the string.
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    // Seven characters fill three channels and leave alpha at 1; nine fill all four. "#FF8000"
    // gives 1, about 0.502 and 0.
    for (size_t k = 0; k * 2 + 1 < hex.size(); ++k) {
        int hi = HexDigit(hex[1 + k * 2]), lo = HexDigit(hex[2 + k * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

std::string TextLine::Plain() const {
    std::string s;
    for (const TextRun& r : runs) s += r.text;
    return s;
}

std::vector<TextLine> BreakTextLines(std::string_view source, const TextLayoutOptions& options,
                                     const CharAdvance& advance) {
    // Characters with their colours; tags are taken out.
    std::vector<Glyph> glyphs;
    // Entries stay after their tag closes, because glyphs refer to them by index. The stack holds
    // the indices of the tags still open, so closing an inner tag brings back the outer colour.
    std::vector<Color> palette;
    std::vector<int> stack;
    glyphs.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        if (options.richText && source[i] == '<') {
            std::string_view rest = source.substr(i);
            if (rest.starts_with("<color=")) {
                size_t close = rest.find('>');
                if (close != std::string_view::npos) {
                    // In "<color=#FF0000>" the bracket is at 14, so the 7 characters after the
                    // equals sign are parsed and i moves on by 15. If parsing fails, the "<"
                    // becomes an ordinary glyph and the rest of the tag follows it as text.
                    if (auto c = ParseHexColor(rest.substr(7, close - 7))) {
                        palette.push_back(*c);
                        stack.push_back(static_cast<int>(palette.size()) - 1);
                        i += close + 1;
                        continue;
                    }
                }
            } else if (rest.starts_with("</color>") && !stack.empty()) {
                stack.pop_back();
                i += 8;
                continue;
            }
        }
        Glyph g;
        g.byteStart = static_cast<uint32_t>(i);
        g.cp = DecodeUtf8(source, i, g.byteLen);
        g.colour = stack.empty() ? -1 : stack.back();
        g.newline = g.cp == '\n';
        // Carriage returns are dropped, so "\r\n" makes one line break and no stray glyph.
        if (g.cp != '\r') glyphs.push_back(g);
        i += g.byteLen;
    }

    std::vector<float> adv(glyphs.size(), 0.0f);
    for (size_t k = 0; k < glyphs.size(); ++k)
        if (!glyphs[k].newline) adv[k] = advance(glyphs[k].cp);

    std::vector<TextLine> lines;
    // Takes the glyphs from start up to but not including end. An empty range still adds a line
    // without runs, so blank lines keep their place.
    auto emit = [&](size_t start, size_t end) {
        while (end > start && IsSpace(glyphs[end - 1].cp)) --end;  // trailing spaces are not drawn
        TextLine line;
        float x = 0;
        for (size_t k = start; k < end; ++k) {
            const Glyph& g = glyphs[k];
            // The test for no runs comes first, so glyphs[k - 1] is not read at index 0. Palette
            // indices are compared, not colours, so two neighbouring tags of the same colour still
            // make two runs.
            if (line.runs.empty() || glyphs[k - 1].colour != g.colour || k == start) {
                TextRun run;
                run.x = x;
                if (g.colour >= 0) run.color = palette[static_cast<size_t>(g.colour)];
                line.runs.push_back(std::move(run));
            }
            TextRun& run = line.runs.back();
            run.text.append(source.substr(g.byteStart, g.byteLen));
            run.width += adv[k];
            x += adv[k];
        }
        line.width = x;
        lines.push_back(std::move(line));
    };

    // Lines.
    const bool wrap = options.maxWidth > 0;
    size_t lineStart = 0;
    float width = 0;
    size_t lastBreak = 0;  // > lineStart when the line may be broken before that character
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.newline) {
            emit(lineStart, i);
            lineStart = i + 1;
            width = 0;
            lastBreak = 0;
            continue;
        }
        // Noted before the width test, so that a break right in front of the glyph that does not
        // fit can be used.
        if (i > lineStart && CanBreakBefore(glyphs[i - 1], g)) lastBreak = i;
        // Spaces may run past the end because emit trims them, yet they count in width. With
        // glyphs 10 wide and a limit of 50, "abc defg" overflows at "e", goes back to the break
        // before "d" and gives "abc" and "defg". The first glyph of a line is accepted however
        // wide it is.
        if (wrap && i > lineStart && !IsSpace(g.cp) && width + adv[i] > options.maxWidth) {
            size_t at = 0;
            if (lastBreak > lineStart)
                at = lastBreak;
            else if (!IsClosingPunctuation(g.cp))
                at = i;  // no place to break: a word longer than the line breaks here
            // False when at is still 0, which is the case of closing punctuation without an
            // earlier break.
            if (at > lineStart) {
                emit(lineStart, at);
                lineStart = at;
                width = 0;
                lastBreak = 0;
                // The loop's increment brings i back to at. Since at is greater than lineStart, it
                // is at least 1 here, and each new line starts further on, so the loop ends.
                i = at - 1;  // lay the rest out again from the new line's start
                continue;
            }
            // closing punctuation with nowhere to go: it hangs past the end
        }
        width += adv[i];
    }
    // Runs even when no glyphs are left: an empty source gives one empty line, and a final newline
    // gives an empty last line. Text::Draw and Text::PreferredSize count on at least one line.
    emit(lineStart, glyphs.size());
    return lines;
}

}  // namespace cb
