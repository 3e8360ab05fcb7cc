// What the home screen's top resources bar shows, worked out from the player record without any
// widget, so the bar itself only copies texts and fills: the account level ("Lv." and the
// level's ID, "max" beyond the level table) with its experience fill, the energy as
// "strength/maximum", the countdown to the next energy unit as minutes and seconds of two digits
// each ("02:05"; hidden at the maximum), the diamonds and the gold.
#pragma once

#include <cstdint>
#include <string>

namespace cb {

class GameRecord;
class HeroDataManager;

struct AccountLevelBar {
    std::string levelText;  // "Lv.3" or "max"
    float fill = 0;         // share of this level's experience gained, 0..1 (1 at "max")
};

struct ResourcesBarValues {
    AccountLevelBar level;
    std::string energyText;  // "25/30"
    bool countdownShown = false;
    std::string countdownText;  // while shown
    std::string gemText, goldText;

    static constexpr const char* kLevelPrefix = "Lv.";
    static constexpr const char* kBeyondLastLevel = "max";

    // max(seconds, 0) as "{0:00}:{1:00}", minutes then seconds: 125 → "02:05".
    static std::string CountdownText(int64_t secondsLeft);
    // The level of `exp` in the AccountLv table and the share of it gained: (exp − the previous
    // level's UpgradeExp) ÷ (this level's UpgradeExp − the previous one's), the previous being 0
    // for the first level; "max" and a full bar at the last threshold and beyond.
    static AccountLevelBar LevelBar(int32_t exp, const HeroDataManager& data);
    static std::string EnergyText(int32_t strength, int32_t maxStrength);

    // The bar's frame: runs the record's energy tick (UpdateStrength: a unit paid when its
    // countdown has run out, the countdown start following the clock at the maximum) and reads
    // every value the bar shows.
    static ResourcesBarValues Tick(GameRecord& record, const HeroDataManager& data);
};

}  // namespace cb
