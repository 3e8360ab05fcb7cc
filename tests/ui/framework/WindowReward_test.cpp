// The reward window: rows appear one item at a time, half a second of game time apart, with the
// type's icon and the count as written; a tap anywhere closes it, also in the middle of its rows.
// Frames of 1/64 s keep the half seconds exact.
#include "ui/framework/WindowReward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;
constexpr double kFrame = 1.0 / 64;

// The defaulted equality lets whole vectors be compared, so one check covers the number of rows,
// their order and their contents.
struct Row {
    std::string icon, count;
    bool operator==(const Row&) const = default;
};

// The rows on show, in order (the hidden row template left out).
std::vector<Row> RowsOf(WindowReward& window) {
    std::vector<Row> rows;
    // A window whose list is gone reads as having no rows.
    GameObject* list = window.ListParent.Get();
    if (!list) return rows;
    for (size_t i = 0; i < list->transform().childCount(); ++i) {
        Transform* row = list->transform().GetChild(i);
        if (!row->gameObject().activeSelf()) continue;
        Transform* icon = row->Find(WindowReward::kRowIcon);
        Transform* num = row->Find(WindowReward::kRowNum);
        // A row without the icon or count node yields "?", so it shows up as a mismatch in the
        // comparison instead of a null dereference here.
        rows.push_back({icon ? icon->gameObject().GetComponent<UiImage>()->sprite : "?",
                        num ? num->gameObject().GetComponent<Text>()->text : "?"});
    }
    return rows;
}

TEST(WindowReward, ItemsAppearHalfASecondApartWithTheirIcons) {
    UiFrameworkWorld w;
    WindowReward* window = WindowReward::Open(w.canvas(), "1_0_500;2_0_30;3_0_5");
    ASSERT_NE(window, nullptr);
    // No frame has run since Open, so the first row has to come from Open itself and not from a
    // later step of the routine.
    EXPECT_EQ(RowsOf(*window), (std::vector<Row>{{"Icon_Reward_Gold", "500"}})) << "at once";
    // 31 frames make 31/64 s, one short of the interval; the single frame after them reaches
    // exactly 32/64 s and brings the second row.
    w.Frames(31, kFrame);  // 0.484 s
    EXPECT_EQ(RowsOf(*window).size(), 1u);
    w.Frames(1, kFrame);  // 0.5 s
    EXPECT_EQ(RowsOf(*window).size(), 2u);
    w.Frames(32, kFrame);  // 1 s
    EXPECT_EQ(RowsOf(*window),
              (std::vector<Row>{
                  {"Icon_Reward_Gold", "500"}, {"Icon_Reward_Gem", "30"}, {"Icon_Reward_Energy", "5"}}));
    w.Frames(64, kFrame);
    EXPECT_EQ(RowsOf(*window).size(), 3u) << "rows stay until the window goes";
}

TEST(WindowReward, EveryTypeShowsItsIconAndTheCountAsWritten) {
    struct Case {
        const char* text;
        Row row;
    };
    // Types 100 and 42 share the crystal icon, and "007" keeps its zeros, which shows that the
    // count is carried over as text and not printed again from a number.
    const Case cases[] = {
        {"1_0_500", {"Icon_Reward_Gold", "500"}}, {"2_0_30", {"Icon_Reward_Gem", "30"}},
        {"3_0_5", {"Icon_Reward_Energy", "5"}},   {"100_0_120", {"Icon_Reward_Crystal", "120"}},
        {"42_0_7", {"Icon_Reward_Crystal", "7"}}, {"1_0_007", {"Icon_Reward_Gold", "007"}},
    };
    // The windows of earlier cases are left open in this one world; that does not disturb the
    // comparison, as RowsOf reads only the list of the window it is given.
    UiFrameworkWorld w;
    for (const Case& c : cases) {
        WindowReward* window = WindowReward::Open(w.canvas(), c.text);
        ASSERT_NE(window, nullptr) << c.text;
        w.Frames(1, kFrame);
        EXPECT_EQ(RowsOf(*window), std::vector<Row>{c.row}) << c.text;
    }
}

