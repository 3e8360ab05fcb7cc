/*
 * Turns the player's record into the strings and the fill fraction the resources bar shows. Tick
 * is the entry point: it updates the energy first and then formats the record as that update left
 * it.
 */
#include "ui/home/ResourcesBarValues.h"

#include <algorithm>
#include <optional>

#include "app/Const.h"
#include "app/Util.h"
#include "config/HeroDataManager.h"
#include "record/GameRecord.h"

namespace cb {

std::string ResourcesBarValues::CountdownText(int64_t secondsLeft) {
    // A negative remainder counts as 0. Minutes are not carried into hours: 3725 seconds split
    // into 62 and 5.
    const int64_t s = std::max<int64_t>(secondsLeft, 0);
    return Util::FormatString("{0}:{1}", {Util::ToFitZero(s / 60, 2), Util::ToFitZero(s % 60, 2)});
}

AccountLevelBar ResourcesBarValues::LevelBar(int32_t exp, const HeroDataManager& data) {
    const AccountLv* previous = nullptr;
    const AccountLv* level = data.GetAccountLv(exp, previous);
    if (!level) return {kBeyondLastLevel, 1.0f};
    // The fill runs from the previous level's UpgradeExp, or 0 at the first level, to this
    // level's. With 100 and 300, an exp of 150 gives 50 / 200 = 0.25. A span of zero or less shows
    // a full bar instead of dividing.
    const double from = previous ? previous->UpgradeExp : 0;
    const double span = static_cast<double>(level->UpgradeExp) - from;
    const double fill = span > 0 ? (static_cast<double>(exp) - from) / span : 1.0;
    return {kLevelPrefix + std::to_string(level->ID), static_cast<float>(std::clamp(fill, 0.0, 1.0))};
}

std::string ResourcesBarValues::EnergyText(int32_t strength, int32_t maxStrength) {
    return std::to_string(strength) + "/" + std::to_string(maxStrength);
}

ResourcesBarValues ResourcesBarValues::Tick(GameRecord& record, const HeroDataManager& data) {
    ResourcesBarValues v;
    // No value means there is no countdown to show, and its text stays empty.
    const std::optional<int64_t> left = record.UpdateStrength();
    v.countdownShown = left.has_value();
    if (left) v.countdownText = CountdownText(*left);
    v.level = LevelBar(record.exp, data);
    v.energyText = EnergyText(record.strength, GameConst().MAX_STRENGTH_COUNT);
    v.gemText = std::to_string(record.diamond);
    v.goldText = std::to_string(record.gold);
    return v;
}

}  // namespace cb
