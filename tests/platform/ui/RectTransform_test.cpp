// UI layout: rectangles from anchors, pivot, anchored position, size delta and offsets, nested and
// scaled, on canvases of different window sizes; nothing recomputed when nothing changed.
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/render/Camera2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiComponents.h"

namespace cb {
namespace {

// Nodes hang under one canvas that the constructor sizes, so a test has a settled 1080 x 1920
// canvas before it makes its first node. The rectangles are read straight from CanvasBounds(),
// with no frame run and no layout call between writing a field and reading the result.
class RectTransformTest : public ::testing::Test {
protected:
    RectTransformTest() {
        RegisterUiComponentTypes();
        GameObject* root = engine.world.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        // Half of 1080 x 1920 in both directions, so the canvas measures 1080 x 1920 units at
        // scale 0.5; the expected rectangles below are in those units, not in window pixels.
        canvas->SetScreenSize({540, 960});
    }
    // The node keeps its default anchors, pivot and position, which tests below rely on: a panel
    // given just a sizeDelta lands centred in its parent.
    RectTransform* Node(const char* name, RectTransform* parent) {
        GameObject* go = engine.world.CreateObject(name, &parent->transform());
        return go->AddComponent<RectTransform>();
    }
    RectTransform* Root() { return canvas->rectTransform(); }

    Engine engine;
    Canvas* canvas = nullptr;
};

// Compares within a thousandth of a unit, because the values pass through float anchors, scales
// and rotations. A failing edge is reported with the case's name.
void ExpectBounds(const UiRect& got, UiRect want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

// Size is the anchor span times the parent's size, plus sizeDelta. The pivot point sits at the
// anchors plus the anchored position, and the lower-left corner is that point minus pivot times
// size. For the 10 / 20 margins: width 1080 - 30 = 1050, pivot at 540 + 5 = 545, left edge 545 -
// 525 = 20. Y grows upwards, so a top anchor takes a negative y to move inwards.
TEST_F(RectTransformTest, RectanglesFollowAnchorsPivotAndOffsets) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        UiRect canvasBounds;  // on the 1080 x 1920 canvas
    };
    const Case cases[] = {
        {"stretch over the whole canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"stretch with 10 / 20 margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {5, 0},
         {-30, -40},
         {20, 20, 1050, 1880}},
        {"centre box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {"centre box moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, -50},
         {200, 100},
         {540, 860, 200, 100}},
        {"top-left corner, pivot at its own top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {300, 80},
         {10, 1830, 300, 80}},
        {"bottom-right corner, pivot bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {-5, 5},
         {100, 100},
         {975, 5, 100, 100}},
        {"top bar: stretched across, fixed height",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 150},
         {0, 1770, 1080, 150}},
    };
    // Nodes of earlier cases stay on the canvas; siblings do not influence each other's
    // rectangles, so nothing is cleaned up between cases.
    for (const Case& c : cases) {
        RectTransform* rt = Node(c.what, Root());
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.sizeDelta;
        ExpectBounds(rt->CanvasBounds(), c.canvasBounds, c.what);
    }
}

// With stretched anchors, offsetMin is measured from the parent's lower-left corner and offsetMax
// from its upper-right, so inward margins on the right and top are negative: width 1080 - 30 - 50
// = 1000, height 1920 - 40 - 60 = 1820.
TEST_F(RectTransformTest, OffsetsAreEdgeMargins) {
    RectTransform* rt = Node("panel", Root());
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetOffsetMin({30, 40});
    // Setting the second offset must leave the first edge where it was; the bounds and the
    // read-backs below check both.
    rt->SetOffsetMax({-50, -60});
    ExpectBounds(rt->CanvasBounds(), {30, 40, 1000, 1820}, "offsets");
    EXPECT_NEAR(rt->offsetMin().x, 30, 1e-4);
    EXPECT_NEAR(rt->offsetMax().y, -60, 1e-4);
}

