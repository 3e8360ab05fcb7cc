// The settings panel as a player uses it: opened with the home screen's gear button, every control
// tapped through the UI driver on real headless frames, the changes applied at once (the texts on
// screen switch language) and kept in settings.json of a real data folder, which the next start
// reads; "reset progress" asks first and then starts a real stored record over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Const.h"
#include "app/Util.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "record/PlayerSettings.h"
#include "record/PlayerStore.h"
#include "support/TempDir.h"
#include "ui/framework/SettingsPanel.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/StartScene.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

constexpr double kFrame = 1.0 / 60;

// Each test gets its own world and its own empty data folder. The constructor leaves the home
// screen past its entrance, so a test can tap at once. Settings travel from a tapped control to
// the `settings` component and on to the file, which tests read back through ResolveSettings.
class SettingsScreen : public ::testing::Test {
protected:
    SettingsScreen() {
        w.engine.clock.UseSimulatedWallClock(1.8e9);
        GameObject* keeper = w.engine.world.CreateObject("PlayerSettings");
        // Keeps the component alive when a scene is loaded, so `settings` stays valid after the
        // reset test loads the home screen again.
        w.engine.world.DontDestroyOnLoad(keeper);
        settings = keeper->AddComponent<PlayerSettings>();
        // The folder is still empty and no launch options are given, so the tests start from the
        // defaults, both volumes at 100%.
        settings->Bind(dir.Path() / kSettingsFileName, ResolveSettings(dir.Path(), LaunchOptions{}));
        // Records each request instead of switching a window, so tests can check how often it was
        // called as well as the value.
        settings->applyFullscreen = [this](bool on) { fullscreenCalls.push_back(on); };
        record().unlockStageStates = {101};
        w.manager->Init();
        StartScene* scene = Home("")->GetComponent<StartScene>();
        // Stops after 600 frames, ten simulated seconds, so an entrance that never ends cannot
        // hang the run.
        for (int i = 0; i < 600 && !scene->entered(); ++i) w.Frames(1, kFrame);
    }
    GameRecord& record() { return w.data->m_gameData; }
    // An empty path gives the home node itself; a path that is not found gives null.
    GameObject* Home(const std::string& path) {
        Transform* t = w.canvas()->Find(path.empty() ? "Home" : "Home/" + path);
        return t ? &t->gameObject() : nullptr;
    }
    // Null when no panel hangs under the canvas after the tap.
    GameObject* OpenPanel() {
        w.Tap(Home("Home_BottomNavigationBar/Btn_Settings"));
        Transform* t = w.canvas()->Find(SettingsPanel::kTemplate);
        return t ? &t->gameObject() : nullptr;
    }
    // Accepts a null root, so lookups can be chained, but the result may then be null too.
    static GameObject* Below(GameObject* root, const std::string& path) {
        Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    static std::string TextAt(GameObject* root, const std::string& path) {
        GameObject* n = Below(root, path);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    // Declared before the world so that it is destroyed after it: the folder outlives the
    // component that is bound to a file in it.
    test::TempDir dir;
    UiFrameworkWorld w{"StartScene", "en"};
    PlayerSettings* settings = nullptr;
    std::vector<bool> fullscreenCalls;
};

// The odd starts matter most. 0.75 stepped up must give 0.9, not 0.85, so the result lands on a
// whole tenth. 2.0 stepped down gives 0.9, the same as a start from 1.0.
TEST(SettingsVolume, StepsOfTenPercentHeldWithinTheRange) {
    const struct {
        float from;
        int steps;
        float to;
    } cases[] = {{1.0f, 1, 1.0f},  {1.0f, -1, 0.9f}, {0.1f, -1, 0.0f}, {0.0f, -1, 0.0f},
                 {0.75f, 1, 0.9f}, {0.5f, -3, 0.2f}, {2.0f, -1, 0.9f}};
    // Tenths have no exact float form, so the results are compared within a small tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR(PlayerSettings::StepVolume(c.from, c.steps), c.to, 1e-6) << c.from << " " << c.steps;
}

TEST_F(SettingsScreen, AChangeIsAppliedAtOnceAndSurvivesARestart) {
    GameObject* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TextAt(panel, SettingsPanel::kSoundValue), "100%");
    // Three steps down from 100% give 70%; the single music step below gives 90%.
    for (int i = 0; i < 3; ++i) w.Tap(Below(panel, SettingsPanel::kSoundDown));
    w.Tap(Below(panel, SettingsPanel::kMusicDown));
    EXPECT_EQ(TextAt(panel, SettingsPanel::kSoundValue), "70%");
    EXPECT_EQ(TextAt(panel, SettingsPanel::kMusicValue), "90%");

    // Chinese: the texts on screen change at once, the panel's own and the home screen's.
    const std::string fightEn =
        TextAt(Home(""), "Home_BottomNavigationBar/ButtonList/Btn_Battle/Selected/Txt");
    w.Tap(Below(panel, SettingsPanel::kChinese));
    w.Frames(1, kFrame);
    EXPECT_EQ(TextAt(Home(""), "Home_BottomNavigationBar/ButtonList/Btn_Battle/Selected/Txt"),
              w.data->GetCurText(990119));
    // Without this the check above would also pass if the language had never changed, since both
    // sides would still be English.
    EXPECT_NE(w.data->GetCurText(990119), fightEn);
    EXPECT_EQ(TextAt(panel, "Panel/Title/Txt_Title"), "设置");
    // Both buttons are checked, because the mark must leave the old language as well as reach the
    // new one.
    EXPECT_EQ(Below(panel, SettingsPanel::kChinese)->GetComponent<UiImage>()->sprite,
              SettingsPanel::kSelectedSprite);
    EXPECT_EQ(Below(panel, SettingsPanel::kEnglish)->GetComponent<UiImage>()->sprite,
              SettingsPanel::kUnselectedSprite);

    w.Tap(Below(panel, SettingsPanel::kFullscreen));
    // Comparing the whole list proves exactly one call, with true.
    EXPECT_EQ(fullscreenCalls, std::vector<bool>{true});
    EXPECT_EQ(TextAt(panel, SettingsPanel::kFullscreenText), w.data->GetCurText(SettingsPanel::kOnText));

    w.Tap(Below(panel, SettingsPanel::kClose));
    EXPECT_EQ(w.canvas()->Find(SettingsPanel::kTemplate), nullptr);

    // The next start reads them back.
    const Settings next = ResolveSettings(dir.Path(), LaunchOptions{});
    // These values come from a fresh read of the folder, not from the live component, so they pass
    // only if the taps reached the file.
    EXPECT_FLOAT_EQ(next.soundVolume, 0.7f);
    EXPECT_FLOAT_EQ(next.musicVolume, 0.9f);
    EXPECT_EQ(next.language, "zh");
    EXPECT_TRUE(next.fullscreen);
}

TEST_F(SettingsScreen, TheTwoVolumesReachTheSpeakersEachOnItsOwn) {
    // Must come before the device is opened, because SDL picks its driver when audio starts. The
    // variable stays set for the rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a real mixer, no sound card needed
    std::string error;
    std::unique_ptr<AudioDevice> audio = AudioDevice::Open(AudioClipLibrary::Default(), {}, &error);
    // Everything below uses the device, so a failed opening ends the test here and prints the
    // reason.
    ASSERT_TRUE(audio) << error;
    GameObject* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    w.Tap(Below(panel, SettingsPanel::kMusicDown));
    w.Tap(Below(panel, SettingsPanel::kMusicDown));
    // Two steps take the music from 1.0 to 0.8 while the sound stays full. The sound is then
    // stepped once, to show the separation holds in the other direction too.
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(audio->volume(), 1.0f);
    w.Tap(Below(panel, SettingsPanel::kSoundDown));
    EXPECT_FLOAT_EQ(audio->volume(), 0.9f);
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.8f);
}

