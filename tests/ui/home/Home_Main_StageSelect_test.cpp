// The stage select on the real home scene: the cards a record gets (normal, cleared, locked, to be
// continued) and the content's width, the select button under a settled card, and the carousel
// moved by a slow drag, a flick, the arrows, a tap on a card, the keyboard and the gamepad, ending
// in the home page showing the chosen stage.
#include "ui/home/Home_Main_StageSelect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventRouter.h"
#include "ui/framework/AutoAdsorbScroll.h"
#include "ui/home/HomeStageFixture.h"
#include "ui/home/MiniMapPictures.h"

namespace cb {
namespace {

using test::HomeStageWorld;

// Cleared is not a node of its own but the Normal face with its clear tag on, so four values come
// from three face nodes.
enum class Face { Normal, Cleared, Locked, ToBeContinued };

// Reads a card's face from which of its child nodes are active.
Face FaceOf(GameObject& card) {
    // A missing node counts as off, so the lambda can be asked about a path that a card may not
    // have.
    auto on = [&](const char* path) {
        Transform* t = card.transform().Find(path);
        return t && t->gameObject().activeSelf();
    };
    // The bools add up as integers: 0 would be a blank card, 2 or more overlapping faces. The
    // check does not stop the function, so a face is still returned for the caller to compare.
    EXPECT_EQ(on("Normal") + on("Locked") + on("To_Be_Continued"), 1) << card.name << ": one face";
    if (on("To_Be_Continued")) return Face::ToBeContinued;
    if (on("Locked")) return Face::Locked;
    return on("Normal/Txt_StageClearTag") ? Face::Cleared : Face::Normal;
}

// A record, the size of the stage table and the cards they must produce.
struct CardsCase {
    const char* name;
    int stages;  // rows of the stage table kept (0: all)
    std::vector<int32_t> progress;
    // One face for each stage in order, then the card for stages to come, so it is one longer than
    // the stage table.
    std::vector<Face> faces;
    // 300 + 480 * cards: two stages give three cards and 1740, three stages give four cards and
    // 2220.
    float width;
};

class StageCards : public ::testing::TestWithParam<CardsCase> {};

// Opens the stage select for the record and compares each card with its stage's row in the table.
TEST_P(StageCards, OneCardPerStageAndOneToComeOnAContentOf480PerCardPlus300) {
    const CardsCase& c = GetParam();
    HomeStageWorld h("en", c.stages);
    h.record().unlockStageStates = c.progress;
    h.ShowHome();
    h.Tap("Home_Main/StageSelect/Btn_StageSelect");
    GameObject* panel = h.HomeNode("Home_Main_StageSelect");
    ASSERT_TRUE(panel->activeSelf());
    auto* select = panel->GetComponent<Home_Main_StageSelect>();
    const std::vector<GameObject*> cards = select->cards();
    // Must stop on a mismatch, because the loop below indexes the expected faces by card.
    ASSERT_EQ(cards.size(), c.faces.size());
    // Child 0 of the content is the template that stays in the scene beside the cards, so the
    // content has one child more than there are cards.
    EXPECT_FALSE(select->content->transform().GetChild(0)->gameObject().activeSelf()) << "the template";
    EXPECT_FLOAT_EQ(select->content->sizeDelta.x, c.width);
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(cards[i]->name);
        EXPECT_EQ(cards[i]->name, "Card_" + std::to_string(i));
        EXPECT_NE(cards[i]->GetComponent<Button>(), nullptr);
        const Face face = FaceOf(*cards[i]);
        EXPECT_EQ(face, c.faces[i]);
        auto* map = cards[i]->transform().Find("MiniMap/Img_Map")->gameObject().GetComponent<UiImage>();
        if (face == Face::ToBeContinued) {
            EXPECT_EQ(map->sprite, MiniMapPictures::kUnknownName);
            // This card stands after the last stage, so there is no table row to compare it with.
            continue;
        }
        // Cards count from 0 and stage IDs from 1: Card_0 shows stage 1.
        const Stage* stage = h.w.data->GetLevelConfig(static_cast<int32_t>(i + 1));
        EXPECT_EQ(map->sprite, stage->MiniMap);
        // A locked stage keeps its own picture and differs by the tint.
        EXPECT_EQ(map->color, face == Face::Locked ? select->miniMap_Locked : select->miniMap_sprite_Normal);
        // The locked and the normal face have a name text of their own, so the one that is showing
        // must be read.
        const char* name = face == Face::Locked ? "Locked/Txt_StageName" : "Normal/Txt_StageName";
        EXPECT_EQ(cards[i]->transform().Find(name)->gameObject().GetComponent<Text>()->text,
                  h.w.data->GetCurText(static_cast<int32_t>(stage->Name)));
    }
}

// A stage is cleared when its wave goes past MaxPhase: 111 is wave 11 of 10, while 110 is still in
// the last wave. A stage without an entry in the record is locked, as stage 2 is in the second
// case.
INSTANTIATE_TEST_SUITE_P(
    Records, StageCards,
    ::testing::Values(
        // Stage 1 (MaxPhase 10) won, stage 2 open.
        CardsCase{
            "TwoStagesFirstWon", 2, {111, 201}, {Face::Cleared, Face::Normal, Face::ToBeContinued}, 1740},
        // At the last wave but not won: not cleared.
        CardsCase{"LastWaveReachedNotWon", 2, {110}, {Face::Normal, Face::Locked, Face::ToBeContinued}, 1740},
        CardsCase{"NewRecordThreeStages",
                  0,
                  {100},
                  {Face::Normal, Face::Locked, Face::Locked, Face::ToBeContinued},
                  2220}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stages with the first won and the panel already open on it. That makes three cards, which
// sit at scroll positions 0, 0.5 and 1.
class StageSelect : public ::testing::Test {
protected:
    StageSelect() : h("en", 2) {
        h.record().unlockStageStates = {111, 201};
        h.ShowHome();
        h.Tap("Home_Main/StageSelect/Btn_StageSelect");
        // These pointers are taken once and used after closing too: the panel is switched off, not
        // destroyed.
        panel = h.HomeNode("Home_Main_StageSelect");
        select = panel->GetComponent<Home_Main_StageSelect>();
        scroll = select->autoAdsorbScroll.Get();
        view = panel->transform().Find("Panel/StageList")->gameObject().GetComponent<ScrollView>();
    }
    // Looks at the whole parent chain, so the button counts as hidden when something above it is
    // switched off.
    bool SelectShown() const { return select->selectBtn->gameObject().activeInHierarchy(); }
    // Frames until the carousel has settled on a card.
    bool Settle() {
        // Both conditions are needed: a card must be selected and the pull towards it finished. It
        // can hold at once when the carousel is at rest, so a drag has to be played out before
        // calling it.
        return h.FramesUntil([&] { return scroll->CurSelectedIndex() >= 0 && !scroll->autoAdsorb; });
    }
    // Runs from 0 at the first card to 1 at the last.
    float pos() const { return view->horizontalNormalizedPosition(); }

    // Owns the scene the pointers below point into, and is built before the constructor's body
    // uses it.
    HomeStageWorld h;
    GameObject* panel = nullptr;
    Home_Main_StageSelect* select = nullptr;
    AutoAdsorbScroll* scroll = nullptr;
    ScrollView* view = nullptr;
};

TEST_F(StageSelect, OpensOnTheSelectedStageWithItsSelectButton) {
    EXPECT_EQ(scroll->CurSelectedIndex(), 0);
    EXPECT_FLOAT_EQ(pos(), 0);
    EXPECT_TRUE(SelectShown());
    // Card i of n rests at i / (n - 1), here i / 2.
    ASSERT_EQ(scroll->eachItemPosRatio, (std::vector<float>{0, 0.5f, 1}));
}

TEST_F(StageSelect, ASlowDragOfOneCardSnapsToTheNextStageAndSelectsIt) {
    h.w.ui->Layout();
    // 480 units, the width one card adds to the content, spread over 60 moves of 8 units.
    h.w.driver->dragMoves = 60;  // about 480 units a second: slow enough to settle at release
    // A negative x pulls the content to the left and brings the next card in.
    ASSERT_TRUE(h.w.driver->DragBy(view->gameObject(), {-480, 0}));
    // Without this wait Settle would succeed straight away on card 0, before the drag has moved
    // anything.
    h.FramesUntil([&] { return !h.w.driver->busy(); });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(pos(), 0.5f);
    EXPECT_TRUE(SelectShown());

    h.Tap("Home_Main_StageSelect/Panel/Btn/Btn_Standard");
    EXPECT_FALSE(panel->activeSelf());
    // The index counts from 0 while the stage and map IDs count from 1, so card 1 is stage 2.
    EXPECT_EQ(h.game->SelectMapIndex, 1);
    EXPECT_EQ(h.page()->CurrentStageInfo->ID, 2);
    EXPECT_EQ(h.game->MapID, 2);
    EXPECT_EQ(h.HomeNode("Home_Main/StageSelect/Txt_StageName")->GetComponent<Text>()->text,
              h.w.data->GetCurText(1002));
    EXPECT_TRUE(select->cards().empty()) << "the cards live only while the panel is open";
    // The one child left is the template.
    EXPECT_EQ(select->content->transform().childCount(), 1u);
}

TEST_F(StageSelect, AFlickCoastsToTheLastCardWhichHasNoSelectButton) {
    h.w.ui->Layout();
    // 900 units fall short of the 960 between the first card and the last, and the default number
    // of moves is kept, so the speed at release has to do the rest.
    ASSERT_TRUE(h.w.driver->DragBy(view->gameObject(), {-900, 0}));
    bool hiddenWhileDragging = false;
    h.FramesUntil([&] {
        // Sampled in every frame of the drag, because the last card has no button anyway and a
        // look after settling would not show that dragging hides it.
        hiddenWhileDragging |= !SelectShown();
        return !h.w.driver->busy();
    });
    EXPECT_TRUE(hiddenWhileDragging);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 2);
    EXPECT_FLOAT_EQ(pos(), 1);
    EXPECT_FALSE(SelectShown());
}

// Moves by the arrow buttons, including one press past the end, which must leave the last card
// selected.
TEST_F(StageSelect, TheArrowsAndATapOnACardGlideCardByCard) {
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(pos(), 0.5f);
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 2);
    EXPECT_FALSE(SelectShown()) << "the card of the stages to come";
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");  // already the last
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 2);
    h.Tap("Home_Main_StageSelect/Panel/Btn_Prev");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    EXPECT_TRUE(SelectShown());
    // The centred card itself: tapping it keeps it.
    h.Tap("Home_Main_StageSelect/Panel/StageList/Content/Card_1");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    EXPECT_FLOAT_EQ(pos(), 0.5f);
}

