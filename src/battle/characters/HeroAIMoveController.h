// A monster's movement: chasing monsters approach the hero, stop inside their stop distance and
// back away when the hero comes too near; wandering monsters (MovAI 2) walk between random
// walkable tiles with a random wait between walks. Monsters walk in straight lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/characters/HeroMovement.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
struct WanderGrid;

class HeroAIMoveController : public Component {
public:
    Ref<HeroMovement> movement;                    // found on first use
    int32_t AI_Type = 1;                           // 2: wandering; other: chasing
    std::shared_ptr<const WanderGrid> pathfinder;  // the level grid, found once when created
    Ref<GameObject> Target;                        // the hero, or empty when the hero is dead
    Vec2 TargetPos;
    float NearDis = 0, FarDis = 0, StopDis = 0;  // world units
    float LastRandomTime = 0, RandomInterval = 0;
    Vec3 RandomPos;
    std::string param;  // the raw MovAIValue of a wandering monster
    std::vector<Vec2> _path;

    // A wandering monster turned IDLE: a new wait and a new wander point.
    void RefreshRandomState();
    // A random walkable tile inside the playing area between the two radii (inclusive) from the
    // monster; the monster's position without a grid; the current wander point when none fits.
    Vec3 GetMovePos(float min_radio, float max_radio);

    bool IsForward() const { return isForward; }

    void Awake() override;
    void Update() override;

    static void Register();

private:
    HeroMovement* Movement() {
        if (HeroMovement* m = movement.Get()) return m;
        return FindMovement();
    }
    HeroMovement* FindMovement();
    HeroCharacter* Character();  // the character on the same object, found on first use
    // `unit` is dir.Normalized(); `position` the monster's current one.
    void SetSegment(HeroMovement* m, Vec2 position, Vec2 dir, Vec2 unit, Vec2 end);

    Ref<HeroCharacter> _character;
    std::vector<Vec2> _candidates;  // GetMovePos's tiles, kept to spare an allocation per choice
    Vec2 _dir;
    bool isForward = false;
};

}  // namespace cb
