// The run's report (--report FILE): while the run goes it counts what the battle does — how it
// ended, the waves cleared, monsters killed, gold earned, the busiest moments (living monsters and
// live projectiles) — and at exit it writes one JSON object:
//
//   { "result": "victory" | "defeat" | "incomplete", "stage", "waves_cleared", "frames",
//     "game_seconds", "kills", "gold_earned", "peak_monsters", "peak_bullets",
//     "frame_ms": { "mean", "p99", "max", "worst_wave", "worst_wave_p99", "worst_wave_max" }, "seed" }
//
// The worst wave is the wave whose frames have the highest p99 (its number, that p99 and its
// slowest frame; all 0 when no wave was played), so a heavy final wave is not hidden in the run's
// figures.
//
// A run from the start scene (several battles, SetCampaign) adds one entry per battle the result
// screen committed and the player record as the run left it:
//
//   "battles": [ { "stage", "result", "waves", "gold", "exp" } ],   (waves: those the rewards count)
//   "final_gold", "final_level", "final_exp", "supports": { "<SupportID>": level },
//   "stage_progress": [ { "stage", "progress" } ]                   (progress: the next wave to play)
//
// Everything but frame_ms comes from the simulation, so two headless runs with the same seed and
// data write the same report apart from frame_ms.
//
// How it counts: game events for the end and the waves (GameFix and GameWin each clear a wave); a
// kill is a monster whose death came with a drop roll (the hero's doing — the wave-end clearing
// and the battle's end kill without drops), seen through each new monster's death callback; gold
// earned is every rise of the battle's gold plus its gold store (the crystal box payout moves gold
// between the two and counts nothing; purchases lower it); the peaks are sampled at the end of
// every frame from the battle manager's monsters and projectile registry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/events/EventBus.h"

namespace cb {

class Engine;
struct FrameStats;
struct HeroGameEvents;
class HeroLevelManager;

class RunReport {
public:
    struct Figures {
        std::string result = "incomplete";
        int32_t stage = 0;  // the stage of the battle played (0: none was entered)
        int32_t wavesCleared = 0;
        int64_t kills = 0;
        int64_t goldEarned = 0;
        int64_t peakMonsters = 0;
        int64_t peakBullets = 0;

        // One battle the result screen committed.
        struct Battle {
            int32_t stage = 0;
            bool won = false;
            int32_t waves = 0;
            int32_t gold = 0, exp = 0;
        };
        std::vector<Battle> battles;
        // The player record at the last sample.
        int32_t recordGold = 0, recordLevel = 0, recordExp = 0;
        std::vector<std::pair<int32_t, int32_t>> supports;  // SupportID, level
        std::vector<int32_t> stageStates;                   // stage id × 100 + progress
    };

    // Starts counting on the engine's bus and end-of-frame stage.
    explicit RunReport(Engine& engine);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    const Figures& figures() const { return *_figures; }
    // The run plays from the start scene: the report adds its battles and the final record.
    void SetCampaign(bool campaign) { _campaign = campaign; }

    // One sample of the battle's state: the peaks and the gold (run at the end of every frame).
    void Sample();

    // The report. `stageOption` is the --stage value, used when no battle was entered.
    nlohmann::json ToJson(const FrameStats& stats, double gameSeconds, uint64_t seed,
                          std::optional<int> stageOption) const;
    // Writes ToJson to `path` (pretty-printed, one trailing newline). False, with an error in the
    // log naming the file, when it cannot be written.
    bool Write(const std::string& path, const FrameStats& stats, double gameSeconds, uint64_t seed,
               std::optional<int> stageOption) const;

private:
    void OnGameEvent(const HeroGameEvents& e);
    void SampleCampaign(HeroLevelManager* level);
    nlohmann::json FrameFigures(const FrameStats& stats) const;

    Engine& _engine;
    // Shared with the death callbacks of the monsters, which may outlive the report.
    std::shared_ptr<Figures> _figures;
    Subscription _events;
    int _hook = 0;
    std::optional<int64_t> _lastGold;  // gold + gold store at the last sample
    std::vector<int32_t> _frameWave;   // per sampled frame: the wave being fought (0: none)
    bool _campaign = false;
    const void* _committedBattle = nullptr;  // the battle manager whose result was counted last
};

}  // namespace cb
