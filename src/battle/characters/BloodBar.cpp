/*
 * Turns a health ratio into the drawn width of a child sprite; the width is stored first, so
 * Width() holds it even when the child or its sprite is missing.
 */
#include "battle/characters/BloodBar.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

GameObject* BloodBar::Bar() {
    if (!_bar) {
        if (Transform* value = transform().Find("Value")) _bar = Ref<GameObject>(&value->gameObject());
    }
    return _bar.Get();
}

void BloodBar::SetBar(float cur, float max) {
    float w = max > 0 ? cur / max : 0.0f;
    // Written as a negation because comparisons with NaN are false.
    if (!(w >= 0)) w = 0;  // NaN
    _width = Clamp01(w);
    if (GameObject* bar = Bar())
        if (SpriteRenderer* sprite = bar->GetComponent<SpriteRenderer>()) {
            sprite->drawMode = SpriteDrawMode::Sized;
            sprite->size.x = _width;
        }
}

void BloodBar::Register() {
    ComponentRegistry::Instance().Register<BloodBar>("BloodBar");
}

}  // namespace cb
