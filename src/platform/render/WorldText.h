// A line of text standing in the world, such as a floating damage number: drawn at its object's
// position with a font from the font library, `fontSize` world units tall (times the transform's
// vertical scale), in `color`, with `anchor` choosing which point of the text box sits on the
// position, like a sprite's pivot: (0, 0) bottom-left, (0.5, 0.5) the centre, (1, 1) top-right. Texts are
// drawn after sprites and lines, by `order` and then by creation.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderList.h"

namespace cb {

class WorldText : public Component, public RenderListNode {
public:
    static void Register();

    std::string text;
    std::string font = std::string(kDefaultFontName);
    float fontSize = 0.5f;
    Color color = Color::White();
    Vec2 anchor{0.5f, 0.5f};
    int order = 0;

    void SetText(std::string t) { text = std::move(t); }

    void OnEnable() override;
    void OnDisable() override;
    ~WorldText() override;
};

}  // namespace cb