TEST_F(RectTransformTest, NestedAndScaledNodesComposeAboutThePivot) {
    RectTransform* panel = Node("panel", Root());
    panel->sizeDelta = {400, 400};  // centred: 340..740, 760..1160
    RectTransform* child = Node("child", panel);
    child->anchorMin = {0, 0};
    // Half of 400 each way gives 200 x 200, starting at the panel's corner (340, 760).
    child->anchorMax = {0.5f, 0.5f};
    child->sizeDelta = {0, 0};  // the panel's lower-left quarter
    ExpectBounds(child->CanvasBounds(), {340, 760, 200, 200}, "quarter");

    panel->transform().SetLocalScale({0.5f, 0.5f, 1});  // about the panel's centre (540, 960)
    ExpectBounds(panel->CanvasBounds(), {440, 860, 200, 200}, "scaled panel");
    // The child has no scale of its own, yet it halves and moves with the panel: its left edge lay
    // 200 left of the centre and now lies 100 left, at 440.
    ExpectBounds(child->CanvasBounds(), {440, 860, 100, 100}, "child of a scaled panel");

    // Undo the scale first, so the next expectation depends on the rotation alone.
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalRotation(90);
    auto corners = child->CanvasCorners();  // the quarter turned a quarter about (540, 960)
    // Counter-clockwise: the quarter lay left of and below the centre, and a turn of 90 degrees
    // carries it to the right of and below it, x 540 to 740, y 760 to 960.
    ExpectBounds(BoundsOf(corners), {540, 760, 200, 200}, "turned child");
    EXPECT_TRUE(child->ContainsCanvasPoint({640, 860}));
    // The middle of the quarter before the turn. Hit testing has to follow the turned shape, so
    // this point is now outside.
    EXPECT_FALSE(child->ContainsCanvasPoint({440, 860}));
}

TEST_F(RectTransformTest, TheCanvasMatchesTheWindowWidthAndFollowsResizes) {
    struct Case {
        Vec2 window;
        // Window pixels per canvas unit.
        float scale;
        Vec2 canvas;
    };
    // The scale is the smaller of width / 1080 and height / 1920. For 1920 x 1080 these are 1.78
    // and 0.5625, so 0.5625 wins and the width becomes 1920 / 0.5625 = 3413.33 units.
    const Case cases[] = {
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 2400}, 1.0f, {1080, 2400}},  // a taller phone: more canvas height
        {{720, 1280}, 720.0f / 1080, {1080, 1920}},
        {{1920, 1080}, 1080.0f / 1920, {3413.333f, 1920}},  // wider than 9:16 keeps the full height
    };
    // Made once, before the resizes, so each case checks that an existing node follows the new
    // canvas size.
    RectTransform* bar = Node("bar", Root());
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    bar->sizeDelta = {0, 100};
    for (const Case& c : cases) {
        canvas->SetScreenSize(c.window);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        EXPECT_NEAR(canvas->size().x, c.canvas.x, 1e-2);
        EXPECT_NEAR(canvas->size().y, c.canvas.y, 1e-2);
        ExpectBounds(bar->CanvasBounds(), {0, c.canvas.y - 100, c.canvas.x, 100}, "bar along the top");
        // The bar's top-left corner is the window's top-left pixel.
        Vec2 px = canvas->CanvasToScreen({0, c.canvas.y});
        EXPECT_NEAR(px.x, 0, 1e-2);
        EXPECT_NEAR(px.y, 0, 1e-2);
        // There and back must return the same point, including the flip between canvas y, which
        // grows upwards, and window y, which grows downwards.
        Vec2 back = canvas->ScreenToCanvas(canvas->CanvasToScreen({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-2);
        EXPECT_NEAR(back.y, 456, 1e-2);
    }
}

TEST_F(RectTransformTest, OnlyWhatChangedIsRecomputed) {
    RectTransform* a = Node("a", Root());
    RectTransform* b = Node("b", Root());
    RectTransform* a1 = Node("a1", a);
    // The first reads do the initial computation. The counts are taken after them, so that work is
    // not mistaken for a reaction to a change.
    a1->CanvasBounds();
    b->CanvasBounds();
    const uint64_t a1Count = a1->computeCount(), bCount = b->computeCount();
    a1->CanvasBounds();
    b->CanvasBounds();
    EXPECT_EQ(a1->computeCount(), a1Count) << "nothing changed";
    EXPECT_EQ(b->computeCount(), bCount);

    // A plain field write with no setter call: the next read has to notice by itself that the
    // ancestor's values differ.
    a->anchoredPosition = {10, 0};
    a1->CanvasBounds();
    b->CanvasBounds();
    EXPECT_EQ(a1->computeCount(), a1Count + 1) << "an ancestor moved";
    EXPECT_EQ(b->computeCount(), bCount) << "a sibling's subtree moved";

    a->transform().SetLocalScale({2, 2, 1});
    a1->CanvasBounds();
    EXPECT_EQ(a1->computeCount(), a1Count + 2) << "an ancestor was scaled";

    // The scale factor goes from 0.5 to 0.667 here, but rectangles are kept in canvas units and
    // those stay the same.
    canvas->SetScreenSize({720, 1280});  // same canvas units: 1080 x 1920
    b->CanvasBounds();
    EXPECT_EQ(b->computeCount(), bCount) << "a resize that keeps the canvas size changes nothing";
    canvas->SetScreenSize({1080, 2400});
    b->CanvasBounds();
    EXPECT_EQ(b->computeCount(), bCount + 1) << "a resize that changes the canvas size";
}

TEST_F(RectTransformTest, TemplatesDescribeUiNodesWithTheRectShorthand) {
    // Stands in for template files: "Panel" gets the text below, and another name yields no
    // template.
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "Panel") return std::nullopt;
        return R"({ "name": "Panel",
                    "rect": { "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                              "sizeDelta": [0, 300] },
                    "children": [ { "name": "Btn", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                             "offsets": [10, 20, -30, -40] } } ] })";
    });
    // The panel stretches along the bottom edge, 1080 wide and 300 high. The button's offsets are
    // read as min x, min y, max x, max y, so inside the panel it is 1080 - 10 - 30 = 1040 wide and
    // 300 - 20 - 40 = 240 high.
    GameObject* panel = engine.Instantiate("Panel", &Root()->transform());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(RectTransform::Of(*panel), nullptr);
    EXPECT_EQ(panel->components().front().get(), RectTransform::Of(*panel)) << "the layout comes first";
    ExpectBounds(RectTransform::Of(*panel)->CanvasBounds(), {0, 0, 1080, 300}, "panel");
    Transform* btn = panel->transform().Find("Btn");
    ASSERT_NE(btn, nullptr);
    ExpectBounds(RectTransform::Of(btn->gameObject())->CanvasBounds(), {10, 20, 1040, 240}, "button");
}

