// The progression rules of the player record: stage progress, battle results, progress rewards,
// guide steps, the account level, supports, currencies and energy.
#include <algorithm>
#include <limits>

#include "app/Const.h"
#include "app/Util.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"
#include "record/RecordText.h"

namespace cb {

namespace {

// One stage progress reward in table order: its key ("1_3"), the stage, the Progress piece as the
// table writes it, and the ProgressReward piece at the same position ("" when the list is short).
struct ProgressRewardEntry {
    std::string key;
    std::string reward;
};

// A stage's Progress pieces that are whole numbers, as written, with their positions; the others
// are left out (logged) without moving the rest, so each point keeps the ProgressReward piece at
// its position.
struct ProgressPoint {
    size_t position = 0;
    std::string text;
};

std::vector<ProgressPoint> ProgressPoints(const Stage& stage) {
    std::vector<ProgressPoint> out;
    const std::vector<std::string> pieces = ReadPieces(stage.Progress, '|');
    const std::vector<std::optional<int32_t>> values =
        ReadIdsAt(stage.Progress, '|', {"Stage", stage.ID, "Progress"});
    for (size_t i = 0; i < pieces.size() && i < values.size(); ++i)
        if (values[i]) out.push_back({i, pieces[i]});
    return out;
}

// The ProgressReward piece at `position` ("" when the list is short).
std::string ProgressRewardAt(const Stage& stage, size_t position) {
    const std::vector<std::string> rewards = ReadPieces(stage.ProgressReward, '|');
    return position < rewards.size() ? rewards[position] : std::string();
}

std::vector<ProgressRewardEntry> ProgressRewardEntries(const HeroDataManager& data) {
    std::vector<ProgressRewardEntry> entries;
    if (!data.m_configLoader) return entries;
    for (const Stage& stage : data.m_configLoader->m_StageData.Data)
        for (const ProgressPoint& point : ProgressPoints(stage))
            entries.push_back(
                {std::to_string(stage.ID) + "_" + point.text, ProgressRewardAt(stage, point.position)});
    return entries;
}

// The two parts of a reward key: the stage id and the progress value.
struct RewardKeyParts {
    int32_t stage = 0;
    int32_t progress = 0;
    std::string progressText;  // exactly as written in the key
};

std::optional<RewardKeyParts> SplitRewardKey(std::string_view key) {
    size_t at = key.find('_');
    if (at == std::string_view::npos) return std::nullopt;
    auto stage = ParseInt32(key.substr(0, at));
    auto progress = ParseInt32(key.substr(at + 1));
    if (!stage || !progress) return std::nullopt;
    return RewardKeyParts{*stage, *progress, std::string(key.substr(at + 1))};
}

// The reward items of a reward text; the empty text has none.
std::optional<std::vector<RewardItem>> RewardItems(std::string_view text) {
    if (text.empty()) return std::vector<RewardItem>{};
    return ReadRewardText(text);
}

// Reward types: 1 gold, 2 diamonds, 3 energy (beyond the maximum too); the others are only shown.
void AddRewardItems(GameRecord& record, const std::vector<RewardItem>& items) {
    for (const RewardItem& item : items) {
        switch (item.type) {
            case 1:
                record.gold = GameRecord::AddClamped(record.gold, item.amount);
                break;
            case 2:
                record.diamond = GameRecord::AddClamped(record.diamond, item.amount);
                break;
            case 3:
                record.strength = GameRecord::AddClamped(record.strength, item.amount);
                break;
            default:
                break;
        }
    }
}

}  // namespace

// --- Stage progress ------------------------------------------------------------------------------

bool GameRecord::SaveStageProgress(int32_t mapID, int32_t wave, bool isWin, const HeroDataManager& data) {
    if (wave < 0 || wave > kMaxStageProgress) {
        Log::Warningf("Player record: stage {} progress {} lies outside 0–{}; not recorded", mapID, wave,
                      kMaxStageProgress);
        return false;
    }
    if (mapID < 0 || mapID >= std::numeric_limits<int32_t>::max() / 100 - 1) {
        Log::Warningf("Player record: stage id {} cannot be recorded", mapID);
        return false;
    }
    bool stageUnlocked = false;
    for (int32_t& entry : unlockStageStates) {
        if (entry / 100 != mapID) continue;
        stageUnlocked = true;
        if (entry % 100 < wave) {
            entry = mapID * 100 + wave;
            break;
        }
    }
    if (!stageUnlocked) return false;

    // The next stage opens on a victory that reached the stage's last wave. This is judged even when
    // the progress did not rise (the stage was won before), so a stage added to the tables after the
    // player had already won the one before it still opens with the next victory.
    const Stage* row = data.GetLevelConfig(mapID);
    if (!isWin || !row || wave < row->MaxPhase || !data.GetLevelConfig(mapID + 1)) return false;
    for (int32_t entry : unlockStageStates)
        if (entry / 100 == mapID + 1) return false;
    unlockStageStates.push_back((mapID + 1) * 100);
    if (onStageChoiceReset) onStageChoiceReset();
    return true;
}

BattleRewards GameRecord::ComputeBattleRewards(const Stage& stage, int32_t level, bool isWin) {
    const int64_t waves = std::max<int64_t>(0, isWin ? level : static_cast<int64_t>(level) - 1);
    auto total = [&](const std::string& text, const char* field) -> int32_t {
        const std::vector<std::string> pieces = ReadPieces(text, '|');
        int64_t parts[2] = {0, 0};
        for (size_t i = 0; i < 2 && i < pieces.size(); ++i) {
            if (pieces[i].empty()) continue;
            auto value = ParseInt64(pieces[i]);
            if (!value) {
                Log::Warningf("Stage {}: {} \"{}\" is not \"base|perWave\"; that part counts as 0", stage.ID,
                              field, text);
                continue;
            }
            parts[i] = *value;
        }
        int64_t perWaves = 0;
        if (__builtin_mul_overflow(parts[1], waves, &perWaves))
            perWaves =
                parts[1] < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        return AddClamped(AddClamped(0, parts[0]), perWaves);
    };
    return BattleRewards{total(stage.ClearGold, "ClearGold"), total(stage.ClearExp, "ClearExp")};
}

bool GameRecord::CommitBattleResult(const BattleRewards& rewards, bool isWin, int32_t mapID, int32_t lastWave,
                                    const HeroDataManager& data) {
    gold = AddClamped(gold, rewards.gold);
    exp = AddClamped(exp, rewards.exp);
    bool unlocked = false;
    if (isWin) {
        if (onStageChoiceReset) onStageChoiceReset();
        unlocked = SaveStageProgress(mapID, AddClamped(lastWave, 1), true, data);
    }
    Save();
    return unlocked;
}

// --- Progress rewards ----------------------------------------------------------------------------

int32_t GameRecord::CanGetProgressRewards(std::vector<std::string>& rewards,
                                          std::vector<std::string>& rewardItems,
                                          const HeroDataManager& data) const {
    rewards.assign(3, std::string());
    rewardItems.clear();
    const std::vector<ProgressRewardEntry> entries = ProgressRewardEntries(data);
    if (entries.empty()) return 1;  // nothing to claim, ever

    auto taken = [&](const std::string& key) {
        return std::find(progressRewardsGeted.begin(), progressRewardsGeted.end(), key) !=
               progressRewardsGeted.end();
    };
    size_t current = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!taken(entries[i].key)) {
            current = i;
            break;
        }
    }
    if (current < entries.size()) {
        if (current > 0) rewards[0] = entries[current - 1].key;
        rewards[1] = entries[current].key;
        if (current + 1 < entries.size()) rewards[2] = entries[current + 1].key;
    } else {
        current = entries.size() - 1;
        if (entries.size() >= 2) rewards[0] = entries[current - 1].key;
        rewards[1] = entries[current].key;
    }
    if (!entries[current].reward.empty()) rewardItems = ReadPieces(entries[current].reward, ';');

    auto parts = SplitRewardKey(rewards[1]);
    if (!parts) return -1;
    auto entry = std::find_if(unlockStageStates.begin(), unlockStageStates.end(),
                              [&](int32_t e) { return e / 100 == parts->stage; });
    if (entry == unlockStageStates.end()) return -1;
    if (parts->progress >= *entry % 100) return -1;  // its wave has not been cleared yet
    return taken(rewards[1]) ? 1 : 0;
}