TEST_F(SettingsScreen, AFullscreenSwitchFromTheKeyboardIsStoredAndShownOnTheOpenPanel) {
    GameObject* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    // Checks the starting label, so that the "on" text below can only come from the switch.
    EXPECT_EQ(TextAt(panel, SettingsPanel::kFullscreenText), w.data->GetCurText(SettingsPanel::kOffText));
    // What F11 / Alt+Enter do in a window: the switch goes through the settings.
    settings->SetFullscreen(!settings->effective.fullscreen);
    // No control of the panel was tapped, so the label is read only after a frame has run.
    w.Frames(1, kFrame);
    EXPECT_EQ(fullscreenCalls, std::vector<bool>{true});
    EXPECT_EQ(TextAt(panel, SettingsPanel::kFullscreenText), w.data->GetCurText(SettingsPanel::kOnText));
    EXPECT_TRUE(ResolveSettings(dir.Path(), LaunchOptions{}).fullscreen);
}

TEST_F(SettingsScreen, ALanguageGivenForOneRunIsNotMadePermanentByAnotherChange) {
    LaunchOptions flags;
    flags.language = "zh";
    // Binds again over the constructor's binding, this time with the language flag among the
    // resolved values.
    settings->Bind(dir.Path() / kSettingsFileName, ResolveSettings(dir.Path(), flags));
    GameObject* panel = OpenPanel();
    // Changing another setting makes the file get written, which is the moment the run's language
    // could slip into it.
    w.Tap(Below(panel, SettingsPanel::kSoundDown));
    const Settings next = ResolveSettings(dir.Path(), LaunchOptions{});
    EXPECT_FLOAT_EQ(next.soundVolume, 0.9f);
    EXPECT_EQ(next.language, "") << "the file keeps following the system language";
}

