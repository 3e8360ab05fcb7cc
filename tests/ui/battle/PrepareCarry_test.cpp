// Equipping by keyboard and gamepad in the preparation area of a real battle: key and gamepad
// events go through the input queue, the focus and the carry, and land in the same drop handlers a
// pointer drag does — a bag weapon onto an empty or a full slot, a weapon from slot to slot or back
// into the bag, a row over a row, a weapon put back on its own slot, and a cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDragDrop.h"
#include "platform/ui/UiEventRouter.h"
#include "record/GameRecord.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/battle/PrepareCarry.h"
#include "ui/battle/ShopGuideUI.h"

namespace cb {
namespace {

using test::PrepareBattle;

constexpr const char* kWeaponButton = "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node/Btn_Weapon";
constexpr const char* kBagButton = "BottomArea/WeaponBag/List/Battle_Prepare_BagItem0/Btn_Use";

GameObject* Below(GameObject* node, const std::string& path) {
    Transform* t = node ? node->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A press of a key ("Return"), of a gamepad button ("pad:a") or a push of the left stick down and
// back ("stick:down") through the input queue.
void Press(PrepareBattle& w, const std::string& what) {
    if (what.rfind("stick:", 0) == 0) {
        const bool down = what == "stick:down";
        w.input->queue().Push(InputEvent::Axis(0, GamepadAxis::LeftY, down ? 1.0f : -1.0f));
        w.Frames(1);
        w.input->queue().Push(InputEvent::Axis(0, GamepadAxis::LeftY, 0.0f));
    } else if (what.rfind("pad:", 0) == 0) {
        const std::string b = what.substr(4);
        w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, b));
        w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonUp, 0, b));
    } else {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, what));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, what));
    }
    w.Frames(2);
}

FocusNavigator& Focus(PrepareBattle& w) {
    return w.ui->router().focus();
}

// The battle's own key binding (Return / Space start the wave) heard every frame, as in the game.
struct BattleKeys {
    explicit BattleKeys(PrepareBattle& w) : engine(w.engine) {
        hook = w.engine.AddStageHook(FrameStage::Input, [&w] { w.screen->HandleKeys(*w.input); });
    }
    ~BattleKeys() { engine.RemoveStageHook(hook); }
    Engine& engine;
    int hook = 0;
};

struct CarryCase {
    const char* name;
    int fromRow;  // -1: the first bag weapon
    bool grip;    // the row's grip instead of its weapon
    std::vector<std::string> presses;
    std::vector<int64_t> slotIds;
    std::vector<int32_t> slots;
    std::vector<int32_t> bag;
    int hides;  // guide steps ended
};

class KeyCarry : public ::testing::TestWithParam<CarryCase> {};

TEST_P(KeyCarry, PutsTheItemWhereADropWould) {
    const CarryCase& c = GetParam();
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    BattleKeys keys(w);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300});
    int hides = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { hides += e.EventType == HeroGameEventTypes::HideGuideUI; });
    GameObject* button = c.fromRow < 0
                             ? w.Node(kBagButton)
                             : Below(w.Row(c.fromRow), c.grip ? PrepareCarry::kRowGrip : kWeaponButton);
    ASSERT_NE(button, nullptr);
    Focus(w).SetFocus(button->GetComponent<Button>());
    ASSERT_EQ(Focus(w).focused(), button->GetComponent<Button>());
    for (const std::string& p : c.presses) Press(w, p);
    w.Settle();
    EXPECT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::None);
    EXPECT_EQ(w.SlotIds(), c.slotIds);
    EXPECT_EQ(w.SlotWeapons(), c.slots);
    EXPECT_EQ(w.BagWeapons(), c.bag);
    EXPECT_EQ(hides, c.hides);
    // The keys went to the carry alone: no wave started, no pause.
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Prepare);
    EXPECT_FALSE(w.screen->pauseShown);
    // Nothing is left lifted on the canvas.
    for (const auto& row : w.area->slotList) {
        GameObject* handle = Below(row->slot.Get(), "Weapon&Slot/DragNode");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->transform().parent(), &Below(row->slot.Get(), "Weapon&Slot")->transform());
    }
    GameObject* marker = w.area->carry->marker();
    EXPECT_TRUE(!marker || !marker->activeSelf());
}