void GameRecord::ComplateProgressReward(const std::string& info) {
    if (!record_text::IsRewardKey(info)) {
        Log::Warningf("Player record: \"{}\" is not a progress reward key; not recorded", info);
        return;
    }
    progressRewardsGeted.push_back(info);
    Save();
}

bool GameRecord::ClaimProgressReward(const std::string& key, const HeroDataManager& data,
                                     std::string* rewardText) {
    auto refuse = [&](const char* why) {
        Log::Warningf("Player record: progress reward \"{}\" cannot be claimed: {}", key, why);
        return false;
    };
    if (std::find(progressRewardsGeted.begin(), progressRewardsGeted.end(), key) !=
        progressRewardsGeted.end())
        return refuse("it has been claimed already");
    auto parts = SplitRewardKey(key);
    if (!parts) return refuse("not a reward key");
    const Stage* stage = data.GetLevelConfig(parts->stage);
    if (!stage) return refuse("no such stage");
    const std::vector<ProgressPoint> points = ProgressPoints(*stage);
    auto point = std::find_if(points.begin(), points.end(),
                              [&](const ProgressPoint& p) { return p.text == parts->progressText; });
    if (point == points.end()) return refuse("not a progress point of its stage");
    auto entry = std::find_if(unlockStageStates.begin(), unlockStageStates.end(),
                              [&](int32_t e) { return e / 100 == parts->stage; });
    if (entry == unlockStageStates.end() || parts->progress >= *entry % 100)
        return refuse("its wave has not been cleared yet");

    const std::string reward = ProgressRewardAt(*stage, point->position);
    auto items = RewardItems(reward);
    if (!items) {
        Log::Errorf("Stage {}: progress reward \"{}\" is not well formed; nothing granted", stage->ID,
                    reward);
        return false;
    }
    AddRewardItems(*this, *items);
    progressRewardsGeted.push_back(key);
    Save();
    if (rewardText) *rewardText = reward;
    return true;
}

