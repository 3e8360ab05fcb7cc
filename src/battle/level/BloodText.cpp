#include "battle/level/BloodText.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/WorldText.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {
GameObject& RootOf(BloodText& t) {
    Transform* parent = t.transform().parent();
    return parent ? parent->gameObject() : t.gameObject();
}
}  // namespace

void BloodText::Set(Vec2 startPos, int value) {
    GameObject& root = RootOf(*this);
    root.transform().SetPosition(Vec3(startPos, 0));
    text = std::to_string(value);
    if (auto* shown = gameObject().GetComponent<WorldText>()) shown->SetText(text);
    passedSec = 0;
    root.SetActive(true);
}

void BloodText::Update() {
    passedSec += Time::deltaTime();
    if (passedSec < durationSec) return;
    RootOf(*this).SetActive(false);
    if (Recovery) Recovery(*this);
}

void BloodText::Register() {
    ComponentRegistry::Instance()
        .Register<BloodText>("BloodText")
        .Field("text", &BloodText::text)
        .Field("durationSec", &BloodText::durationSec);
}

}  // namespace cb
