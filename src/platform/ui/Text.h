// A text on a UI node, drawn with the packed font at its final pixel size (fontSize canvas units ×
// the canvas scale, so it is crisp at any window size), broken into lines to the node's width (see
// TextLayout.h for the rules: Chinese between any two characters, Latin at spaces), with
// <color=#RRGGBB>…</color> tags when `richText`.
//
//   { "type": "Text", "text": "Hello", "fontSize": 40, "color": [1, 1, 1, 1], "alignment": 4,
//     "wrap": true, "richText": true, "lineSpacing": 1, "overflow": 0, "font": "wqy-microhei" }
//
// alignment: 0 upper left, 1 upper centre, 2 upper right, 3 middle left, 4 middle centre,
//            5 middle right, 6 lower left, 7 lower centre, 8 lower right.
// overflow:  0 lines past the rectangle are drawn anyway, 1 they are clipped to it.
// lineSpacing multiplies the font's line height.
//
// The laid-out lines are kept in the component and laid out again only when the text, the font,
// the pixel size, the wrapping width or the rich-text flag changes; the renderer keeps each
// rasterised line (by font, size and content) while it is shown. Colour is applied when drawing,
// so colour and alpha changes (fades) never lay out or rasterise again.
//
// A turned node's text is placed with the node but drawn upright (the renderer draws text lines
// unturned); scaled nodes draw their text at the scaled pixel size.
//
// Unlike images, texts are not raycast targets unless asked (`raycastTarget`: true), so labels
// over the playfield do not stop the joystick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace cb {

class Font;
class FontLibrary;

class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft = 0,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };
    enum class Overflow { Overflow = 0, Clip = 1 };

    static void Register();

    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 40;  // canvas units
    Alignment alignment = Alignment::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    Overflow overflow = Overflow::Overflow;
    std::string font{"wqy-microhei"};

    void Draw(UiDrawContext& ctx) override;

    // Size the text wants in canvas units: the widest line and the lines' height, laid out at
    // fontSize pixels; wrapped to `maxWidth` canvas units when given (> 0) and `wrap` is on.
    // Zero when the font cannot be found.
    Vec2 PreferredSize(float maxWidth = 0);

    // --- what the last draw laid out (tests and tools) ---
    const std::vector<TextLine>& lines() const { return _lines; }
    int pixelSize() const { return _key.pixelSize; }
    // Times the text was laid out.
    uint64_t layoutCount() const { return _layoutCount; }

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        int widthPx = 0;  // 0: not wrapped
        bool richText = true;
        bool operator==(const Key&) const = default;
    };
    const Font* ResolveFont(FontLibrary* fonts);
    void LayOut(const Key& key);

    Key _key;
    std::vector<TextLine> _lines;
    int _lineHeight = 0;  // pixels, of the font at the laid-out size
    uint64_t _layoutCount = 0;
    std::string _fontName;
    FontLibrary* _fontLibrary = nullptr;
    const Font* _font = nullptr;
};

}  // namespace cb
