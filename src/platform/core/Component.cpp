/*
 * Connects components to their world's routine scheduler and hands out the type numbers that
 * ComponentCast uses to index its tables.
 */
#include "platform/core/Component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/routine/RoutineScheduler.h"

namespace cb {

// Before the component is attached there is no world to ask, so the result is an empty handle and
// the routine never runs.
RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler* s = _gameObject ? _gameObject->world().scheduler() : nullptr;
    if (!s) {
        Log::Error("Routine not started: no scheduler");
        return {};
    }
    return s->Start(this, std::move(routine));
}

uint32_t Component::TypeNumberOf(const std::type_info& type) {
    // Objects are built mostly a few types at a time: the last type met on this thread comes first.
    thread_local const std::type_info* lastType = nullptr;
    thread_local uint32_t lastNumber = kNoTypeNumber;
    // A pointer mismatch only costs the lookup below, which compares types by type_index.
    if (lastType == &type) return lastNumber;
    static std::mutex mutex;
    static std::unordered_map<std::type_index, uint32_t> numbers;
    uint32_t number;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = numbers.find(std::type_index(type));
        // Entries are never removed, so the size before insertion is the next unused number: 0,
        // then 1, and so on.
        if (it == numbers.end())
            it = numbers.emplace(std::type_index(type), static_cast<uint32_t>(numbers.size())).first;
        number = it->second;
    }
    lastType = &type;
    lastNumber = number;
    return number;
}

void Component::StopAllRoutines() {
    RoutineScheduler* s = _gameObject ? _gameObject->world().scheduler() : nullptr;
    if (s) s->StopAll(this);
}

}  // namespace cb
