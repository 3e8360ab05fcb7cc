// The hero's attack-range circle: a closed line around the hero's "DamageTrigger" whose radius is
// the reach of the hero's farthest auto weapon.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
class LineRenderer;

class DetectionCtrl : public Component {
public:
    Ref<LineRenderer> lineRenderer;  // a closed line, added when the object has none
    float LineWidth = 0.1f;
    int32_t pointCnt = 50;

    // The line's points (world, z 0), recomputed every frame.
    const std::vector<Vec3>& Points() const { return _points; }
    float Radius() const { return _radius; }

    void Awake() override;
    void Update() override;

    static void Register();

private:
    Ref<HeroCharacter> _character;
    std::vector<Vec3> _points;
    std::vector<Vec2> _unitCircle;  // (cos, sin) of each point's angle, for the current point count
    float _radius = 0;
};

}  // namespace cb
