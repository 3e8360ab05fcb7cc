// Texts drawn offscreen with the game's font: ink inside the node's rectangle, lines wrapped to its
// width at the final pixel size, colour tags drawn in their colours, clipped overflow, and the laid
// out lines kept until the text, its size or the window's scale changes.
#include <gtest/gtest.h>

#include "UiDrawFixture.h"
#include "platform/render/FontLibrary.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::CountPixels;
using test::UiScene;

// One bright channel is enough, so coloured text counts as well as white. Faint edge pixels at 100
// or below do not.
bool Ink(Rgba c) {
    return c.r > 100 || c.g > 100 || c.b > 100;
}
// The low green and blue limits keep white out: no pixel can pass both this and Whitish.
bool Reddish(Rgba c) {
    return c.r > 150 && c.g < 80 && c.b < 80;
}
bool Whitish(Rgba c) {
    return c.r > 150 && c.g > 150 && c.b > 150;
}

// The rectangle and size are canvas units, and the null parent is passed on to the scene's Add.
// Alignment, wrapping, overflow and colour keep their defaults, so a test that needs others sets
// them before drawing the frame it examines.
Text* AddText(UiScene& scene, const char* name, UiRect rect, const char* s, int size = 40) {
    auto* t = scene.Add<Text>(name, nullptr, rect);
    t->text = s;
    t->fontSize = size;
    return t;
}

TEST(UiTextTest, EnglishAndChineseInkStaysInsideTheRectangle) {
    struct Case {
        const char* what;
        const char* text;
        Text::Alignment alignment;
    };
    const Case cases[] = {
        {"English centred", "Hello, world", Text::Alignment::MiddleCenter},
        {"Chinese upper left", "你好，世界", Text::Alignment::UpperLeft},
        {"mixed lower right", "金币 Gold 100", Text::Alignment::LowerRight},
        {"wrapped Chinese", "这是一个很长的中文句子，用来测试自动换行是否正确", Text::Alignment::MiddleLeft},
    };
    // A new scene for each case, so that ink from an earlier label cannot enter the whole-window
    // count.
    for (const Case& c : cases) {
        UiScene scene;
        // canvas (100, 1000, 600, 300) → px x 50…350, y 960 − 650 = 310 … 460
        Text* t = AddText(scene, "Label", {100, 1000, 600, 300}, c.text);
        t->alignment = c.alignment;
        Image p = scene.Frame();
        const int inside = CountPixels(p, 50, 310, 350, 460, Ink);
        // Without this lower bound a text that drew nothing would pass, since the comparison below
        // would be 0 == 0.
        EXPECT_GT(inside, 100) << c.what;
        EXPECT_EQ(CountPixels(p, 0, 0, 540, 960, Ink), inside) << c.what << ": ink outside the rectangle";
        EXPECT_EQ(t->pixelSize(), 20) << "40 canvas units on a half-size window";
        // Line widths are in window pixels: 600 canvas units × 0.5 = 300.
        for (const TextLine& line : t->lines()) EXPECT_LE(line.width, 300) << c.what;
    }
}

TEST(UiTextTest, AlignmentPlacesTheInk) {
    UiScene scene;
    Text* t = AddText(scene, "Label", {0, 1000, 1080, 400}, "Left");  // px y 260…460
    t->alignment = Text::Alignment::UpperLeft;
    Image p = scene.Frame();
    // The box's top is canvas y 1400 → px 960 − 700 = 260, so the ink must lie in the top 40 px of
    // the left corner. The next check covers everything right of x 100, which also catches a
    // second copy elsewhere.
    EXPECT_GT(CountPixels(p, 0, 260, 100, 300, Ink), 20);
    EXPECT_EQ(CountPixels(p, 100, 0, 540, 960, Ink), 0);

    // The same node is drawn again, so the empty left side also shows that nothing remains from
    // the first alignment.
    t->alignment = Text::Alignment::LowerRight;
    p = scene.Frame();
    EXPECT_GT(CountPixels(p, 440, 420, 540, 460, Ink), 20);
    EXPECT_EQ(CountPixels(p, 0, 0, 440, 960, Ink), 0);
}

