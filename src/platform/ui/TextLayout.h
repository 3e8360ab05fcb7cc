// Breaking a UI text into lines, with its colour tags. Pure text work in pixels: the caller gives
// the width of each character (from the font at the size it will be drawn) and the line width.
//
// Rich text: <color=#RRGGBB>…</color> and <color=#RRGGBBAA>…</color>, nestable; a tag that does not
// parse is kept as plain text. A tag's colour stays on the characters it covers, so a coloured span
// broken over two lines is coloured on both.
//
// Line breaking (when a width is given):
//  - "\n" always starts a new line;
//  - Latin text breaks at spaces (the spaces at the break are dropped), and a word longer than the
//    line breaks between its characters;
//  - Chinese (any CJK character, kana, hangul, full-width forms) breaks between any two characters,
//    and between a CJK character and Latin text;
//  - never before closing punctuation ("，。！？、；：）」』》…" and ",.!?;:)") nor after opening
//    punctuation ("（「『《“‘" and "(") — unless a single character does not fit, when the
//    punctuation hangs past the line's end rather than start a line alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

// A piece of one line in one colour. `color` is empty where no tag applies (the text's own colour).
struct TextRun {
    std::string text;  // UTF-8
    std::optional<Color> color;
    float x = 0;      // left edge from the line's start, pixels (filled by the caller's measure)
    float width = 0;  // pixels
    bool operator==(const TextRun& o) const { return text == o.text && color == o.color; }
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;  // pixels, trailing spaces not counted
    std::string Plain() const;
};

// Width in pixels of one character (a Unicode code point).
using CharAdvance = std::function<float(char32_t)>;

struct TextLayoutOptions {
    bool richText = true;
    float maxWidth = 0;  // pixels; 0 or less: no wrapping (only "\n" breaks)
};

// The lines of `source`. Every run's x and width come from summing `advance`.
std::vector<TextLine> BreakTextLines(std::string_view source, const TextLayoutOptions& options,
                                     const CharAdvance& advance);

// Whether a code point breaks like Chinese (between any two characters).
bool IsCjkBreakable(char32_t c);
// Characters that must not start a line / must not end one.
bool IsClosingPunctuation(char32_t c);
bool IsOpeningPunctuation(char32_t c);

// "#RRGGBB" or "#RRGGBBAA" → a colour; empty for anything else.
std::optional<Color> ParseHexColor(std::string_view hex);

}  // namespace cb
