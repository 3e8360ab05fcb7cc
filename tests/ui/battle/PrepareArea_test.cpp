// The preparation area in a real battle before its first wave, driven by pointer drags and taps
// through the real input path: rows exchanged by dragging one over others, weapons dropped on
// slots, back on their own slot and into empty space, a bag weapon dropped over two overlapping
// weapon places, the list growing with the number of slots, and the start button refusing an
// invalid row with notice 305.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/weapons/CharacterWeaponSlot.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDragDrop.h"
#include "platform/ui/UiDriver.h"
#include "record/GameRecord.h"
#include "ui/battle/PrepareBattle.h"

namespace cb {
namespace {

using test::PrepareBattle;

constexpr float kRowStep = 160;  // a row and the space below it in the template
constexpr const char* kWeaponIcon = "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node";
constexpr const char* kWeaponPlace = "Weapon&Slot/DragNode/Weapon_Equipped";

GameObject* Below(GameObject* node, const char* path) {
    Transform* t = node ? node->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A spot on the row's frame away from its weapon: the slot's type icon.
GameObject* RowGrip(GameObject* row) {
    GameObject* main = Below(row, "Weapon&Slot/DragNode/Slot_Main");
    return Below(row, main && main->activeSelf() ? "Weapon&Slot/DragNode/Slot_Main/Img_TypeIcon"
                                                 : "Weapon&Slot/DragNode/Slot_Aux/Img_TypeIcon");
}

// Every row stands where its slot's place in the store puts it, with its contents at rest.
void ExpectRowsInPlace(const PrepareBattle& w) {
    const float top = w.area->_helper->StartPosition.y;
    for (const auto& row : w.area->slotList) {
        size_t k = 0;
        while (k < w.weapons->slots.size() && w.weapons->slots[k] != row->_slotData) ++k;
        ASSERT_LT(k, w.weapons->slots.size());
        auto* rt = RectTransform::Of(*row->slot.Get());
        EXPECT_FLOAT_EQ(rt->anchoredPosition.y, top - kRowStep * static_cast<float>(k)) << "slot " << k;
        auto* inner = RectTransform::Of(*Below(row->slot.Get(), "Weapon&Slot"));
        EXPECT_FLOAT_EQ(inner->anchoredPosition.y, row->_startPos.y) << "slot " << k;
    }
}

struct RowCase {
    const char* name;
    int row;
    int rowsDown;  // negative: up
    std::vector<int64_t> order;
};

class RowExchange : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowExchange, DraggingARowExchangesItWithEveryRowItPasses) {
    const RowCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0});
    int hides = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { hides += e.EventType == HeroGameEventTypes::HideGuideUI; });
    ASSERT_TRUE(w.DragBy(RowGrip(w.Row(c.row)), {24, -kRowStep * static_cast<float>(c.rowsDown)}));
    EXPECT_EQ(w.SlotIds(), c.order);
    EXPECT_EQ(hides, 1);  // the row drop ends a guide step
    // The weapons travel with their slots.
    for (size_t k = 0; k < w.weapons->slots.size(); ++k)
        EXPECT_EQ(w.SlotWeapons()[k], c.order[k] == 5001 ? 10100 : c.order[k] == 6001 ? 10200 : 0);
    ExpectRowsInPlace(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowExchange,
                         ::testing::Values(RowCase{"OverTwoRowsDown", 0, 2, {6001, 3001, 5001}},
                                           RowCase{"OverTwoRowsUp", 2, -2, {3001, 5001, 6001}},
                                           RowCase{"OntoTheNextRow", 0, 1, {6001, 5001, 3001}},
                                           RowCase{"BackOntoItsOwnPlace", 1, 0, {5001, 6001, 3001}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareArea, AnExchangedRowGlidesFromWhereItWasDrawnIntoItsNewPlace) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0});
    PrepareArea::Slot& dragged = *w.area->slotList[0];
    PrepareArea::Slot& other = *w.area->slotList[1];
    auto* inner = RectTransform::Of(*Below(other.slot.Get(), "Weapon&Slot"));
    const Vec2 before = inner->LocalToCanvas({0, 0});
    w.area->ExchangeRows(dragged, other);
    // Still drawn where it was, then one frame's way towards its place, then at rest there.
    EXPECT_NEAR(inner->LocalToCanvas({0, 0}).y, before.y, 0.01f);
    EXPECT_FLOAT_EQ(inner->anchoredPosition.y, other._startPos.y - kRowStep);  // it moved up a row
    w.Frames(1);
    const float step = w.area->_helper->GlideSpeed / 60;
    EXPECT_NEAR(inner->anchoredPosition.y, other._startPos.y - kRowStep + step, 0.5f);
    w.Settle();
    EXPECT_FALSE(w.area->_helper->moving());
    EXPECT_FLOAT_EQ(inner->anchoredPosition.y, other._startPos.y);
    EXPECT_EQ(w.SlotIds(), (std::vector<int64_t>{6001, 5001, 3001}));
}

