// The home screen's top bar: account level with its experience fill, energy "25/30" with the
// countdown to the next unit (and the energy tick itself), diamonds and gold. The record is written
// by the energy tick only when a stored value changes.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class Text;
class UiImage;

class Home_TopResourcesBar : public Component {
public:
    Ref<Button> energyBtn, gemBtn, goldBtn;
    Ref<UiImage> expFrame;
    Ref<Text> levelText, energyText, gemText, goldText, countdownText;

    void Awake() override;
    void Update() override;

    static void Register();
};

}  // namespace cb
