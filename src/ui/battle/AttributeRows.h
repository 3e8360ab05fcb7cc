// What the attribute windows write: the number format of their values, the six attribute rows of a
// weapon (from the hero's real attributes in battle, from the tables alone on the home screen) and
// the rich-text list of upgrade entries a weapon or passive can take, with those already taken
// counted. Plain functions of the table rows, so the windows only put the results into their nodes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cb {

class CharacterAttribute;
class HeroDataManager;
struct Weapon_Bullet;
struct Weapon_Launcher;

namespace AttributeText {
// Two decimals, then trailing "0"s and a trailing "." dropped: 2.5 → "2.5", 3 → "3", 0.75 → "0.75".
std::string Trimmed(double value);
// A float in its shortest exact form: 12.5 → "12.5", 100 → "100".
std::string FloatText(float value);
}  // namespace AttributeText

struct AttributeRow {
    const char* name = "";  // the row's node below "AttributeGroup"
    int32_t label = 0;      // language text of its label
    std::string value;
    bool shown = true;
};

// Rows in window order: Atk, Range, Crt, Piercing, Cooldown, TriggerRate.
using WeaponAttributeRows = std::array<AttributeRow, 6>;

// The hero's view of a weapon: attack from the hero's attack and the bullet's power, critical chance
// and damage with the hero's bonuses, cooldown shortened by the hero's cooldown bonus.
WeaponAttributeRows BattleWeaponRows(const Weapon_Launcher& launcher, const Weapon_Bullet& bullet,
                                     const CharacterAttribute& hero);
// The weapon as configured: its power as a percentage, its own critical values and cooldown.
WeaponAttributeRows HomeWeaponRows(const Weapon_Launcher& launcher, const Weapon_Bullet& bullet);

struct UpgradeList {
    std::string text;  // rich text, one line per entry
    int32_t lines = 0;
    // Height of the list's content node.
    float ContentHeight() const { return 64.0f + 31.0f * static_cast<float>(lines); }
};

// Taken entries first (map order: entry id → times taken), purple for quality 5 and blue for 4, each
// "<describe> (<count>/<max>)" — "/<max>" left out when the entry has no limit (-1); then the
// entries of `upgradeText` not taken and not listed yet, in grey with a count of 0. Entries without
// a table row are left out.
UpgradeList BuildUpgradeList(const std::string& upgradeText, const std::map<int32_t, int32_t>& taken,
                             const HeroDataManager& data);

}  // namespace cb
