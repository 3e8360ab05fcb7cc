// The battle's follow camera over real headless frames: the zoom rule that keeps the view 16.875
// units across on any screen, retargeting on camera events, and confinement to the current level's
// "confiner" polygon.
#include <gtest/gtest.h>

#include "app/HeroGameEvents.h"
#include "battle/level/HeroLevelManager.h"
#include "presentation/CameraFollow.h"
#include "presentation/PresentationFixture.h"

namespace cb::test {
namespace {

// Checks the zoom formula alone, then the whole follow camera in a small scene with a main camera,
// a virtual camera under it, a level with a confiner box and a hero. Control runs through
// HeroCameraEvent: a SetTargetCharacter event sets the target and the confiner at once, while the
// view's centre moves only with the next Frame(). Tests therefore check targets right after the
// event and positions after a frame. The scene is built in the fixture's constructor, which ends
// with one frame so that the zoom is already set when a test begins.
TEST(CameraZoomRule, ShowsSixteenPointEightSevenFiveUnitsAcrossOnEveryScreen) {
    struct Case {
        PixelSize screen;
        float size;
    };
    // The size is half of 16.875 times height over width: 8.4375 × 2400 / 1080 = 18.75, and 8.4375
    // × 1080 / 1920 = 4.74609.
    const Case cases[] = {
        {{1080, 1920}, 15.0f},                      // the portrait reference: half-height 15
        {{540, 960}, 15.0f},                        // the default window, same aspect
        {{1080, 2400}, 18.75f},                     // a taller phone sees more height, not more width
        {{1920, 1080}, 4.74609f},                   // landscape
        {{1000, 1000}, 8.4375f},  {{0, 0}, 15.0f},  // no size yet: the reference canvas
    };
    for (const Case& c : cases) {
        const float size = CameraFollow::OrthographicSizeFor(c.screen);
        EXPECT_NEAR(size, c.size, 1e-4f) << c.screen.width << "x" << c.screen.height;
        // The 0 × 0 case is left out because the width across divides by the height.
        if (c.screen.width > 0) {
            const float across = 2 * size * c.screen.width / c.screen.height;
            EXPECT_NEAR(across, 16.875f, 1e-3f) << c.screen.width << "x" << c.screen.height;
        }
    }
}

// Scene shared by the follow tests. The raw pointers own nothing; the objects live in the engine's
// world.
class CameraFollowTest : public PresentationWorld {
protected:
    CameraFollowTest() {
        GameObject* main = engine.world.CreateObject("Main Camera");
        GameObject* virt = engine.world.CreateObject("virtualcamera", &main->transform());
        camera = virt->AddComponent<Camera2D>();
        follow = virt->AddComponent<CameraFollow>();

        // The battle manager with a level whose confiner is a 20 × 40 box, placed away from the
        // origin so that local and world points differ.
        level = engine.world.CreateObject("HeroLevelManager")->AddComponent<HeroLevelManager>();
        GameObject* map = engine.world.CreateObject("Level_Test");
        // Together with the local box below this gives world x 90..110 and y 30..70, the numbers
        // the tests rely on.
        map->transform().SetPosition({100, 50, 0});
        GameObject* confiner = engine.world.CreateObject("confiner", &map->transform());
        auto* shape = confiner->AddComponent<PolygonCollider2D>();
        shape->points = {{-10, -20}, {10, -20}, {10, 20}, {-10, 20}};
        // The confiner is taken from this level when an event arrives, so a test may still replace
        // or clear it before triggering one.
        level->Level = Ref<GameObject>(map);

        GameObject* heroObj = engine.world.CreateObject("Hero");
        hero = heroObj->AddComponent<HeroCharacter>();
        hero->CharacterType = HeroCharacterType::Player;
        Frame();  // Start: the zoom rule
    }

    // Moves only the hero; the view catches up in the next Frame().
    void MoveHero(Vec2 p) { hero->transform().SetPosition(Vec3(p, 0)); }
    Vec2 Center() const { return camera->center(); }

    Camera2D* camera = nullptr;
    CameraFollow* follow = nullptr;
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
};

TEST_F(CameraFollowTest, TheZoomRuleHoldsFromStartAndAfterTheScreenChangesSize) {
    EXPECT_EQ(camera->lens, CameraLens::OrthographicSize);
    EXPECT_NEAR(camera->orthographicSize, 15.0f, 1e-4f) << "the reference canvas 1080 × 1920";
    EXPECT_NEAR(2 * camera->HalfWidth(), 16.875f, 1e-3f);
    ASSERT_NE(follow->mainCamera.Get(), nullptr);
    EXPECT_EQ(follow->mainCamera->name, "Main Camera");

    // The new size reaches the zoom in the next frame, without an event: 8.4375 × 2400 / 1080 =
    // 18.75.
    camera->SetViewportSize({1080, 2400});
    Frame();
    EXPECT_NEAR(camera->orthographicSize, 18.75f, 1e-4f);
    EXPECT_NEAR(2 * camera->HalfWidth(), 16.875f, 1e-3f);
}

TEST_F(CameraFollowTest, SetTargetCharacterFollowsTheCombatantInsideTheLevelsConfiner) {
    // Inside the box, but too far right for the view: with a half-width of 8.4375 the centre may
    // go no further than 110 - 8.4375 = 101.5625.
    const Vec2 inside{102, 47};
    MoveHero(inside);
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero));
    EXPECT_EQ(follow->Target.Get(), hero);
    // The follow component keeps the combatant while the camera keeps its transform; both are set
    // before any frame has run.
    EXPECT_EQ(camera->target.Get(), &hero->transform());
    ASSERT_EQ(camera->confiner.size(), 4u);
    EXPECT_EQ(camera->confiner[0], (Vec2{90, 30})) << "the confiner in world points";
    EXPECT_EQ(camera->confiner[2], (Vec2{110, 70}));

