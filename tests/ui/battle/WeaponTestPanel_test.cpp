// The weapon test panel in a real battle of stage 1, driven by taps through the real input path:
// the preparation area's test button opens it with one row per weapon, the rows show each weapon's
// share of the damage dealt to the targets, the exit button leaves it; and the test is reachable
// only before the first wave and in a wave break, going back to where it came from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/weapons/WeaponTestMode.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/battle/WeaponTestPanel.h"

namespace cb {
namespace {

using test::PrepareBattle;

// Finds a descendant by its Transform path, such as "Bar_DpsRate" under a row. A null node or a
// path that leads nowhere gives null, so a lookup can be passed on without a check, but a caller
// that dereferences the result relies on the node being there.
GameObject* Below(GameObject* node, const char* path) {
    Transform* t = node ? node->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// Uses activeInHierarchy, so a node that is active itself still counts as hidden under an inactive
// parent. An empty reference also counts as not shown.
bool Shown(const Ref<GameObject>& node) {
    return node && node->activeInHierarchy();
}

// The game's trigger-contact world with its layers, so that the bullets hit the targets.
std::unique_ptr<PhysicsWorld> Physics(Engine& engine) {
    std::ifstream in(std::filesystem::path(CB_SOURCE_DIR) / "content" / "settings.json");
    std::stringstream text;
    text << in.rdbuf();
    PhysicsSettings settings;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return the world.
    EXPECT_TRUE(PhysicsSettings::Parse(text.str(), settings, error)) << error;
    auto physics = std::make_unique<PhysicsWorld>(engine);
    settings.Apply(*physics);
    return physics;
}

// Sums one weapon's queued damage samples. The sum is 64-bit so that adding many 32-bit samples
// cannot overflow.
int64_t Queued(const WeaponTestInfo& info) {
    int64_t sum = 0;
    for (int32_t v : info.totalDpsQue) sum += v;
    return sum;
}

TEST(WeaponTestPanel, RateTextHasTwoDecimals) {
    struct Case {
        double share;
        const char* text;
    };
    // The cases cover padding (0.375 still gets its second decimal), rounding of an endless
    // fraction (1/3) and both ends of the range.
    for (const Case& c :
         {Case{0.375, "37.50%"}, Case{1.0 / 3, "33.33%"}, Case{1, "100.00%"}, Case{0, "0.00%"}})
        EXPECT_EQ(WeaponTestPanel::RateText(c.share), c.text);
}

TEST(WeaponTestPanel, ShowsEachWeaponsShareOfTheDamageUntilItsExitButton) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001}, {10100, 10200});
    // Held for the whole test, since the hits need it while frames run. It is declared after w, so
    // it is destroyed before the engine it was built on.
    const std::unique_ptr<PhysicsWorld> physics = Physics(w.engine);
    WeaponTestMode* mode = WeaponTestMode::Instance();
    ASSERT_NE(mode, nullptr);
    WeaponTestPanel* panel = w.screen->testPanel.get();
    ASSERT_NE(panel, nullptr);
    GameObject* button = w.Node(PrepareArea::kTestModeButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy()) << "the screen has the panel, so the button is offered";

    ASSERT_TRUE(w.Tap(button));
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Test_Running);
    EXPECT_TRUE(w.screen->runTestMode);
    EXPECT_TRUE(Shown(panel->top));
    EXPECT_TRUE(Shown(panel->dps));
    EXPECT_FALSE(Shown(w.area->root)) << "the panel takes the preparation area's place";
    ASSERT_EQ(mode->weaponTestInfos.size(), 2u);
    ASSERT_EQ(panel->Rows().size(), 2u);

    // The weapons fire at the targets; wait until both have samples of damage.
    int64_t total = 0;
    // Waits at most 900 frames and stops as soon as both weapons have damage queued. The total is
    // read before the break and no frame runs afterwards, so it matches the samples that the rows
    // are compared with below.
    for (int i = 0; i < 900; ++i) {
        total = Queued(*mode->weaponTestInfos[0]) + Queued(*mode->weaponTestInfos[1]);
        if (Queued(*mode->weaponTestInfos[0]) > 0 && Queued(*mode->weaponTestInfos[1]) > 0) break;
        w.Frames(1);
    }
    ASSERT_GT(total, 0);
    float fills = 0;
    const std::vector<GameObject*> rows = panel->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const WeaponTestInfo& info = *mode->weaponTestInfos[i];
        // The expected share is worked out here from the raw samples, not read from the panel:
        // queues of 300 and 100 give 0.75 and 0.25, so the first row must read "75.00%".
        const double share = static_cast<double>(Queued(info)) / static_cast<double>(total);
        EXPECT_EQ(Below(rows[i], "Icon_Slot")->GetComponent<UiImage>()->sprite, info.slot_icon);
        EXPECT_EQ(Below(rows[i], "Icon_Weapon")->GetComponent<UiImage>()->sprite, info.weapon_icon);
        const float fill = Below(rows[i], "Bar_DpsRate")->GetComponent<UiImage>()->fillAmount;
        EXPECT_FLOAT_EQ(fill, static_cast<float>(share)) << i;
        EXPECT_EQ(Below(rows[i], "Txt_Rate")->GetComponent<Text>()->text, WeaponTestPanel::RateText(share))
            << i;
        fills += fill;
    }
    // The shares are rounded to float one by one, so their sum may miss 1 by a tiny amount.
    EXPECT_NEAR(fills, 1.0f, 1e-5f);
    // Integer division drops the remainder: a total of 1234 is written as "123".
    EXPECT_EQ(Below(panel->dps.Get(), WeaponTestPanel::kDpsText)->GetComponent<Text>()->text,
              std::to_string(total / 10));

    ASSERT_TRUE(w.Tap(Below(panel->top.Get(), WeaponTestPanel::kExitButton)));
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Prepare);
    EXPECT_FALSE(w.screen->runTestMode);
    EXPECT_FALSE(Shown(panel->top));
    EXPECT_TRUE(panel->Rows().empty());
    EXPECT_TRUE(Shown(w.area->root)) << "back to the preparation area";
    EXPECT_FALSE(Shown(w.screen->TopArea)) << "before the first wave the top bar stays away";
}

