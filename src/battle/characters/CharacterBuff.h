// A combatant's buff list: applies buffs from passives, their upgrade entries, weapon hits,
// weapon passives and support upgrades with the stacking, uniqueness and mutex-group rules, checks
// them once a second (expiry, damage over time), and hands the whole list to the attribute block
// whenever it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/characters/BuffStruct.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
struct Buff;

using BuffList = std::vector<std::unique_ptr<BuffStruct>>;

class CharacterBuff : public Component {
public:
    BuffList buffList;  // in order of arrival
    // Bound by the character to UpdateAttributes of its attribute block.
    std::function<void(const BuffList&)> BuffUpdate;

    // Adds, stacks or replaces a buff.
    void UpdateBuff(const Buff& buffdata, BuffSourceEnum src, BuffAttrbuteTypeEnum type, int32_t value,
                    int32_t duration, int32_t interval);
    // Hands the list over (forces a recomputation of the attributes).
    void RefreshBuffByQuest();
    void Init() {}

    void Update() override;

    // Reads a Buff row's Value, "type_amount". False (and both 0) when it is not two integers.
    static bool ParseBuffValue(const std::string& value, int32_t& type, int32_t& amount);
    // Applies a row with its own amount, Time and Interval; false when its Value is unreadable.
    bool ApplyRow(const Buff& buffdata, BuffSourceEnum src);

    static void Register();

private:
    void RemoveBuff(BuffStruct& buff);
    void Check();
    std::unique_ptr<BuffStruct> NewBuff(const Buff& buffdata, BuffSourceEnum src, BuffAttrbuteTypeEnum type,
                                        int32_t value, int32_t duration, int32_t interval);
    HeroCharacter* Owner();
    void NotifyChanged();

    float checkTime = 0;
    std::vector<BuffStruct*> removeList;
    Ref<HeroCharacter> _owner;
};

}  // namespace cb