struct DropCase {
    const char* name;
    int fromRow;  // -1: the first bag weapon
    int ontoRow;  // -1: empty space above the area
    std::vector<int32_t> slots;
    std::vector<int32_t> bag;
};

class WeaponDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(WeaponDrop, AWeaponLandsWhereItIsLetGo) {
    const DropCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300});
    GameObject* from = c.fromRow >= 0 ? Below(w.Row(c.fromRow), kWeaponIcon)
                                      : w.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0");
    ASSERT_NE(from, nullptr);
    if (c.ontoRow >= 0 && c.ontoRow == c.fromRow)
        ASSERT_TRUE(w.DragBy(from, {12, -8}));  // picked up and put down on its own place
    else if (c.ontoRow >= 0)
        ASSERT_TRUE(w.Drag(from, Below(w.Row(c.ontoRow), kWeaponPlace)));
    else  // up over the area's title, or from the bag across to the start button
        ASSERT_TRUE(w.DragBy(from, c.fromRow >= 0 ? Vec2{0, 700} : Vec2{700, 0}));
    EXPECT_EQ(w.SlotWeapons(), c.slots);
    EXPECT_EQ(w.BagWeapons(), c.bag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponDrop,
    ::testing::Values(DropCase{"BackOnItsOwnSlot", 0, 0, {10100, 10200, 0}, {10300}},
                      DropCase{"IntoEmptySpaceGoesToTheBag", 1, -1, {10100, 0, 0}, {10300, 10200}},
                      DropCase{"OntoAnEmptySlotMovesIt", 1, 2, {10100, 0, 10200}, {10300}},
                      DropCase{"OntoAFullSlotExchanges", 0, 1, {10200, 10100, 0}, {10300}},
                      DropCase{"FromTheBagOntoAnEmptySlot", -1, 2, {10100, 10200, 10300}, {}},
                      DropCase{"FromTheBagOntoAFullSlot", -1, 1, {10100, 10300, 0}, {10200}},
                      DropCase{"FromTheBagIntoEmptySpace", -1, -1, {10100, 10200, 0}, {10300}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing named `name` lies directly on the canvas of `node` (a lifted node left behind).
void ExpectNothingLeftOnTheCanvas(GameObject* canvasNode, const std::string& name) {
    ASSERT_NE(canvasNode, nullptr);
    for (Transform* t : canvasNode->transform().children()) EXPECT_NE(t->gameObject().name, name);
}

TEST(PrepareArea, AWeaponHeldWhileTheAreaIsRedrawnStaysInItsSlot) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300});
    GameObject* icon = Below(w.Row(1), kWeaponIcon);
    ASSERT_NE(icon, nullptr);
    GameObject* canvas = &RectTransform::Of(*icon)->canvas()->gameObject();
    auto* item = icon->GetComponent<DragItem>();
    // Held up out of the area (let go there, it would go to the bag), redrawn once it is out.
    w.ui->Layout();
    ASSERT_TRUE(w.driver->DragBy(*icon, {0, 700}));
    for (int i = 0; i < 60 && !item->bMoveOut; ++i) w.Frames(1);
    ASSERT_TRUE(item->bMoveOut);
    w.area->Refresh();
    w.Settle();
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10200, 0}));
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10300}));
    ExpectNothingLeftOnTheCanvas(canvas, "Drag_Node");
}

TEST(PrepareArea, ARowHeldWhileTheAreaIsHiddenIsDrawnInItsPlace) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0});
    GameObject* row = w.Row(0);
    auto* drag = RowGrip(row)->GetComponentInParent<UiDraggable>();
    ASSERT_NE(drag, nullptr);
    // Down over the next row (which exchanges the two at once), then the area is hidden.
    w.ui->Layout();
    ASSERT_TRUE(w.driver->DragBy(*RowGrip(row), {24, -kRowStep * 3}));
    for (int i = 0; i < 60 && w.SlotIds().front() == 5001; ++i) w.Frames(1);
    ASSERT_EQ(w.SlotIds(), (std::vector<int64_t>{6001, 5001, 3001}));
    ASSERT_TRUE(drag->dragging());
    w.area->root->SetActive(false);
    w.Settle();
    w.area->root->SetActive(true);
    w.Settle();
    EXPECT_EQ(w.SlotIds(), (std::vector<int64_t>{6001, 5001, 3001}));
    ExpectRowsInPlace(w);
}

