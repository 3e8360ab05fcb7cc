// The orthographic camera: lens forms, screen ↔ world conversion, following and confinement.
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/render/Camera2D.h"
#include "platform/render/RenderSystem.h"

namespace cb {
namespace {

// A fresh engine with one camera for each test. The engine must stay declared first, because
// members are initialised in declaration order and the camera is created in its world. The pointer
// is a plain one and is not deleted here.
struct CameraScene {
    Engine engine;
    Camera2D* camera = engine.world.CreateObject("MainCamera")->AddComponent<Camera2D>();
};

TEST(Camera2D, BothLensFormsGiveTheSameViewOfTheGame) {
    struct Case {
        PixelSize screen;
        float halfHeight;  // the battle's orthographic size for that screen: h ÷ w × 15 ÷ (16 ÷ 9)
    };
    // The first two screens differ in size but share an aspect ratio, so they must get the same
    // half height.
    const Case cases[] = {
        {{1080, 1920}, 15.0f}, {{540, 960}, 15.0f}, {{1080, 2400}, 18.75f}, {{1200, 1600}, 11.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
        CameraScene s;
        s.camera->SetViewportSize(c.screen);
        // For 1080x2400 this is 2.2222 × 15 ÷ 1.7778 = 18.75. The cast keeps the division in
        // floating point; whole-number division would turn 2.2222 into 2.
        float size = static_cast<float>(c.screen.height) / c.screen.width * 15.0f / 1.7777778f;
        EXPECT_NEAR(size, c.halfHeight, 1e-3);
        s.camera->SetOrthographicSize(size);
        EXPECT_NEAR(s.camera->HalfWidth() * 2, 16.875f, 1e-3);  // always 16.875 units across
        EXPECT_NEAR(s.camera->HalfHeight(), c.halfHeight, 1e-3);
        // Kept from the orthographic form, to compare once the width form has taken over; for
        // 1080x1920 it is 1920 ÷ 30 = 64.
        float ppu = s.camera->PixelsPerUnit();

        // The same view stated by its width: on 1080x2400 the half height is 8.4375 × 2.2222 =
        // 18.75 again.
        s.camera->SetWidthUnits(16.875f);
        EXPECT_NEAR(s.camera->HalfHeight(), c.halfHeight, 1e-3);
        EXPECT_NEAR(s.camera->PixelsPerUnit(), ppu, 1e-3);
    }
}

TEST(Camera2D, WorldToScreenAndBackRoundTrip) {
    CameraScene s;
    // The camera sits off the origin and at a depth of -10, so a conversion that ignored its
    // position or leaked its z would show up below.
    s.camera->transform().SetPosition({3.5f, -7.25f, -10});
    for (PixelSize screen : {PixelSize{1080, 1920}, PixelSize{540, 960}, PixelSize{777, 1234}}) {
        s.camera->SetViewportSize(screen);
        for (CameraLens lens : {CameraLens::WidthInUnits, CameraLens::OrthographicSize}) {
            // Only the lens form is switched. No size is set in this test, so both forms run on
            // the camera's initial sizes, and the round trip must hold for those.
            s.camera->lens = lens;
            for (Vec2 p : {Vec2{0, 0}, Vec2{3.5f, -7.25f}, Vec2{-20.125f, 13.5f}, Vec2{100, -100}}) {
                Vec2 px = s.camera->WorldToScreen(Vec3(p, 0));
                Vec3 back = s.camera->ScreenToWorld(px);
                EXPECT_NEAR(back.x, p.x, 1e-3);
                EXPECT_NEAR(back.y, p.y, 1e-3);
                // World points come back on the z = 0 plane, whatever the camera's own depth.
                EXPECT_EQ(back.z, 0);
            }
            // The last pixel lies outside the two smaller screens, so the conversion must extend
            // past the edges instead of clamping.
            for (Vec2 px : {Vec2{0, 0}, Vec2{12.5f, 900}, Vec2{1080, 1920}}) {
                Vec2 again = s.camera->WorldToScreen(s.camera->ScreenToWorld(px));
                // The tolerance is wider than for world units, because a small world error is
                // multiplied by the pixels per unit.
                EXPECT_NEAR(again.x, px.x, 1e-2);
                EXPECT_NEAR(again.y, px.y, 1e-2);
            }
        }
    }
}

TEST(Camera2D, ScreenAxesRunRightAndDownFromTheTopLeftCorner) {
    CameraScene s;
    s.camera->SetViewportSize({1080, 1920});
    s.camera->SetOrthographicSize(15);  // 64 pixels per unit
    s.camera->transform().SetPosition({10, 20, 0});
    Vec2 centre = s.camera->WorldToScreen({10, 20, 0});
    EXPECT_NEAR(centre.x, 540, 1e-3);
    EXPECT_NEAR(centre.y, 960, 1e-3);
    // One unit right and one unit up moves +64 in x but -64 in y, since world y points up and
    // screen y points down.
    Vec2 upRight = s.camera->WorldToScreen({11, 21, 0});
    EXPECT_NEAR(upRight.x, 540 + 64, 1e-3);
    EXPECT_NEAR(upRight.y, 960 - 64, 1e-3);
    // Pixel (0, 0) is 540 ÷ 64 = 8.4375 units left of the centre and 960 ÷ 64 = 15 units above it.
    Vec3 topLeft = s.camera->ScreenToWorld({0, 0});
    EXPECT_NEAR(topLeft.x, 10 - 8.4375f, 1e-3);
    EXPECT_NEAR(topLeft.y, 20 + 15, 1e-3);
}

TEST(Camera2D, FollowsItsTargetEveryFrame) {
    CameraScene s;
    GameObject* hero = s.engine.world.CreateObject("Hero");
    s.camera->Follow(&hero->transform());
    s.camera->transform().SetPosition({0, 0, -10});
    hero->transform().SetPosition({4, -3, 0});
    s.engine.Frame(1.0 / 60);
    // Exact equality holds because no smoothing time is set: a single frame puts the camera right
    // on the target.
    EXPECT_EQ(s.camera->center(), (Vec2{4, -3}));
    EXPECT_EQ(s.camera->transform().position().z, -10);  // depth is kept

    // The offset is added to the target's position in world units: (-1, 2) + (0, 1) = (-1, 3).
    s.camera->followOffset = {0, 1};
    hero->transform().SetPosition({-1, 2, 0});
    s.engine.Frame(1.0 / 60);
    EXPECT_EQ(s.camera->center(), (Vec2{-1, 3}));

    // The target gone: the camera stays where it was.
    s.engine.world.DestroyImmediate(hero);
    s.engine.Frame(1.0 / 60);
    EXPECT_EQ(s.camera->center(), (Vec2{-1, 3}));
}

TEST(Camera2D, SmoothFollowClosesTheGapWithoutOvershoot) {
    CameraScene s;
    GameObject* hero = s.engine.world.CreateObject("Hero");
    hero->transform().SetPosition({10, 0, 0});
    s.camera->Follow(&hero->transform());
    s.camera->followSmoothTime = 0.2f;
    float last = 0;
    // 120 frames of 1/60 s make 2 s, ten times the smoothing time, which is enough to get within
    // 0.01 of the target.
    for (int i = 0; i < 120; ++i) {
        s.engine.Frame(1.0 / 60);
        float x = s.camera->center().x;
        // Strictly greater: the camera must make progress on every frame, including the slow last
        // part of the approach.
        EXPECT_GT(x, last);
        EXPECT_LE(x, 10.0f);
        last = x;
    }
    EXPECT_NEAR(last, 10.0f, 0.01f);
}

TEST(Camera2D, ConfinerKeepsTheWholeViewInsideTheBounds) {
    CameraScene s;
    s.camera->SetViewportSize({1080, 1920});
    s.camera->SetOrthographicSize(15);  // view 16.875 × 30
    // The level's bounds: x −20 … 20, y −25 … 25 (given as a polygon, not axis-sorted).
    s.camera->SetConfiner({{20, 25}, {-20, 25}, {-20, -25}, {20, -25}});
    GameObject* hero = s.engine.world.CreateObject("Hero");
    s.camera->Follow(&hero->transform());

    struct Case {
        Vec2 hero;
        Vec2 expected;
    };
    // Half the view's size, which is how far the centre must stay from each edge: x within ±(20 -
    // 8.4375) = ±11.5625 and y within ±(25 - 15) = ±10.
    const float hw = 8.4375f, hh = 15.0f;
    const Case cases[] = {
        {{0, 0}, {0, 0}},                      // in the middle: follows exactly
        {{19, 24}, {20 - hw, 25 - hh}},        // top-right corner: held back on both axes
        {{-100, -100}, {-20 + hw, -25 + hh}},  // far outside
        {{15, -3}, {20 - hw, -3}},             // only x clamps
        {{-11.5625f, 0}, {-11.5625f, 0}},      // exactly at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero at " << c.hero.x << "," << c.hero.y);
        hero->transform().SetPosition(Vec3(c.hero, 0));
        s.engine.Frame(1.0 / 60);
        Vec2 centre = s.camera->center();
        EXPECT_NEAR(centre.x, c.expected.x, 1e-4);
        EXPECT_NEAR(centre.y, c.expected.y, 1e-4);
        // The view's corners, seen through ScreenToWorld, lie inside the bounds.
        for (Vec2 corner : {Vec2{0, 0}, Vec2{1080, 1920}}) {
            // Pixel (0, 0) gives the top-left corner and (1080, 1920) the bottom-right; two
            // opposite corners are enough to bound the rectangle.
            Vec3 w = s.camera->ScreenToWorld(corner);
            // The slack is for rounding, since a clamped view has its edge exactly on the bound.
            EXPECT_GE(w.x, -20 - 1e-3);
            EXPECT_LE(w.x, 20 + 1e-3);
            EXPECT_GE(w.y, -25 - 1e-3);
            EXPECT_LE(w.y, 25 + 1e-3);
        }
    }
}

TEST(Camera2D, ViewLargerThanTheBoundsCentresOnThem) {
    CameraScene s;
    s.camera->SetViewportSize({1080, 1920});
    s.camera->SetOrthographicSize(15);
    s.camera->SetConfiner({{0, 0}, {10, 0}, {10, 40}, {0, 40}});  // narrower than the view's 16.875
    GameObject* hero = s.engine.world.CreateObject("Hero");
    hero->transform().SetPosition({9, 39, 0});
    s.camera->Follow(&hero->transform());
    s.engine.Frame(1.0 / 60);
    // The axes are handled separately. In x the 10-unit bounds cannot hold the view, so it centres
    // at 5; in y the 40 units can, so the centre is limited to 15 … 25 and the hero's 39 becomes
    // 25.
    EXPECT_NEAR(s.camera->center().x, 5, 1e-4);
    EXPECT_NEAR(s.camera->center().y, 25, 1e-4);

    // Fewer than three points confine nothing.
    s.camera->SetConfiner({{0, 0}, {1, 1}});
    s.engine.Frame(1.0 / 60);
    // The two points replace the earlier polygon, so none of its limits may remain and the camera
    // reaches the hero exactly.
    EXPECT_EQ(s.camera->center(), (Vec2{9, 39}));
}

TEST(Camera2D, RenderSystemKeepsTheViewportInStepWithItsOutput) {
    Engine engine;
    // Declared after the engine it refers to, so it is destroyed first.
    RenderSystem render(engine);
    auto* camera = engine.world.CreateObject("MainCamera")->AddComponent<Camera2D>();
    // Ownership of the renderer passes to the render system. Its 300x600 output is the only source
    // of the viewport size here, as the test never calls SetViewportSize.
    render.SetRenderer(std::make_unique<NullRenderer>(PixelSize{300, 600}));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(camera->viewportSize(), (PixelSize{300, 600}));
    EXPECT_EQ(Camera2D::Main(), camera);

    // The camera with the lowest depth draws; a disabled one never does.
    auto* second = engine.world.CreateObject("Other")->AddComponent<Camera2D>();
    second->depth = -1;
    // No frame runs between these changes and the checks, so the choice must reflect the current
    // depth and enabled state at once.
    EXPECT_EQ(render.camera(), second);
    // The second camera still has the lowest depth, so only its disabled state can hand the choice
    // back to the first.
    second->SetEnabled(false);
    EXPECT_EQ(render.camera(), camera);
}

}  // namespace
}  // namespace cb
