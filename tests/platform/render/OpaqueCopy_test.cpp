// The software renderer's shortcuts — opaque pictures and full-alpha fills copied instead of
// blended, see-through fills blended into the offscreen picture in place, tinted pictures kept at
// their drawn size and blended in place — must give the very same frame, pixel for pixel, as
// SDL's general path.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteLibrary.h"

namespace cb {
namespace {

// A picture of varied colours (seeded), every pixel at `alpha` but the corner at `cornerAlpha`.
Sprite Picture(uint64_t id, int w, int h, uint32_t seed, uint8_t alpha, uint8_t cornerAlpha) {
    Sprite s;
    s.name = "picture" + std::to_string(id);
    s.id = id;
    s.image = Image(w, h);
    uint32_t x = seed;
    for (size_t i = 0; i < s.image.pixels.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            x = x * 1664525u + 1013904223u;
            s.image.pixels[i + k] = static_cast<uint8_t>(x >> 24);
        }
        s.image.pixels[i + 3] = alpha;
    }
    s.image.pixels[3] = cornerAlpha;
    return s;
}

struct Case {
    const char* name;
    RectF dst;
    Color color;
    std::optional<RectI> clip;
    bool flipX;
};

// Both paths draw the same two frames (sizes drawn on two frames are kept at that size): a
// see-through picture underneath (so the copies land on varied pixels), the same tinted and faded
// at another size, then the case's picture, then flat colours at full and part alpha.
Image Draw(bool fastPaths, const Case& c, const Sprite& under, const Sprite& picture,
           size_t* prescaled = nullptr) {
    auto r = SdlRenderer::CreateOffscreen({64, 48});
    EXPECT_TRUE(r);
    if (!r) return {};
    r->SetFastPaths(fastPaths);
    for (int frame = 0; frame < 2; ++frame) {
        r->BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
        SpriteDraw d;
        d.sprite = &under;
        d.dst = {0, 0, 64, 48};
        r->DrawSprite(d);
        d.dst = {10, 5, 37, 29};
        d.color = Color(0.9f, 0.6f, 0.3f, 0.7f);
        r->DrawSprite(d);
        r->SetClip(c.clip);
        d.sprite = &picture;
        d.dst = c.dst;
        d.color = c.color;
        d.flipX = c.flipX;
        r->DrawSprite(d);
        d.src = RectI{2, 1, 5, 4};  // a part of the picture, stretched
        d.dst = {40, 30, 17, 11};
        r->DrawSprite(d);
        r->FillRect({3, 20, 9, 7}, Color(0.9f, 0.4f, 0.2f, 1));
        r->FillRect({8, 24, 30, 5}, Color(0.2f, 0.9f, 0.4f, 0.5f));
        r->FillRect({-5.5f, 40.7f, 90.2f, 0.4f}, Color(0.7f, 0.1f, 0.9f, 0.3f));  // off both sides, thin
        r->FillRect({20, 3, 40, 40}, Color(1, 1, 1, 0.01f));
        r->SetClip(std::nullopt);
        if (frame == 1) {
            if (prescaled) *prescaled = r->stretchedPictureCount();
            std::optional<Image> out = r->ReadPixels();
            EXPECT_TRUE(out);
            return out.value_or(Image{});
        }
        r->Present();
    }
    return {};
}

TEST(OpaqueCopy, CopiedPicturesAndFillsMatchTheBlendedFrame) {
    const Sprite under = Picture(1, 16, 12, 7, 140, 140);
    const Sprite opaque = Picture(2, 20, 14, 11, 255, 255);
    const Case cases[] = {
        {"unscaled", {5, 4, 20, 14}, Color::White(), std::nullopt, false},
        {"halved", {5, 4, 10, 7}, Color::White(), std::nullopt, false},
        {"odd shrink", {3, 2, 13, 9}, Color::White(), std::nullopt, false},
        {"stretched", {1, 1, 47, 31}, Color::White(), std::nullopt, false},
        {"tinted", {5, 4, 10, 7}, Color(0.5f, 0.8f, 1, 1), std::nullopt, false},
        {"faded", {5, 4, 10, 7}, Color(1, 1, 1, 0.6f), std::nullopt, false},
        {"mirrored", {5, 4, 13, 9}, Color::White(), std::nullopt, true},
        {"tinted mirrored", {5, 4, 13, 9}, Color(0.3f, 1, 0.6f, 0.8f), std::nullopt, true},
        {"clipped", {5, 4, 33, 23}, Color::White(), RectI{9, 7, 21, 30}, false},
        {"off the edge", {-7, 30, 40, 28}, Color::White(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t prescaled = 0;
        const Image blended = Draw(false, c, under, opaque);
        const Image copied = Draw(true, c, under, opaque, &prescaled);
        EXPECT_GE(prescaled, 1u);  // the tinted picture underneath
        ASSERT_EQ(blended.width, copied.width);
        int differing = 0;
        for (size_t i = 0; i < blended.pixels.size(); ++i) differing += blended.pixels[i] != copied.pixels[i];
        EXPECT_EQ(differing, 0);
    }
}

TEST(OpaqueCopy, SeeThroughPicturesKeepBlendingAtTheirDrawnSize) {
    const Sprite under = Picture(1, 16, 12, 7, 140, 140);
    const Sprite holed = Picture(3, 20, 14, 11, 255, 0);  // the corner shows what is below
    for (const Case& c : {Case{"halved", {5, 4, 10, 7}, Color(1, 1, 1, 0.9f), std::nullopt, false},
                          Case{"clipped", {5, 4, 33, 23}, Color(1, 0.5f, 1, 1), RectI{9, 7, 21, 30}, false},
                          Case{"off the edge", {-7, 30, 40, 28}, Color(0.5f, 1, 1, 1), std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Draw(true, c, under, holed).pixels, Draw(false, c, under, holed).pixels);
    }
    const Case c{"holed", {0, 0, 20, 14}, Color::White(), std::nullopt, false};
    const Image copied = Draw(true, c, under, holed);
    const Image blended = Draw(false, c, under, holed);
    EXPECT_EQ(copied.At(0, 0), blended.At(0, 0));
    EXPECT_NE(copied.At(0, 0), holed.image.At(0, 0));
}

}  // namespace
}  // namespace cb
