// Configuration rows: one plain record per game table, with the field names the table files use,
// and the `...Data` wrappers that hold a whole table. Integer fields are 64-bit; text fields hold
// the packed lists that TableText.h reads.
//
// Each record lists its fields once (`Fields`), which gives the JSON reading and writing below.
// Reading rules: a missing key (or a null value) leaves 0 / empty text, a key that names no field is
// ignored, integers are read exactly as 64-bit values. A value of the wrong JSON type (a text where
// a number belongs, a fraction in an integer field, a number beyond 64 bits, a number where a text
// belongs) is a broken table: the reader reports it, naming the table, the row and the field, and
// the table is not loaded.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cb {

// Shows the pattern the records below share: members with defaults, and a static Fields that pairs
// each JSON key with a pointer to its member. A new column needs both; a member left out of Fields
// is neither read nor written and stays at its default.
struct AccountLv {
    // The readers neither require nor compare IDs: a row without one loads with ID 0, and two rows
    // with the same ID are both kept.
    int64_t ID = 0;
    int64_t UpgradeExp = 0;
    int64_t EnergyReward = 0;
    int64_t GemReward = 0;

    // Calls f once per field, in the order listed. Across the records the member pointers have two
    // types, to int64_t and to std::string, so f must accept both, as the generic lambdas in
    // ReadConfigRow and WriteConfigRow do. No row is needed here, because the pointer is joined to
    // one only later, with `row.*member`.
    template <class F>
    static void Fields(F&& f) {
        // Keys must match the JSON exactly, case included: a row with "id" instead of "ID" loads
        // without complaint and keeps ID 0.
        f("ID", &AccountLv::ID);
        f("UpgradeExp", &AccountLv::UpgradeExp);
        f("EnergyReward", &AccountLv::EnergyReward);
        f("GemReward", &AccountLv::GemReward);
    }
};

// A row {"ID": 5} is accepted and leaves RewardID at 0, so code using this record cannot tell an
// absent RewardID from a written 0.
struct BattleDrop {
    int64_t ID = 0;
    int64_t RewardID = 0;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &BattleDrop::ID);
        f("RewardID", &BattleDrop::RewardID);
    }
};

// The order in Fields decides which fault is reported: if both Prefab and Type hold a wrong type,
// the message names Prefab, because it is listed first.
struct BattleReward {
    int64_t ID = 0;
    std::string Prefab;
    int64_t Type = 0;
    int64_t Parameter = 0;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &BattleReward::ID);
        f("Prefab", &BattleReward::Prefab);
        f("Type", &BattleReward::Type);
        f("Parameter", &BattleReward::Parameter);
    }
};

// Value is text while Time and Interval are integers, so "Time": 1.5 breaks the table, and so does
// a bare number in Value.
struct Buff {
    int64_t ID = 0;
    // Takes a JSON integer; true or false would be refused as a wrong type.
    int64_t NonUnique = 0;
    int64_t MutexID = 0;
    int64_t MutexLv = 0;
    int64_t MaxStack = 0;
    std::string Value;
    int64_t Time = 0;
    int64_t Interval = 0;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Buff::ID);
        f("NonUnique", &Buff::NonUnique);
        f("MutexID", &Buff::MutexID);
        f("MutexLv", &Buff::MutexLv);
        f("MaxStack", &Buff::MaxStack);
        f("Value", &Buff::Value);
        f("Time", &Buff::Time);
        f("Interval", &Buff::Interval);
    }
};

struct Etc {
    int64_t ID = 0;
    // Numbers must be quoted here: "Value": "30" loads, while "Value": 30 fails with `field Value:
    // expected a text, found number 30`.
    std::string Value;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Etc::ID);
        f("Value", &Etc::Value);
    }
};

