// One floating damage or healing number. Damage intake takes one from the battle manager's pools,
// sets Recovery (back into the pool it came from) and calls Set; the number shows for its duration
// and then hides itself and runs Recovery.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class BloodText : public Component {
public:
    // What the number shows (the text of its text component).
    std::string text;
    float passedSec = 0;
    // How long the number shows: the length of its rise-and-fade animation clip.
    float durationSec = 0.8f;
    std::function<void(BloodText&)> Recovery;

    // Moves the parent object (the number's root) to startPos, shows value in decimal and
    // activates the root.
    void Set(Vec2 startPos, int value);

    void Update() override;

    static void Register();
};

}  // namespace cb
