// Escape and gamepad B over the home screen's windows, on the real home scene: each press closes the
// top-most window only — the stage select, the progress rewards, the reward window over them, the
// support page's info window, the settings, the message panel over them, an attribute window of the
// main page — and on the bare home page it changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "record/PlayerSettings.h"
#include "support/TempDir.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SettingsPanel.h"
#include "ui/framework/WindowReward.h"
#include "ui/home/HomeStageFixture.h"
#include "ui/home/Home_Main_ProgressReward.h"
#include "ui/home/Home_Support.h"
#include "ui/home/Home_SupportItem.h"
#include "ui/home/StartScene.h"

namespace cb {
namespace {

using test::HomeStageWorld;

// The constructor settles the player settings and the record before it shows the page, since the
// page is built from the record as it then stands. The helpers look their nodes up again on each
// call and keep no pointers, so the same question can be asked before and after a window closes.
class HomeBackKeys : public ::testing::Test {
public:
    HomeBackKeys() {
        // The settings object has to outlive scene loads, and its file lies in the test's own temp
        // folder, so a settings file elsewhere has no say in the result.
        GameObject* keeper = h.w.engine.world.CreateObject("PlayerSettings");
        h.w.engine.world.DontDestroyOnLoad(keeper);
        keeper->AddComponent<PlayerSettings>()->Bind(dir.Path() / kSettingsFileName,
                                                     ResolveSettings(dir.Path(), LaunchOptions{}));
        // Stage 1 at wave 4: its first progress point can be claimed.
        h.record().unlockStageStates = {104};
        h.record().gold = 0;
        h.ShowHome();
    }
    // A missing node and a hidden one both give false, and a node under a hidden parent counts as
    // hidden. A false answer therefore proves a window closed only when the same path gave true
    // earlier.
    bool Shown(const std::string& homePath) {
        GameObject* node = h.HomeNode(homePath);
        return node && node->activeInHierarchy();
    }
    // A window of the given component type on the home page or the canvas.
    template <class T>
    bool WindowShown() {
        // Only the direct children of these three parents are searched; a window nested deeper is
        // not found. Either of the two looked-up parents may be null and is then skipped.
        for (Transform* parent :
             {h.w.canvas(), h.w.canvas()->Find("Home"), h.w.canvas()->Find("Home/Home_Main")})
            if (parent)
                for (Transform* child : parent->children())
                    if (child->gameObject().activeInHierarchy() && child->gameObject().GetComponent<T>())
                        return true;
        return false;
    }
    // The settings panel hangs on the canvas rather than under Home, so Shown, which looks below
    // the home page, cannot find it.
    bool SettingsShown() {
        Transform* t = h.w.canvas()->Find(SettingsPanel::kTemplate);
        return t && t->gameObject().activeInHierarchy();
    }
    // The reset question belongs to the settings panel, so each step towards it may be null, and
    // that counts as not shown.
    bool MessageShown() {
        Transform* t = h.w.canvas()->Find(SettingsPanel::kTemplate);
        SettingsPanel* p = t ? t->gameObject().GetComponent<SettingsPanel>() : nullptr;
        return p && p->resetQuestion() && p->resetQuestion()->activeInHierarchy();
    }
    // Slot windows are told by the start of their name, whatever follows it. The main page must
    // exist, because it is used without a null check.
    bool SlotWindowShown() {
        Transform* page = h.w.canvas()->Find("Home/Home_Main");
        for (Transform* child : page->children())
            if (child->gameObject().name.starts_with("Window_Slot") &&
                child->gameObject().activeInHierarchy())
                return true;
        return false;
    }
    // The node is looked up only when the tap is due, after earlier taps have opened its window. A
    // null node fails the test but returns from this helper alone, so the caller runs on. The 15
    // frames are 0.25 s, longer than a panel's fade of 0.167 s.
    void TapIn(const std::function<GameObject*()>& find) {
        GameObject* node = find();
        ASSERT_NE(node, nullptr);
        h.w.Tap(node);
        h.Frames(15);
    }