// The three text columns are stored as they stand. The reader does not look inside them, so a
// badly formed list is not noticed at load time.
struct FightingStyle {
    int64_t ID = 0;
    std::string Slots;
    std::string NeedWeaponAndTag;
    std::string WeaponMatchOrder;
    int64_t UnlockStage = 0;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &FightingStyle::ID);
        f("Slots", &FightingStyle::Slots);
        f("NeedWeaponAndTag", &FightingStyle::NeedWeaponAndTag);
        f("WeaponMatchOrder", &FightingStyle::WeaponMatchOrder);
        f("UnlockStage", &FightingStyle::UnlockStage);
    }
};

// The languages are separate columns, not a map, so another one needs a new member and a new line
// in Fields; until then its key in the file is ignored. A row that lacks EN loads with an empty EN
// and no error.
struct Language {
    int64_t ID = 0;
    std::string ZH;
    std::string EN;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Language::ID);
        f("ZH", &Language::ZH);
        f("EN", &Language::EN);
    }
};

// Weapon and WeaponSlot are text members that share their names with records declared further
// down. Inside this struct the plain names mean the members, so using the record types here would
// take the cb:: prefix and an earlier declaration.
struct Monster {
    int64_t ID = 0;
    int64_t MonsterID = 0;
    int64_t RoleTag = 0;
    int64_t MonsterType = 0;
    std::string Prefab;
    int64_t MovAI = 0;
    std::string MovAIValue;
    int64_t Hp = 0;
    int64_t Atk = 0;
    int64_t Mov = 0;
    // Text despite its name, unlike the integer MonsterID: a bare number such as "DropID": 12
    // breaks the table.
    std::string DropID;
    int64_t MoveAnimationSpeed = 0;
    int64_t Weight = 0;
    std::string Weapon;
    std::string WeaponSlot;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Monster::ID);
        f("MonsterID", &Monster::MonsterID);
        f("RoleTag", &Monster::RoleTag);
        f("MonsterType", &Monster::MonsterType);
        f("Prefab", &Monster::Prefab);
        f("MovAI", &Monster::MovAI);
        f("MovAIValue", &Monster::MovAIValue);
        f("Hp", &Monster::Hp);
        f("Atk", &Monster::Atk);
        f("Mov", &Monster::Mov);
        f("DropID", &Monster::DropID);
        f("MoveAnimationSpeed", &Monster::MoveAnimationSpeed);
        f("Weight", &Monster::Weight);
        f("Weapon", &Monster::Weapon);
        f("WeaponSlot", &Monster::WeaponSlot);
    }
};

// The reader does not check MapID or Monster against anything, nor the order of the StartTime
// values; rows stay in file order whatever their Wave.
struct MonsterGroup {
    int64_t ID = 0;
    int64_t MapID = 0;
    int64_t Wave = 0;
    int64_t StartTime = 0;
    int64_t IntervalTime = 0;
    // A text column, not a Monster record; within this struct the member hides the type of the
    // same name.
    std::string Monster;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &MonsterGroup::ID);
        f("MapID", &MonsterGroup::MapID);
        f("Wave", &MonsterGroup::Wave);
        f("StartTime", &MonsterGroup::StartTime);
        f("IntervalTime", &MonsterGroup::IntervalTime);
        f("Monster", &MonsterGroup::Monster);
    }
};

struct Passive {
    int64_t ID = 0;
    int64_t PassiveID = 0;
    // An integer, as in Player, Stage, Support, Weapon and WeaponSlot; a name written out as text
    // would break the table.
    int64_t Name = 0;
    int64_t Describe = 0;
    std::string Icon;
    // A single integer here, as in Support and Weapon_Passive_Upgrade, while Weapon_Bullet has a
    // text column of the same name. The member also hides the record type Buff inside this struct.
    int64_t Buff = 0;
    int64_t Price = 0;
    std::string Upgrade;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Passive::ID);
        f("PassiveID", &Passive::PassiveID);
        f("Name", &Passive::Name);
        f("Describe", &Passive::Describe);
        f("Icon", &Passive::Icon);
        f("Buff", &Passive::Buff);
        f("Price", &Passive::Price);
        f("Upgrade", &Passive::Upgrade);
    }
};

