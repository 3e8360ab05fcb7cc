// The home screen's attribute windows in the real home scene: tapping an unlock entry of the main
// page opens the slot, weapon or passive window under the page as its last child; the slot window's
// trigger value, frame and plug as a table of slots; the weapon and passive windows with the tables'
// values only; and the close button, a tap outside, Escape and gamepad B destroying the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigLoader.h"
#include "config/ConfigRows.h"
#include "config/TableText.h"
#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"
#include "ui/battle/AttributeRows.h"
#include "ui/battle/HomeAttributeWindows.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/Home_Main.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

// Accepts a null node and returns null for a missing path, so lookups can be chained and checked
// once at the end.
GameObject* Below(GameObject* node, const std::string& path) {
    Transform* t = node ? node->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A missing node or Text gives a message with the path, which keeps it distinct from a text that
// is there but empty; several tests expect exactly "".
std::string TextAt(GameObject* root, const std::string& path) {
    GameObject* n = Below(root, path);
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

// Each test gets its own world with the home screen already entered. The constructor can only use
// EXPECT, since ASSERT returns from the function and a constructor does not allow that; if the
// page is not found it stays null, and UnlockItem and Window then return null.
class HomeWindows : public ::testing::Test {
protected:
    HomeWindows() {
        // Set before EnterHome, so that the page is first shown with this progress. By the stage
        // id × 100 + next wave rule, 101 is stage 1 with wave 1 next.
        w.data->m_gameData.unlockStageStates = {101};
        EXPECT_TRUE(w.EnterHome());
        Transform* t = w.canvas()->Find("Home/Home_Main");
        page = t ? &t->gameObject() : nullptr;
    }
    // Returns null past the last entry, which is also how the loop over all entries finds its end.
    GameObject* UnlockItem(size_t i) {
        GameObject* list = Below(page, "StageSelect/Unlock/List");
        if (!list || i >= list->transform().childCount()) return nullptr;
        return &list->transform().GetChild(i)->gameObject();
    }
    // The window last opened under the page, if it is still there and shown.
    GameObject* Window(const char* name) {
        if (!page || page->transform().childCount() == 0) return nullptr;
        GameObject* last = &page->transform().GetChild(page->transform().childCount() - 1)->gameObject();
        // The name only has to contain the given text, so an instance name with something added
        // still matches. When the window has been destroyed another node is last, the name does
        // not match and the result is null.
        return last->name.find(name) != std::string::npos && last->activeInHierarchy() ? last : nullptr;
    }
    // Press and release are queued together, and the frames that follow let the UI take them in
    // that order.
    void Key(const char* key) {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, key));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, key));
        w.Frames(2);
    }

    UiFrameworkWorld w{"StartScene", "en"};
    GameObject* page = nullptr;
};

TEST_F(HomeWindows, TappingUnlockEntriesOpensTheirWindowsUnderThePage) {
    ASSERT_NE(page, nullptr);
    Home_Main* main = page->GetComponent<Home_Main>();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(main->shownUnlocks().empty());
    // Kept as a copy, so it does not depend on the page's list staying as it is while the window
    // is opened.
    const UnlockEntry first = main->shownUnlocks()[0];
    ASSERT_EQ(first.kind, UnlockEntry::Kind::Slot);
    w.Tap(UnlockItem(0));
    GameObject* window = Window("Window_Slot");
    ASSERT_NE(window, nullptr);
    const WeaponSlot* slot = w.data->GetWeaponSlotData(static_cast<int32_t>(first.id));
    EXPECT_EQ(TextAt(window, "Txt_Name"), w.data->GetCurText(static_cast<int32_t>(slot->Name)));
    EXPECT_EQ(TextAt(window, "Txt_Desc"), w.data->GetCurText(static_cast<int32_t>(slot->Describe)));
    EXPECT_EQ(window->transform().localScale().x, 1);
    EXPECT_EQ(RectTransform::Of(*window)->anchoredPosition.x, 0);
    w.Tap(Below(window, "Btn_Close"));
    // The window has to be gone before the next step, because Window looks only at the page's last
    // child and the later taps must reach the entries.
    w.Frames(1);

    // A stage that unlocks a weapon and a passive.
    Stage& stage = w.data->m_configLoader->m_StageData.Data[0];
    // The row is changed in the loaded table itself, so the page shows the new unlocks only after
    // Refresh. The weapon then sits at index 0 and the passive at index 1, the order the taps
    // below rely on.
    stage.UnlockSlot = "";
    stage.UnlockWeapon = "10200";
    stage.UnlockPassive = "802";
    main->Refresh();
    w.Frames(1);
    ASSERT_EQ(main->shownUnlocks().size(), 2u);
    w.Tap(UnlockItem(0));
    window = Window("Window_WeaponAttribute");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextAt(window, "Txt_Name"),
              w.data->GetCurText(static_cast<int32_t>(w.data->GetWeaponBaseData(10200)->Name)));
    w.Tap(Below(window, "Btn_Close"));
    w.Frames(1);
    w.Tap(UnlockItem(1));
    window = Window("Window_PassiveAttribute");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextAt(window, "Txt_Name"),
              w.data->GetCurText(static_cast<int32_t>(w.data->GetPassiveData(802)->Name)));
}

