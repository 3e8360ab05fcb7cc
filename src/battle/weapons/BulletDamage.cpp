#include "battle/weapons/BulletDamage.h"

#include "battle/characters/HeroCharacter.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void BulletDamage::OnTriggerEnter2D(Collider2D& other) {
    Transform* parent = other.transform().parent();
    if (!parent || !hit) return;
    if (HeroCharacter* character = parent->gameObject().GetComponent<HeroCharacter>()) hit(*character);
}

void BulletDamage::Register() {
    ComponentRegistry::Instance().Register<BulletDamage>("BulletDamage");
}

}  // namespace cb
