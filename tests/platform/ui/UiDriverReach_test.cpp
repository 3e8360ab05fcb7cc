// Where the UI driver's finger can reach a node: not where something covers it, not outside the
// screen or a mask, not on a button that is switched off; a backdrop mostly covered by a window is
// still reached where it shows, and a tap there presses the backdrop, not the window; a point can be
// kept beside a window's rectangle; a grid's tile made a moment ago is found at its cell before the
// UI's next frame pass.
#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiDriver.h"

namespace cb {
namespace {

class DriverReach : public uitest::UiScene {
protected:
    void Play() {
        for (int i = 0; i < 10 && driver.busy(); ++i) engine.Frame(1.0 / 60);
        engine.Frame(1.0 / 60);
    }
    UiDriver driver{engine, input};
};

TEST_F(DriverReach, CoveredMaskedOffScreenAndSwitchedOffNodesAreNotReached) {
    GameObject* button = Box("Button", nullptr, {100, 100, 200, 100});
    button->AddComponent<Button>();
    GameObject* label = Box("Label", button, {10, 10, 50, 50});
    GameObject* offScreen = Box("Far", nullptr, {2000, 100, 100, 100});
    GameObject* view = Box("View", nullptr, {600, 600, 200, 200});
    view->AddComponent<RectMask>();
    GameObject* clipped = Box("Clipped", view, {0, 300, 100, 100});  // outside the mask
    ui.Layout();
    EXPECT_TRUE(UiDriver::CanReach(*button));
    EXPECT_TRUE(UiDriver::CanReach(*label)) << "a child that is hit itself";
    EXPECT_FALSE(UiDriver::CanReach(*offScreen));
    EXPECT_FALSE(UiDriver::CanReach(*clipped)) << "the mask cuts it off";

    button->GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(UiDriver::CanReach(*button)) << "switched off";
    button->GetComponent<Button>()->interactable = true;

    GameObject* cover = Box("Cover", nullptr, {0, 0, 1080, 400});  // a later sibling on top
    ui.Layout();
    EXPECT_FALSE(UiDriver::CanReach(*button)) << "covered";
    cover->SetActive(false);
    EXPECT_TRUE(UiDriver::CanReach(*button));
}

TEST_F(DriverReach, ABackdropIsTappedWhereTheWindowOverItLeavesItBare) {
    int backdropTaps = 0, windowTaps = 0;
    GameObject* backdrop = Box("Backdrop", nullptr, {0, 0, 1080, 1920});
    backdrop->AddComponent<Button>()->onClick.AddListener([&] { ++backdropTaps; });
    // The window covers everything but a strip at the bottom.
    GameObject* window = Box("Window", nullptr, {0, 200, 1080, 1720});
    window->AddComponent<Button>()->onClick.AddListener([&] { ++windowTaps; });
    ui.Layout();
    const std::optional<Vec2> at = UiDriver::ReachPoint(*backdrop);
    ASSERT_TRUE(at);
    EXPECT_GT(at->y, 960 - 200 * 0.5f) << "in the bare strip (screen y runs down)";
    ASSERT_TRUE(driver.TapWhereReachable(*backdrop));
    Play();
    EXPECT_EQ(backdropTaps, 1);
    EXPECT_EQ(windowTaps, 0);

    // Kept away from a window's rectangle even where the window has nothing to hit (yet).
    GameObject* panel = Box("Panel", nullptr, {0, 0, 880, 150}, false);  // screen x 0..440
    ui.Layout();
    const std::optional<Vec2> beside = UiDriver::ReachPoint(*backdrop, panel);
    ASSERT_TRUE(beside);
    EXPECT_GT(beside->x, 440) << "beside the panel";
    const std::optional<Vec2> anywhere = UiDriver::ReachPoint(*backdrop);
    ASSERT_TRUE(anywhere);
    EXPECT_LT(anywhere->x, 440) << "without the rule the panel's place would do";

    Box("Strip", nullptr, {0, 0, 1080, 200});  // now nothing of the backdrop shows
    ui.Layout();
    EXPECT_FALSE(UiDriver::ReachPoint(*backdrop));
    EXPECT_FALSE(driver.TapWhereReachable(*backdrop));
}

TEST_F(DriverReach, ATileMadeThisFrameIsTappedInItsCellWithoutALayoutPass) {
    // A grid of three 200-unit columns at the canvas's top-left; two tiles laid out already.
    GameObject* grid = Box("Grid", nullptr, {0, 1320, 600, 600}, false);
    auto* layout = grid->AddComponent<GridLayout>();
    layout->cellSize = {200, 200};
    layout->constraint = GridLayout::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    std::vector<int> taps(4, 0);
    auto tile = [&](int i) {
        GameObject* t = Box("Tile" + std::to_string(i), grid, {0, 0, 200, 200});
        t->AddComponent<Button>()->onClick.AddListener([&taps, i] { ++taps[static_cast<size_t>(i)]; });
        return t;
    };
    tile(0);
    tile(1);
    ui.Layout();
    // Made now, read at once: the third cell of the first row, then the first of the second row.
    for (int i : {2, 3}) {
        GameObject* made = tile(i);
        const Vec2 cell = i == 2 ? Vec2{500, 1820} : Vec2{100, 1620};  // cell centres in canvas units
        const std::optional<Vec2> centre = UiDriver::ScreenCentre(*made);
        ASSERT_TRUE(centre) << i;
        EXPECT_NEAR(centre->x, Px(cell).x, 0.01f) << i;
        EXPECT_NEAR(centre->y, Px(cell).y, 0.01f) << i;
        ASSERT_TRUE(driver.TapWhereReachable(*made)) << i;
        Play();
        EXPECT_EQ(taps, (std::vector<int>{0, 0, 1, i == 3 ? 1 : 0})) << i;
    }
}

}  // namespace
}  // namespace cb
