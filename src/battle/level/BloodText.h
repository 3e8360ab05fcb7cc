// One floating damage or healing number. Damage intake takes one from the battle manager's pools,
// sets Recovery (back into the pool it came from) and calls Set; the number shows for its duration
// and then hides itself and runs Recovery.
//
// The numbers are UI: each template is a node on the battle canvas (below "BloodTextRoot") whose
// child "Text" carries this component, the rise-and-fade animator and the texts that show the
// value (its own Text and the Texts below it, e.g. a dark shadow under the bright figure). Set
// places the template's root over the world point through the world camera. A template without a
// rectangle (a world-space number) is placed at the world point itself.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Text;
class UiAnimator;

class BloodText : public Component {
public:
    // What the number shows (the text of its text components).
    std::string text;
    float passedSec = 0;
    // How long the number shows: the length of its animator's first clip (this value when the
    // number has no animator).
    float durationSec = 0.8f;
    std::function<void(BloodText&)> Recovery;

    // Moves the parent object (the number's root) over the world point startPos, shows value in
    // decimal, restarts the animation and activates the root.
    void Set(Vec2 startPos, int value);

    void Update() override;

    static void Register();

private:
    void FindParts();

    bool _found = false;
    std::vector<Text*> _texts;  // looked up once; they live as long as this component
    UiAnimator* _animator = nullptr;
};

}  // namespace cb
