// The persistent player record and the rules that change it between and after battles: energy
// (strength) with its regeneration, gold, diamonds, experience and the account level, stage
// progress and the unlocking of the next stage, stage progress rewards, tutorial (guide) steps,
// permanent supports and the chosen fight style.
//
// The record lives in the device's preference store under keys beginning with "GameRecord_" (the
// store is opened by start-up, see PlayerStore.h, and handed to the record). Save writes every key
// in one store transaction, so the stored record is always one whole save. Load reads every key;
// a key that is absent takes its field's default. A stored value that breaks its form or lies
// outside its range (a text where a number belongs, a number beyond 32 bits, negative gold or
// energy) loads as the default, or for a list as the entries that can still be read, with a
// warning naming the key; its original is kept: the first save copies it, exactly as stored, to
// "<key>.broken" (then "<key>.broken.2", …) in the same transaction, before it is overwritten.
// Load then saves, so after the first start every key exists.
//
// Every rule below that changes the record saves it right away, except SaveStageProgress, whose
// callers save once after everything the battle result changes. Rules that need table rows take
// the data manager. Time is the wall clock in whole UTC seconds (Util::GetCurrentUTCSecond) and
// the constants are those in force (GameConst()).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/InsertionOrderedMap.h"

namespace cb {

class PreferenceStore;
class HeroDataManager;
struct Stage;
struct Support;

// The tutorial steps.
enum class GuideEnum : int32_t { BUY_WEAPON = 0, BUY_SLOT = 1, EQUIP = 2, CHANGE_SLOT = 3 };

// The preference keys of the player record, in the order Save writes them.
namespace GameRecordKeys {
inline constexpr const char* gameCount = "GameRecord_gameCount";
inline constexpr const char* exp = "GameRecord_exp";
inline constexpr const char* strength = "GameRecord_strength";
inline constexpr const char* diamond = "GameRecord_diamond";
inline constexpr const char* gold = "GameRecord_gold";
inline constexpr const char* fightStyle = "GameRecord_fightStyle";
inline constexpr const char* strengthCountDownStart = "GameRecord_strengthCountDownStart";
inline constexpr const char* unlockStageStates = "GameRecord_unlockStageStates";
inline constexpr const char* supportInfo = "GameRecord_supportInfo";
inline constexpr const char* guide = "GameRecord_guide";
inline constexpr const char* progressRewardGeted = "GameRecord_progressRewardGeted";

inline constexpr std::array<const char*, 11> kSaveOrder = {gameCount,
                                                           exp,
                                                           strength,
                                                           diamond,
                                                           gold,
                                                           fightStyle,
                                                           strengthCountDownStart,
                                                           unlockStageStates,
                                                           supportInfo,
                                                           guide,
                                                           progressRewardGeted};
}  // namespace GameRecordKeys

// What a battle pays out (the result dialog shows and commits it).
struct BattleRewards {
    int32_t gold = 0;
    int32_t exp = 0;
};

class GameRecord {
public:
    // The account level reported when the experience lies beyond the last AccountLv row.
    static constexpr int32_t kBeyondLastAccountLevel = 100000;
    // The stage progress part of an entry (entry mod 100) lies in 0–99.
    static constexpr int32_t kMaxStageProgress = 99;

    GameRecord() = default;
    explicit GameRecord(PreferenceStore* store) : _store(store) {}

    // The store Load reads and Save writes; null leaves the record in memory only (Save fails).
    // The store must outlive the record's use of it.
    void SetStore(PreferenceStore* store) { _store = store; }
    PreferenceStore* Store() const { return _store; }

    // --- Fields ---------------------------------------------------------------------------------
    int32_t gameCount = 0;  // 0 until the first start has been handled, then 1
    int32_t exp = 0;        // total account experience
    int32_t strength = 0;   // energy, spent to start battles
    int32_t diamond = 0;
    int32_t gold = 0;  // account gold, spent on supports
    // Moment from which the next energy unit is counted, whole UTC seconds since 0001-01-01.
    int64_t strengthCountDownStart = 0;
    // One entry per unlocked stage, in unlock order: stage id × 100 + progress (the next wave).
    std::vector<int32_t> unlockStageStates;
    InsertionOrderedMap<int32_t, int32_t> supportInfos;   // SupportID → level bought (0 = none)
    InsertionOrderedMap<GuideEnum, int32_t> guideRecord;  // step → 1 completed, 0 seen
    std::vector<std::string> progressRewardsGeted;        // claimed progress reward keys ("1_3")
    int32_t styleId = 0;                                  // chosen FightingStyle ID, 0 = none