// Scrolling to another card is not choosing it: the carousel stands on card 1 at closing, yet the
// home page keeps stage 1.
TEST_F(StageSelect, ClosingKeepsTheStageAndDropsTheCards) {
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    ASSERT_TRUE(Settle());
    h.Tap("Home_Main_StageSelect/Panel/Btn_Close");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(h.page()->CurrentStageInfo->ID, 1);
    EXPECT_EQ(h.game->SelectMapIndex, 0);
    EXPECT_TRUE(select->cards().empty());
}

TEST_F(StageSelect, ReopeningStartsAgainOnTheSelectedStageWithItsButton) {
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    ASSERT_TRUE(Settle());
    // Closing from a card without a select button matters here: the button seen after reopening
    // must then have been switched on again by opening.
    ASSERT_FALSE(SelectShown());
    h.Tap("Home_Main_StageSelect/Panel/Btn_Close");
    h.Tap("Home_Main/StageSelect/Btn_StageSelect");
    ASSERT_TRUE(panel->activeSelf());
    // Three again and not six: closing dropped the old cards before opening made new ones.
    EXPECT_EQ(select->cards().size(), 3u);
    EXPECT_EQ(scroll->CurSelectedIndex(), 0);
    EXPECT_FLOAT_EQ(pos(), 0);
    EXPECT_TRUE(SelectShown());
}

