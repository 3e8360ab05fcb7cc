/*
 * Collects a run's figures from three feeds that meet in one shared Figures: bus events give the
 * end and the waves, wrapped death callbacks give the kills, and the end-of-frame hook samples
 * peaks and gold. ToJson and Write read only what the last event or sample left behind. The wave
 * fought in each frame is kept apart from Figures and matched with the caller's frame times when
 * the report is built. The engine has to outlive the report, whose destructor still calls it.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "app/HeroGameEvents.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/EnemyRoster.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/GameOverUI.h"

namespace cb {

RunReport::RunReport(Engine& engine) : _engine(engine), _figures(std::make_shared<Figures>()) {
    _events = engine.events.Subscribe<HeroGameEvents>([this](const HeroGameEvents& e) { OnGameEvent(e); });
    _hook = engine.AddStageHook(FrameStage::EndOfFrame, [this] { Sample(); });
}

RunReport::~RunReport() {
    // The hook captures this, so it must be removed before the object goes away.
    _engine.RemoveStageHook(_hook);
}

void RunReport::OnGameEvent(const HeroGameEvents& e) {
    Figures& f = *_figures;
    switch (e.EventType) {
        case HeroGameEventTypes::GameStart:
            if (HeroLevelManager* level = HeroLevelManager::Instance()) f.stage = level->CurrentLevelId;
            break;
        case HeroGameEventTypes::GameFix:
            ++f.wavesCleared;
            break;
        case HeroGameEventTypes::GameWin:
            // Only the first end counts: once result has left "incomplete", another win or failure
            // event changes neither it nor, here, the wave count.
            if (f.result == "incomplete") {
                ++f.wavesCleared;
                f.result = "victory";
            }
            break;
        case HeroGameEventTypes::GameFailed:
            if (f.result == "incomplete") f.result = "defeat";
            break;
        case HeroGameEventTypes::RefreshMonster: {
            // Count the monster's death when it comes with a drop roll.
            HeroCharacter* m = e.OriginCharacter.Get();
            HeroHealth* h = m ? m->Health() : nullptr;
            if (!h) break;
            // Held weakly because a monster may die after the report is gone: lock() then yields
            // null and only the inner callback runs.
            std::weak_ptr<Figures> figures = _figures;
            // The previous callback is moved into the new one before the assignment, so a death
            // runs both, the count first.
            h->OnDeath = [figures, inner = std::move(h->OnDeath)](bool drop) {
                if (auto fig = figures.lock(); fig && drop) ++fig->kills;
                if (inner) inner(drop);
            };
            break;
        }
        default:
            break;
    }
}

void RunReport::Sample() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    // Pushed before the early return below: each sample must leave an entry, 0 when no wave is
    // running, or FrameFigures would pair frame times with the wrong waves.
    _frameWave.push_back(level && level->CurrentLevelState == LevelStates::Running ? level->wave : 0);
    if (_campaign) SampleCampaign(level);
    if (!level) return;
    Figures& f = *_figures;
    if (f.stage == 0) f.stage = level->CurrentLevelId;

    int64_t monsters = 0;
    if (Transform* enemies = level->EnemiesRoot.Get()) {
        for (const EnemyRoster::Entry& entry : EnemyRoster::Of(*enemies)) {
            HeroCharacter* m = EnemyRoster::CharacterOf(entry);
            if (!m || !entry.child->gameObject().activeInHierarchy()) continue;
            HeroHealth* h = m->Health();
            if (h && h->Dead()) continue;
            ++monsters;
        }
    }
    f.peakMonsters = std::max(f.peakMonsters, monsters);
    f.peakBullets = std::max(f.peakBullets, static_cast<int64_t>(level->BulletCount()));

    if (LevelRecord* r = HeroLevelManager::CurrentLevelRecord()) {
        // Summing both makes a transfer neutral: 10 gold with 5 in store and 15 with 0 are both
        // 15. The first sample only sets the baseline, so gold already held then is not earned,
        // and a fall lowers the baseline for the next rise.
        const int64_t gold = static_cast<int64_t>(r->gold) + r->goldStore;
        if (_lastGold && gold > *_lastGold) f.goldEarned += gold - *_lastGold;
        _lastGold = gold;
    }
}

nlohmann::json RunReport::FrameFigures(const FrameStats& stats) const {
    // The samples are taken at the end of each frame the report saw: the last ones of the run.
    std::map<int32_t, FrameStats> waves;
    // The two lists are aligned at their ends. With 100 frame times and 98 samples, n is 98,
    // offset 2 and waveOffset 0, so the first two times are left out.
    const size_t n = std::min(stats.frameMs.size(), _frameWave.size());
    const size_t offset = stats.frameMs.size() - n, waveOffset = _frameWave.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const int32_t wave = _frameWave[waveOffset + i];
        if (wave > 0) waves[wave].frameMs.push_back(stats.frameMs[offset + i]);
    }
    int32_t worst = 0;
    double worstP99 = 0, worstMax = 0;
    for (auto& [wave, frames] : waves) {
        const double p99 = frames.Percentile(99);
        // The test for 0 accepts the first wave even when its p99 is 0; after that the map's
        // ascending order and the strict comparison leave a tie with the lower wave.
        if (worst == 0 || p99 > worstP99) {
            worst = wave;
            worstP99 = p99;
            worstMax = frames.Max();
        }
    }
    return {{"mean", stats.Mean()}, {"p99", stats.Percentile(99)}, {"max", stats.Max()},
            {"worst_wave", worst},  {"worst_wave_p99", worstP99},  {"worst_wave_max", worstMax}};
}

void RunReport::SampleCampaign(HeroLevelManager* level) {
    Figures& f = *_figures;
    // Between two battles the run is at home (no battle manager): the next battle's manager may
    // take the same address as the last one's, so the mark is dropped there.
    if (!level) _committedBattle = nullptr;
    // The manager's address marks a battle as counted, so further frames with the same committed
    // result add no second entry.
    if (level && level != _committedBattle) {
        Battle_Main* screen = level->mainUI.Get();
        const GameOverUI* over = screen ? screen->gameOverUI.get() : nullptr;
        if (over && over->committed() && over->committed()->committed) {
            const BattleResult& r = *over->committed();
            _committedBattle = level;
            // The wave a battle was lost in is not counted: a loss at level 5 reports 4 waves, and
            // a loss at level 0 stays at 0.
            f.battles.push_back({r.stageId, r.isWin, r.isWin ? r.level : std::max(0, r.level - 1),
                                 r.rewards.gold, r.rewards.exp});
        }
    }
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroDataManager* data = HeroDataManager::Instance();
    if (!record || !data) return;
    // Overwritten by each sample, so the report carries the values last seen while both the record
    // and the data manager existed.
    f.recordGold = record->gold;
    f.recordExp = record->exp;
    f.recordLevel = record->GetCurrentAccountLevel(*data);
    f.supports.clear();
    for (const auto& [id, lv] : record->supportInfos) f.supports.emplace_back(id, lv);
    f.stageStates = record->unlockStageStates;
}

nlohmann::json RunReport::ToJson(const FrameStats& stats, double gameSeconds, uint64_t seed,
                                 std::optional<int> stageOption) const {
    const Figures& f = *_figures;
    nlohmann::json j = {
        {"result", f.result},
        {"stage", f.stage != 0 ? f.stage : stageOption.value_or(0)},
        {"waves_cleared", f.wavesCleared},
        {"frames", stats.frames},
        {"game_seconds", gameSeconds},
        {"kills", f.kills},
        {"gold_earned", f.goldEarned},
        {"peak_monsters", f.peakMonsters},
        {"peak_bullets", f.peakBullets},
        {"frame_ms", FrameFigures(stats)},
        {"seed", seed},
    };
    if (_campaign) {
        nlohmann::json battles = nlohmann::json::array();
        for (const Figures::Battle& b : f.battles)
            battles.push_back({{"stage", b.stage},
                               {"result", b.won ? "victory" : "defeat"},
                               {"waves", b.waves},
                               {"gold", b.gold},
                               {"exp", b.exp}});
        j["battles"] = std::move(battles);
        j["final_gold"] = f.recordGold;
        j["final_level"] = f.recordLevel;
        j["final_exp"] = f.recordExp;
        nlohmann::json supports = nlohmann::json::object();
        for (const auto& [id, lv] : f.supports) supports[std::to_string(id)] = lv;
        j["supports"] = std::move(supports);
        nlohmann::json stages = nlohmann::json::array();
        // An entry of 203 splits into stage 2 and progress 3.
        for (int32_t entry : f.stageStates)
            stages.push_back({{"stage", entry / 100}, {"progress", entry % 100}});
        j["stage_progress"] = std::move(stages);
    }
    return j;
}

bool RunReport::Write(const std::string& path, const FrameStats& stats, double gameSeconds, uint64_t seed,
                      std::optional<int> stageOption) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << ToJson(stats, gameSeconds, seed, stageOption).dump(2) << "\n";
    out.flush();
    // Tested after the flush, so a failed open and a failed write both end up here.
    if (!out) {
        Log::Errorf("Cannot write the report to {}", path);
        return false;
    }
    return true;
}

}  // namespace cb
