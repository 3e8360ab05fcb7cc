// The scroll view's drag, glide and hard ends with exact numbers at a fixed frame time, and the
// grid layout's cell positions for every start corner and fill direction.
#include "UiTestScene.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/ScrollView.h"

namespace cb {
namespace {

// Counts the drag begins and ends it hears next to the scroll view.
class DragCounter : public Component, public IBeginDragHandler, public IEndDragHandler {
public:
    // One press, drag and release should raise each of these exactly once.
    int begins = 0, ends = 0;
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
};

// Input goes through the engine's queue and whole frames of 0.1 s, so the expected speeds and
// positions can be worked out by hand. Tests that need a glide without a drag write the view's
// velocity directly.
class Scroll : public uitest::UiScene {
protected:
    Scroll() {
        // A 400 × 400 viewport at (100, 100) with a 400 × 1200 content hanging from its top.
        GameObject* node = Box("Scroll", nullptr, {100, 100, 400, 400}, false);
        GameObject* view = Box("Viewport", node, {0, 0, 400, 400});
        GameObject* list = Box("Content", view, {0, 0, 400, 1200}, false);
        auto* rt = RectTransform::Of(*list);
        // With anchors and pivot at the top-left, anchoredPosition.y is how far the content has
        // been pushed up: 0 shows its top, and 1200 - 400 = 800 shows its bottom.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->anchoredPosition = {0, 0};
        content = rt;
        scroll = node->AddComponent<ScrollView>();
        scroll->content = content;
        scroll->viewport = RectTransform::Of(*view);
        scroll->horizontal = false;
        // Keeps each reported vertical position, so a test can check the last value or that
        // nothing was reported.
        scroll->onValueChanged.AddListener([this](Vec2 v) { values.push_back(v.y); });
    }
    // One event per frame: each pointer step therefore gets its own 0.1 s, which the velocity
    // figures depend on.
    void Frame(InputEvent e) {
        input.queue().Push(std::move(e));
        engine.Frame(0.1);
    }
    InputEvent Pointer(InputEventType type, Vec2 canvasPoint) {
        const Vec2 p = Px(canvasPoint);
        return InputEvent::Pointer(type, 0, p.x, p.y);
    }
    RectTransform* content = nullptr;
    ScrollView* scroll = nullptr;
    std::vector<float> values;
};

TEST_F(Scroll, DragMovesTheContentThenItGlidesAndSlows) {
    // Sits on the same node as the scroll view: both must hear the drag, neither taking it from
    // the other.
    auto* counter = scroll->gameObject().AddComponent<DragCounter>();
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1);  // at the top
    Frame(Pointer(InputEventType::PointerDown, {300, 300}));
    Frame(Pointer(InputEventType::PointerMove, {300, 320}));  // the drag begins: content up 20
    EXPECT_TRUE(scroll->dragging());
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 20);
    EXPECT_FLOAT_EQ(scroll->velocity.y, 200);  // 20 units in 0.1 s, fully taken at 10 × 0.1
    Frame(Pointer(InputEventType::PointerMove, {300, 340}));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 40);
    // Another 20 units in 0.1 s, so the speed holds at 200 instead of adding up.
    EXPECT_FLOAT_EQ(scroll->velocity.y, 200);
    // Released where the last move ended, so the release itself adds no distance.
    Frame(Pointer(InputEventType::PointerUp, {300, 340}));
    // Released: 200 × 0.135^0.1 = 163.7055 units/s for the frame's 0.1 s.
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(counter->begins, 1);
    EXPECT_EQ(counter->ends, 1);
    EXPECT_NEAR(scroll->velocity.y, 163.7055, 1e-3);
    // The speed decays before it is applied: 40 + 163.7055 × 0.1. Moving first would give 60.
    EXPECT_NEAR(content->anchoredPosition.y, 56.37055, 1e-3);
    engine.Frame(0.1);
    EXPECT_NEAR(scroll->velocity.y, 133.9975, 1e-3);  // × 0.818528 again
    EXPECT_NEAR(content->anchoredPosition.y, 69.77031, 1e-3);
    // It decays below 1 unit/s and stops.
    for (int i = 0; i < 300; ++i) engine.Frame(0.1);
    // Exactly zero, not merely small. From 200 units/s the speed falls below 1 after 27 frames, so
    // 300 are ample, and the glide ends near 130, far from the bottom end at 800, which shows that
    // decay stopped it.
    EXPECT_EQ(scroll->velocity.y, 0);
    const float rest = content->anchoredPosition.y;
    engine.Frame(0.1);
    EXPECT_EQ(content->anchoredPosition.y, rest);
    // Normalized position runs from 1 at the top to 0 at the bottom over the 800 units of travel.
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - rest / 800, 1e-5);
    EXPECT_NEAR(values.back(), 1 - rest / 800, 1e-5);
}