const std::vector<int64_t> kRow{5001, 6001, 3001};

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCarry,
    ::testing::Values(
        // A bag weapon starts over the first empty slot.
        CarryCase{"BagToEmptySlot", -1, false, {"E", "Return"}, kRow, {10100, 10200, 10300}, {}, 1},
        CarryCase{"BagToFullSlotExchanges",
                  -1,
                  false,
                  {"pad:x", "pad:dpup", "pad:a"},
                  kRow,
                  {10100, 10300, 0},
                  {10200},
                  1},
        CarryCase{"SlotToEmptySlot", 1, false, {"E", "Down", "Return"}, kRow, {10100, 0, 10200}, {10300}, 0},
        CarryCase{"SlotToEmptySlotByStick",
                  1,
                  false,
                  {"pad:x", "stick:down", "pad:a"},
                  kRow,
                  {10100, 0, 10200},
                  {10300},
                  0},
        CarryCase{"SlotToFullSlotExchanges",
                  1,
                  false,
                  {"pad:x", "pad:dpup", "pad:x"},
                  kRow,
                  {10200, 10100, 0},
                  {10300},
                  0},
        CarryCase{
            "SlotToBag", 1, false, {"E", "Down", "Down", "Space"}, kRow, {10100, 0, 0}, {10300, 10200}, 0},
        CarryCase{"OwnSlotChangesNothing", 0, false, {"E", "Return"}, kRow, {10100, 10200, 0}, {10300}, 0},
        CarryCase{"AwayAndBackToOwnSlot",
                  0,
                  false,
                  {"E", "Down", "Up", "Return"},
                  kRow,
                  {10100, 10200, 0},
                  {10300},
                  0},
        CarryCase{"RowOverRow",
                  0,
                  true,
                  {"Return", "Down", "Return"},
                  {6001, 5001, 3001},
                  {10200, 10100, 0},
                  {10300},
                  1},
        // The store moves the row into the place it is put down on; the rows between move up.
        CarryCase{"RowOntoTheLastRowByPad",
                  0,
                  true,
                  {"pad:a", "pad:dpdown", "pad:dpdown", "pad:a"},
                  {6001, 3001, 5001},
                  {10200, 0, 10100},
                  {10300},
                  1},
        CarryCase{"RowBackOnItsOwnPlace", 1, true, {"E", "Return"}, kRow, {10100, 10200, 0}, {10300}, 1},
        CarryCase{"CancelASlotWeapon",
                  1,
                  false,
                  {"E", "Down", "Down", "Escape"},
                  kRow,
                  {10100, 10200, 0},
                  {10300},
                  0},
        CarryCase{"CancelABagWeaponByPad",
                  -1,
                  false,
                  {"pad:x", "pad:dpup", "pad:b"},
                  kRow,
                  {10100, 10200, 0},
                  {10300},
                  0},
        CarryCase{"CancelARow", 0, true, {"Return", "Down", "Escape"}, kRow, {10100, 10200, 0}, {10300}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyCarry, TheCarriedWeaponIsLiftedOverItsPlaceWhichIsFramedAndTheHintSaysTheKeys) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300});
    GameObject* bagButton = w.Node(kBagButton);
    ASSERT_NE(bagButton, nullptr);
    GameObject* hint = w.Node(PrepareCarry::kHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeInHierarchy());
    Focus(w).SetFocus(bagButton->GetComponent<Button>());
    w.Frames(1);
    EXPECT_TRUE(hint->activeInHierarchy()) << "a pickable button tells how to pick it up";
    Press(w, "E");
    ASSERT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::BagWeapon);
    EXPECT_TRUE(hint->activeInHierarchy());
    EXPECT_EQ(Focus(w).focused(), nullptr) << "the focus frame gives way to the place's frame";
    GameObject* place = w.area->carry->place();
    ASSERT_EQ(place, Below(w.Row(2), "Weapon&Slot/DragNode/Weapon_Equipped"));
    const UiRect p = RectTransform::Of(*place)->CanvasBounds();
    const UiRect m = RectTransform::Of(*w.area->carry->marker())->CanvasBounds();
    EXPECT_TRUE(m.Contains(p.min()) && m.Contains(p.max())) << "the frame goes round the place";
    GameObject* item =
        bagButton->transform().parent() ? &bagButton->transform().parent()->gameObject() : nullptr;
    ASSERT_NE(item, nullptr);
    auto* drag = item->GetComponent<UiDraggable>();
    ASSERT_TRUE(drag && drag->carried());
    const Vec2 at = RectTransform::Of(*item)->CanvasBounds().center();
    EXPECT_NEAR(at.x, p.center().x + PrepareCarry::kLift, 0.5f);
    EXPECT_NEAR(at.y, p.center().y + PrepareCarry::kLift, 0.5f);
    // Over the slot above; the carried item follows the frame.
    Press(w, "Up");
    EXPECT_EQ(w.area->carry->place(), Below(w.Row(1), "Weapon&Slot/DragNode/Weapon_Equipped"));
    // Up from the top row there is nothing: it stays.
    Press(w, "Up");
    Press(w, "Up");
    EXPECT_EQ(w.area->carry->place(), Below(w.Row(0), "Weapon&Slot/DragNode/Weapon_Equipped"));
    // A finger on the screen puts the item back.
    ASSERT_TRUE(w.Tap(w.Node(PrepareArea::kShopButton)));
    EXPECT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::None);
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10300}));
    EXPECT_EQ(item->transform().parent(), &w.Node("BottomArea/WeaponBag/List")->transform());
}

