// The software renderer draws upright pictures, texts and see-through fills straight into its
// offscreen picture with its own loops. They must give the very frame SDL's own software path
// draws (SetFastPaths(false)), pixel for pixel: stretched pictures cut by a clip on any side or
// hanging off an edge, tinted, faded, added, mirrored, as silhouettes, parts of pictures, opaque
// pictures copied, places that are not whole pixels, texts, empty clips.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/Image.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SoftBlit.h"
#include "platform/render/SpriteLibrary.h"

namespace cb {
namespace {

// Draws the same list of pictures or texts with the fast paths off and on, and counts the pixels
// that differ. A Draw describes one picture; Fixture::Frame plays a list of them on a new renderer
// and returns two frames as one tall image; Differing compares two such images. The tests feed
// this with hand-picked cases, frames whose first draw may cover everything, seeded random lists
// and texts. In two of them WideLoops also switches the loop width around the frames.
constexpr PixelSize kSize{72, 56};

// A seeded generator, so the same seed gives the same numbers again. The state wraps at 32 bits,
// and in such a generator the low bits repeat after few steps; Next therefore drops the lowest
// eight and returns the upper 24.
struct Lcg {
    uint32_t x;
    uint32_t Next() { return (x = x * 1664525u + 1013904223u) >> 8; }
    // Both ends are included: In(0, 3) takes the remainder by 4 and gives 0 to 3. hi must not be
    // below lo, as hi = lo - 1 would divide by zero.
    int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    // The remainder by 1001 runs from 0 to 1000, so exactly 0.0 and exactly 1.0 can both come up.
    float Unit() { return static_cast<float>(Next() % 1001) / 1000.0f; }
};

// A picture of seeded colours; alphas mixed from clear, opaque and in between unless `opaque`.
Sprite Picture(uint64_t id, int w, int h, uint32_t seed, bool opaque) {
    Sprite s;
    s.name = "picture" + std::to_string(id);
    s.id = id;
    s.image = Image(w, h);
    Lcg rng{seed};
    for (size_t i = 0; i < s.image.pixels.size(); i += 4) {
        for (int k = 0; k < 3; ++k) s.image.pixels[i + k] = static_cast<uint8_t>(rng.Next());
        const int kind = rng.In(0, 3);
        // The condition groups as (opaque || kind == 0), so a mixed picture has about a quarter
        // opaque pixels, a quarter clear ones and half with a random alpha. That random alpha
        // takes one more number from rng, so the same seed gives other colours once `opaque` is
        // set.
        s.image.pixels[i + 3] = opaque || kind == 0 ? 255 : kind == 1 ? 0 : static_cast<uint8_t>(rng.Next());
    }
    return s;
}

// Adds a clip to what SpriteDraw takes, and names its picture by index into Fixture::pictures, so
// a list of draws can be built without a Fixture and played any number of times.
struct Draw {
    int picture = 0;  // 0: see-through, 1: opaque
    RectF dst;
    std::optional<RectI> src;
    Color color = Color::White();
    BlendMode blend = BlendMode::Alpha;
    bool flipX = false, silhouette = false;
    std::optional<RectI> clip;

    Draw Tint(Color c) const {
        return Change([&](Draw& d) { d.color = c; });
    }
    Draw Part(RectI r) const {
        return Change([&](Draw& d) { d.src = r; });
    }
    Draw Cut(RectI r) const {
        return Change([&](Draw& d) { d.clip = r; });
    }
    Draw Mode(BlendMode m) const {
        return Change([&](Draw& d) { d.blend = m; });
    }
    Draw Mirrored() const {
        return Change([](Draw& d) { d.flipX = true; });
    }
    Draw Shape() const {
        return Change([](Draw& d) { d.silhouette = true; });
    }
    // Changes a copy and returns it, so the helpers chain and leave the Draw they start from as it
    // was: in See(r).Tint(c).Cut(k) each step hands a new Draw to the next.
    template <typename F>
    Draw Change(F f) const {
        Draw d = *this;
        f(d);
        return d;
    }
};

Draw See(RectF dst) {
    Draw d;
    d.dst = dst;
    return d;
}
Draw Solid(RectF dst) {
    Draw d;
    d.picture = 1;
    d.dst = dst;
    return d;
}

struct Fixture {
    // The cases rely on these sizes: a destination of 13 × 11 for the first or 17 × 9 for the
    // second is a draw without stretching.
    Sprite pictures[2] = {Picture(1, 13, 11, 5, false), Picture(2, 17, 9, 9, true)};
    // Spread over the 72 × 56 frame, its 9 × 7 pixels are enlarged eight times each way.
    Sprite under = Picture(3, 9, 7, 21, false);