bool GameRecord::ApplyReward(std::string_view rewardText) {
    auto items = RewardItems(rewardText);
    if (!items) {
        Log::Errorf("Player record: reward \"{}\" is not well formed; nothing granted", rewardText);
        return false;
    }
    AddRewardItems(*this, *items);
    Save();
    return true;
}

// --- Guides --------------------------------------------------------------------------------------

bool GameRecord::QueryGuideComplated(GuideEnum guide) {
    if (const int32_t* value = guideRecord.Find(guide)) return *value == 1;
    guideRecord.Set(guide, 0);
    Save();
    return false;
}

void GameRecord::GuideComplated(GuideEnum guide) {
    int32_t* value = guideRecord.Find(guide);
    if (!value) return;
    *value = 1;
    Save();
}

// --- Account level and supports ------------------------------------------------------------------

int32_t GameRecord::GetCurrentAccountLevel(const HeroDataManager& data) const {
    const AccountLv* previous = nullptr;
    const AccountLv* row = data.GetAccountLv(exp, previous);
    return row ? static_cast<int32_t>(row->ID) : kBeyondLastAccountLevel;
}

int32_t GameRecord::SupportLevelOrAdd(int32_t supportId, bool* added) {
    if (const int32_t* level = supportInfos.Find(supportId)) return *level;
    supportInfos.Set(supportId, 0);
    *added = true;
    return 0;
}

int32_t GameRecord::GetSupportLevel(int32_t supportId) {
    bool added = false;
    const int32_t level = SupportLevelOrAdd(supportId, &added);
    if (added) Save();
    return level;
}

void GameRecord::UpgradeSupport(int32_t supportId, const HeroDataManager& data) {
    int32_t* level = supportInfos.Find(supportId);
    if (!level || *level == std::numeric_limits<int32_t>::max()) return;
    if (!data.GetSupport(supportId, *level + 1)) return;
    *level += 1;
    Save();
}

const Support* GameRecord::BuyableSupportRow(int32_t supportId, int32_t accountLevel,
                                             const HeroDataManager& data, bool* added) {
    const int32_t level = SupportLevelOrAdd(supportId, added);
    const Support* row = data.GetSupport(supportId, level);
    if (!row) return nullptr;
    if (accountLevel < row->VisiblePlayerLv) return nullptr;
    if (level >= row->MaxLv || row->Lv >= row->MaxLv) return nullptr;
    if (accountLevel < row->UnlockPlayerLv) return nullptr;
    if (gold < row->Price) return nullptr;
    if (level == std::numeric_limits<int32_t>::max() || !data.GetSupport(supportId, level + 1))
        return nullptr;
    return row;
}

