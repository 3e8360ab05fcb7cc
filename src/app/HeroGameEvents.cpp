/*
 * Packs the arguments of a Trigger call into a record and passes it to PublishEvent, which looks
 * up the running engine's bus at that moment, so a record triggered while no engine runs is
 * dropped.
 */
#include "app/HeroGameEvents.h"

#include "platform/app/Engine.h"

namespace cb {

// Null while no engine is current; PublishEvent and EventListener::Listen check for that and then
// do nothing.
EventBus* CurrentEventBus() {
    Engine* engine = Engine::Current();
    return engine ? &engine->events : nullptr;
}

void HeroGameEvents::Trigger(HeroGameEventTypes eventType, Ref<HeroCharacter> originCharacter, float gameSec,
                             int32_t wave, int32_t maxWave, const std::string& param) {
    HeroGameEvents e;
    e.EventType = eventType;
    e.OriginCharacter = originCharacter;
    e.GameSec = gameSec;
    e.Wave = wave;
    e.MaxWave = maxWave;
    e.Param = param;
    PublishEvent(e);
}

void HeroCameraEvent::Trigger(HeroCameraEventTypes eventType, Ref<HeroCharacter> targetCharacter,
                              Ref<Collider2D> bounds) {
    HeroCameraEvent e;
    e.EventType = eventType;
    e.TargetCharacter = targetCharacter;
    e.Bounds = bounds;
    PublishEvent(e);
}

}  // namespace cb