// The four _Perc columns stand beside plain ones of the same stem, for example Attack and
// Attack_Perc. Both are read as separate integers with no scaling or combining, so how they work
// together is up to the code that uses the row.
struct Player {
    int64_t ID = 0;
    int64_t RoleID = 0;
    int64_t Name = 0;
    int64_t RoleTag = 0;
    int64_t Quality = 0;
    std::string Prefab;
    int64_t Lv = 0;
    int64_t Hp = 0;
    int64_t Defense = 0;
    int64_t MoveSpeed = 0;
    int64_t Attack = 0;
    int64_t Range = 0;
    int64_t Size = 0;
    int64_t Speed = 0;
    int64_t Cooldown = 0;
    int64_t Critical = 0;
    int64_t CriticalDamage = 0;
    int64_t Duration = 0;
    int64_t Hp_Perc = 0;
    int64_t Defense_Perc = 0;
    int64_t MoveSpeed_Perc = 0;
    int64_t Attack_Perc = 0;
    int64_t MoveAnimationSpeed = 0;
    // Text, although MaxWeaponSlot below is an integer, so the two need differently typed JSON
    // values.
    std::string WeaponSlot;
    std::string Weapon;
    int64_t MaxWeaponSlot = 0;
    std::string WeaponSlotWish;
    std::string WeaponWish;
    std::string PassiveWish;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Player::ID);
        f("RoleID", &Player::RoleID);
        f("Name", &Player::Name);
        f("RoleTag", &Player::RoleTag);
        f("Quality", &Player::Quality);
        f("Prefab", &Player::Prefab);
        f("Lv", &Player::Lv);
        f("Hp", &Player::Hp);
        f("Defense", &Player::Defense);
        f("MoveSpeed", &Player::MoveSpeed);
        f("Attack", &Player::Attack);
        f("Range", &Player::Range);
        f("Size", &Player::Size);
        f("Speed", &Player::Speed);
        f("Cooldown", &Player::Cooldown);
        f("Critical", &Player::Critical);
        f("CriticalDamage", &Player::CriticalDamage);
        f("Duration", &Player::Duration);
        f("Hp_Perc", &Player::Hp_Perc);
        f("Defense_Perc", &Player::Defense_Perc);
        f("MoveSpeed_Perc", &Player::MoveSpeed_Perc);
        f("Attack_Perc", &Player::Attack_Perc);
        f("MoveAnimationSpeed", &Player::MoveAnimationSpeed);
        f("WeaponSlot", &Player::WeaponSlot);
        f("Weapon", &Player::Weapon);
        f("MaxWeaponSlot", &Player::MaxWeaponSlot);
        f("WeaponSlotWish", &Player::WeaponSlotWish);
        f("WeaponWish", &Player::WeaponWish);
        f("PassiveWish", &Player::PassiveWish);
    }
};

// ID, Name and MaxPhase are the only integer columns. A single value in one of the others must
// still be quoted: "ClearExp": "50" loads, a bare 50 is refused.
struct Stage {
    int64_t ID = 0;
    int64_t Name = 0;
    std::string MiniMap;
    std::string Prefab;
    // Text, unlike the integer times in Buff and MonsterGroup.
    std::string BattleTime;
    std::string PriceIndex;
    int64_t MaxPhase = 0;
    std::string Progress;
    std::string ProgressReward;
    std::string ClearExp;
    std::string ClearGold;
    std::string UnlockSlot;
    std::string UnlockWeapon;
    std::string UnlockPassive;
    std::string WaresWeight;
    std::string LvupWeight;
    std::string ADBuy;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Stage::ID);
        f("Name", &Stage::Name);
        f("MiniMap", &Stage::MiniMap);
        f("Prefab", &Stage::Prefab);
        f("BattleTime", &Stage::BattleTime);
        f("PriceIndex", &Stage::PriceIndex);
        f("MaxPhase", &Stage::MaxPhase);
        f("Progress", &Stage::Progress);
        f("ProgressReward", &Stage::ProgressReward);
        f("ClearExp", &Stage::ClearExp);
        f("ClearGold", &Stage::ClearGold);
        f("UnlockSlot", &Stage::UnlockSlot);
        f("UnlockWeapon", &Stage::UnlockWeapon);
        f("UnlockPassive", &Stage::UnlockPassive);
        f("WaresWeight", &Stage::WaresWeight);
        f("LvupWeight", &Stage::LvupWeight);
        f("ADBuy", &Stage::ADBuy);
    }
};

