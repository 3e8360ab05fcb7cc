/*
 * Binds a Weapon row to the emitter that fires it. Init must succeed before use: it copies the row
 * and builds the emitter, to which OnUse then forwards. StyleScore reads the copied row and adds
 * the owner's upgrades.
 */
#include "battle/weapons/CharacterWeapon.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/log/Log.h"

namespace cb {

CharacterWeapon::CharacterWeapon() = default;

CharacterWeapon::~CharacterWeapon() {
    // A slot never outlives its hold on the weapon (it holds a shared_ptr), so nothing points back
    // here once the last owner lets go.
}

// Both checks come before the first write, so a failed call leaves the previous row, owner and
// emitter in place.
bool CharacterWeapon::Init(HeroCharacter* owner, int32_t wid) {
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon* row = data ? data->GetWeaponBaseData(wid) : nullptr;
    if (!row) {
        Log::Errorf("No Weapon row {}; the weapon is not made", wid);
        return false;
    }
    // Empty unless a shared_ptr already owns this object, which is why Init cannot be called from
    // the constructor.
    std::shared_ptr<CharacterWeapon> self = weak_from_this().lock();
    if (!self) {
        Log::Errorf("Weapon {} must be owned by a shared pointer before Init", wid);
        return false;
    }
    _owner = Ref<HeroCharacter>(owner);
    _data = *row;
    auto emitter = std::make_shared<EmitterBase>();
    // Replaces the emitter of an earlier Init; the row is already copied when the new one is
    // initialised with this weapon.
    _emitter = emitter;
    emitter->Init(owner, self);
    return true;
}

void CharacterWeapon::OnUse(CharacterWeaponSlot& s, HeroCharacter* whiteEnemy, Vec3 start, int64_t unique,
                            CharacterAttribute* attr, bool bTriggered) {
    // Keep the emitter alive through the call even if the weapon is re-initialised meanwhile.
    if (std::shared_ptr<EmitterBase> e = _emitter) e->OnUse(s, whiteEnemy, start, unique, attr, bTriggered);
}

int32_t CharacterWeapon::StyleScore(const std::vector<int32_t>& styleIds) const {
    int64_t score = 0;
    std::optional<std::vector<IdPair>> read = ReadPairListStrict(_data.StyleAndBase);
    if (!read)
        Log::Warningf("Weapon {}: StyleAndBase \"{}\" has a piece that is not a number", _data.ID,
                      _data.StyleAndBase);
    // Text that could not be read counts as an empty list, so only the owner's upgrades can still
    // add to the score.
    const std::vector<IdPair> pairs = read.value_or(std::vector<IdPair>{});
    for (int32_t style : styleIds) {
        for (const IdPair& p : pairs) {
            if (p.first == style) {
                score += p.second;
                // Only the first pair of a tag counts: tags 3 and 5 against 3_10|3_4|5_2 give 10 +
                // 2 = 12. A tag listed twice in styleIds is added twice.
                break;
            }
        }
    }
    if (HeroCharacter* owner = _owner.Get())
        if (HeroWeaponStore* store = owner->weapons.Get())
            score += store->GetWeaponPassivesStyleScore(WeaponID(), styleIds);
    // Summed in 64 bits and clamped, so an extreme total stops at the 32-bit limit and does not
    // wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

}  // namespace cb
