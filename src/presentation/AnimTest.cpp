/*
 * Logs one error line per animation event, ignoring the event's name, and registers the component
 * type.
 */
#include "presentation/AnimTest.h"

#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void AnimTest::OnAnimationEvent(std::string_view) {
    Log::Error("Recieve Animation Event");
}

void AnimTest::Register() {
    ComponentRegistry::Instance().Register<AnimTest>("AnimTest");
}

}  // namespace cb