// ID and SupportID are independent columns: neither is derived from the other or checked against
// it. Nor does the reader compare Lv with MaxLv, so a row with Lv 9 and MaxLv 5 loads.
struct Support {
    int64_t ID = 0;
    int64_t SupportID = 0;
    int64_t Group = 0;
    int64_t Lv = 0;
    int64_t MaxLv = 0;
    int64_t Name = 0;
    int64_t Describe = 0;
    std::string Icon;
    int64_t Buff = 0;
    int64_t Price = 0;
    int64_t UnlockPlayerLv = 0;
    int64_t VisiblePlayerLv = 0;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Support::ID);
        f("SupportID", &Support::SupportID);
        f("Group", &Support::Group);
        f("Lv", &Support::Lv);
        f("MaxLv", &Support::MaxLv);
        f("Name", &Support::Name);
        f("Describe", &Support::Describe);
        f("Icon", &Support::Icon);
        f("Buff", &Support::Buff);
        f("Price", &Support::Price);
        f("UnlockPlayerLv", &Support::UnlockPlayerLv);
        f("VisiblePlayerLv", &Support::VisiblePlayerLv);
    }
};

struct Weapon {
    int64_t ID = 0;
    int64_t WeaponID = 0;
    int64_t Name = 0;
    int64_t Describe = 0;
    std::string Icon;
    int64_t DamageType = 0;
    // Launcher and Bullet are plain integers. The reader looks up no Weapon_Launcher or
    // Weapon_Bullet row for them, and Init reads those tables after this one, so a value without a
    // match passes loading.
    int64_t Launcher = 0;
    int64_t Bullet = 0;
    int64_t Price = 0;
    std::string StyleAndBase;
    std::string Upgrade;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Weapon::ID);
        f("WeaponID", &Weapon::WeaponID);
        f("Name", &Weapon::Name);
        f("Describe", &Weapon::Describe);
        f("Icon", &Weapon::Icon);
        f("DamageType", &Weapon::DamageType);
        f("Launcher", &Weapon::Launcher);
        f("Bullet", &Weapon::Bullet);
        f("Price", &Weapon::Price);
        f("StyleAndBase", &Weapon::StyleAndBase);
        f("Upgrade", &Weapon::Upgrade);
    }
};

struct WeaponSlot {
    int64_t ID = 0;
    int64_t Name = 0;
    int64_t Describe = 0;
    int64_t SlotType = 0;
    int64_t MaxLv = 0;
    int64_t Price = 0;
    int64_t MaxNum = 0;
    int64_t Hookable = 0;
    int64_t SelfSlotBlock = 0;
    int64_t HookSlotBlock = 0;
    int64_t TriggerType = 0;
    int64_t TriggerValue_1 = 0;
    int64_t TriggerValue_2 = 0;
    // Text, while the first two trigger values are integers, so the three cannot be handled
    // through one member-pointer type.
    std::string TriggerValue_3;
    std::string Icon;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &WeaponSlot::ID);
        f("Name", &WeaponSlot::Name);
        f("Describe", &WeaponSlot::Describe);
        f("SlotType", &WeaponSlot::SlotType);
        f("MaxLv", &WeaponSlot::MaxLv);
        f("Price", &WeaponSlot::Price);
        f("MaxNum", &WeaponSlot::MaxNum);
        f("Hookable", &WeaponSlot::Hookable);
        f("SelfSlotBlock", &WeaponSlot::SelfSlotBlock);
        f("HookSlotBlock", &WeaponSlot::HookSlotBlock);
        f("TriggerType", &WeaponSlot::TriggerType);
        f("TriggerValue_1", &WeaponSlot::TriggerValue_1);
        f("TriggerValue_2", &WeaponSlot::TriggerValue_2);
        f("TriggerValue_3", &WeaponSlot::TriggerValue_3);
        f("Icon", &WeaponSlot::Icon);
    }
};