TEST(PrepareArea, ABagWeaponDroppedOverTwoWeaponPlacesIsHandedToEachInTurn) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 0, 0}, {10300});
    // The third row pushed up so that its weapon place overlaps the second row's.
    auto* third = RectTransform::Of(*w.Row(2));
    third->anchoredPosition.y += kRowStep - 40;
    w.Frames(1);
    int refreshes = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { refreshes += e.EventType == HeroGameEventTypes::MainUIRefresh; });
    GameObject* second = Below(w.Row(1), kWeaponPlace);
    ASSERT_TRUE(w.DragBy(w.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0"),
                         RectTransform::Of(*second)->CanvasBounds().center() -
                             RectTransform::Of(*w.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0"))
                                 ->CanvasBounds()
                                 .center() +
                             Vec2{0, -20}));
    // Into the second slot first, then on into the third, which was the later one to come up.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 0, 10300}));
    EXPECT_TRUE(w.BagWeapons().empty());
}

struct HeightCase {
    int slots;
    float extra;
};

class HeightRule : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightRule, TheListGrowsByOneRowPerSlotBeyondTheFirstFive) {
    const HeightCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    std::vector<int32_t> ids{5001};
    for (int i = 1; i < c.slots; ++i) ids.push_back(6001);
    w.SetRow(ids, {10100});
    EXPECT_EQ(w.area->slotList.size(), static_cast<size_t>(c.slots));
    auto* bg = RectTransform::Of(*w.Node(PrepareArea::kListBg));
    auto* content = RectTransform::Of(*w.Node(PrepareArea::kContent));
    EXPECT_FLOAT_EQ(bg->offsetMin().y, -(32 + c.extra));
    EXPECT_FLOAT_EQ(content->size().y, 2140 + c.extra);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightRule,
                         ::testing::Values(HeightCase{1, 0}, HeightCase{5, 0}, HeightCase{6, kRowStep},
                                           HeightCase{7, 2 * kRowStep}, HeightCase{10, 5 * kRowStep}),
                         [](const auto& info) { return std::to_string(info.param.slots) + "Slots"; });

struct ButtonCase {
    const char* name;
    bool canSetStyle;  // applying the style would change the row
    int32_t styleId;
    bool equipGuideDone;
    bool autoSetShown, styleShown;
};

class StyleButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(StyleButtons, ShownOnlyWhileTheyWouldDoSomething) {
    const ButtonCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.area->OpenSelectStyleUI = [](const std::any&) {};
    w.data->m_gameData.styleId = c.styleId;
    if (c.equipGuideDone) {
        w.data->m_gameData.QueryGuideComplated(GuideEnum::EQUIP);  // the step is seen, then done
        w.data->m_gameData.GuideComplated(GuideEnum::EQUIP);
    }
    w.SetRow({5001}, {10100});
    w.shop->Styles().CanSetStyle = c.canSetStyle;
    w.Frames(1);
    EXPECT_EQ(w.Node(PrepareArea::kAutoSet)->activeSelf(), c.autoSetShown);
    EXPECT_EQ(w.Node(PrepareArea::kMaster)->activeSelf(), c.styleShown);
}

INSTANTIATE_TEST_SUITE_P(Cases, StyleButtons,
                         ::testing::Values(ButtonCase{"NothingToApplyNoGuide", false, 0, false, false, false},
                                           ButtonCase{"StyleWouldChangeTheRow", true, 0, false, true, false},
                                           ButtonCase{"GuideDoneNoStyleYet", false, 0, true, false, true},
                                           ButtonCase{"GuideDoneStyleChosen", true, 3, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    const char* name;
    std::vector<int32_t> weapons;
    bool starts;
    bool byKey = false;  // Return / Space instead of a tap
};

class StartButton : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartButton, AnInvalidRowShowsNotice305AndStaysInPreparation) {
    const StartCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001}, c.weapons);
    int next = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { next += e.EventType == HeroGameEventTypes::ToNextWave; });
    if (c.byKey)
        w.screen->PressStartKey();
    else
        ASSERT_TRUE(w.Tap(w.Node(PrepareArea::kStartButton)));
    GameObject* notice = w.engine.world.Find("Main Camera/Canvas/Window_Remind");
    EXPECT_EQ(next, c.starts ? 1 : 0);
    if (c.starts) {
        EXPECT_TRUE(notice == nullptr || !notice->activeInHierarchy());
        EXPECT_NE(w.level->CurrentLevelState, LevelStates::Prepare);
    } else {
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(Below(notice, "Txt")->GetComponent<Text>()->text, w.data->GetCurText(305));
        EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Prepare);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartButton,
                         ::testing::Values(StartCase{"NoWeaponInTheMainSlot", {0, 10200}, false},
                                           StartCase{"ValidRow", {10100, 0}, true},
                                           StartCase{"NoWeaponInTheMainSlotByKey", {0, 10200}, false, true},
                                           StartCase{"ValidRowByKey", {10100, 0}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cb