TEST(UiTextTest, LinesWrapToTheRectangleAtTheDrawnSize) {
    UiScene scene;
    Text* t = AddText(scene, "Label", {0, 0, 400, 1000},  // 200 px wide at 20 px a character
                      "一二三四五六七八九十一二三四五六七八九十一二三四五");
    scene.Frame();
    // 25 characters at ten to a line need three lines. This is an ASSERT because the first line is
    // indexed below.
    ASSERT_GE(t->lines().size(), 3u);
    for (const TextLine& line : t->lines()) EXPECT_LE(line.width, 200);
    EXPECT_EQ(t->lines()[0].Plain(), "一二三四五六七八九十") << "twenty-pixel characters, ten to a line";

    // With wrapping off the width no longer breaks the text. It holds no newline, so one line
    // remains, though 25 × 20 = 500 px is far wider than the box.
    t->wrap = false;
    scene.Frame();
    EXPECT_EQ(t->lines().size(), 1u);

    // On a full-size window the same text is laid out at 40 px: the same characters per line.
    UiScene big({1080, 1920});
    // Here one canvas unit is one pixel: 400 px / 40 px = ten characters a line, so these 20 fill
    // exactly two lines. Scaling the window must not move the line breaks.
    Text* t2 = AddText(big, "Label", {0, 0, 400, 1000}, "一二三四五六七八九十一二三四五六七八九十");
    big.Frame();
    EXPECT_EQ(t2->pixelSize(), 40);
    ASSERT_EQ(t2->lines().size(), 2u);
    EXPECT_EQ(t2->lines()[0].Plain(), "一二三四五六七八九十");
}

TEST(UiTextTest, ColourTagsAreDrawnInTheirColours) {
    UiScene scene;
    // Three characters of 20 px each put the colour change at px x 60, the boundary the counts
    // below use. The tags themselves must take up no width, or the white text would start further
    // right.
    Text* t = AddText(scene, "Label", {0, 1000, 1080, 200}, "<color=#FF0000>红红红</color>白白白");
    t->alignment = Text::Alignment::MiddleLeft;
    Image p = scene.Frame();
    // The red characters come first (left), the white ones after.
    EXPECT_GT(CountPixels(p, 0, 0, 60, 960, Reddish), 30);
    EXPECT_EQ(CountPixels(p, 0, 0, 60, 960, Whitish), 0);
    EXPECT_GT(CountPixels(p, 60, 0, 120, 960, Whitish), 30);
    EXPECT_EQ(CountPixels(p, 60, 0, 540, 960, Reddish), 0);
}

TEST(UiTextTest, OverflowIsDrawnOrClipped) {
    UiScene scene;
    // Four lines of 20 px in a box 20 px tall, from its top: px y 460…480.
    Text* t = AddText(scene, "Label", {0, 960, 1080, 40}, "一\n二\n三\n四");
    t->alignment = Text::Alignment::UpperLeft;
    Image p = scene.Frame();
    // Counting starts at y 485, a little below the box's bottom edge at 480, so a glyph of the
    // first line that just touches the edge is not taken for overflow.
    EXPECT_GT(CountPixels(p, 0, 485, 540, 960, Ink), 20) << "overflow: lines past the box are drawn";
    t->overflow = Text::Overflow::Clip;
    p = scene.Frame();
    // The first line must survive clipping; otherwise a text dropped entirely would also leave
    // nothing below the box.
    EXPECT_GT(CountPixels(p, 0, 460, 540, 480, Ink), 20);
    EXPECT_EQ(CountPixels(p, 0, 480, 540, 960, Ink), 0) << "clip: nothing below the box";
}