// The Weapon_ prefix is part of the JSON key: a column called just "Power" names no field, so it
// would be ignored and Weapon_Power would stay 0.
struct Weapon_Bullet {
    int64_t ID = 0;
    int64_t BulletID = 0;
    int64_t TrackType = 0;
    int64_t TargetTag = 0;
    int64_t EffectTag = 0;
    int64_t Weapon_Power = 0;
    int64_t Weapon_Size = 0;
    int64_t Weapon_Speed = 0;
    int64_t Weapon_Duration = 0;
    int64_t Weapon_Critical = 0;
    int64_t Weapon_CriticalDamage = 0;
    int64_t Weapon_Thrust = 0;
    int64_t Weapon_Through = 0;
    int64_t BulletDisappearMode = 0;
    // Any integer is accepted, but a JSON true is refused with `expected an integer, found boolean
    // true`.
    int64_t IsRotate = 0;
    int64_t IgnoreTriggerTarget = 0;
    std::string Prefab;
    std::string FireSound;
    std::string HitSound;
    std::string HitCrtSound;
    std::string Buff;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Weapon_Bullet::ID);
        f("BulletID", &Weapon_Bullet::BulletID);
        f("TrackType", &Weapon_Bullet::TrackType);
        f("TargetTag", &Weapon_Bullet::TargetTag);
        f("EffectTag", &Weapon_Bullet::EffectTag);
        f("Weapon_Power", &Weapon_Bullet::Weapon_Power);
        f("Weapon_Size", &Weapon_Bullet::Weapon_Size);
        f("Weapon_Speed", &Weapon_Bullet::Weapon_Speed);
        f("Weapon_Duration", &Weapon_Bullet::Weapon_Duration);
        f("Weapon_Critical", &Weapon_Bullet::Weapon_Critical);
        f("Weapon_CriticalDamage", &Weapon_Bullet::Weapon_CriticalDamage);
        f("Weapon_Thrust", &Weapon_Bullet::Weapon_Thrust);
        f("Weapon_Through", &Weapon_Bullet::Weapon_Through);
        f("BulletDisappearMode", &Weapon_Bullet::BulletDisappearMode);
        f("IsRotate", &Weapon_Bullet::IsRotate);
        f("IgnoreTriggerTarget", &Weapon_Bullet::IgnoreTriggerTarget);
        f("Prefab", &Weapon_Bullet::Prefab);
        f("FireSound", &Weapon_Bullet::FireSound);
        f("HitSound", &Weapon_Bullet::HitSound);
        f("HitCrtSound", &Weapon_Bullet::HitCrtSound);
        f("Buff", &Weapon_Bullet::Buff);
    }
};

