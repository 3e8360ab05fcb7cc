/*
 * Each frame rebuilds a ring of world points around the hero's damage node and copies it into the
 * object's line renderer. Awake looks up the character and the line once; Update takes the largest
 * reach among the auto slots and scales a cached unit circle by it. With no armed auto slot the
 * radius is 0 and the points all fall on the centre.
 */
#include "battle/characters/DetectionCtrl.h"

#include <algorithm>
#include <cmath>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "platform/core/GameObject.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void DetectionCtrl::Awake() {
    _character = Ref<HeroCharacter>(gameObject().GetComponent<HeroCharacter>());
    LineRenderer* line = gameObject().GetComponent<LineRenderer>();
    // Only a line added here gets these settings; one already on the object keeps its own width,
    // loop and point count.
    if (!line) {
        line = gameObject().AddComponent<LineRenderer>();
        line->loop = true;
        line->useWorldSpace = true;
        line->SetWidth(LineWidth);
        line->SetPositionCount(pointCnt);
    }
    lineRenderer = Ref<LineRenderer>(line);
}

void DetectionCtrl::Update() {
    HeroCharacter* hero = _character.Get();
    if (!hero) return;
    float atkRange = hero->attribute ? hero->attribute->RealAtkRange : 0;
    float radius = 0;
    auto& weapons = CharacterLinks::Of(gameObject().world()).weapons;
    if (weapons.AutoWeaponRanges) {
        // Ranges and bonuses count in ten-thousandths. A weaponRange of 30000 with atkRange 1000
        // and additionRange 1000 gives (1 + 0.2) * 3 = 3.6 world units.
        for (const AutoWeaponRange& w : weapons.AutoWeaponRanges(*hero))
            radius = std::max(radius, (1 + (atkRange + w.additionRange) / 10000.0f) *
                                          static_cast<float>(w.weaponRange) / 10000.0f);
    }
    _radius = radius;
    // The character is on this object: its damage node is this object's "DamageTrigger", else the
    // object itself.
    Vec2 centre = hero->DamageNode()->position().xy();
    int count = std::max(pointCnt, 0);
    // The sines and cosines depend only on the point count, so they are worked out again only when
    // it changes.
    if (_unitCircle.size() != static_cast<size_t>(count)) {
        _unitCircle.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            float theta = 360.0f / static_cast<float>(count) * static_cast<float>(i) * kDeg2Rad;
            _unitCircle[static_cast<size_t>(i)] = Vec2(std::cos(theta), std::sin(theta));
        }
    }
    _points.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < _points.size(); ++i) _points[i] = Vec3(centre + _unitCircle[i] * radius, 0);
    // Copied into the line's own list, which keeps its room from frame to frame.
    if (LineRenderer* line = lineRenderer.Get()) line->positions = _points;
}

void DetectionCtrl::Register() {
    ComponentRegistry::Instance()
        .Register<DetectionCtrl>("DetectionCtrl")
        .Field("LineWidth", &DetectionCtrl::LineWidth)
        .Field("pointCnt", &DetectionCtrl::pointCnt);
}

}  // namespace cb