    // Declared before the world, so it is destroyed after it: the folder is still there while the
    // scene shuts down.
    test::TempDir dir;
    HomeStageWorld h;
};

// One row of the table. The callbacks take the fixture as an argument because the rows are built
// before any fixture exists.
struct Window {
    const char* name;
    // Opens the window (and what lies under it).
    std::function<void(HomeBackKeys&)> open;
    // The window itself, and the windows or pages under it that must stay.
    std::function<bool(HomeBackKeys&)> shown;
    std::function<bool(HomeBackKeys&)> under;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

class HomeBackKeysTable : public HomeBackKeys,
                          public ::testing::WithParamInterface<std::tuple<Window, bool>> {};

// Both states are asserted before the press, so a window that never opened cannot pass as closed.
// After one press and a third of a second the top window must be gone and the lower one still
// shown; a press that closed both would fail the last check.
TEST_P(HomeBackKeysTable, ClosesTheTopWindowOnly) {
    const Window& win = std::get<0>(GetParam());
    const bool pad = std::get<1>(GetParam());
    win.open(*this);
    ASSERT_TRUE(win.shown(*this)) << win.name;
    ASSERT_TRUE(win.under(*this)) << win.name;
    if (pad)
        h.Pad("b");
    else
        h.Key("Escape");
    h.Frames(20);  // a panel's fade
    EXPECT_FALSE(win.shown(*this)) << win.name;
    EXPECT_TRUE(win.under(*this)) << win.name << ": what lay under it stays";
}

// RewardWindow and MessagePanel lie over windows that have rows of their own here, so in those
// rows the lower window could also answer the press.
const Window kWindows[] = {
    {"StageSelect", [](HomeBackKeys& t) { t.h.Tap("Home_Main/StageSelect/Btn_StageSelect"); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main_StageSelect"); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main"); }},
    {"ProgressReward", [](HomeBackKeys& t) { t.h.Tap("Home_Main/TreasureBox/Btn"); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main_ProgressReward"); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main"); }},
    {"RewardWindow",
     [](HomeBackKeys& t) {
         // The claim works because the constructor's record leaves the first progress point open;
         // the reward window then appears over the progress rewards.
         t.h.Tap("Home_Main/TreasureBox/Btn");
         t.h.Tap(std::string("Home_Main_ProgressReward/") + Home_Main_ProgressReward::kClaimButton);
     },
     [](HomeBackKeys& t) { return t.WindowShown<WindowReward>(); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main_ProgressReward"); }},
    {"SupportInfoWindow",
     [](HomeBackKeys& t) {
         t.h.Tap(StartScene::kSupportButton);
         // The tile is reached through the page's own item list, and an empty list gives null,
         // which TapIn reports as a failure.
         t.TapIn([&t]() -> GameObject* {
             Home_Support* page = t.h.HomeNode(StartScene::kSupportPage)->GetComponent<Home_Support>();
             return page->supportItemList.empty() ? nullptr : &page->supportItemList[0]->c_btn->gameObject();
         });
     },
     [](HomeBackKeys& t) { return t.Shown("Home_Support/InfoWindow"); },
     [](HomeBackKeys& t) { return t.Shown(StartScene::kSupportPage); }},
    {"Settings", [](HomeBackKeys& t) { t.h.Tap("Home_BottomNavigationBar/Btn_Settings"); },
     [](HomeBackKeys& t) { return t.SettingsShown(); }, [](HomeBackKeys& t) { return t.Shown("Home_Main"); }},
    {"MessagePanel",
     [](HomeBackKeys& t) {
         t.h.Tap("Home_BottomNavigationBar/Btn_Settings");
         // The fixture's Tap puts Home/ before its path and so cannot reach the reset button,
         // which is looked up from the canvas instead.
         t.TapIn([&t]() -> GameObject* {
             Transform* panel = t.h.w.canvas()->Find(SettingsPanel::kTemplate);
             Transform* reset = panel ? panel->Find(SettingsPanel::kReset) : nullptr;
             return reset ? &reset->gameObject() : nullptr;
         });
     },
     [](HomeBackKeys& t) { return t.MessageShown(); }, [](HomeBackKeys& t) { return t.SettingsShown(); }},
    {"SlotWindow",
     [](HomeBackKeys& t) {
         t.TapIn([&t]() -> GameObject* {
             Transform* list = t.h.w.canvas()->Find("Home/Home_Main/StageSelect/Unlock/List");
             return list && list->childCount() > 0 ? &list->GetChild(0)->gameObject() : nullptr;
         });
     },
     [](HomeBackKeys& t) { return t.SlotWindowShown(); },
     [](HomeBackKeys& t) { return t.Shown("Home_Main"); }},
};

// Seven windows times two inputs make 14 tests, named like SlotWindow_Escape and
// SlotWindow_GamepadB.
INSTANTIATE_TEST_SUITE_P(Home, HomeBackKeysTable,
                         ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_GamepadB" : "_Escape");
                         });

// Both presses go to the same scene, Escape first, so the second also meets whatever the first
// left behind.
TEST_F(HomeBackKeys, OnTheBareHomePageTheyChangeNothing) {
    const int32_t gold = h.record().gold;
    for (bool pad : {false, true}) {
        if (pad)
            h.Pad("b");
        else
            h.Key("Escape");
        h.Frames(20);
        EXPECT_TRUE(Shown("Home_Main")) << pad;
        for (const char* panel : {"Home_Main_StageSelect", "Home_Main_ProgressReward", "Home_Support"})
            EXPECT_FALSE(Shown(panel)) << panel << " " << pad;
        EXPECT_FALSE(SettingsShown()) << pad;
        EXPECT_FALSE(WindowShown<WindowReward>()) << pad;
        EXPECT_EQ(h.record().gold, gold);
        EXPECT_EQ(h.w.engine.scenes.activeScene(), "StartScene");
    }
}

}  // namespace
}  // namespace cb