TEST_F(Scroll, EndsAreHardAndAGlideStopsAtThem) {
    // Dragging down past the top end: nothing moves.
    Frame(Pointer(InputEventType::PointerDown, {300, 300}));
    // Unclamped, this would put the content at -100.
    Frame(Pointer(InputEventType::PointerMove, {300, 200}));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    Frame(Pointer(InputEventType::PointerUp, {300, 200}));
    // A drag that moves nothing must not report a change either.
    EXPECT_TRUE(values.empty());

    // A fast glide up runs into the bottom end (800) and stops there.
    scroll->velocity = {0, 5000};
    // The frames would carry it about 409, 335 and 274 units, 1018 in all, so the end is reached
    // during the third.
    for (int i = 0; i < 3; ++i) engine.Frame(0.1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 800);
    // The speed is cleared at the end too, not just the position held.
    EXPECT_EQ(scroll->velocity.y, 0);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0);

    // A glide without inertia stops at once.
    scroll->inertia = false;
    // Points back towards the top, away from the end. With inertia on, the content would leave 800
    // by about 41 units in this frame, so staying put shows the glide was dropped.
    scroll->velocity = {0, -500};
    engine.Frame(0.1);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 800);
}

TEST_F(Scroll, NormalizedPositionSetsAndClamps) {
    struct Case {
        float set, position, read;
    } cases[] = {{1, 0, 1}, {0, 800, 0}, {0.25f, 600, 0.25f}, {1.5f, 0, 1}, {-2, 800, 0}};
    for (const Case& c : cases) {
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_FLOAT_EQ(content->anchoredPosition.y, c.position) << c.set;
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), c.read) << c.set;
    }
    // A content shorter than the viewport rests at the top.
    content->sizeDelta = {400, 300};
    scroll->SetContentPosition({0, -50});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    // With 300 units of content in a 400 viewport there is no travel to measure against, and the
    // reading is 0, although a long list resting at its top reads 1.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(Scroll, APressStopsTheGlide) {
    scroll->velocity = {0, 300};
    engine.Frame(0.1);
    // Guards the check below: the glide must still be running, at about 246 units/s, when the
    // press arrives.
    EXPECT_GT(scroll->velocity.y, 0);
    // A press alone, without any move, is enough to stop it.
    Frame(Pointer(InputEventType::PointerDown, {300, 300}));
    EXPECT_EQ(scroll->velocity.y, 0);
}

class Grid : public uitest::UiScene {};

