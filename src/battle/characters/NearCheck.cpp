/*
 * Records the owner's position when the hero's layer enters the trigger and writes it back on each
 * stay callback, undoing movement made in between.
 */
#include "battle/characters/NearCheck.h"

#include "battle/characters/HeroCharacter.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

bool NearCheck::IsHero(Collider2D& other) {
    // Every monster touching anything asks this each physics step.
    static LayerByName playerLayer("Player");
    const int player = playerLayer.Get();
    // A negative layer number matches nothing, so an object can't pass as the hero by sharing it.
    return player >= 0 && other.layer() == player;
}

void NearCheck::OnTriggerEnter2D(Collider2D& other) {
    HeroCharacter* owner = _owner.Get();
    if (!owner || !IsHero(other)) return;
    _lastPosition = owner->transform().position();
}

void NearCheck::OnTriggerStay2D(Collider2D& other) {
    HeroCharacter* owner = _owner.Get();
    if (!owner || !IsHero(other)) return;
    owner->transform().SetPosition(_lastPosition);
}

void NearCheck::Register() {
    ComponentRegistry::Instance().Register<NearCheck>("NearCheck");
}

}  // namespace cb