    // Called when the home screen's stage choice is to start again from the newest stage (a won
    // battle, a newly opened stage). The game wiring binds it; empty: nothing to reset.
    std::function<void()> onStageChoiceReset;

    // --- Storage --------------------------------------------------------------------------------
    // Reads every key (defaults for absent or broken ones), adds the energy earned while the game
    // was closed, then saves. Returns the result of that save.
    //
    // The catch-up, below the maximum only: the whole GET_STRENGTH_SEC intervals since
    // strengthCountDownStart are added, never beyond MAX_STRENGTH_COUNT, and the countdown start
    // moves on by those intervals, so the part of an interval already passed carries over to the
    // next unit (reaching the maximum sets it to now). A countdown start in the future (the clock
    // went back) takes nothing away and restarts the countdown from now.
    bool Load();
    // Writes every key from the fields in one transaction. False (and the stored record unchanged)
    // when the store is missing or the transaction failed; the store has logged why.
    bool Save();
    // Starts the player over: every field as a new record has it (full energy, stage 1 unlocked,
    // no gold, experience, supports, guide steps or claimed rewards), except that the first start
    // stays handled, so the free first battle is not played again. Saves.
    bool ResetProgress();

    // --- Stage progress -------------------------------------------------------------------------
    // Raises the first entry of stage `mapID` whose progress is below `wave` to `wave` (progress
    // never goes down). After a won battle that reached the stage's MaxPhase, unlocks stage
    // `mapID` + 1 when it exists and has no entry yet: appends its entry, calls onStageChoiceReset
    // and returns true. Does not save: the caller
    // saves once after the whole battle result. `wave` outside 0–99 is refused (logged).
    bool SaveStageProgress(int32_t mapID, int32_t wave, bool isWin, const HeroDataManager& data);

    // What a battle pays out: the stage's ClearGold / ClearExp ("base|perWave") with the waves
    // counted: `level` on a victory, `level` - 1 on a defeat, where `level` is the wave being played.
    static BattleRewards ComputeBattleRewards(const Stage& stage, int32_t level, bool isWin);
    // The result dialog's commit: adds the battle's gold and experience; after a victory calls
    // onStageChoiceReset and records the progress `lastWave` + 1 as won; then
    // saves once. Returns true when a new stage was unlocked.
    bool CommitBattleResult(const BattleRewards& rewards, bool isWin, int32_t mapID, int32_t lastWave,
                            const HeroDataManager& data);

    // --- Progress rewards -----------------------------------------------------------------------
    // `rewards` becomes three keys (previous, current, next; "" where there is none) around the
    // first key not yet claimed, or the last two keys when every key is claimed. `rewardItems`
    // becomes the current key's reward text split at ";". Returns 0 when the current key can be
    // claimed now, -1 when its wave has not been cleared yet (or its stage is not unlocked), 1 when
    // it has been claimed already (every key claimed; also when the tables define no key).
    int32_t CanGetProgressRewards(std::vector<std::string>& rewards, std::vector<std::string>& rewardItems,
                                  const HeroDataManager& data) const;
    // Records `info` as claimed and saves. A text that is not a reward key is refused (logged).
    void ComplateProgressReward(const std::string& info);
    // The progress panel's claim: for a key that can be claimed now (not claimed yet, its wave
    // cleared, a Progress entry of its stage), adds the items of the matching ProgressReward piece
    // to the record, records the key as claimed and saves once. `rewardText` (when given) receives
    // the reward text for the reward window. False, with nothing changed, for any other key or a
    // reward text that is not well formed (logged).
    bool ClaimProgressReward(const std::string& key, const HeroDataManager& data, std::string* rewardText);
    // Adds every item of a reward text ("1_0_500;3_0_5"): type 1 gold, 2 diamonds, 3 energy (may
    // exceed the maximum), other types nothing. Saves. A text that is not well formed adds nothing
    // and returns false (logged). Sums stop at the largest int32 rather than wrap.
    bool ApplyReward(std::string_view rewardText);