struct Weapon_Launcher {
    int64_t ID = 0;
    int64_t LauncherID = 0;
    int64_t TargetMode = 0;
    int64_t TargetTag = 0;
    int64_t LaunchMode = 0;
    // Text, whatever integer LaunchMode holds; the reader does not relate the two columns.
    std::string LaunchValue;
    int64_t LauncherDeviation = 0;
    int64_t Weapon_Range = 0;
    // Loads as 0 when the key is missing. Records have no defaults other than 0 and empty text, so
    // code that needs at least one has to deal with 0 itself.
    int64_t ProjectileNum = 0;
    int64_t Weapon_Cooldown = 0;
    int64_t Weapon_Interval = 0;
    int64_t Weapon_TriggerRate = 0;
    std::string Ready;
    std::string Animation;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Weapon_Launcher::ID);
        f("LauncherID", &Weapon_Launcher::LauncherID);
        f("TargetMode", &Weapon_Launcher::TargetMode);
        f("TargetTag", &Weapon_Launcher::TargetTag);
        f("LaunchMode", &Weapon_Launcher::LaunchMode);
        f("LaunchValue", &Weapon_Launcher::LaunchValue);
        f("LauncherDeviation", &Weapon_Launcher::LauncherDeviation);
        f("Weapon_Range", &Weapon_Launcher::Weapon_Range);
        f("ProjectileNum", &Weapon_Launcher::ProjectileNum);
        f("Weapon_Cooldown", &Weapon_Launcher::Weapon_Cooldown);
        f("Weapon_Interval", &Weapon_Launcher::Weapon_Interval);
        f("Weapon_TriggerRate", &Weapon_Launcher::Weapon_TriggerRate);
        f("Ready", &Weapon_Launcher::Ready);
        f("Animation", &Weapon_Launcher::Animation);
    }
};

// Affixe is spelled with a final e in both members and keys, and the file must match:
// "Affix_Power" would be ignored and leave Affixe_Power at 0. Negative numbers are accepted, since
// the reader checks only the type and the 64-bit range.
struct Weapon_Passive_Upgrade {
    int64_t ID = 0;
    int64_t Describe = 0;
    int64_t Price = 0;
    int64_t Quality = 0;
    int64_t MaxNum = 0;
    int64_t Affixe_Range = 0;
    int64_t Affixe_ProjectileNum = 0;
    int64_t Affixe_Cooldown = 0;
    int64_t Affixe_Interval = 0;
    int64_t Affixe_Power = 0;
    int64_t Affixe_Size = 0;
    int64_t Affixe_Speed = 0;
    int64_t Affixe_Duration = 0;
    int64_t Affixe_Through = 0;
    int64_t Affixe_Critical = 0;
    int64_t Affixe_CriticalDamage = 0;
    int64_t Affixe_Thrust = 0;
    int64_t Affixe_TriggerRate = 0;
    int64_t Affixe_Damage = 0;
    int64_t Buff = 0;
    // Text, as are BuffTime and BuffInterval, although Time and Interval in the Buff record are
    // integers, so values cannot be assigned across without conversion.
    std::string BuffValue;
    std::string BuffTime;
    std::string BuffInterval;
    int64_t NeedUnlock = 0;
    std::string StyleAndAddition;

    template <class F>
    static void Fields(F&& f) {
        f("ID", &Weapon_Passive_Upgrade::ID);
        f("Describe", &Weapon_Passive_Upgrade::Describe);
        f("Price", &Weapon_Passive_Upgrade::Price);
        f("Quality", &Weapon_Passive_Upgrade::Quality);
        f("MaxNum", &Weapon_Passive_Upgrade::MaxNum);
        f("Affixe_Range", &Weapon_Passive_Upgrade::Affixe_Range);
        f("Affixe_ProjectileNum", &Weapon_Passive_Upgrade::Affixe_ProjectileNum);
        f("Affixe_Cooldown", &Weapon_Passive_Upgrade::Affixe_Cooldown);
        f("Affixe_Interval", &Weapon_Passive_Upgrade::Affixe_Interval);
        f("Affixe_Power", &Weapon_Passive_Upgrade::Affixe_Power);
        f("Affixe_Size", &Weapon_Passive_Upgrade::Affixe_Size);
        f("Affixe_Speed", &Weapon_Passive_Upgrade::Affixe_Speed);
        f("Affixe_Duration", &Weapon_Passive_Upgrade::Affixe_Duration);
        f("Affixe_Through", &Weapon_Passive_Upgrade::Affixe_Through);
        f("Affixe_Critical", &Weapon_Passive_Upgrade::Affixe_Critical);
        f("Affixe_CriticalDamage", &Weapon_Passive_Upgrade::Affixe_CriticalDamage);
        f("Affixe_Thrust", &Weapon_Passive_Upgrade::Affixe_Thrust);
        f("Affixe_TriggerRate", &Weapon_Passive_Upgrade::Affixe_TriggerRate);
        f("Affixe_Damage", &Weapon_Passive_Upgrade::Affixe_Damage);
        f("Buff", &Weapon_Passive_Upgrade::Buff);
        f("BuffValue", &Weapon_Passive_Upgrade::BuffValue);
        f("BuffTime", &Weapon_Passive_Upgrade::BuffTime);
        f("BuffInterval", &Weapon_Passive_Upgrade::BuffInterval);
        f("NeedUnlock", &Weapon_Passive_Upgrade::NeedUnlock);
        f("StyleAndAddition", &Weapon_Passive_Upgrade::StyleAndAddition);
    }
};