TEST(WeaponTestPanel, OpensOnlyBeforeTheFirstWaveAndInAWaveBreakAndGoesBackThere) {
    PrepareBattle w;
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001}, {10100, 10200});
    WeaponTestPanel* panel = w.screen->testPanel.get();
    ASSERT_NE(panel, nullptr);
    // Counts the OpenFixUI events. The wave break step below waits for the first one and requires
    // that there was exactly one.
    int fixUi = 0;
    EventListener<HeroGameEvents> l;
    l.Listen([&](const HeroGameEvents& e) { fixUi += e.EventType == HeroGameEventTypes::OpenFixUI; });
    auto frames = [&](int n) { w.Frames(n); };
    struct Step {
        const char* when;
        std::function<void()> reach;
        bool opens;
        LevelStates after;  // the state once the test has been asked for and left again
    };
    // The steps share one battle and run in this order; each reach starts from the state the step
    // before left behind.
    const Step steps[] = {
        {"before the first wave", [] {}, true, LevelStates::Prepare},
        {"mid-wave",
         [&] {
             w.screen->StartNextWave();
             frames(30);
         },
         false, LevelStates::Running},
        {"paused", [&] { w.screen->PressPause(); }, false, LevelStates::Pause},
        {"while the drops fly in",
         [&] {
             // The step before left the battle paused, so it has to resume before the wave can be
             // ended. The state is already Fix while the drops are collected, yet the test must
             // not open: the state alone does not decide it.
             w.screen->PressResume();
             HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
             frames(1);
             ASSERT_TRUE(w.level->CollectingDrops());
             // A start meanwhile (a key, the hero's step) is ignored too.
             HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
             EXPECT_EQ(w.level->wave, 1);
         },
         false, LevelStates::Fix},
        {"in the wave break",
         [&] {
             for (int i = 0; i < 300 && fixUi == 0; ++i) frames(1);
             ASSERT_EQ(fixUi, 1);
         },
         true, LevelStates::Fix},
        {"after the end", [&] { w.level->GameFailed(); }, false, LevelStates::End},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.when);
        s.reach();
        // Taken after reach and before the request, so that a refused request can be shown to
        // change nothing and an accepted one to be undone on exit.
        const LevelStates before = w.level->CurrentLevelState;
        const bool topShown = Shown(w.screen->TopArea), prepareShown = Shown(w.area->root);
        HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode);  // what the test button raises
        EXPECT_EQ(w.screen->runTestMode, s.opens);
        EXPECT_EQ(Shown(panel->top), s.opens);
        EXPECT_EQ(w.level->CurrentLevelState, s.opens ? LevelStates::Test_Running : before);
        // The checks above run with no frame in between, so the request must take effect, or be
        // refused, within the trigger itself.
        frames(2);
        if (s.opens) {
            ASSERT_TRUE(w.Tap(Below(panel->top.Get(), WeaponTestPanel::kExitButton)));
        } else {
            // With no test running there is no exit button to tap, so the exit event is raised
            // directly; it must leave the state and both areas alone.
            HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
        }
        EXPECT_EQ(w.level->CurrentLevelState, s.after);
        EXPECT_FALSE(Shown(panel->top));
        EXPECT_EQ(Shown(w.screen->TopArea), topShown) << "the screen is as it was";
        EXPECT_EQ(Shown(w.area->root), prepareShown);
    }
    // Only the mid-wave step's StartNextWave may count: neither the ignored ToNextWave nor
    // entering and leaving the test moves the wave on.
    EXPECT_EQ(w.level->wave, 1) << "no wave started on the way";
}

}  // namespace
}  // namespace cb
