#include "battle/weapons/BulletDamage.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/Bullet.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void BulletDamage::OnTriggerEnter2D(Collider2D& other) {
    Transform* parent = other.transform().parent();
    if (!parent) return;
    // Held through the hit: a hit that ends the battle clears the bullets.
    std::shared_ptr<Bullet> b = bullet.lock();
    if (!b) return;
    if (HeroCharacter* character = parent->gameObject().GetComponent<HeroCharacter>()) b->Hit(*character);
}

void BulletDamage::Register() {
    ComponentRegistry::Instance().Register<BulletDamage>("BulletDamage");
}

}  // namespace cb
