/*
 * Loads a combatant's base values from its config row and folds the buff list into the real
 * values. UpdateBaseAttrs fills the base side and then calls reqRefreshBuff, so that the buff list
 * comes back through UpdateAttributes. That pass starts from the base values each time, so nothing
 * builds up between calls and a removed buff leaves no trace.
 */
#include "battle/characters/CharacterAttribute.h"

#include <map>

#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void CharacterAttribute::UpdateBaseAttrs(HeroCharacterType type, int32_t RoleID) {
    HeroDataManager* data = HeroDataManager::Instance();
    if (type == HeroCharacterType::Player) {
        const Player* row = data ? data->GetPlayerBaseData(RoleID) : nullptr;
        if (!row) {
            Log::Errorf("No Player row for hero {}; its attributes stay 0", RoleID);
        } else {
            BaseMaxHp = static_cast<int32_t>(row->Hp);
            BaseDef = static_cast<int32_t>(row->Defense);
            BaseMoveSpeed = static_cast<float>(row->MoveSpeed);
            BaseAtk = static_cast<int32_t>(row->Attack);
            BaseAtkRange = static_cast<float>(row->Range);
            BaseWeaponSize = static_cast<float>(row->Size);
            BaseWeaponSpeed = static_cast<float>(row->Speed);
            BaseCoolDown = static_cast<float>(row->Cooldown);
            BaseCriticalPercent = static_cast<float>(row->Critical);
            BaseCriticalDamage = static_cast<int32_t>(row->CriticalDamage);
        }
    } else {
        const Monster* row = data ? data->GetMonsterConfig(RoleID) : nullptr;
        if (!row) {
            Log::Errorf("No Monster row for monster {}; its attributes stay 0", RoleID);
        } else {
            BaseMaxHp = static_cast<int32_t>(row->Hp);
            // A monster starts at full health here; the player branch leaves CurrentHp as it was.
            CurrentHp = static_cast<int32_t>(row->Hp);
            BaseMoveSpeed = static_cast<float>(row->Mov);
            BaseAtk = static_cast<int32_t>(row->Atk);
        }
    }
    // Must follow the base values and precede the health callback: RealMaxHp keeps its old value
    // until the buff pass has recomputed it.
    if (reqRefreshBuff) reqRefreshBuff();
    if (OnUpdateHealth) OnUpdateHealth(RealMaxHp, CurrentHp);
}

void CharacterAttribute::UpdateAttributes(const BuffList& list) {
    using T = BuffAttrbuteTypeEnum;
    std::map<T, int64_t> sum;
    for (const auto& b : list) {
        if (!b) continue;
        switch (b->_type) {
            case T::WeaponDuration:
            case T::PhysicalDamage:
            case T::ElementalDamage:
            case T::Dot:
                continue;  // no attribute row
            default:
                break;
        }
        // Stacks count linearly, so level 3 with a value of 50 adds 150. The sum is 64 bits wide
        // to keep large products from overflowing.
        sum[b->_type] += static_cast<int64_t>(b->level) * b->_value;
    }
    auto S = [&](T t) -> int64_t {
        auto it = sum.find(t);
        return it == sum.end() ? 0 : it->second;
    };
    // Turns ten-thousandths into a factor: a sum of 2500 gives 1.25, and no buff gives 1.
    auto P = [&](T t) -> float { return (static_cast<float>(S(t)) + 10000.0f) / 10000.0f; };
    auto I = [](int64_t v) { return static_cast<int32_t>(v); };
    auto F = [](int64_t v) { return static_cast<float>(v); };

    // Points are added before the percentage scales them: base 100 with 20 points and a percent
    // sum of 2500 gives 1.25 * 120 = 150. The cast drops any fraction.
    RealMaxHp = static_cast<int32_t>(P(T::MaxHpPercent) * F(BaseMaxHp + S(T::MaxHpPoint)));
    RealDef = static_cast<int32_t>(P(T::DefPercent) * F(BaseDef + S(T::DefPoint)));
    // The flat part is also in ten-thousandths: base 30000 plus 5000 is 3.5 units per second,
    // before the percentage.
    RealMoveSpeed = P(T::MoveSpeedPercent) * ((BaseMoveSpeed + F(S(T::MoveSpeed))) / 10000.0f);
    RealAtk = static_cast<int32_t>(P(T::AtkPercent) * F(BaseAtk + S(T::AtkPoint)));
    RealAtkRange = BaseAtkRange + F(S(T::AtkRange));
    RealWeaponSize = BaseWeaponSize + F(S(T::WeaponSize));
    RealWeaponSpeed = BaseWeaponSpeed + F(S(T::WeaponSpeed));
    RealCoolDown = BaseCoolDown + F(S(T::Cooldown));
    RealCriticalPercent = BaseCriticalPercent + F(S(T::CriticalPercent));
    RealCriticalDamage = I(BaseCriticalDamage + S(T::CriticalDamage));
    RealHpRestore = I(BaseHpRestore + S(T::HpRestore));
    RealArmor = I(BaseArmor + S(T::Armor));
    RealPickUpRange = BasePickUpRange + F(S(T::PickUpRange));
}

// Armour 10 removes half of the damage and armour 30 three quarters, so each further point brings
// less.
float CharacterAttribute::GetInjuryRate() const {
    return 1.0f - 1.0f / (RealArmor / 10.0f + 1.0f);
}

void CharacterAttribute::Register() {
    ComponentRegistry::Instance().Register<CharacterAttribute>("CharacterAttribute");
}

}  // namespace cb
