// The floating damage and healing numbers in the real battle scene: UI objects on the battle
// canvas, placed over the world point through the world camera, reused from their kind's pool once
// their rise-and-fade has run, and readable in a 540 × 960 picture.
#include <gtest/gtest.h>

#include <string>

#include "BattleSceneFixture.h"
#include "app/HeroGameEvents.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/level/BloodText.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/anim/UiAnimator.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera2D.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

using test::BattleSceneWorld;

// The camera at (10, 20) with the scene's lens: 15 units from the centre to the top edge, so a
// 960-pixel-high picture shows 32 pixels per world unit.
constexpr Vec2 kCamera{10, 20};
constexpr float kPixelsPerUnit = 960.0f / 30.0f;

class FloatingNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        level = HeroLevelManager::Instance();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(level->BloodTextRoot);
        Transform* cam = level->mainCamera ? level->mainCamera->transform().Find("virtualcamera") : nullptr;
        ASSERT_NE(cam, nullptr);
        cam->SetPosition(Vec3(kCamera, 0));
        ASSERT_TRUE(CharacterLinks::Of(level->gameObject().world()).level.ShowBloodText)
            << "damage intake reaches the pools";
        // A wave runs: the preparation area is down and the field is in view.
        HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 30, 1, 10);
    }
    // Damage intake shows a number of that kind (the link the battle manager binds).
    BloodText* Show(BloodTextKind kind, Vec2 world, int32_t amount) {
        CharacterLinks::Of(level->gameObject().world()).level.ShowBloodText(kind, Vec3(world, 0), amount);
        for (Transform* t : level->BloodTextRoot->children())
            if (auto* number =
                    t->Find("Text") ? t->Find("Text")->gameObject().GetComponent<BloodText>() : nullptr)
                if (t->gameObject().activeSelf() && number->text == std::to_string(amount)) return number;
        return nullptr;
    }
    static GameObject* Root(BloodText* t) { return &t->transform().parent()->gameObject(); }

    BattleSceneWorld w{"en", true};
    HeroLevelManager* level = nullptr;
};

TEST_F(FloatingNumbers, StandOverTheWorldPointOnTheCanvas) {
    struct Case {
        BloodTextKind kind;
        Vec2 world;
    };
    for (const Case& c : {Case{BloodTextKind::Hit, kCamera}, Case{BloodTextKind::Critical, {12, 19}},
                          Case{BloodTextKind::Health, {4.5f, 27}}}) {
        BloodText* number = Show(c.kind, c.world, 321);
        ASSERT_NE(number, nullptr);
        w.Frames(1);
        const UiRect at = BattleSceneWorld::ScreenRect(Root(number));
        const float x = 270 + (c.world.x - kCamera.x) * kPixelsPerUnit;
        const float y = 480 - (c.world.y - kCamera.y) * kPixelsPerUnit;
        EXPECT_NEAR(at.x + at.width / 2, x, 0.5f) << c.world.x;
        EXPECT_NEAR(at.y + at.height / 2, y, 0.5f) << c.world.y;
        for (Text* text : number->gameObject().GetComponentsInChildren<Text>()) EXPECT_EQ(text->text, "321");
        // Run out its time before the next one takes the same value.
        w.Frames(60);
    }
}

TEST_F(FloatingNumbers, AreReusedFromTheirPoolOnceTheirAnimationHasRun) {
    for (BloodTextKind kind : {BloodTextKind::Hit, BloodTextKind::Critical, BloodTextKind::Health}) {
        SCOPED_TRACE(static_cast<int>(kind));
        BloodText* first = Show(kind, kCamera, 77);
        ASSERT_NE(first, nullptr);
        auto* animator = first->gameObject().GetComponent<UiAnimator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_FALSE(animator->clips().empty());
        EXPECT_FLOAT_EQ(first->durationSec, animator->clips().front()->length) << "shows for its clip";
        // A second one while the first still shows is another object.
        BloodText* second = Show(kind, kCamera, 78);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        w.Frames(static_cast<int>(first->durationSec * 60) + 2);
        EXPECT_FALSE(Root(first)->activeSelf());
        EXPECT_FALSE(Root(second)->activeSelf());

        const size_t objects = w.engine.world.ObjectCount();
        BloodText* again = Show(kind, {11, 21}, 79);
        EXPECT_EQ(again, first) << "the oldest idle number of its kind comes back";
        EXPECT_EQ(Show(kind, {11, 21}, 80), second);
        EXPECT_EQ(w.engine.world.ObjectCount(), objects) << "no new object";
        w.Frames(60);
    }
}

TEST_F(FloatingNumbers, AreReadableOverTheField) {
    BloodText* hit = Show(BloodTextKind::Hit, {7, 22}, 128);
    BloodText* crit = Show(BloodTextKind::Critical, {13, 18}, 4096);
    BloodText* heal = Show(BloodTextKind::Health, {10, 14}, 35);
    ASSERT_TRUE(hit && crit && heal);
    w.Frames(15);  // risen and fully opaque
    const Image shot = w.Shoot("floating_numbers.png");
    ASSERT_EQ(shot.width, 540);
    struct Look {
        BloodText* number;
        bool (*bright)(Rgba);
        int minPixels;
    };
    const Look looks[] = {
        {hit, [](Rgba c) { return c.r > 220 && c.g > 220 && c.b > 220; }, 60},
        {crit, [](Rgba c) { return c.r > 220 && c.g > 160 && c.b < 110; }, 120},
        {heal, [](Rgba c) { return c.g > 200 && c.r < 150 && c.b < 160; }, 40},
    };
    for (const Look& look : looks) {
        const UiRect r = BattleSceneWorld::ScreenRect(&look.number->gameObject());
        int bright = 0, dark = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                if (!shot.Contains(x, y)) continue;
                const Rgba c = shot.At(x, y);
                bright += look.bright(c);
                dark += c.r < 60 && c.g < 50 && c.b < 45;  // the shadow under the figure
            }
        EXPECT_GT(bright, look.minPixels) << look.number->text << ": the figure is drawn in its colour";
        EXPECT_GT(dark, look.minPixels / 2) << look.number->text << ": with its shadow";
        EXPECT_GT(r.height, 20) << "at least 20 pixels high at 540 x 960";
    }
}

}  // namespace
}  // namespace cb
