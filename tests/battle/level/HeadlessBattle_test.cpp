// A whole battle of stage 1, headless and seeded: the game scene and the level built from the
// game's own tables, templates and map; the hero steered through its joystick provider; monsters
// arriving on schedule after their warnings, chasing or wandering; a stand-in for the hero's
// weapons hurting the monsters through their health; kills dropping gold that the hero picks up;
// the wave clock ending waves; dropped items flying to the crystal box; the wave break saving the
// progress; the start button starting the next wave; and the last wave winning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/DropItem.h"
#include "battle/level/LevelBattle.h"
#include "battle/level/RefreshNotice.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "record/PlayerStore.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareArea.h"
#include "ui/battle/TopArea.h"
#include "ui/framework/SText.h"

namespace cb {
namespace {

using test::BattleWorld;
using test::LevelBattle;

constexpr float kReach = 2.5f;         // the stand-in weapon's reach
constexpr int32_t kDamage = 6;         // per strike
constexpr double kStrikeEvery = 0.25;  // seconds

// Stands in for the hero's weapons: strikes every monster in reach through its health.
class StandInWeapon : public Component {
public:
    double lastStrike = 0;
    int strikes = 0;
    void Update() override {
        HeroLevelManager* level = HeroLevelManager::Instance();
        if (!level || level->CurrentLevelState != LevelStates::Running) return;
        if (Time::time() - lastStrike < kStrikeEvery) return;
        lastStrike = Time::time();
        Transform* enemies = level->EnemiesRoot.Get();
        if (!enemies) return;
        const Vec2 me = transform().position().xy();
        std::vector<Ref<HeroCharacter>> targets;
        for (Transform* child : enemies->children())
            if (auto* m = child->gameObject().GetComponent<HeroCharacter>())
                if (Vec2::Distance(m->transform().position().xy(), me) <= kReach) targets.emplace_back(m);
        for (auto& t : targets) {
            HeroCharacter* m = t.Get();
            HeroHealth* h = m ? m->Health() : nullptr;
            if (!h || h->Dead()) continue;
            h->OnDamage(*m, kDamage, false, 1);
            ++strikes;
        }
    }
};

struct Spawn {
    double at;
    Vec2 pos;
    int32_t roleId;
    Ref<HeroCharacter> monster;
    float startDistance;
};

TEST(HeadlessBattle, StageOneFromTheFirstWaveToVictory) {
    test::TempDir dir;
    std::unique_ptr<PreferenceStore> store = OpenPlayerStore(dir.Path());
    ASSERT_NE(store, nullptr);
    BattleWorld w(LevelBattle(test::ContentFolderTables(), 1, false));
    // The top bar's countdown clip, from the content folder.
    AnimLibrary::Default().SetSource([](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(std::filesystem::path(CB_SOURCE_DIR) / "content" / "anim" / (name + ".json"));
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    });
    w.gameRecord().SetStore(store.get());
    ASSERT_TRUE(w.gameRecord().Load());
    w.EnablePhysics();
    Random::Instance().Seed(20240607);
    // Dropped gold lands in the store when the collection waits for it to arrive.
    w.constants->WAIT_FOR_COLLECT_COMPLATE_SEC = 1.5f;
    ASSERT_TRUE(w.data->OK);
    ASSERT_TRUE(w.engine.scenes.LoadScene("GameScene"));
    HeroLevelManager* level = HeroLevelManager::Instance();
    ASSERT_NE(level, nullptr);
    GameObject* screenObj = w.engine.world.Find("UICanvas/Battle_Main");
    ASSERT_NE(screenObj, nullptr);
    Battle_Main* screen = screenObj->GetComponent<Battle_Main>();
    ASSERT_NE(screen, nullptr);

    // What the battle announces.
    std::map<HeroGameEventTypes, int> counts;
    std::vector<Spawn> spawns;
    std::vector<int32_t> fixWaves, openFixWaves, progressAfterBreak;
    int goldPickUps = 0;
    EventListener<HeroGameEvents> listener;
    listener.Listen([&](const HeroGameEvents& e) {
        ++counts[e.EventType];
        if (e.EventType == HeroGameEventTypes::RefreshMonster) {
            HeroCharacter* m = e.OriginCharacter.Get();
            ASSERT_NE(m, nullptr);
            HeroCharacter* hero = level->_character.Get();
            spawns.push_back(
                {Time::time(), m->transform().position().xy(), m->RoleID, Ref<HeroCharacter>(m),
                 Vec2::Distance(m->transform().position().xy(), hero->transform().position().xy())});
        }
        if (e.EventType == HeroGameEventTypes::GameFix) fixWaves.push_back(e.Wave);
        if (e.EventType == HeroGameEventTypes::OpenFixUI) openFixWaves.push_back(e.Wave);
        if (e.EventType == HeroGameEventTypes::RefreshGold &&
            level->CurrentLevelState == LevelStates::Running)
            ++goldPickUps;
    });

    level->Init();
    ASSERT_TRUE(w.RunUntil([&] { return level->CurrentLevelState == LevelStates::Prepare; }, 10));
    HeroCharacter* hero = level->_character.Get();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(level->tiles);
    ASSERT_EQ(level->WaveCount(), 10);
    TopArea* top = screen->topArea.get();
    ASSERT_NE(top, nullptr) << "the screen made its top bar on the scene's root";
    ASSERT_TRUE(top->ColdDown && top->Wave);
    // Before the first wave the preparation area is up, and the movement hint sits on the
    // screen's canvas (drawn with the rest of the UI, not on an object nothing lays out).
    ASSERT_TRUE(screen->prepareArea && screen->prepareArea->root);
    EXPECT_TRUE(screen->prepareArea->root->activeInHierarchy());
    ASSERT_TRUE(level->prepareUI);
    Transform* tipParent = level->prepareUI->transform().parent();
    ASSERT_NE(tipParent, nullptr);
    EXPECT_NE(tipParent->gameObject().GetComponent<Canvas>(), nullptr);
    const Vec3 checkPoint = hero->transform().position();
    EXPECT_TRUE(level->IsValidePosition(checkPoint));
    hero->gameObject().AddComponent<StandInWeapon>();
    // Kills: a monster that died with a drop asks for it once its fade has ended.
    int kills = 0;
    auto dropAt = CharacterLinks::Of(w.engine.world).level.DropItemAt;
    ASSERT_TRUE(dropAt);
    CharacterLinks::Of(w.engine.world).level.DropItemAt = [&kills, dropAt](int64_t role, Vec3 pos) {
        ++kills;
        dropAt(role, pos);
    };

    // The player: walks to the nearest gold on the map, else circles the check point.
    auto* controller = hero->gameObject().GetComponent<PlayerMoveController>();
    ASSERT_NE(controller, nullptr);
    bool steering = false;
    controller->joystick = [&]() -> Vec2 {
        if (!steering) return {};
        if (level->CurrentLevelState != LevelStates::Running &&
            level->CurrentLevelState != LevelStates::Prepare)
            return {};
        const Vec2 me = hero->transform().position().xy();
        Vec2 goal;
        float best = 10.0f;
        bool found = false;
        for (auto& ref : level->DropItems()) {
            DropItem* d = ref.Get();
            if (!d || !d->gameObject().activeSelf()) continue;
            float dist = Vec2::Distance(d->transform().position().xy(), me);
            if (dist < best) {
                best = dist;
                goal = d->transform().position().xy();
                found = true;
            }
        }
        if (!found) {
            const float t = static_cast<float>(Time::time()) * 0.7f;
            goal = checkPoint.xy() + Vec2(std::cos(t), std::sin(t)) * 3.0f;
        }
        return (goal - me).Normalized() * 100.0f;
    };

    // Warnings as they start: each monster must appear where one stood, a warning's time earlier.
    std::vector<std::pair<double, Vec2>> warnings;
    // Movement: monsters leave their spawn point; chasers end up nearer the hero than they began.
    size_t movedMonsters = 0, closedIn = 0;
    std::vector<bool> judged;
    auto frame = [&] {
        w.engine.Frame(1.0 / 60);
        for (RefreshNotice* n : level->Spawns().ActiveNotices())
            if (n->TotalSec == 0) warnings.emplace_back(Time::time(), n->Position);
        judged.resize(spawns.size(), false);
        for (size_t i = 0; i < spawns.size(); ++i) {
            if (judged[i] || Time::time() - spawns[i].at < 1.5) continue;
            judged[i] = true;
            HeroCharacter* m = spawns[i].monster.Get();
            if (!m) continue;
            const Vec2 p = m->transform().position().xy();
            if (Vec2::Distance(p, spawns[i].pos) > 0.5f) ++movedMonsters;
            if (Vec2::Distance(p, hero->transform().position().xy()) < spawns[i].startDistance) ++closedIn;
        }
    };

    int peakMonsters = 0;
    float goldStorePeak = 0;
    for (int wave = 1; wave <= 10; ++wave) {
        SCOPED_TRACE(testing::Message() << "wave " << wave);
        const size_t spawnsBefore = spawns.size();
        steering = true;
        if (wave == 1) {
            // The hero's first step starts the battle.
            for (int f = 0; f < 3 && level->CurrentLevelState == LevelStates::Prepare; ++f) frame();
            EXPECT_FALSE(level->prepareUI);
        } else {
            ASSERT_TRUE(screen->waveBreakOpen);
            EXPECT_FALSE(level->prepareUI);
            // Hurt in the break, so that the check below sees the wave start restore the health.
            hero->Health()->OnDamage(*hero, 1, false, 1);
            ASSERT_LT(hero->attribute->CurrentHp, hero->attribute->RealMaxHp);
            screen->StartNextWave();
        }
        ASSERT_EQ(level->CurrentLevelState, LevelStates::Running);
        ASSERT_EQ(level->wave, wave);
        EXPECT_EQ(hero->attribute->CurrentHp, hero->attribute->RealMaxHp);
        const int waveFrames = level->WaveTimes[static_cast<size_t>(wave - 1)] * 60;
        int frames = 0;
        // The top bar counts the wave down in whole seconds, in red for the last ten.
        int countdownMismatches = 0;
        std::set<std::string> redSeconds;
        while (level->CurrentLevelState == LevelStates::Running && frames < waveFrames + 10) {
            frame();
            ++frames;
            if (level->CurrentLevelState == LevelStates::Running) {
                const Text* time = top->ColdDown.Get();
                countdownMismatches +=
                    time->text != std::to_string(static_cast<int64_t>(std::trunc(level->waveSec)));
                if (time->color.r > 0.9f && time->color.g < 0.45f) redSeconds.insert(time->text);
            }
            peakMonsters = std::max(peakMonsters, static_cast<int>(level->EnemiesRoot->childCount()));
            EXPECT_TRUE(level->IsValidePosition(hero->transform().position()) ||
                        level->CurrentLevelState != LevelStates::Running);
        }
        EXPECT_NEAR(frames, waveFrames, 2);
        EXPECT_EQ(countdownMismatches, 0) << "wave " << wave;
        EXPECT_EQ(redSeconds, std::set<std::string>({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}))
            << "wave " << wave;
        EXPECT_GT(spawns.size(), spawnsBefore) << "no monster spawned";
        steering = false;
        if (wave < 10) {
            ASSERT_EQ(level->CurrentLevelState, LevelStates::Fix);
            ASSERT_EQ(fixWaves.size(), static_cast<size_t>(wave));
            // Drops fly to the crystal box; the wave break opens once the map is empty.
            ASSERT_TRUE(w.RunUntil(
                [&] {
                    goldStorePeak = std::max(goldStorePeak, static_cast<float>(w.levelRecord().goldStore));
                    return openFixWaves.size() == static_cast<size_t>(wave);
                },
                60 * 10));
            EXPECT_TRUE(level->DropItems().empty());
            EXPECT_EQ(w.levelRecord().stage, 100 + wave + 1);
            ASSERT_EQ(w.gameRecord().unlockStageStates.size(), 1u);
            progressAfterBreak.push_back(w.gameRecord().unlockStageStates[0]);
            EXPECT_EQ(screen->shownWave, wave + 1);
            EXPECT_NE(top->Wave->text.find(std::to_string(wave + 1) + "/10"), std::string::npos)
                << "the top bar shows the coming wave: " << top->Wave->text;
            w.Frames(30);  // the player looks at the shop
            EXPECT_EQ(openFixWaves.size(), static_cast<size_t>(wave));
        }
    }

    // The last wave won the battle.
    EXPECT_EQ(level->CurrentLevelState, LevelStates::End);
    EXPECT_EQ(counts[HeroGameEventTypes::GameWin], 1);
    EXPECT_EQ(counts[HeroGameEventTypes::GameFix], 9);
    EXPECT_EQ(counts[HeroGameEventTypes::OpenFixUI], 9);
    EXPECT_EQ(counts[HeroGameEventTypes::GameFailed], 0);
    EXPECT_TRUE(screen->gameOverShown);
    EXPECT_TRUE(screen->gameOverWin);
    std::vector<int32_t> expectedProgress;
    for (int i = 2; i <= 10; ++i) expectedProgress.push_back(100 + i);
    EXPECT_EQ(progressAfterBreak, expectedProgress);

    // Every monster appeared where a warning had stood for REFRESH_NOTICE_SECOND.
    const double notice = GameConst().REFRESH_NOTICE_SECOND;
    for (const Spawn& s : spawns) {
        bool matched = std::any_of(warnings.begin(), warnings.end(), [&](const auto& wn) {
            return wn.second == s.pos && std::abs((s.at - wn.first) - notice) <= 3.0 / 60;
        });
        EXPECT_TRUE(matched) << "monster " << s.roleId << " at " << s.pos.x << "," << s.pos.y;
    }
    EXPECT_GE(warnings.size(), spawns.size());  // the rest were ended by the wave's end

    // Monsters came in numbers, chased and died; their gold was picked up during the waves and
    // collected into the store between them.
    EXPECT_GT(spawns.size(), 150u);
    EXPECT_GT(peakMonsters, 10);
    EXPECT_GT(kills, 100);
    EXPECT_GT(movedMonsters, spawns.size() / 2);
    EXPECT_GT(closedIn, spawns.size() / 3);
    EXPECT_GT(goldPickUps, 10);
    EXPECT_GT(w.levelRecord().gold, 0);
    EXPECT_GT(goldStorePeak, 0);
    EXPECT_GT(level->LastMonsterUnique(), 150);
    ::testing::Test::RecordProperty("spawns", static_cast<int>(spawns.size()));
    ::testing::Test::RecordProperty("kills", kills);
    ::testing::Test::RecordProperty("peak_monsters", peakMonsters);
    ::testing::Test::RecordProperty("gold", w.levelRecord().gold);
    ::testing::Test::RecordProperty("gold_store_peak", static_cast<int>(goldStorePeak));
    AnimLibrary::Default().SetSource(nullptr);
}

}  // namespace
}  // namespace cb