TEST_F(RectTransformTest, WorldPointsMapOntoTheCanvasThroughTheCamera) {
    // The game's lens: 16.875 world units across; on a 540 x 960 window that is 32 px per unit.
    Camera2D* camera = engine.world.CreateObject("Main Camera")->AddComponent<Camera2D>();
    // Off the origin, so a mapping that ignored the camera's position would fail every case.
    camera->transform().SetLocalPosition({10, 20, 0});
    canvas->SetScreenSize({540, 960});
    // The view depends on the window's pixel size, so the canvas is sized before this call. At 32
    // px per world unit and 0.5 px per canvas unit, one world unit spans 64 canvas units.
    const CameraView view = camera->ViewFor(PixelSizeOf(*canvas));
    struct Case {
        Vec2 world, canvasPoint;
    } cases[] = {
        {{10, 20}, {540, 960}},                 // the camera's centre is the canvas's centre
        {{10 + 16.875f / 2, 20}, {1080, 960}},  // half a view to the right: the right edge
        {{10, 20 + 1}, {540, 960 + 64}},        // one world unit is 64 canvas units
    };
    for (const Case& c : cases) {
        const Vec2 got = WorldToCanvas(*canvas, view, c.world);
        EXPECT_NEAR(got.x, c.canvasPoint.x, 1e-2);
        EXPECT_NEAR(got.y, c.canvasPoint.y, 1e-2);
        // The inverse is checked from the expected canvas point rather than from the computed one,
        // so errors in the two directions cannot cancel out.
        const Vec2 back = CanvasToWorld(*canvas, view, c.canvasPoint);
        EXPECT_NEAR(back.x, c.world.x, 1e-3);
        EXPECT_NEAR(back.y, c.world.y, 1e-3);
    }
}

}  // namespace
}  // namespace cb
