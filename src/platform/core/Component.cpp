#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/routine/RoutineScheduler.h"

namespace cb {

RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler* s = _gameObject ? _gameObject->world().scheduler() : nullptr;
    if (!s) {
        Log::Error("Routine not started: no scheduler");
        return {};
    }
    return s->Start(this, std::move(routine));
}

void Component::StopAllRoutines() {
    RoutineScheduler* s = _gameObject ? _gameObject->world().scheduler() : nullptr;
    if (s) s->StopAll(this);
}

}  // namespace cb