    // Two frames, both read back (one above the other; a size drawn on two frames is kept
    // stretched, so the second draws from those copies): a seeded see-through background (unless
    // turned off), then the draws.
    bool background = true;

    // Makes a new renderer on each call, so no renderer state passes from one path to the other.
    // The result is 72 wide and 112 high. If the renderer or the reading fails, an empty image
    // comes back; two of those would compare as equal, but the EXPECT before the return has
    // already failed the test. `font` is used only for `texts` and may stay null without them.
    Image Frame(bool inPlace, const std::vector<Draw>& draws, const Font* font = nullptr,
                const std::vector<TextDraw>& texts = {}) {
        auto r = SdlRenderer::CreateOffscreen(kSize);
        EXPECT_TRUE(r);
        if (!r) return {};
        r->SetFastPaths(inPlace);
        // Starts with no rows; each frame appends its pixels and adds its height, which keeps the
        // size in step with the data.
        Image both(kSize.width, 0);
        for (int frame = 0; frame < 2; ++frame) {
            r->BeginFrame(Color(0.2f, 0.3f, 0.4f, 0.8f));
            SpriteDraw back;
            back.sprite = &under;
            back.dst = {0, 0, static_cast<float>(kSize.width), static_cast<float>(kSize.height)};
            if (background) r->DrawSprite(back);
            for (const Draw& d : draws) {
                // Set for every draw, also for one without a clip, as otherwise the clip of the
                // draw before would still hold.
                r->SetClip(d.clip);
                SpriteDraw s;
                s.sprite = &pictures[d.picture];
                s.dst = d.dst;
                s.src = d.src;
                s.color = d.color;
                s.blend = d.blend;
                s.flipX = d.flipX;
                s.silhouette = d.silhouette;
                r->DrawSprite(s);
            }
            // Covers x from 5 to 55 and y from 7 to 37. The positions in the text test are chosen
            // around these edges, so the two must change together.
            r->SetClip(RectI{5, 7, 50, 30});
            // Taken by copy because the font is filled in here; the caller's list stays untouched.
            for (TextDraw t : texts) {
                t.font = font;
                r->DrawText(t);
            }
            r->SetClip(std::nullopt);
            // Drawn without a clip, from x -3.5 to 37.2 and y 20.2 to 30.1, so each frame also
            // compares a see-through fill that hangs off the left edge and ends between pixels.
            r->FillRect({-3.5f, 20.2f, 40.7f, 9.9f}, Color(0.8f, 0.3f, 0.1f, 0.45f));
            // Must come before Present: SDL does not promise that the drawn picture survives
            // presenting.
            std::optional<Image> out = r->ReadPixels();
            EXPECT_TRUE(out);
            if (!out) return {};
            both.pixels.insert(both.pixels.end(), out->pixels.begin(), out->pixels.end());
            both.height += out->height;
            r->Present();
        }
        return both;
    }
};

// The processor's widest loops, or the four-pixel ones, for the life of the object.
class WideLoops {
public:
    // The old setting is stored before the body changes it, and the destructor puts it back even
    // when a test returns early. The setting lives outside this object and would otherwise carry
    // over into later tests.
    explicit WideLoops(bool on) : _was(soft::WideLoops()) { soft::UseWideLoops(on); }
    ~WideLoops() { soft::UseWideLoops(_was); }

private:
    bool _was;
};

// Counts a pixel once however many of its four channels differ. Images with different amounts of
// data give -1, which also fails a check against 0.
int Differing(const Image& a, const Image& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
             a.pixels[i + 2] != b.pixels[i + 2] || a.pixels[i + 3] != b.pixels[i + 3];
    return n;
}

TEST(InPlaceDrawing, EachKindOfDrawMatchesSdlsFrame) {
    const Color tint(0.7f, 0.4f, 0.9f, 0.8f);
    struct Case {
        const char* name;
        Draw draw;
    };
    // The numbers decide which edges are crossed. "cut on the left and top" starts at (3, 2) under
    // a clip from (9, 8), losing six columns and six rows; "off the right and bottom" ends at x 87
    // and y 63 in a 72 × 56 frame; "part reaching past the picture" asks for columns up to 17 of
    // 13. The check after the loops picks "enlarged" by its index 3, so new cases belong after it.
    const Case cases[] = {
        {"unstretched", See({4, 3, 13, 11})},
        {"unstretched tinted", See({4, 3, 13, 11}).Tint(tint)},
        {"faded only", See({4, 3, 13, 11}).Tint(Color(1, 1, 1, 0.35f))},
        {"enlarged", See({3, 2, 41, 30})},
        {"shrunk tinted", See({3, 2, 7, 5}).Tint(tint)},
        {"cut on the left and top", See({3, 2, 41, 30}).Tint(tint).Cut({9, 8, 60, 40})},
        {"cut on the right and bottom", See({3, 2, 41, 30}).Cut({0, 0, 29, 19})},
        {"cut on all sides", See({2, 1, 63, 47}).Cut({11, 9, 23, 17})},
        {"clip off the picture", See({2, 1, 63, 47}).Tint(tint).Cut({-6, 30, 90, 40})},
        {"empty clip", See({2, 1, 63, 47}).Cut({10, 10, 0, 12})},
        {"off the left edge", See({-9, 4, 37, 23})},
        {"off the right and bottom", See({50, 40, 37, 23}).Tint(tint)},
        {"off an edge and cut", See({-9, -5, 37, 23}).Tint(tint).Cut({2, 3, 20, 30})},
        {"not on whole pixels", See({3.7f, 2.4f, 30.6f, 20.9f}).Tint(tint)},
        {"negative fractions", See({-3.7f, -2.4f, 30.6f, 20.9f})},
        {"part of the picture", See({6, 5, 30, 25}).Part({2, 3, 7, 5}).Tint(tint)},
        {"part reaching past the picture", See({6, 5, 30, 25}).Part({8, 6, 9, 9})},
        {"mirrored part", See({6, 5, 30, 25}).Part({2, 3, 7, 5}).Mirrored()},
        {"silhouette added",
         See({6, 5, 30, 25}).Tint(Color(1, 0.3f, 0.2f, 0.6f)).Mode(BlendMode::Additive).Shape()},
        {"added, cut",
         See({2, 1, 63, 47}).Tint(tint).Mode(BlendMode::Additive).Mirrored().Cut({11, 9, 23, 17})},
        {"opaque copied", Solid({5, 4, 17, 9})},
        {"opaque stretched and tinted", Solid({5, 4, 40, 31}).Tint(Color(0.3f, 0.9f, 0.5f, 1))},
        {"opaque cut", Solid({5, 4, 40, 31}).Mirrored().Cut({12, 6, 17, 30})},
        {"opaque faded", Solid({5, 4, 40, 31}).Tint(Color(1, 1, 1, 0.5f))},
        {"said opaque", See({5, 4, 40, 31}).Tint(tint).Mode(BlendMode::Opaque)},
    };
    Fixture f;
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight-pixel loops" : "four-pixel loops");
        WideLoops loops(wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Image sdl = f.Frame(false, {c.draw});
            const Image ours = f.Frame(true, {c.draw});
            EXPECT_EQ(Differing(sdl, ours), 0);
        }
    }
    // The draws changed the frame at all (a case that drew nothing would prove nothing).
    EXPECT_NE(Differing(f.Frame(true, {cases[3].draw}), f.Frame(true, {})), 0);
}

// The frame's clear is left out when the first draw copies over all of it, and only then.
TEST(InPlaceDrawing, FramesBeginningWithAnOpaquePictureMatchSdlsFrame) {
    Fixture f;
    // With the background on, that picture would be the first draw and the cases below would no
    // longer begin the frame.
    f.background = false;
    const Draw over = See({10, 8, 30, 20}).Tint(Color(1, 0.5f, 0.8f, 0.7f));
    // The second case spans x -5 to 85 and y -3 to 67, so it still covers everything. The others
    // let the clear colour show: column 71, row 0, rows 50 to 55 below the clip, through the fade,
    // or around the closing fill.
    const struct {
        const char* name;
        std::vector<Draw> draws;
    } cases[] = {
        {"covering it all", {Solid({0, 0, 72, 56}), over}},
        {"over the edges, tinted", {Solid({-5, -3, 90, 70}).Tint(Color(0.5f, 1, 0.7f, 1)), over}},
        {"all but the last column", {Solid({0, 0, 71, 56}), over}},
        {"all but the first row", {Solid({0, 1, 72, 55})}},
        {"covering it all, under a clip", {Solid({0, 0, 72, 56}).Cut({0, 0, 72, 50})}},
        {"faded", {Solid({0, 0, 72, 56}).Tint(Color(1, 1, 1, 0.5f))}},
        {"nothing drawn", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Differing(f.Frame(false, c.draws), f.Frame(true, c.draws)), 0);
    }
}

TEST(InPlaceDrawing, ManySeededDrawsOnOneFrameMatchSdlsFrame) {
    Fixture f;
    for (uint32_t seed : {3u, 17u, 40u}) {
        SCOPED_TRACE(seed);
        Lcg rng{seed};
        std::vector<Draw> draws;
        for (int i = 0; i < 150; ++i) {
            Draw d;
            d.picture = rng.In(0, 3) == 0 ? 1 : 0;
            // Each side has its own one-in-three chance of the first picture's size, so about one
            // draw in nine is 13 × 11 and the unstretched case comes up often among the stretched
            // ones.
            const int w = rng.In(0, 2) == 0 ? 13 : rng.In(1, 60), h = rng.In(0, 2) == 0 ? 11 : rng.In(1, 50);
            d.dst = {static_cast<float>(rng.In(-30, 70)) + (rng.In(0, 1) ? rng.Unit() : 0.0f),
                     static_cast<float>(rng.In(-30, 55)), static_cast<float>(w), static_cast<float>(h)};
            // A part starts inside either picture but may reach past it: from column 8 with width
            // 8 it ends at 16, beyond the first picture's 13.
            if (rng.In(0, 2) == 0) d.src = RectI{rng.In(0, 8), rng.In(0, 6), rng.In(1, 8), rng.In(1, 6)};
            if (rng.In(0, 1)) d.color = Color(rng.Unit(), rng.Unit(), rng.Unit(), rng.Unit());
            const int blend = rng.In(0, 5);
            d.blend = blend == 0 ? BlendMode::Additive : blend == 1 ? BlendMode::Opaque : BlendMode::Alpha;
            d.flipX = rng.In(0, 3) == 0;
            d.silhouette = rng.In(0, 5) == 0;
            // Width and height may be 0, so empty clips occur too; the other half of the draws
            // have no clip.
            if (rng.In(0, 1)) d.clip = RectI{rng.In(-10, 60), rng.In(-10, 45), rng.In(0, 60), rng.In(0, 50)};
            draws.push_back(d);
        }
        // Drawn once per seed, outside the loop over widths, so both loop widths are held against
        // one and the same frame.
        const Image sdl = f.Frame(false, draws);
        for (bool wide : {true, false}) {
            SCOPED_TRACE(wide ? "eight-pixel loops" : "four-pixel loops");
            WideLoops loops(wide);
            EXPECT_EQ(Differing(sdl, f.Frame(true, draws)), 0);
        }
    }
}

TEST(InPlaceDrawing, TextsMatchSdlsFrame) {
    const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    ASSERT_TRUE(std::filesystem::exists(kFont)) << "the fonts-wqy-microhei package is a dependency";
    std::ifstream in(kFont, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    FontLibrary fonts;
    // Answers every name with the same bytes, so the name given to Find does not choose the file.
    // The lambda refers to `bytes`, which is declared before `fonts` and so outlives it.
    fonts.SetSource([&](std::string_view) -> std::optional<std::vector<uint8_t>> { return bytes; });
    const Font* font = fonts.Find("wqy-microhei");
    ASSERT_TRUE(font);
    std::vector<TextDraw> texts;
    const struct {
        const char* text;
        Vec2 at;
        Color color;
        int px;
    } lines[] = {
        {"Gold 1234", {30, 20}, Color::White(), 14},           // untinted, inside the clip
        {"cut", {6.6f, 8.3f}, Color(1, 0.8f, 0.2f, 1), 18},    // over the clip's corner
        {"faded", {40.5f, 34.5f}, Color(1, 1, 1, 0.5f), 16},   // over the clip's bottom
        {"off", {-4.2f, 50}, Color(0.3f, 1, 0.6f, 0.9f), 20},  // off the picture
    };
    for (const auto& l : lines) {
        TextDraw t;
        t.text = l.text;
        t.position = l.at;
        t.color = l.color;
        t.pixelSize = l.px;
        texts.push_back(t);
    }
    Fixture f;
    const Image sdl = f.Frame(false, {}, font, texts);
    const Image ours = f.Frame(true, {}, font, texts);
    EXPECT_EQ(Differing(sdl, ours), 0);
    EXPECT_NE(Differing(ours, f.Frame(true, {})), 0);
}

}  // namespace
}  // namespace cb
