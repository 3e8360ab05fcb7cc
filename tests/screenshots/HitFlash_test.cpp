// The hero's red hurt flash as the player sees it: a hero made from its template, wearing the
// game's own "Tinker_Idle_0" picture from the packed archive, is hit through its health and drawn
// offscreen by the software renderer frame by frame. Hits and critical hits turn its pixels red
// for the flash's frames and then give back the very picture it had before; a heal does not flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/characters/CharacterFixture.h"
#include "platform/archive/Archive.h"
#include "platform/render/Camera2D.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"

namespace cb {
namespace {

// How a frame differs from the picture before the hit, over the hero's pixels.
struct Change {
    int heroPixels = 0;      // pixels the hero covers (not the background)
    double redGain = 0;      // mean rise of the red channel over them
    int greenBlueDrift = 0;  // largest change of green or blue anywhere
    int reddened = 0;        // hero pixels whose red rose by 40 or more
};

class HitFlashTest : public test::CharacterWorld {
protected:
    static constexpr PixelSize kOutput{100, 100};

    void SetUp() override {
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_TRUE(archive) << error;
        ASSERT_TRUE(archive->Has(AssetKind::Sprite, "Tinker_Idle_0"));
        auto out = SdlRenderer::CreateOffscreen(kOutput, &error);
        ASSERT_TRUE(out) << error;
        screen = out.get();
        render = std::make_unique<RenderSystem>(engine);
        render->SetRenderer(std::move(out));
        render->sprites().SetSource(
            [this](std::string_view name) { return archive->ReadBytes(AssetKind::Sprite, name); });
        // Two world units across: the 1.28-unit hero fills most of the 100-pixel picture.
        GameObject* cam = engine.world.CreateObject("MainCamera");
        auto* camera = cam->AddComponent<Camera2D>();
        camera->SetWidthUnits(2.0f);
        camera->backgroundColor = Color::Black();

        LoadTables();
        hero = SpawnHero({0, 0});
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->Health(), nullptr);
    }
    void TearDown() override {
        engine.world.DestroyAll();  // sprites go before the render system that draws them
        render.reset();
    }

    Image Frame() {
        engine.Frame(kStep);
        auto picture = screen->ReadPixels();
        EXPECT_TRUE(picture);
        return picture.value_or(Image{});
    }

    static Change Compare(const Image& before, const Image& now) {
        Change c;
        long long gain = 0;
        for (int y = 0; y < before.height; ++y) {
            for (int x = 0; x < before.width; ++x) {
                Rgba b = before.At(x, y), n = now.At(x, y);
                c.greenBlueDrift = std::max(
                    {c.greenBlueDrift, std::abs(int(n.g) - int(b.g)), std::abs(int(n.b) - int(b.b))});
                if (b.r == 0 && b.g == 0 && b.b == 0) continue;  // the black background
                ++c.heroPixels;
                int rise = int(n.r) - int(b.r);
                gain += rise;
                if (rise >= 40) ++c.reddened;
            }
        }
        if (c.heroPixels > 0) c.redGain = double(gain) / c.heroPixels;
        return c;
    }

    std::unique_ptr<Archive> archive;
    std::unique_ptr<RenderSystem> render;
    SdlRenderer* screen = nullptr;
    HeroCharacter* hero = nullptr;
};

TEST_F(HitFlashTest, HitsFlashTheHeroRedForTheFlashFramesThenItLooksAsBefore) {
    const Const& c = GameConst();
    // One flash: on for SHARE_RED_CHANGE_FRAME frames, then off (the game's values).
    ASSERT_EQ(c.SHARE_RED_FRAME, 2);
    const int flashFrames = c.SHARE_RED_CHANGE_FRAME;
    ASSERT_GT(flashFrames, 0);

    struct Case {
        const char* what;
        int32_t damage;
        bool critical;
        bool flashes;
    };
    const Case cases[] = {
        {"a hit", 10, false, true},
        {"a heal", -10, false, false},
        {"a critical hit", 25, true, true},
        {"a hit of one point", 1, false, true},
    };

    Frame();  // the first frame loads the picture
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Image before = Frame();
        ASSERT_GT(Compare(before, before).heroPixels, 800) << "the hero is drawn in the middle";
        EXPECT_GT(before.At(50, 50).a, 0);

        hero->Health()->OnDamage(*hero, k.damage, k.critical, 1);
        for (int f = 1; f <= flashFrames; ++f) {
            Change now = Compare(before, Frame());
            if (k.flashes) {
                // Additive red over the hero's shape: red rises on most of its pixels, by a lot on
                // average, and green and blue stay exactly as they were.
                EXPECT_GT(now.redGain, 60.0) << "frame " << f << " after the hit";
                EXPECT_GT(now.reddened, now.heroPixels / 2) << "frame " << f;
                EXPECT_LE(now.greenBlueDrift, 1) << "frame " << f;
            } else {
                EXPECT_EQ(now.redGain, 0.0) << "frame " << f << " after the heal";
                EXPECT_EQ(now.greenBlueDrift, 0) << "frame " << f;
            }
        }
        // The flash is over: the same picture as before the hit, for good.
        for (int f = flashFrames + 1; f <= flashFrames + 5; ++f) {
            Image after = Frame();
            EXPECT_EQ(after.pixels, before.pixels) << "frame " << f << " after the hit";
        }
        EXPECT_FALSE(hero->ShareRedRunning());
    }
    EXPECT_EQ(hero->Health()->_cur, 100 - 10 + 10 - 25 - 1);
}

}  // namespace
}  // namespace cb