// The list wrappers: one per table, whose only field is the list of rows in file order.
template <class Row>
struct TableData {
    using RowType = Row;
    // Nothing sorts or indexes the rows, so a lookup by ID takes a search or an index built
    // elsewhere. Reading the table again clears this vector, which invalidates pointers and
    // references to its rows.
    std::vector<Row> Data;
};

using AccountLvData = TableData<AccountLv>;
using BattleDropData = TableData<BattleDrop>;
using BattleRewardData = TableData<BattleReward>;
using BuffData = TableData<Buff>;
using EtcData = TableData<Etc>;
using FightingStyleData = TableData<FightingStyle>;
using LanguageData = TableData<Language>;
using MonsterData = TableData<Monster>;
using MonsterGroupData = TableData<MonsterGroup>;
using PassiveData = TableData<Passive>;
using PlayerData = TableData<Player>;
using StageData = TableData<Stage>;
using SupportData = TableData<Support>;
using WeaponData = TableData<Weapon>;
using WeaponSlotData = TableData<WeaponSlot>;
using Weapon_BulletData = TableData<Weapon_Bullet>;
using Weapon_LauncherData = TableData<Weapon_Launcher>;
using Weapon_Passive_UpgradeData = TableData<Weapon_Passive_Upgrade>;

namespace detail {
// Reads one JSON value into an integer or text field; returns an empty text on success, else what
// was wrong with the value.
std::string ReadConfigValue(const nlohmann::json& value, int64_t& out);
// Overload resolution picks between the two by the type of `row.*member`. A field of a third type,
// say int or bool, binds to neither reference, so it fails to compile until an overload is added
// for it.
std::string ReadConfigValue(const nlohmann::json& value, std::string& out);
}  // namespace detail

// Reads one row object. Returns false and sets `error` (naming the field and what was wrong) when a
// value has the wrong JSON type or the row is not an object; `row` then holds the fields read so far.
template <class Row>
bool ReadConfigRow(const nlohmann::json& object, Row& row, std::string& error) {
    // Checked first so that an array, a number or null in place of a row gets its own message
    // instead of passing as a row with no keys.
    if (!object.is_object()) {
        error = std::string("the row is not a JSON object but ") + object.type_name();
        return false;
    }
    // Fields has no way to stop early, so this flag makes the remaining calls do nothing after the
    // first fault. That keeps `error` on the first bad field and leaves the later fields at their
    // previous values.
    bool ok = true;
    // The lambda is generic because `member` is a pointer to an integer member in one call and to
    // a text member in the next.
    Row::Fields([&](const char* name, auto member) {
        if (!ok) return;
        auto it = object.find(name);
        // Returning without a fault leaves the member as the caller passed it in. The 0 or empty
        // text for a missing key therefore comes from the record's own initializers, and only if
        // `row` is fresh.
        if (it == object.end() || it->is_null()) return;
        std::string fault = detail::ReadConfigValue(*it, row.*member);
        if (!fault.empty()) {
            // Adds the field name to the value's message, giving for example `field Price:
            // expected an integer, found string "x"`; ReadConfigTable puts the table and row in
            // front.
            error = std::string("field ") + name + ": " + fault;
            ok = false;
        }
    });
    return ok;
}