// The corner and axis change the order in which cells are filled, not where the block sits. With
// three cells per line, five children make two lines, and the block stays at the upper left of the
// padded area: for LowerLeft and Horizontal, child 0 goes into the second row from the top, not
// down at the node's bottom edge.
TEST_F(Grid, CellsFollowTheStartCornerAndFillDirection) {
    using C = GridLayout::Corner;
    using A = GridLayout::Axis;
    struct Case {
        C corner;
        A axis;
        std::vector<std::pair<int, int>> cells;  // (column, row from the top) of children 0…4
    } cases[] = {
        {C::UpperLeft, A::Horizontal, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {C::UpperRight, A::Horizontal, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
        {C::LowerLeft, A::Horizontal, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
        {C::LowerRight, A::Horizontal, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}},
        {C::UpperLeft, A::Vertical, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
        {C::UpperRight, A::Vertical, {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}}},
        {C::LowerLeft, A::Vertical, {{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}}},
        {C::LowerRight, A::Vertical, {{1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}}},
    };
    for (const Case& c : cases) {
        // 340 × 340 with padding left 5, right 5, top 7, bottom 3: three 100-unit cells with
        // 10-unit gaps fit each way.
        GameObject* node = Box("Grid", nullptr, {100, 100, 340, 340}, false);
        auto* grid = node->AddComponent<GridLayout>();
        grid->cellSize = {100, 100};
        grid->spacing = {10, 10};
        grid->padding = {5, 5, 7, 3};
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        std::vector<GameObject*> kids;
        // Created at 10 × 10, so the width of 100 checked below can come only from the grid.
        for (int i = 0; i < 5; ++i) kids.push_back(Box("Cell" + std::to_string(i), node, {0, 0, 10, 10}));
        ui.Layout();
        for (int i = 0; i < 5; ++i) {
            const UiRect r = RectTransform::Of(*kids[i])->CanvasBounds();
            const float left = 100 + 5 + c.cells[i].first * 110.0f;
            // Canvas y grows upwards: the node's top edge is 100 + 340 = 440, the top padding
            // takes 7, and each row is 110 lower, a 100 cell plus a 10 gap. Row 1 thus starts at
            // 323.
            const float top = 440 - 7 - c.cells[i].second * 110.0f;
            EXPECT_FLOAT_EQ(r.x, left)
                << "corner " << int(c.corner) << " axis " << int(c.axis) << " child " << i;
            EXPECT_FLOAT_EQ(r.y + r.height, top)
                << "corner " << int(c.corner) << " axis " << int(c.axis) << " child " << i;
            EXPECT_FLOAT_EQ(r.width, 100);
        }
        // Gone at once rather than at a frame's end, since no frame runs here and the next case
        // builds its own "Grid" in the same place.
        engine.world.DestroyImmediate(node);
    }
}

TEST_F(Grid, FixedCountsSkipInactiveChildrenAndIdleFramesPlaceNothing) {
    GameObject* node = Box("Grid", nullptr, {0, 0, 1000, 1000}, false);
    auto* grid = node->AddComponent<GridLayout>();
    grid->cellSize = {50, 40};
    // By width alone, twenty 50-unit cells would fit in a row; the fixed count of 2 is what wraps
    // the third child.
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 4; ++i) kids.push_back(Box("Cell" + std::to_string(i), node, {0, 0, 10, 10}));
    // Turns a child's rectangle into an offset from the grid's top-left corner; 1000 is the node's
    // top edge on the canvas.
    auto at = [&](int i) {
        const UiRect r = RectTransform::Of(*kids[i])->CanvasBounds();
        return Vec2{r.x, 1000 - (r.y + r.height)};  // left, down from the top
    };
    ui.Layout();
    EXPECT_EQ(at(0), (Vec2{0, 0}));
    EXPECT_EQ(at(1), (Vec2{50, 0}));
    EXPECT_EQ(at(2), (Vec2{0, 40}));
    EXPECT_EQ(at(3), (Vec2{50, 40}));
    // Taken after the first layout, so the two idle passes below must leave it unchanged.
    const int placed = grid->arrangeCount();
    ui.Layout();
    ui.Layout();
    EXPECT_EQ(grid->arrangeCount(), placed);

    // The hidden child gives up its cell and the later ones close the gap: child 2 takes the
    // second cell and child 3 the third, which starts the next row.
    kids[1]->SetActive(false);
    ui.Layout();
    EXPECT_EQ(grid->arrangeCount(), placed + 1);
    EXPECT_EQ(at(2), (Vec2{50, 0}));
    EXPECT_EQ(at(3), (Vec2{0, 40}));

    grid->constraint = GridLayout::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    ui.Layout();
    // Three children are still active, so in a single row child 3 is the third, at 2 × 50 = 100.
    EXPECT_EQ(at(3), (Vec2{100, 0}));
}

}  // namespace
}  // namespace cb
