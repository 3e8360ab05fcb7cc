// The small debug panel of the battle: shows the whole seconds left in the wave and hides its
// button once a wave has started.
#pragma once

#include <string>

#include "app/HeroGameEvents.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cb {

class TestUI : public Component {
public:
    // The panel's label text (the UI label that shows it reads this) and its two nodes.
    std::string text;
    Ref<GameObject> textNode;
    Ref<GameObject> button;

    void OnEnable() override;
    void OnDisable() override;
    void OnEvent(const HeroGameEvents& e);

    static void Register();

private:
    EventListener<HeroGameEvents> _events;
};

}  // namespace cb
