// A test helper for animation events: writes "Recieve Animation Event" to the error log whenever an
// animation event reaches it, and does nothing else.
#pragma once

#include <string_view>

#include "platform/core/Component.h"

namespace cb {

class AnimTest : public Component {
public:
    void OnAnimationEvent(std::string_view eventName = {});

    static void Register();
};

}  // namespace cb