TEST_F(SettingsScreen, ResetProgressAsksFirstAndThenStartsTheRecordOver) {
    std::unique_ptr<PreferenceStore> store = OpenPlayerStore(dir.Path());
    ASSERT_NE(store, nullptr);
    // The record is given a plain pointer to a store this test owns, so it has to be detached
    // before the test ends.
    record().SetStore(store.get());
    // This count must survive the reset; the fields below get values that the reset has to
    // replace.
    record().gameCount = 1;
    record().gold = 4321;
    record().exp = 900;
    record().strength = 3;
    record().unlockStageStates = {111, 205};
    record().supportInfos.Set(1, 2);
    record().progressRewardsGeted = {"1_3"};
    // Saved first, so the checks after the reset see old values overwritten rather than a store
    // that was empty anyway.
    ASSERT_TRUE(record().Save());

    // A Ref tests false once its object is destroyed, which lets the check after the tap see
    // whether the panel is still alive.
    const Ref<GameObject> panel(OpenPanel());
    w.Tap(Below(panel.Get(), SettingsPanel::kReset));
    ASSERT_TRUE(panel) << "the panel stays while it asks";
    SettingsPanel* p = panel->GetComponent<SettingsPanel>();
    GameObject* question = p->resetQuestion();
    ASSERT_NE(question, nullptr);
    // "No": nothing changes and the panel stays.
    w.Tap(Below(question, HeroUIManager::kMessageNoButton));
    EXPECT_EQ(record().gold, 4321);
    EXPECT_EQ(p->resetQuestion(), nullptr);
    ASSERT_NE(w.canvas()->Find(SettingsPanel::kTemplate), nullptr);

    // Taken before "Yes", while the old manager still exists; it is asked again after the reload.
    const Ref<HeroUIManager> oldUi(w.manager);
    w.Tap(Below(panel.Get(), SettingsPanel::kReset));
    // The question is fetched again because the first one went away with "No".
    w.Tap(Below(p->resetQuestion(), HeroUIManager::kMessageYesButton));
    // The stored record starts over; the first start stays handled.
    GameRecord reloaded;
    // A second record loads from the same store, so these checks cover what was written, not just
    // what changed in memory.
    reloaded.SetStore(store.get());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.gold, 0);
    EXPECT_EQ(reloaded.exp, 0);
    // Energy goes back to the maximum, not to zero and not to the 3 saved above.
    EXPECT_EQ(reloaded.strength, GameConst().MAX_STRENGTH_COUNT);
    EXPECT_EQ(reloaded.unlockStageStates, std::vector<int32_t>{100});
    EXPECT_TRUE(reloaded.progressRewardsGeted.empty());
    // Entries may remain in the list as long as each one is at level 0.
    for (const auto& [support, level] : reloaded.supportInfos) EXPECT_EQ(level, 0) << support;
    EXPECT_EQ(reloaded.gameCount, 1);
    // The home screen is entered afresh.
    w.Frames(2, kFrame);
    // The name is the same before and after a reload, so this alone proves nothing new; the old
    // manager's handle below does.
    EXPECT_EQ(w.engine.scenes.activeScene(), "StartScene");
    HeroUIManager* ui = HeroUIManager::Instance();  // the new scene's
    ASSERT_NE(ui, nullptr);
    // A fresh manager may sit at the old one's address, so the old one's handle is asked.
    EXPECT_FALSE(oldUi) << "the scene was loaded again";
    EXPECT_EQ(ui->canvasRoot()->Find(SettingsPanel::kTemplate), nullptr);
    // The world's pointer still refers to the destroyed manager, so it is moved to the living one.
    w.manager = ui;
    // The local store is destroyed before the fixture's record, which must not keep pointing at
    // it.
    record().SetStore(nullptr);
}

TEST_F(SettingsScreen, KeysReachEveryControlAndEscapeCloses) {
    GameObject* panel = OpenPanel();
    // The panel has just been opened, so its layout is brought up to date before reachability is
    // asked.
    w.ui->Layout();
    for (const char* path : {SettingsPanel::kMusicDown, SettingsPanel::kMusicUp, SettingsPanel::kSoundDown,
                             SettingsPanel::kSoundUp, SettingsPanel::kEnglish, SettingsPanel::kChinese,
                             SettingsPanel::kFullscreen, SettingsPanel::kReset, SettingsPanel::kClose}) {
        Button* b = Below(panel, path)->GetComponent<Button>();
        EXPECT_TRUE(FocusNavigator::Reachable(*b)) << path;
    }
    // The home screen's buttons behind the panel are out of reach while it is open.
    EXPECT_FALSE(
        FocusNavigator::Reachable(*Home("Home_BottomNavigationBar/Btn_Settings")->GetComponent<Button>()));
    FocusNavigator focus;
    focus.SetFocus(Below(panel, SettingsPanel::kSoundDown)->GetComponent<Button>());
    // Pressing the focused button must act like a tap: one step down, from 1.0 to 0.9.
    EXPECT_TRUE(focus.PressFocused());
    EXPECT_FLOAT_EQ(settings->effective.soundVolume, 0.9f);
    EXPECT_TRUE(focus.PressBack());
    w.Frames(1, kFrame);
    EXPECT_EQ(w.canvas()->Find(SettingsPanel::kTemplate), nullptr);
}

}  // namespace
}  // namespace cb
