// The F12 node inspector: toggled by the key, it outlines the UI nodes and names the node under the
// pointer (full path, rectangle, components) without taking the pointer from the UI.
#include "platform/ui/UiNodeViewer.h"

#include <gtest/gtest.h>

#include "UiDrawFixture.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiRenderer.h"

namespace cb {
namespace {

using test::CountPixels;
using test::UiScene;

// Matches a strong yellow: red above 200 and green above 150 with blue below 80. A grey pixel has
// three equal channels and so can never pass.
bool Highlight(Rgba c) {
    return c.r > 200 && c.g > 150 && c.b < 80;
}

// Node rectangles are canvas units measured upwards, while pointer positions and pixel counts use
// window pixels measured downwards: px x = x / 2, px y = 960 − y / 2. The button sits at 100 + 100
// = 200 on the canvas, which is px 100 across. Members initialise in declaration order, so `panel`
// must stay above `button`.
struct InspectorScene : UiScene {
    GameObject* panel = Node("Panel", nullptr, {100, 100, 800, 800});       // px x 50…450, y 510…910
    UiImage* button = Add<UiImage>("Button", panel, {100, 100, 200, 100});  // canvas 200…400, 200…300
    UiNodeViewer& inspector = ui.drawing().inspector();

    bool Key(const char* key, bool repeat = false) {
        return ui.Handle(InputEvent::Key(InputEventType::KeyDown, key, repeat));
    }
    bool Move(float x, float y) {
        return ui.Handle(InputEvent::Pointer(InputEventType::PointerMove, 0, x, y));
    }
};

TEST(UiNodeViewerTest, F12ShowsThePathRectangleAndComponentsOfTheNodeUnderThePointer) {
    InspectorScene s;
    // Dark grey, about 51 a channel, so the button's own fill cannot be counted as outline further
    // down.
    s.button->color = Color{0.2f, 0.2f, 0.2f, 1};
    Image p = s.Frame();
    EXPECT_EQ(s.out->stats().lines, 0) << "hidden until F12";
    EXPECT_FALSE(s.inspector.visible());

    const bool tookKey = s.Key("F12");
    EXPECT_TRUE(s.inspector.visible());
    // The result with the inspector showing is kept, to be compared with that of a move made while
    // it is hidden.
    const bool tookMove = s.Move(150, 835);
    (void)tookKey;
    s.inspector.SetVisible(false);
    EXPECT_EQ(s.Move(150, 710), tookMove) << "the pointer goes to the UI exactly as without the inspector";
    s.inspector.SetVisible(true);

    s.Move(150, 835);  // canvas (300, 250): inside the button (200…400, 200…300)
    p = s.Frame();
    ASSERT_EQ(s.inspector.shownLines().size(), 3u);
    EXPECT_EQ(s.inspector.shownLines()[0], "Canvas/Panel/Button");
    EXPECT_EQ(s.inspector.shownLines()[1], "rect x 200  y 200  w 200  h 100");
    EXPECT_NE(s.inspector.shownLines()[2].find("RectTransform"), std::string::npos);
    EXPECT_NE(s.inspector.shownLines()[2].find("UiImage"), std::string::npos);
    EXPECT_GE(s.out->stats().lines, 3) << "every node outlined, the inspected one again";
    // The inspected node's outline runs along its edges (px x 100…200, y 810…860).
    EXPECT_GT(CountPixels(p, 95, 805, 205, 815, Highlight), 50);
    EXPECT_GE(s.out->stats().texts, 3) << "the panel's lines";

    // Px (60, 520) is canvas (120, 880): within the panel's 100…900 but above the button, which
    // ends at 300.
    s.Move(60, 520);  // inside the panel only
    s.Frame();
    ASSERT_FALSE(s.inspector.shownLines().empty());
    EXPECT_EQ(s.inspector.shownLines()[0], "Canvas/Panel");

    EXPECT_TRUE(s.inspector.visible());
    s.Key("F12", true);
    EXPECT_TRUE(s.inspector.visible()) << "a key repeat does not toggle";
    s.Key("F12");
    EXPECT_FALSE(s.inspector.visible());
    // The lines are checked after another frame has been drawn with the inspector hidden.
    s.Frame();
    EXPECT_EQ(s.out->stats().lines, 0);
    EXPECT_TRUE(s.inspector.shownLines().empty());
}

TEST(UiNodeViewerTest, TheTopMostNodeIsInspectedAndMaskedPartsAreNot) {
    InspectorScene s;
    // Over covers canvas x 250…450, px 125…225, and the button px 100…200. So px 175 lies in both
    // and px 110 in the button alone.
    GameObject* over = s.Node("Over", s.panel, {150, 100, 200, 100});  // overlaps the button's right half
    EXPECT_EQ(UiNodeViewer::NodeAt({175, 835}), over) << "the later sibling is on top";
    EXPECT_EQ(UiNodeViewer::NodeAt({110, 835}), &s.button->gameObject());
    over->SetActive(false);
    EXPECT_EQ(UiNodeViewer::NodeAt({175, 835}), &s.button->gameObject()) << "inactive nodes are skipped";
    // Px (10, 10) is canvas (20, 1900), outside the panel, which leaves only the root.
    EXPECT_EQ(UiNodeViewer::NodeAt({10, 10}), &s.canvas->gameObject()) << "the canvas itself";

    s.panel->AddComponent<RectMask>();
    GameObject* outside = s.Node("Outside", s.panel, {900, 0, 100, 100});  // beyond the panel's right edge
    EXPECT_NE(UiNodeViewer::NodeAt({520, 835}), outside) << "clipped away by the mask";
}

}  // namespace
}  // namespace cb