TEST_F(HomeWindows, CloseButtonTapOutsideEscapeAndGamepadBDestroyTheWindow) {
    // This node is only a place for the driver to tap: Node gives it a RectTransform and nothing
    // that could react to the tap itself.
    GameObject* corner = w.Node("Corner");
    auto* rt = corner->GetComponent<RectTransform>();
    // Both anchors sit at the middle of the right edge. With a centred pivot, an offset of -25 and
    // a width of 20 put the node between 15 and 35 units in from that edge.
    rt->anchorMin = rt->anchorMax = {1, 0.5f};
    rt->anchoredPosition = {-25, 0};  // the right edge, beside the panel, between the bars
    rt->sizeDelta = {20, 20};
    struct Way {
        const char* name;
        std::function<void(GameObject*)> close;
    };
    const std::vector<Way> ways{
        {"close button", [&](GameObject* win) { w.Tap(Below(win, "Btn_Close")); }},
        {"tap outside", [&](GameObject*) { w.Tap(corner); }},
        {"Escape", [&](GameObject*) { Key("Escape"); }},
        {"gamepad B",
         [&](GameObject*) {
             // Down and up are queued as a pair, as in Key, with two frames to handle them.
             w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, "b"));
             w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonUp, 0, "b"));
             w.Frames(2);
         }},
    };
    for (const Way& way : ways) {
        w.Tap(UnlockItem(0));
        GameObject* window = Window("Window_Slot");
        ASSERT_NE(window, nullptr) << way.name;
        // Counted while the window is open. Window also returns null for a window that is merely
        // hidden, so the drop by one child is what proves that it was destroyed.
        const size_t children = page->transform().childCount();
        way.close(window);
        w.Frames(1);
        EXPECT_EQ(Window("Window_Slot"), nullptr) << way.name;
        EXPECT_EQ(page->transform().childCount(), children - 1) << way.name;
    }
}

TEST_F(HomeWindows, EveryUnlockEntryAndTheCloseButtonAreReachableByKeys) {
    // The layout is brought up to date before the focusable buttons are collected, as no frame has
    // run since the home was entered.
    w.ui->Layout();
    const std::vector<Button*> focusable = FocusNavigator::Focusable();
    for (size_t i = 0; UnlockItem(i); ++i) {
        Button* b = UnlockItem(i)->GetComponent<Button>();
        ASSERT_NE(b, nullptr);
        EXPECT_NE(std::find(focusable.begin(), focusable.end(), b), focusable.end()) << i;
    }
    // Return on the focused first entry opens its window with the focus on the close button.
    FocusNavigator& focus = w.ui->router().focus();
    focus.SetFocus(UnlockItem(0)->GetComponent<Button>());
    Key("Return");
    GameObject* window = Window("Window_Slot");
    ASSERT_NE(window, nullptr);
    // Opening the window moves the focus to its close button, which is why the second Return below
    // closes it without any further navigation.
    EXPECT_EQ(focus.focused(), Below(window, "Btn_Close")->GetComponent<Button>());
    w.ui->Layout();
    // While the window is open the entry behind it must drop out of the list, otherwise keys could
    // move the focus back to the covered page.
    const std::vector<Button*> inWindow = FocusNavigator::Focusable();
    Button* close = Below(window, "Btn_Close")->GetComponent<Button>();
    EXPECT_NE(std::find(inWindow.begin(), inWindow.end(), close), inWindow.end());
    EXPECT_EQ(std::find(inWindow.begin(), inWindow.end(), UnlockItem(0)->GetComponent<Button>()),
              inWindow.end());
    // Return again closes it.
    Key("Return");
    w.Frames(1);
    EXPECT_EQ(Window("Window_Slot"), nullptr);
}

// One slot and what its window should show: value is the argument put into text 990033, aux picks
// the auxiliary or the main frame, and plug says whether the plug image in that frame is on.
struct SlotCase {
    int64_t id;
    const char* value;
    bool aux;
    bool plug;
};

// HomeWindows already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SlotWindow : public HomeWindows, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotWindow, TriggerValueFrameAndPlug) {
    const SlotCase& c = GetParam();
    // Opened directly by id instead of through a tap, so slots that the current stage does not
    // list can be covered too.
    GameObject* window = OpenHomeAttributeWindow(Window_Slot::kTemplate, page->transform(), c.id);
    ASSERT_NE(window, nullptr);
    w.Frames(1);
    const WeaponSlot* slot = w.data->GetWeaponSlotData(static_cast<int32_t>(c.id));
    ASSERT_NE(slot, nullptr);
    // The expected text goes through the same language lookup, so the case pins down the number
    // and not the wording around it.
    EXPECT_EQ(TextAt(window, "Txt_Value"), w.data->GetCurText(990033, {c.value}));
    const char* shown = c.aux ? "SlotIcon/BattleElement_Slot_Aux" : "SlotIcon/BattleElement_Slot_Main";
    // Both frames exist in the window and exactly one may be active. For 6002, an auxiliary slot,
    // Slot_Aux must be on and Slot_Main off.
    const char* hidden = c.aux ? "SlotIcon/BattleElement_Slot_Main" : "SlotIcon/BattleElement_Slot_Aux";
    EXPECT_TRUE(Below(window, shown)->activeSelf());
    EXPECT_FALSE(Below(window, hidden)->activeSelf());
    EXPECT_EQ(Below(window, std::string(shown) + "/Img_Plug_Bottom")->activeSelf(), c.plug);
    EXPECT_EQ(Below(window, std::string(shown) + "/Img_TypeIcon")->GetComponent<UiImage>()->sprite,
              slot->Icon);
}

