/*
 * Turns battle events into label text and node visibility, listening only between OnEnable and
 * OnDisable.
 */
#include "app/TestUI.h"

#include "platform/scene/ComponentRegistry.h"

namespace cb {

void TestUI::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) { OnEvent(e); });
}

void TestUI::OnDisable() {
    _events.Stop();
}

void TestUI::OnEvent(const HeroGameEvents& e) {
    switch (e.EventType) {
        case HeroGameEventTypes::UpdateUISec:
            // The cast drops the fraction, so 12.9 seconds shows as 12.
            text = std::to_string(static_cast<int>(e.GameSec));
            break;
        case HeroGameEventTypes::GameStart:
            // Either node may be left unset; the missing one is skipped.
            if (textNode) textNode->SetActive(true);
            if (button) button->SetActive(false);
            break;
        default:
            break;
    }
}

void TestUI::Register() {
    ComponentRegistry::Instance()
        .Register<TestUI>("TestUI")
        .Field("text", &TestUI::text)
        .Field("textNode", &TestUI::textNode)
        .Field("button", &TestUI::button);
}

}  // namespace cb