    Frame();
    // The view is 16.875 × 30: within the 20 × 40 box the centre may range over x 98.44..101.56 and
    // y 45..55.
    EXPECT_NEAR(Center().x, 101.5625f, 1e-3f) << "clamped: the view's right edge on the box's";
    EXPECT_NEAR(Center().y, 47.0f, 1e-4f) << "free along y";

    struct Step {
        Vec2 hero;
        Vec2 center;
    };
    const Step steps[] = {
        {{100, 50}, {100, 50}},            // the middle: exactly on the hero
        {{80, 10}, {98.4375f, 45}},        // far beyond the bottom-left corner
        {{130, 90}, {101.5625f, 55}},      // far beyond the top-right corner
        {{99.5f, 52.5f}, {99.5f, 52.5f}},  // back inside
    };
    for (const Step& s : steps) {
        MoveHero(s.hero);
        Frame();
        EXPECT_NEAR(Center().x, s.center.x, 1e-3f) << s.hero.x << "," << s.hero.y;
        EXPECT_NEAR(Center().y, s.center.y, 1e-3f) << s.hero.x << "," << s.hero.y;
        // These four checks do not depend on the expected centres: whatever the hero does, no edge
        // of the view may leave the box. The tolerance covers rounding when an edge lies exactly
        // on it.
        EXPECT_GE(Center().x - camera->HalfWidth(), 90 - 1e-3f);
        EXPECT_LE(Center().x + camera->HalfWidth(), 110 + 1e-3f);
        EXPECT_GE(Center().y - camera->HalfHeight(), 30 - 1e-3f);
        EXPECT_LE(Center().y + camera->HalfHeight(), 70 + 1e-3f);
    }
}

TEST_F(CameraFollowTest, TheEventsOwnBoundsAreNotUsed) {
    GameObject* other = engine.world.CreateObject("OtherBounds");
    auto* shape = other->AddComponent<PolygonCollider2D>();
    // A 2 × 2 box around the origin, far from the level's, so the first corner tells which of the
    // two was used.
    shape->points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero),
                             Ref<Collider2D>(shape));
    ASSERT_EQ(camera->confiner.size(), 4u);
    EXPECT_EQ(camera->confiner[0], (Vec2{90, 30}));
}

TEST_F(CameraFollowTest, AnotherEventTypeChangesNothing) {
    // A triangle as a marker: the level's box has four points, so a count of three afterwards
    // shows that the confiner was not replaced.
    camera->SetConfiner({{0, 0}, {5, 0}, {5, 5}});
    // The cast makes an event value other than SetTargetCharacter.
    HeroCameraEvent::Trigger(static_cast<HeroCameraEventTypes>(1), Ref<HeroCharacter>(hero));
    EXPECT_FALSE(follow->Target);
    EXPECT_FALSE(camera->target);
    EXPECT_EQ(camera->confiner.size(), 3u);
}

TEST_F(CameraFollowTest, ListensOnlyWhileEnabled) {
    follow->SetEnabled(false);
    // Sent while the component is disabled, so it must leave the target unset; the event after
    // enabling is the one that takes effect.
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero));
    EXPECT_FALSE(camera->target);
    follow->SetEnabled(true);
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero));
    EXPECT_EQ(camera->target.Get(), &hero->transform());
}

TEST_F(CameraFollowTest, WithoutALevelTheViewFollowsUnconfined) {
    // An old confiner that has to be cleared by the event. If it stayed, the view would be held
    // near the triangle instead of reaching (500, -300).
    camera->SetConfiner({{0, 0}, {5, 0}, {5, 5}});
    level->Level = nullptr;
    MoveHero({500, -300});
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero));
    EXPECT_TRUE(camera->confiner.empty());
    Frame();
    EXPECT_EQ(Center(), (Vec2{500, -300}));
}

TEST_F(CameraFollowTest, RetargetingFollowsTheNewCombatantAndAGoneTargetLeavesTheViewStill) {
    GameObject* otherObj = engine.world.CreateObject("Monster");
    auto* monster = otherObj->AddComponent<HeroCharacter>();
    // Outside the centre's range on both axes, so the view stops at x 98.4375 and y 55, the limits
    // nearest to this point.
    otherObj->transform().SetPosition({95, 60, 0});
    MoveHero({100, 50});
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(hero));
    Frame();
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, Ref<HeroCharacter>(monster));
    Frame();
    EXPECT_NEAR(Center().x, 98.4375f, 1e-3f);
    EXPECT_NEAR(Center().y, 55.0f, 1e-3f);
    // The reference held by the follow component turns null once its object is destroyed; the
    // camera then keeps its last centre.
    engine.world.DestroyImmediate(otherObj);
    Frames(3);
    EXPECT_NEAR(Center().x, 98.4375f, 1e-3f);
    EXPECT_FALSE(follow->Target);
}

}  // namespace
}  // namespace cb::test
