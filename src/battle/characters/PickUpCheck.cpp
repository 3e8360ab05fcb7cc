/*
 * Scales the pick-up circle by the parent's RealPickUpRange, rechecking at intervals of
 * checkUpdateTime rather than each frame. The collider's first non-zero radius is kept as the base
 * for every later calculation.
 */
#include "battle/characters/PickUpCheck.h"

#include "battle/characters/CharacterAttribute.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

void PickUpCheck::Awake() {
    if (!_circleCollider)
        _circleCollider = Ref<CircleCollider2D>(gameObject().GetComponent<CircleCollider2D>());
    if (!characterAttribute) {
        if (Transform* parent = transform().parent())
            characterAttribute =
                Ref<CharacterAttribute>(parent->gameObject().GetComponent<CharacterAttribute>());
    }
}

void PickUpCheck::Update() {
    CircleCollider2D* circle = _circleCollider.Get();
    if (!circle) return;
    // Zero means not captured yet. This must come before the radius is written below, or an
    // already scaled value would become the base.
    if (_originRadius == 0) _originRadius = circle->radius;
    // The hero's attribute block is attached by its Init, which may come after this node woke up.
    if (!characterAttribute) {
        if (Transform* parent = transform().parent())
            characterAttribute =
                Ref<CharacterAttribute>(parent->gameObject().GetComponent<CharacterAttribute>());
    }
    float now = static_cast<float>(Time::time());
    if (now - lastCheckTime < checkUpdateTime) return;
    lastCheckTime = now;
    CharacterAttribute* attr = characterAttribute.Get();
    float bonus = attr ? attr->RealPickUpRange : 0;
    // The bonus is in ten-thousandths: a base of 2 with 2500 gives 2.5. Starting from the base
    // keeps repeated checks from compounding, and without attributes the base radius stays.
    circle->radius = _originRadius * (1 + bonus / 10000.0f);
}

void PickUpCheck::Register() {
    ComponentRegistry::Instance()
        .Register<PickUpCheck>("PickUpCheck")
        .Field("pickUpSpeed", &PickUpCheck::pickUpSpeed)
        .Field("checkUpdateTime", &PickUpCheck::checkUpdateTime);
}

}  // namespace cb
