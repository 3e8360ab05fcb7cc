// Breaking UI texts into lines: Latin at spaces, Chinese between any two characters, punctuation
// kept with its word, colour tags carried over breaks — with fixed character widths (Latin 10 px,
// CJK 20 px) so every case is exact.
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb {
namespace {

// Feeds short texts to BreakTextLines with made-up character widths and compares the lines, runs,
// colours and positions that come back. The width function stands in for a real font, so a limit
// can be checked by counting characters. The table tests go through Lines(), which flattens the
// result to strings; the colour checks call BreakTextLines themselves because they need the runs.
// ParseHexColor is tested on its own at the end.
float FixedAdvance(char32_t c) {
    return IsCjkBreakable(c) ? 20.0f : 10.0f;
}

// Keeps the characters of each line but not their runs, so a match here proves where the text was
// split and says nothing about colour or position.
std::vector<std::string> Lines(std::string_view text, float width, bool rich = true) {
    TextLayoutOptions o;
    o.maxWidth = width;
    o.richText = rich;
    std::vector<std::string> out;
    for (const TextLine& l : BreakTextLines(text, o, FixedAdvance)) out.push_back(l.Plain());
    return out;
}

using L = std::vector<std::string>;

TEST(TextLayoutTest, LinesBreakWhereEachScriptAllows) {
    struct Case {
        const char* what;
        const char* text;
        float width;
        L lines;
    };
    // Some rows worked through: "aa bb" is 50 wide and just fits 50. In "ab cdefghij" the first
    // letter of the long word would still fit after "ab " (40), yet the word starts on a new line
    // before it is cut. With the Chinese comma, 三 would fit the first line but moves down so that
    // the comma has something before it. The last row shows that a line takes at least one
    // character, even a 20 px one in 10 px.
    const Case cases[] = {
        {"fits on one line", "hello world", 200, {"hello world"}},
        {"no width: no wrapping", "hello world and more", 0, {"hello world and more"}},
        {"English breaks at the space", "hello world", 80, {"hello", "world"}},
        {"several words fill each line", "aa bb cc dd", 50, {"aa bb", "cc dd"}},
        {"spaces at the break are dropped", "aa    bb", 30, {"aa", "bb"}},
        {"a word longer than the line breaks by character", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"a long word after a short one", "ab cdefghij", 40, {"ab", "cdef", "ghij"}},
        {"newline always breaks", "ab\ncd", 200, {"ab", "cd"}},
        {"empty line kept", "ab\n\ncd", 200, {"ab", "", "cd"}},
        {"Chinese breaks between any two characters", "一二三四五六七", 60, {"一二三", "四五六", "七"}},
        {"Chinese comma never starts a line", "一二三，四五", 60, {"一二", "三，四", "五"}},
        {"Chinese full stop never starts a line", "你好世界。再见", 80, {"你好世", "界。再见"}},
        {"opening bracket stays with what follows", "一二（三）四", 60, {"一二", "（三）", "四"}},
        {"mixed: a Latin word stays whole after Chinese", "金币gold很多", 90, {"金币gold", "很多"}},
        {"mixed: Chinese then a long Latin word", "获得abcdefgh", 80, {"获得", "abcdefgh"}},
        {"Latin punctuation stays with its word", "one two, three", 70, {"one", "two,", "three"}},
        {"exact fit does not break", "abcd", 40, {"abcd"}},
        {"a single wide character wider than the line stays", "一", 10, {"一"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.what;
}

TEST(TextLayoutTest, ColourTagsColourTheirCharactersAcrossBreaks) {
    TextLayoutOptions o;
    o.maxWidth = 60;  // three CJK characters
    // Six visible characters make two lines of three, which puts the break in the middle of the
    // red part.
    const auto lines = BreakTextLines("一<color=#FF0000>二三四五</color>六", o, FixedAdvance);
    // A wrong count must stop the test here, since the lines below index into the vectors.
    ASSERT_EQ(lines.size(), 2u);
    // line 1: "一" plain, "二三" red; line 2: "四五" red, "六" plain
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].text, "一");
    EXPECT_FALSE(lines[0].runs[0].color);
    EXPECT_EQ(lines[0].runs[1].text, "二三");
    ASSERT_TRUE(lines[0].runs[1].color);
    EXPECT_EQ(*lines[0].runs[1].color, (Color{1, 0, 0, 1}));
    // A run's x counts from the start of its line: 一 takes the first 20 px.
    EXPECT_FLOAT_EQ(lines[0].runs[1].x, 20);
    ASSERT_EQ(lines[1].runs.size(), 2u);
    EXPECT_EQ(lines[1].runs[0].text, "四五");
    ASSERT_TRUE(lines[1].runs[0].color);
    EXPECT_EQ(lines[1].runs[1].text, "六");
    EXPECT_FALSE(lines[1].runs[1].color);
    EXPECT_FLOAT_EQ(lines[1].width, 60);
}

TEST(TextLayoutTest, TagsAreNotDrawnAndTakeNoWidth) {
    struct Case {
        const char* what;
        const char* text;
        bool rich;
        float width;
        L lines;
    };
    // The first two rows allow 30 px, exactly three letters, so a tag that took any width would
    // force a break. Rows whose tags stay as text use width 0 to keep the long string on one line.
    const Case cases[] = {
        {"tag with alpha", "a<color=#00FF0080>b</color>c", true, 30, {"abc"}},
        {"nested tags", "<color=#FF0000>a<color=#00FF00>b</color>c</color>", true, 30, {"abc"}},
        {"bad colour stays text", "<color=red>a</color>", true, 0, {"<color=red>a</color>"}},
        {"closing tag without opening stays text", "a</color>", true, 0, {"a</color>"}},
        {"rich text off keeps tags as text",
         "<color=#FF0000>a</color>",
         false,
         0,
         {"<color=#FF0000>a</color>"}},
        {"a tag split over a break", "aaaa <color=#FF0000>bb cc</color>", true, 40, {"aaaa", "bb", "cc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width, c.rich), c.lines) << c.what;

    TextLayoutOptions o;
    o.maxWidth = 40;
    // The last row's text again, this time keeping the runs: "bb cc" is 50 wide, so the break
    // falls inside the tag.
    const auto split = BreakTextLines("aaaa <color=#FF0000>bb cc</color>", o, FixedAdvance);
    ASSERT_EQ(split.size(), 3u);
    for (size_t i : {1u, 2u}) {
        ASSERT_EQ(split[i].runs.size(), 1u) << i;
        EXPECT_TRUE(split[i].runs[0].color) << "both halves of the tag are red: line " << i;
    }
    // Closing the inner tag must bring back the outer colour, not the plain one: a red, b green, c
    // red.
    const auto nested = BreakTextLines("<color=#FF0000>a<color=#00FF00>b</color>c</color>", {}, FixedAdvance);
    ASSERT_EQ(nested[0].runs.size(), 3u);
    EXPECT_EQ(*nested[0].runs[1].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(*nested[0].runs[2].color, (Color{1, 0, 0, 1}));
    const auto alpha = BreakTextLines("<color=#00FF0080>b</color>", {}, FixedAdvance);
    // 0x80 is 128, so alpha is 128/255, about 0.502.
    EXPECT_NEAR(alpha[0].runs[0].color->a, 128.0f / 255, 1e-6);
}

// Six digits give alpha 1, and a fourth pair is the alpha. A missing #, a wrong digit count or a
// non-hex letter gives no colour at all.
TEST(TextLayoutTest, HexColours) {
    EXPECT_EQ(ParseHexColor("#FFFFFF"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(ParseHexColor("#ff000000"), (Color{1, 0, 0, 0}));
    EXPECT_FALSE(ParseHexColor("FFFFFF"));
    EXPECT_FALSE(ParseHexColor("#FFFFF"));
    EXPECT_FALSE(ParseHexColor("#GGGGGG"));
}

}  // namespace
}  // namespace cb