// Does not use the fixture, whose constructor opens the panel, because the selection has to be
// taken away before that.
TEST(StageSelectWithoutAStage, OpensWithoutASelectButton) {
    HomeStageWorld h("en", 2);
    h.record().unlockStageStates = {111, 201};
    h.ShowHome();
    h.game->SelectMapIndex = -1;  // none chosen
    h.Tap("Home_Main/StageSelect/Btn_StageSelect");
    EXPECT_FALSE(h.HomeNode("Home_Main_StageSelect/Panel/Btn/Btn_Standard")->activeSelf());
}

// Walks the focus to the next arrow, back across the centred card to the previous arrow, and down
// to the select button, pressing Return on the three buttons.
TEST_F(StageSelect, ArrowKeysAndReturnChooseAStage) {
    // Nothing focused: the first arrow focuses the top-most button, the close button.
    FocusNavigator& focus = h.w.ui->router().focus();
    h.Key("Down");
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused(), select->closeCornerBtn.Get());
    h.Key("Down");
    EXPECT_EQ(focus.focused(), select->nextBtn.Get());
    h.Key("Return");
    ASSERT_TRUE(Settle());
    // Return on the arrow button glides the carousel just as a tap does.
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    h.Key("Left");
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused()->gameObject().name, "Card_1") << "the centred card";
    h.Key("Left");
    EXPECT_EQ(focus.focused(), select->prevBtn.Get());
    h.Key("Return");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 0);
    // Right leaves the previous arrow for the middle of the panel, from where Down reaches the
    // select button.
    h.Key("Right");
    h.Key("Down");
    EXPECT_EQ(focus.focused(), select->selectBtn.Get());
    h.Key("Return");
    h.Frames(15);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(h.game->SelectMapIndex, 0);
    EXPECT_EQ(h.page()->CurrentStageInfo->ID, 1);
}

// The first press down gives the focus to a starting button and the second moves it to the next
// arrow, the same path the arrow keys take.
TEST_F(StageSelect, TheGamepadMovesTheCarouselAndBClosesIt) {
    h.Pad("dpdown");
    h.Pad("dpdown");
    ASSERT_EQ(h.w.ui->router().focus().focused(), select->nextBtn.Get());
    h.Pad("a");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(scroll->CurSelectedIndex(), 1);
    h.Pad("b");
    h.Frames(15);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(h.page()->CurrentStageInfo->ID, 1) << "closed without choosing";
}

}  // namespace
}  // namespace cb