TEST(UiTextTest, LaidOutOnceUntilTextSizeOrScaleChanges) {
    UiScene scene;
    Text* t = AddText(scene, "Label", {0, 1000, 1080, 200}, "Gold 100");
    t->color = Color{1, 1, 0, 1};
    // The layout count is cumulative, so every expectation below adds one for each change that
    // needs a new layout and nothing for the frames in between.
    for (int i = 0; i < 100; ++i) scene.Frame();
    EXPECT_EQ(t->layoutCount(), 1u) << "an unchanged text is laid out once";
    const size_t textures = scene.out->textTextureCount();

    t->text = "Gold 200";
    scene.Frame();
    EXPECT_EQ(t->layoutCount(), 2u) << "a new text";
    EXPECT_EQ(t->lines()[0].Plain(), "Gold 200");

    t->fontSize = 60;
    scene.Frame();
    EXPECT_EQ(t->layoutCount(), 3u) << "a new size";
    // 60 canvas units × 0.5 = 30 px.
    EXPECT_EQ(t->pixelSize(), 30);

    // Colour (and alpha) is applied when drawing: no new layout, no new rasterised line.
    const size_t before = scene.out->textTextureCount();
    t->color = Color{0, 0, 1, 1};
    Image p = scene.Frame();
    EXPECT_EQ(t->layoutCount(), 3u);
    EXPECT_EQ(scene.out->textTextureCount(), before);
    // Both colours are counted: blue must appear and yellow must be gone, which a line still drawn
    // in its old colour would fail.
    EXPECT_GT(CountPixels(p, 0, 0, 540, 960, [](Rgba c) { return c.b > 150 && c.r < 80; }), 30)
        << "drawn in the new colour";
    EXPECT_EQ(CountPixels(p, 0, 0, 540, 960, [](Rgba c) { return c.r > 150 && c.g > 150; }), 0)
        << "and not in the old one";
    EXPECT_GE(before, textures);

    t->wrap = false;
    scene.Frame();
    EXPECT_EQ(t->layoutCount(), 4u) << "wrapping changed the layout width";
    // Further frames with wrapping left off must not lay the text out again.
    for (int i = 0; i < 10; ++i) scene.Frame();
    EXPECT_EQ(t->layoutCount(), 4u);
}

TEST(UiTextTest, PreferredSizeMeasuresAtTheFontSize) {
    UiScene scene;
    Text* t = AddText(scene, "Label", {0, 0, 100, 100}, "一二三四", 40);
    // Measured before any frame is drawn, and in canvas units rather than pixels: 4 × 40 = 160,
    // where the half-size window would give 80.
    const Vec2 one = t->PreferredSize();
    EXPECT_NEAR(one.x, 160, 4) << "four 40-unit characters";
    EXPECT_GT(one.y, 40);
    EXPECT_LT(one.y, 60);
    // A width of 90 holds two characters (80) but not a third (120), so four characters make two
    // lines. The result is the width used, 80, not the 90 allowed.
    const Vec2 wrapped = t->PreferredSize(90);
    EXPECT_NEAR(wrapped.x, 80, 2);
    EXPECT_NEAR(wrapped.y, one.y * 2, 1) << "two lines";
    // An empty text measures zero in height too, not one blank line.
    t->text.clear();
    EXPECT_EQ(t->PreferredSize(), (Vec2{0, 0}));
}

TEST(UiTextTest, TextsChangingEveryFrameKeepTheRenderersLineCacheBounded) {
    UiScene scene;
    std::vector<Text*> texts;
    // The boxes are stacked 20 units apart and each is 20 tall, so the 40 labels do not overlap.
    for (int i = 0; i < 40; ++i) texts.push_back(AddText(scene, "Counter", {0, 20.0f * i, 400, 20}, "0", 16));
    // Each number is frame × 100 + index with an index below 40, so none repeats: 40 texts × 60
    // frames give 2400 different lines, more than the limit checked below.
    for (int frame = 1; frame <= 60; ++frame) {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->text = std::to_string(frame * 100 + static_cast<int>(i));
        scene.Frame();
    }
    EXPECT_LE(scene.out->textTextureCount(), 1024u) << "2400 distinct lines drawn, the oldest dropped";
    // The lower bound matters as much as the upper: dropping a line still in use would force it to
    // be made again for the next frame.
    EXPECT_GE(scene.out->textTextureCount(), texts.size()) << "this frame's lines are kept";
    const Image p = scene.Frame();  // the current lines are still drawn
    EXPECT_GT(CountPixels(p, 0, 0, 540, 960, Ink), 200);
}

}  // namespace
}  // namespace cb