// The last argument names each test after its slot id, so an id may appear only once in this list;
// gtest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Slots, SlotWindow,
                         ::testing::Values(SlotCase{1001, "1", false, false},      // main, no plug
                                           SlotCase{5001, "1", false, true},       // main, hookable
                                           SlotCase{6002, "0.6/0.9", true, true},  // three-part value
                                           SlotCase{2001, "0.8", true, false}),    // auxiliary, no plug
                         [](const auto& info) { return std::to_string(info.param.id); });

TEST_F(HomeWindows, AnUnknownSlotOnlyClosesTheWindow) {
    GameObject* window = OpenHomeAttributeWindow(Window_Slot::kTemplate, page->transform(), 424242);
    ASSERT_NE(window, nullptr);
    w.Frames(1);
    // An empty string here also shows that the node exists, since TextAt would otherwise return
    // its message.
    EXPECT_EQ(TextAt(window, "Txt_Value"), "");
    w.Tap(Below(window, "Btn_Close"));
    w.Frames(1);
    EXPECT_EQ(Window("Window_Slot"), nullptr);
}

TEST_F(HomeWindows, TheWeaponAndPassiveWindowsShowTheTablesAlone) {
    GameObject* window = OpenHomeAttributeWindow(Window_WeaponAttribute::kTemplate, page->transform(), 10100);
    ASSERT_NE(window, nullptr);
    w.Frames(1);
    const Weapon* weapon = w.data->GetWeaponBaseData(10100);
    EXPECT_EQ(TextAt(window, "Txt_Name"), w.data->GetCurText(static_cast<int32_t>(weapon->Name)));
    EXPECT_EQ(TextAt(window, "WeaponIcon/Img_Icon/Txt_Lv"), "");
    EXPECT_EQ(Below(window, "WeaponIcon/Img_Icon")->GetComponent<UiImage>()->sprite, weapon->Icon);
    // Both lookups are dereferenced unchecked, so the weapon chosen must have a launcher and a
    // bullet row in the tables.
    const WeaponAttributeRows rows =
        HomeWeaponRows(*w.data->GetWeapon_LauncherData(static_cast<int32_t>(weapon->Launcher)),
                       *w.data->GetWeapon_BulletData(static_cast<int32_t>(weapon->Bullet)));
    // Each row's name doubles as the name of its node under AttributeGroup, so renaming either
    // side breaks this lookup.
    for (const AttributeRow& a : rows)
        EXPECT_EQ(TextAt(window, std::string("AttributeGroup/") + a.name + "/Txt_Value"), a.value) << a.name;
    // The expected list is built here from the same table column, and must have one line for each
    // upgrade id in it.
    const UpgradeList list = BuildUpgradeList(weapon->Upgrade, {}, *w.data);
    EXPECT_EQ(TextAt(window, "UpgradeEffect/InfoArea/Content/Txt_Effect"), list.text);
    EXPECT_EQ(list.lines, static_cast<int32_t>(UpgradeEntryIds(weapon->Upgrade).size()));
    // The content node's height has to follow the number of lines, not stay at the height set in
    // the template.
    EXPECT_FLOAT_EQ(RectTransform::Of(*Below(window, "UpgradeEffect/InfoArea/Content"))->size().y,
                    list.ContentHeight());

    // The weapon window is still open at this point, which the check on the drawing order at the
    // end depends on.
    GameObject* passive = OpenHomeAttributeWindow(Window_PassiveAttribute::kTemplate, page->transform(), 801);
    ASSERT_NE(passive, nullptr);
    w.Frames(1);
    const Passive* row = w.data->GetPassiveData(801);
    EXPECT_EQ(TextAt(passive, "Txt_Desc"), w.data->GetCurText(static_cast<int32_t>(row->Describe)));
    EXPECT_EQ(TextAt(passive, "PassiveIcon/Img_Icon/Txt_Lv"), "");
    EXPECT_EQ(TextAt(passive, "UpgradeEffect/InfoArea/Content/Txt_Effect"),
              BuildUpgradeList(row->Upgrade, {}, *w.data).text);
    // Drawn over the weapon window: the last child of the page.
    EXPECT_EQ(&page->transform().GetChild(page->transform().childCount() - 1)->gameObject(), passive);
}

}  // namespace
}  // namespace cb