TEST(KeyCarry, TheEnterKeyStillOpensTheAttributeWindowAndEWithoutFocusFindsTheBag) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300});
    std::vector<std::string> opened;
    w.area->OpenWeaponAttributeUI = [&](const std::any& o) {
        if (const auto* s = std::any_cast<std::string>(&o)) opened.push_back(*s);
    };
    w.area->Refresh();
    w.Frames(1);
    Focus(w).SetFocus(w.Node(kBagButton)->GetComponent<Button>());
    Press(w, "Return");
    EXPECT_EQ(opened, (std::vector<std::string>{"10300,0"}));
    EXPECT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::None);
    // Before the first wave the arrows walk the hero while nothing is focused: E finds the bag.
    Focus(w).ClearFocus();
    Press(w, "E");
    EXPECT_EQ(Focus(w).focused(), w.Node(kBagButton)->GetComponent<Button>());
    EXPECT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::None);
}

Vec2 CentreOf(const Button& b) {
    return FocusNavigator::CentreOf(b);
}

// Moves the focus onto `target` with the arrow keys as a person looking at the screen would: the
// arrow towards it, the other axis when the focus did not move.
bool FocusByArrows(PrepareBattle& w, GameObject* target) {
    Button* want = target ? target->GetComponent<Button>() : nullptr;
    if (!want) return false;
    for (int i = 0; i < 24 && Focus(w).focused() != want; ++i) {
        Button* at = Focus(w).focused();
        if (!at) {
            Press(w, "Down");  // the first arrow focuses the top-left button
            continue;
        }
        const Vec2 d = CentreOf(*want) - CentreOf(*at);
        const bool vertical = (std::fabs(d.y) >= std::fabs(d.x)) == (i % 4 < 2);
        Press(w, vertical ? (d.y > 0 ? "Up" : "Down") : (d.x > 0 ? "Right" : "Left"));
    }
    return Focus(w).focused() == want;
}

TEST(KeyCarry, TheFirstBattlesGuideIsPlayedWithKeysAlone) {
    PrepareBattle w;
    ASSERT_NE(w.screen, nullptr);
    BattleKeys keys(w);
    GameRecord& record = w.data->m_gameData;
    w.SetRow({5001, 5001}, {10100, 0});
    record.guideRecord.clear();
    // The first wave is over: its break opens with the guide's free weapons.
    w.level->CurrentLevelId = 1;
    w.level->wave = 1;
    w.level->CurrentLevelState = LevelStates::Fix;
    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, 1, w.level->WaveCount());
    w.Frames(2);
    const Ref<GameObject>& guide = w.screen->ShopGuideWindow;
    ASSERT_EQ(w.screen->waveBreakWindow, WaveBreakWindow::GuideBuyWeapon);
    GameObject* gift = Below(guide.Get(), std::string(ShopGuideUI::kBuyWeapon) + "/Reward1/Btn_Buy");
    ASSERT_TRUE(FocusByArrows(w, gift));
    Press(w, "Return");
    ASSERT_EQ(w.BagWeapons(), (std::vector<int32_t>{10400}));
    ASSERT_TRUE(Below(guide.Get(), ShopGuideUI::kPutOnTheWeapon)->activeInHierarchy());

    // The step's arrow runs from the bag's weapon to the second row: picked up, it starts there.
    ASSERT_TRUE(FocusByArrows(w, w.Node(kBagButton)));
    Press(w, "E");
    ASSERT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::BagWeapon);
    EXPECT_EQ(w.area->carry->place(), Below(w.Row(1), ShopGuideUI::kTarget));
    Press(w, "Return");
    w.Settle();
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400}));
    EXPECT_TRUE(w.BagWeapons().empty());
    EXPECT_FALSE(guide->activeInHierarchy()) << "putting the weapon on ends the guide step";
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Fix) << "the put-down key started no wave";
    // The focus is on the weapon where it landed; the start button is a few arrows away.
    EXPECT_EQ(Focus(w).focused(), Below(w.Row(1), kWeaponButton)->GetComponent<Button>());
    int starts = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { starts += e.EventType == HeroGameEventTypes::ToNextWave; });
    ASSERT_TRUE(FocusByArrows(w, w.Node(PrepareArea::kStartButton)));
    EXPECT_EQ(starts, 0);
    Press(w, "Return");
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace cb