TEST(WindowReward, ATapRightAfterOpeningClosesItBeforeTheOtherRows) {
    UiFrameworkWorld w;
    WindowReward* window = WindowReward::Open(w.canvas(), "1_0_500;3_0_5");
    ASSERT_NE(window, nullptr);
    // The Ref reads as null once the object is destroyed, whereas the plain window pointer must
    // not be used after the tap.
    const Ref<GameObject> node(&window->gameObject());
    w.Frames(1, kFrame);
    w.Tap(&node->transform().Find(WindowReward::kCloseButton)->gameObject());
    EXPECT_FALSE(node.Get()) << "the window is destroyed";
    // 64 frames are a full second, well past the 0.5 s at which the second item would have been
    // added.
    w.Frames(64, kFrame);  // the routine went with it: nothing is added anywhere
    EXPECT_EQ(w.canvas()->Find("Window_Reward"), nullptr);
}

TEST(WindowReward, EscapeClosesItAndTwoWindowsStandApart) {
    UiFrameworkWorld w;
    WindowReward* first = WindowReward::Open(w.canvas(), "1_0_1");
    WindowReward* second = WindowReward::Open(w.canvas(), "2_0_2;2_0_3");
    ASSERT_TRUE(first && second);
    const Ref<GameObject> firstNode(&first->gameObject()), secondNode(&second->gameObject());
    // 40 frames are 0.625 s: past the half second that brings the second window's other row, while
    // the first window has just one item to show.
    w.Frames(40, kFrame);
    EXPECT_EQ(RowsOf(*first).size(), 1u);
    EXPECT_EQ(RowsOf(*second).size(), 2u);
    // The close button of the top-most one is the back button.
    secondNode->transform().Find(WindowReward::kCloseButton)->gameObject().GetComponent<Button>()->Press();
    // Press is called directly, without the frames that a tap through the driver runs, so one is
    // run here before the window is expected to be gone.
    w.Frames(1, kFrame);
    EXPECT_FALSE(secondNode.Get());
    ASSERT_TRUE(firstNode.Get());
    EXPECT_EQ(RowsOf(*first).size(), 1u);
}

TEST(WindowReward, InitKeepsTheDesignedSizeAndClearsOldRows) {
    UiFrameworkWorld w;
    GameObject* holder = w.Node("Holder");
    RectTransform::Of(*holder)->sizeDelta = {300, 200};
    // Opened under the holder's parent, which is the canvas, so that Init below has to move the
    // window to a different parent.
    WindowReward* window = WindowReward::Open(holder->transform().parent(), "1_0_1;1_0_2");
    ASSERT_NE(window, nullptr);
    // Taken before the move, because the holder is 300 by 200 and the window must not adopt that
    // size or a stretched one.
    const Vec2 designed = RectTransform::Of(window->gameObject())->sizeDelta;
    w.Frames(40, kFrame);
    ASSERT_EQ(RowsOf(*window).size(), 2u);
    window->transform().SetLocalScale({3, 3, 1});
    window->Init(&holder->transform(), "3_0_9");
    EXPECT_EQ(window->transform().parent(), &holder->transform());
    EXPECT_EQ(window->transform().localScale().x, 1.0f);
    EXPECT_EQ(RectTransform::Of(window->gameObject())->sizeDelta, designed);
    // Both old gold rows must be gone by the end of this frame, leaving only the energy row from
    // the new text.
    w.Frames(1, kFrame);
    EXPECT_EQ(RowsOf(*window), (std::vector<Row>{{"Icon_Reward_Energy", "9"}}));
}

TEST(WindowReward, AnItemThatIsNotThreeNumbersIsLeftOutAndLogged) {
    UiFrameworkWorld w;
    LogCapture log;
    // The first item has two fields and the second has three but starts with a letter; the third
    // is well formed and must still get its row.
    WindowReward* window = WindowReward::Open(w.canvas(), "1_0;x_0_5;2_0_4");
    ASSERT_NE(window, nullptr);
    // Two frames are only 1/32 s, so the gem row also shows that items left out do not each cost
    // half a second of waiting.
    w.Frames(2, kFrame);
    EXPECT_EQ(RowsOf(*window), (std::vector<Row>{{"Icon_Reward_Gem", "4"}}));
    EXPECT_TRUE(log.ContainsText("A reward item \"1_0\" is not type_id_count"));
    EXPECT_TRUE(log.ContainsText("A reward item \"x_0_5\" is not type_id_count"));
}

}  // namespace
}  // namespace cb