// Reads a whole table's JSON: an object whose "Data" member is an array of row objects. On a fault
// returns false and sets `error` to a message naming the table, the row (its index, and its ID when
// that was readable) and the field. Rows keep their file order.
template <class Row>
bool ReadConfigTable(const nlohmann::json& document, const std::string& tableName, TableData<Row>& table,
                     std::string& error) {
    // Cleared before any check, so each failing path leaves an empty table and a second read into
    // the same table does not append to the old rows.
    table.Data.clear();
    if (!document.is_object()) {
        error = "table " + tableName + ": the text is not a JSON object";
        return false;
    }
    auto data = document.find("Data");
    // The array must be present, but it may be empty: {"Data": []} loads as a table with no rows
    // and no error.
    if (data == document.end() || !data->is_array()) {
        error = "table " + tableName + ": no \"Data\" array";
        return false;
    }
    // The final row count is known, so one allocation is enough and the records are not moved
    // again as the vector grows.
    table.Data.reserve(data->size());
    for (size_t i = 0; i < data->size(); ++i) {
        // A new Row for each element gives missing keys their defaults; reusing one object would
        // carry values over from the row before.
        Row row;
        std::string fault;
        if (!ReadConfigRow((*data)[i], row, fault)) {
            // The index counts from 0. In table Weapon, a third row with ID 7 and "Price": "x"
            // gives `table Weapon, row 2 (ID 7): field Price: expected an integer, found string
            // "x"`.
            error = "table " + tableName + ", row " + std::to_string(i);
            if ((*data)[i].is_object()) {
                // Taken from the JSON rather than from row.ID, which would be 0 if the ID itself
                // was at fault or absent. An ID that is no integer is left out of the message.
                auto id = (*data)[i].find("ID");
                if (id != (*data)[i].end() && id->is_number_integer()) error += " (ID " + id->dump() + ")";
            }
            error += ": " + fault;
            // Drops the good rows read so far, so a table is either loaded whole or empty.
            table.Data.clear();
            return false;
        }
        // Moving hands over the text buffers instead of copying them; `row` is not used again in
        // this pass.
        table.Data.push_back(std::move(row));
    }
    return true;
}

// Writes every field of a row.
template <class Row>
nlohmann::json WriteConfigRow(const Row& row) {
    nlohmann::json object = nlohmann::json::object();
    // Fields at their default are written too, so a key that was missing on reading comes out as 0
    // or "". Reading the result back gives an equal row. Keys that name no field were dropped on
    // reading and do not return. nlohmann::json sorts object keys by name, so the output does not
    // follow the order in Fields.
    Row::Fields([&](const char* name, auto member) { object[name] = row.*member; });
    return object;
}

// nlohmann conversions for the wrappers, for code that prefers `json.get<WeaponData>()`: a broken
// table throws std::invalid_argument with the reader's message (table name "table").
template <class Row>
void from_json(const nlohmann::json& j, TableData<Row>& table) {
    std::string error;
    // ReadConfigTable has already emptied the table on a fault, so a caller that catches the
    // exception finds no partial rows in it.
    if (!ReadConfigTable(j, "table", table, error)) throw std::invalid_argument(error);
}
// The counterpart of from_json: it rebuilds the {"Data": [...]} shape that ReadConfigTable
// requires. nlohmann finds both by argument-dependent lookup, so they must stay in the namespace
// of TableData.
template <class Row>
void to_json(nlohmann::json& j, const TableData<Row>& table) {
    // Created explicitly as an array, so a table without rows is written as [] rather than null,
    // which ReadConfigTable would reject as having no "Data" array.
    nlohmann::json rows = nlohmann::json::array();
    for (const Row& row : table.Data) rows.push_back(WriteConfigRow(row));
    // The inner braces form a key and value pair, so nlohmann builds an object with one member,
    // not a nested array.
    j = nlohmann::json{{"Data", std::move(rows)}};
}

}  // namespace cb
