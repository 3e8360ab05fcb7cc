/*
 * Holds the buffs on a combatant and passes the list to BuffUpdate when it changes. ApplyRow
 * parses a table row and hands it to UpdateBuff, which stacks, replaces or appends. Update runs
 * Check about once a second of game time; there the buffs act, expired ones queue themselves
 * through RemoveBuff, and the queue is erased after the walk.
 */
#include "battle/characters/CharacterBuff.h"

#include <algorithm>

#include "battle/characters/HeroCharacter.h"
#include "config/ConfigRows.h"
#include "config/TableText.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

// On unreadable text both outputs become 0, which is also a real type (MaxHpPoint), so callers
// must test the returned flag.
bool CharacterBuff::ParseBuffValue(const std::string& value, int32_t& type, int32_t& amount) {
    std::optional<BuffValue> read = ReadBuffValue(value);
    type = read ? read->type : 0;
    amount = read ? read->amount : 0;
    return read.has_value();
}

bool CharacterBuff::ApplyRow(const Buff& buffdata, BuffSourceEnum src) {
    int32_t type = 0, amount = 0;
    if (!ParseBuffValue(buffdata.Value, type, amount)) {
        RepeatedLog::Errorf("Buff {} has an unreadable Value \"{}\"; it is not applied", buffdata.ID,
                            buffdata.Value);
        return false;
    }
    UpdateBuff(buffdata, src, static_cast<BuffAttrbuteTypeEnum>(type), amount,
               static_cast<int32_t>(buffdata.Time), static_cast<int32_t>(buffdata.Interval));
    return true;
}

HeroCharacter* CharacterBuff::Owner() {
    if (!_owner) _owner = Ref<HeroCharacter>(gameObject().GetComponent<HeroCharacter>());
    return _owner.Get();
}

void CharacterBuff::NotifyChanged() {
    if (BuffUpdate) BuffUpdate(buffList);
}

std::unique_ptr<BuffStruct> CharacterBuff::NewBuff(const Buff& buffdata, BuffSourceEnum src,
                                                   BuffAttrbuteTypeEnum type, int32_t value, int32_t duration,
                                                   int32_t interval) {
    auto buff = std::make_unique<BuffStruct>();
    buff->SetData(buffdata, src, type, value, duration, interval);
    buff->_owner = Ref<HeroCharacter>(Owner());
    Ref<CharacterBuff> self(this);
    // Looks the list up at call time and does nothing if it is gone.
    buff->Remove = [self](BuffStruct& b) {
        if (CharacterBuff* list = self.Get()) list->RemoveBuff(b);
    };
    return buff;
}

void CharacterBuff::UpdateBuff(const Buff& buffdata, BuffSourceEnum src, BuffAttrbuteTypeEnum type,
                               int32_t value, int32_t duration, int32_t interval) {
    // Only the first instance with this ID is examined.
    for (auto& b : buffList) {
        if (b->ID != buffdata.ID) continue;
        // A non-unique buff from another source gets its own entry; otherwise the existing one
        // levels up. The return below must follow at once, since push_back can invalidate the
        // loop's iterators.
        if (!b->isOnly && b->source != src) {
            buffList.push_back(NewBuff(buffdata, src, type, value, duration, interval));
            NotifyChanged();
        } else if (b->LevelUp(value, duration, interval)) {
            NotifyChanged();
        }
        return;
    }
    if (buffdata.MutexID != 0) {
        for (auto& b : buffList) {
            if (b->mutexID != buffdata.MutexID) continue;
            // An equal level still replaces: with level 2 held, an incoming 1 is dropped while 2
            // or 3 takes over.
            if (buffdata.MutexLv < b->mutexLevel) return;  // a weaker buff of the group is dropped
            // Reuses the entry: the stack level and times start afresh, while the owner and the
            // Remove callback stay bound.
            b->SetData(buffdata, src, type, value, duration, interval);
            NotifyChanged();
            return;
        }
    }
    buffList.push_back(NewBuff(buffdata, src, type, value, duration, interval));
    NotifyChanged();
}

void CharacterBuff::RefreshBuffByQuest() {
    NotifyChanged();
}

// Only queues the buff, once, because the call comes from inside its own OnUpdate; erasing it
// there would destroy the running object and shift the indexes Check is walking.
void CharacterBuff::RemoveBuff(BuffStruct& buff) {
    if (std::find(removeList.begin(), removeList.end(), &buff) == removeList.end())
        removeList.push_back(&buff);
}

void CharacterBuff::Update() {
    checkTime += Time::deltaTime();
    if (checkTime >= 1.0f) {
        // Drops the overshoot, so a long frame still gives a single check.
        checkTime = 0;
        Check();
    }
}

void CharacterBuff::Check() {
    // By index: an execution may apply further buffs (appended while we walk).
    for (size_t i = 0; i < buffList.size(); ++i) buffList[i]->OnUpdate();
    bool removed = false;
    for (BuffStruct* gone : removeList) {
        // Compares addresses without reading through the queued pointer, so an entry that has
        // already left the list is simply not found.
        auto it =
            std::find_if(buffList.begin(), buffList.end(), [gone](const auto& b) { return b.get() == gone; });
        if (it != buffList.end()) {
            buffList.erase(it);
            removed = true;
        }
    }
    removeList.clear();
    if (removed) NotifyChanged();
}

void CharacterBuff::Register() {
    ComponentRegistry::Instance().Register<CharacterBuff>("CharacterBuff");
}

}  // namespace cb
