/*
 * Turns weapon and upgrade table rows into the texts of an attribute panel. BattleWeaponRows
 * combines the weapon's numbers with the hero's current attributes, while HomeWeaponRows uses the
 * table alone; both scale the stored integers and hand them to Rows, which fixes the order and
 * visibility of the lines. BuildUpgradeList separately joins the upgrades taken and those still
 * open into one tagged text with a line count.
 */
#include "ui/battle/AttributeRows.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/characters/CharacterAttribute.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"

namespace cb {

namespace {

constexpr int32_t kAtkText = 990021, kRangeText = 990022, kCrtText = 990023, kPiercingText = 990024,
                  kCooldownText = 990025, kTriggerRateText = 990026;

// "x<n>" for a launcher that fires more than one projectile per shot.
std::string ProjectilePart(const Weapon_Launcher& launcher) {
    return launcher.ProjectileNum > 1 ? fmt::format("x{}", launcher.ProjectileNum) : std::string();
}

std::string CriticalText(float chance, float damage) {
    return AttributeText::Trimmed(chance) + "%  (x" + AttributeText::Trimmed(damage) + ")";
}

WeaponAttributeRows Rows(std::string atk, float range, std::string crt, const Weapon_Bullet& bullet,
                         float cooldownSec, const Weapon_Launcher& launcher) {
    WeaponAttributeRows rows;
    rows[0] = {"Atk", kAtkText, std::move(atk), true};
    // The range is written but its row stays hidden: ranges are not shown to the player.
    rows[1] = {"Range", kRangeText, AttributeText::Trimmed(range), false};
    rows[2] = {"Crt", kCrtText, std::move(crt), true};
    // A Weapon_Through of -1 hides the row, so the "-1" written as its text is not meant to be
    // seen.
    rows[3] = {"Piercing", kPiercingText, std::to_string(bullet.Weapon_Through), bullet.Weapon_Through != -1};
    rows[4] = {"Cooldown", kCooldownText, AttributeText::Trimmed(cooldownSec) + "s", true};
    // The rate is stored in hundredths of a percent: 3333 gives "33.33%".
    rows[5] = {"TriggerRate", kTriggerRateText,
               AttributeText::FloatText(static_cast<float>(launcher.Weapon_TriggerRate) / 100.0f) + "%",
               true};
    return rows;
}

// "<describe> (<count>/<max>)" with its colour tags and line end.
void AddLine(UpgradeList& list, const HeroDataManager& data, const Weapon_Passive_Upgrade& row, int32_t count,
             const char* colour) {
    if (colour) list.text += fmt::format("<color={}>", colour);
    list.text += data.GetCurText(static_cast<int32_t>(row.Describe));
    list.text += fmt::format(" ({}", count);
    // A MaxNum of -1 means no maximum to show, so the line ends in "(2)" rather than "(2/5)".
    if (row.MaxNum != -1) list.text += fmt::format("/{}", row.MaxNum);
    list.text += ")";
    if (colour) list.text += "</color>";
    list.text += "\n";
    ++list.lines;
}

}  // namespace

namespace AttributeText {

// Formats with two decimals, then strips trailing zeros and a bare point: 12.50 gives "12.5" and
// 100.00 gives "100". The zeros of a whole number survive because the stripping stops at the
// point.
std::string Trimmed(double value) {
    std::string s = fmt::format("{:.2f}", value);
    if (s.find('.') == std::string::npos) return s;  // "inf", "nan"
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 formats as "-0.00" and would otherwise show as "-0".
    if (s == "-0") s = "0";
    return s;
}

// Gives the shortest text that reads back as the same float, so unlike Trimmed it is not held to
// two decimals.
std::string FloatText(float value) {
    return fmt::format("{}", value);
}

}  // namespace AttributeText

WeaponAttributeRows BattleWeaponRows(const Weapon_Launcher& launcher, const Weapon_Bullet& bullet,
                                     const CharacterAttribute& hero) {
    // Weapon_Power counts in ten-thousandths of the hero's attack, and the fraction is dropped:
    // 155 attack with power 12500 is 193.75, shown as 193.
    const float atk =
        std::floor(static_cast<float>(hero.RealAtk) * static_cast<float>(bullet.Weapon_Power) / 10000.0f);
    const float range =
        static_cast<float>(launcher.Weapon_Range) / (hero.RealAtkRange / 10000.0f + 1.0f) / 10000.0f;
    const float chance = (hero.RealCriticalPercent + static_cast<float>(bullet.Weapon_Critical)) / 100.0f;
    // The two parts are added in 64 bits so that the sum cannot wrap: 15000 and 5000 give 2, shown
    // as "(x2)".
    const float damage =
        static_cast<float>(static_cast<int64_t>(hero.RealCriticalDamage) + bullet.Weapon_CriticalDamage) /
        10000.0f;
    // The hero's value divides the time instead of being subtracted from it: 2000 ms with a
    // RealCoolDown of 2500 is 2000 / 1.25, or 1.6 s.
    const float cooldown =
        static_cast<float>(launcher.Weapon_Cooldown) / (hero.RealCoolDown / 10000.0f + 1.0f) / 1000.0f;
    return Rows(fmt::format("{}", static_cast<int64_t>(atk)) + ProjectilePart(launcher), range,
                CriticalText(chance, damage), bullet, cooldown, launcher);
}

WeaponAttributeRows HomeWeaponRows(const Weapon_Launcher& launcher, const Weapon_Bullet& bullet) {
    // With no hero to multiply by, the power is shown as a whole percentage, rounded down: 12550
    // gives "125% ", followed by "x3" for three projectiles.
    const int64_t power = static_cast<int64_t>(std::floor(static_cast<double>(bullet.Weapon_Power) / 100.0));
    const float range = static_cast<float>(launcher.Weapon_Range) / 10000.0f;
    const float chance = static_cast<float>(bullet.Weapon_Critical) / 100.0f;
    const float damage = static_cast<float>(bullet.Weapon_CriticalDamage) / 10000.0f;
    const float cooldown = static_cast<float>(launcher.Weapon_Cooldown) / 1000.0f;
    return Rows(fmt::format("{}% ", power) + ProjectilePart(launcher), range, CriticalText(chance, damage),
                bullet, cooldown, launcher);
}

// Taken upgrades come first, in ascending id order since the map is sorted, then the remaining ids
// in the order of upgradeText. An id without a table row is left out of both parts.
UpgradeList BuildUpgradeList(const std::string& upgradeText, const std::map<int32_t, int32_t>& taken,
                             const HeroDataManager& data) {
    UpgradeList list;
    for (const auto& [id, count] : taken) {
        const Weapon_Passive_Upgrade* row = data.GetWeapon_Passive_Upgrade(id);
        if (!row) continue;
        const char* colour = row->Quality == 5 ? "#AF6BBE" : row->Quality == 4 ? "#26BBE9" : nullptr;
        AddLine(list, data, *row, count, colour);
    }
    std::vector<int32_t> listed;
    for (int32_t id : UpgradeEntryIds(upgradeText)) {
        // Skips ids already shown above with their count, and repeats within the text, so each
        // upgrade gets one line at most.
        if (taken.count(id) || std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        const Weapon_Passive_Upgrade* row = data.GetWeapon_Passive_Upgrade(id);
        if (!row) continue;
        listed.push_back(id);
        AddLine(list, data, *row, 0, "#C8C8C8");
    }
    return list;
}

}  // namespace cb