bool GameRecord::CanUpgradeSupport(const HeroDataManager& data) {
    if (!data.m_configLoader) return false;
    const int32_t accountLevel = GetCurrentAccountLevel(data);
    bool added = false;
    bool found = false;
    std::vector<int64_t> seen;
    for (const Support& row : data.m_configLoader->m_SupportData.Data) {
        if (std::find(seen.begin(), seen.end(), row.SupportID) != seen.end()) continue;
        seen.push_back(row.SupportID);
        if (row.SupportID < std::numeric_limits<int32_t>::min() ||
            row.SupportID > std::numeric_limits<int32_t>::max())
            continue;
        if (BuyableSupportRow(static_cast<int32_t>(row.SupportID), accountLevel, data, &added)) {
            found = true;
            break;
        }
    }
    if (added) Save();
    return found;
}

bool GameRecord::BuySupport(int32_t supportId, const HeroDataManager& data) {
    bool added = false;
    const Support* row = BuyableSupportRow(supportId, GetCurrentAccountLevel(data), data, &added);
    if (!row) {
        if (added) Save();
        return false;
    }
    gold = AddClamped(gold, -row->Price);
    *supportInfos.Find(supportId) += 1;
    Save();
    return true;
}

// --- Gold, diamonds, experience, fight style -------------------------------------------------------

void GameRecord::AddGold(int64_t amount) {
    gold = AddClamped(gold, amount);
    Save();
}

void GameRecord::AddDiamond(int64_t amount) {
    diamond = AddClamped(diamond, amount);
    Save();
}

void GameRecord::AddExp(int64_t amount) {
    exp = AddClamped(exp, amount);
    Save();
}

bool GameRecord::SpendGold(int64_t price) {
    if (price < 0 || gold < price) return false;
    gold = static_cast<int32_t>(gold - price);
    Save();
    return true;
}

void GameRecord::SetFightStyle(int32_t id) {
    styleId = id;
    Save();
}

// --- Energy --------------------------------------------------------------------------------------

bool GameRecord::CanPayBattleCost() const {
    return strength >= GameConst().BATTLE_COST_STRENGTH;
}

bool GameRecord::PayBattleCost() {
    const Const& c = GameConst();
    if (strength < c.BATTLE_COST_STRENGTH) return false;
    const bool wasFull = strength >= c.MAX_STRENGTH_COUNT;
    strength = AddClamped(strength, -static_cast<int64_t>(c.BATTLE_COST_STRENGTH));
    // The first unit after spending comes GET_STRENGTH_SEC after strength dropped below the maximum.
    if (wasFull && strength < c.MAX_STRENGTH_COUNT) strengthCountDownStart = Util::GetCurrentUTCSecond();
    Save();
    return true;
}

std::optional<int64_t> GameRecord::UpdateStrength() {
    const Const& c = GameConst();
    const int64_t now = Util::GetCurrentUTCSecond();
    if (strength >= c.MAX_STRENGTH_COUNT) {
        // While full the countdown start follows the clock. It reaches the store with the next save
        // (paying for a battle saves it, and sets it afresh anyway), not with a write every frame.
        strengthCountDownStart = now;
        return std::nullopt;
    }
    if (c.GET_STRENGTH_SEC <= 0) {
        static bool warned = false;
        if (!warned) Log::Warningf("GET_STRENGTH_SEC is {}; energy does not regenerate", c.GET_STRENGTH_SEC);
        warned = true;
        return int64_t{0};
    }
    const int32_t strengthBefore = strength;
    const int64_t startBefore = strengthCountDownStart;
    // Whole intervals, as at start-up: after a long stall of the frame loop every unit earned is
    // paid out, and the part of an interval already passed carries over.
    CatchUpStrength(now);
    if (strength != strengthBefore || strengthCountDownStart != startBefore) Save();
    // The frame that pays a unit shows the countdown run out.
    if (strength != strengthBefore) return int64_t{0};
    const int64_t elapsed = now - strengthCountDownStart;  // within [0, GET_STRENGTH_SEC) here
    return std::max<int64_t>(0, static_cast<int64_t>(c.GET_STRENGTH_SEC) - elapsed);
}

}  // namespace cb
