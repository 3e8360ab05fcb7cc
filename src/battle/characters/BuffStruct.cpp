/*
 * Keeps the clock and stack level of one buff. SetData starts both, LevelUp refreshes them, and
 * OnUpdate either reports expiry through Remove or runs Excute when an execution is due.
 */
#include "battle/characters/BuffStruct.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "config/ConfigRows.h"
#include "platform/time/Time.h"

namespace cb {

namespace {
float Now() {
    return static_cast<float>(Time::time());
}
}  // namespace

void BuffStruct::SetData(const Buff& buffdata, BuffSourceEnum src, BuffAttrbuteTypeEnum type, int32_t value,
                         int32_t duration, int32_t interval) {
    level = 1;
    isOnly = buffdata.NonUnique == 0;
    maxStack = static_cast<int32_t>(buffdata.MaxStack);
    mutexID = static_cast<int32_t>(buffdata.MutexID);
    mutexLevel = static_cast<int32_t>(buffdata.MutexLv);
    ID = buffdata.ID;
    intervalTime = interval;
    _duration = duration;
    source = src;
    _type = type;
    _value = value;
    nextExcuteTime = Now();
    // Durations are milliseconds and game time is seconds: 2500 ends the buff 2.5 seconds from
    // now.
    removeTime = duration == -1 ? -1.0f : Now() + duration / 1000.0f;
}

bool BuffStruct::LevelUp(int32_t value, int32_t duration, int32_t interval) {
    intervalTime = interval;
    _value = value;
    bool stacked = false;
    if (level < maxStack) {
        ++level;
        stacked = true;
    }
    if (removeTime != -1) removeTime = Now() + duration / 1000.0f;
    return stacked;
}

void BuffStruct::OnUpdate() {
    float now = Now();
    // Tested before the execution, so a buff whose end time has come does not act once more.
    if (removeTime != -1 && removeTime <= now) {
        if (Remove) Remove(*this);
        return;
    }
    if (nextExcuteTime <= now) {
        // Counted from now rather than from the previous due time, so a late check delays later
        // executions instead of making them catch up.
        nextExcuteTime = now + intervalTime / 1000.0f;
        Excute();
    }
}

void BuffStruct::Excute() {
    if (_type != BuffAttrbuteTypeEnum::Dot) return;
    HeroCharacter* owner = _owner.Get();
    if (!owner) return;
    if (HeroHealth* health = owner->Health()) health->OnDamage(*owner, _value, false, 0);
}

}  // namespace cb