    // --- Guides ---------------------------------------------------------------------------------
    // Whether the step is completed; a step never asked about is added as seen (0) and saved.
    bool QueryGuideComplated(GuideEnum guide);
    // Marks a step that has been seen as completed and saves; an unseen step is left alone.
    void GuideComplated(GuideEnum guide);

    // --- Account level and supports -------------------------------------------------------------
    // The ID of the AccountLv row for `exp`, or kBeyondLastAccountLevel beyond the last row.
    int32_t GetCurrentAccountLevel(const HeroDataManager& data) const;
    // The support's level; a support without an entry is added at level 0 and saved.
    int32_t GetSupportLevel(int32_t supportId);
    // Raises a support that has an entry by one level when a Support row exists for the next level,
    // and saves; otherwise nothing. The price is not taken here (see BuySupport).
    void UpgradeSupport(int32_t supportId, const HeroDataManager& data);
    // True when some support can be bought now: its row for the record's current level is visible
    // at the account level, unlocked at it, below MaxLv, and its Price is within the gold.
    bool CanUpgradeSupport(const HeroDataManager& data);
    // The support screen's purchase: when the support can be bought now (as CanUpgradeSupport
    // judges one support) and the next level's row exists, takes the Price from gold, raises the
    // level and saves once. False, with nothing changed, otherwise.
    bool BuySupport(int32_t supportId, const HeroDataManager& data);

    // --- Gold, diamonds, experience, fight style --------------------------------------------------
    // Each adds (sums stop at the largest int32) and saves.
    void AddGold(int64_t amount);
    void AddDiamond(int64_t amount);
    void AddExp(int64_t amount);
    // Takes `price` from gold and saves; false (nothing taken) when gold is short or price < 0.
    bool SpendGold(int64_t price);
    // The fight-style choice of the style dialog; saves.
    void SetFightStyle(int32_t id);

    // --- Energy ---------------------------------------------------------------------------------
    // Whether a battle can be started from the home screen (strength ≥ BATTLE_COST_STRENGTH).
    bool CanPayBattleCost() const;
    // Takes BATTLE_COST_STRENGTH and saves; false (nothing taken) when strength is short. Paying
    // from full strength starts the regeneration countdown now.
    bool PayBattleCost();
    // The home screen's energy tick, every frame. Below the maximum: returns the seconds left until
    // the next unit (never negative). When they have run out it pays every whole interval that has
    // passed (one, unless the frame loop stalled), never beyond the maximum, moves the countdown
    // start on by those intervals (to now when full), saves and returns 0 for that frame. A
    // countdown start in the future (the clock went back) restarts from now. At or above the
    // maximum: returns nothing (the countdown is hidden) and the countdown start follows the clock,
    // kept in memory until the next save.
    std::optional<int64_t> UpdateStrength();

    // Adds `amount` to `value`, stopping at the int32 range instead of wrapping.
    static int32_t AddClamped(int32_t value, int64_t amount);

private:
    // Loads one int slot; absent → `fallback`; broken (a text, beyond int32, below `min`) →
    // `fallback`, kept for backup and warned.
    int32_t LoadInt(const char* key, int32_t fallback, int32_t min);
    // The text of a text slot; none when absent, or when it holds a number (kept for backup and
    // warned; the field then loads as `fallback`, which the warning names).
    std::optional<std::string> LoadText(const char* key, const std::string& fallback);
    // Notes that the stored value of `key` is broken: warns and has the next save copy it aside.
    void KeepBroken(const char* key, const std::string& what, const std::string& loadsAs);
    void CatchUpStrength(int64_t now);
    int32_t SupportLevelOrAdd(int32_t supportId, bool* added);
    // The row of `supportId` at the record's level when it can be bought now, else null.
    const Support* BuyableSupportRow(int32_t supportId, int32_t accountLevel, const HeroDataManager& data,
                                     bool* added);

    PreferenceStore* _store = nullptr;
    bool _missingStoreLogged = false;
    // Broken stored values that the next save copies to their backup keys first.
    struct PendingBackup {
        std::string key;
        std::string backup;
    };
    std::vector<PendingBackup> _pendingBackups;
};

}  // namespace cb
