#include "battle/characters/HeroAIMoveController.h"

#include <cmath>
#include <cstdlib>

#include "app/Util.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

constexpr int32_t kWandering = 2;
// Below this a float's square may round to zero.
constexpr float kVanishingSquare = 1e-18f;

}  // namespace

void HeroAIMoveController::Awake() {
    auto& level = CharacterLinks::Of(gameObject().world()).level;
    if (!pathfinder && level.Grid) pathfinder = level.Grid();
}

HeroMovement* HeroAIMoveController::FindMovement() {
    movement = Ref<HeroMovement>(gameObject().GetComponent<HeroMovement>());
    return movement.Get();
}

HeroCharacter* HeroAIMoveController::Character() {
    if (HeroCharacter* c = _character.Get()) return c;
    _character = Ref<HeroCharacter>(gameObject().GetComponent<HeroCharacter>());
    return _character.Get();
}

void HeroAIMoveController::SetSegment(HeroMovement* m, Vec2 position, Vec2 dir, Vec2 unit, Vec2 end) {
    _dir = dir;
    if (m) m->SetUnitFrom(position, unit, end);
}

void HeroAIMoveController::Update() {
    // The target.
    HeroCharacter* hero = HeroCharacter::Hero();
    GameObject* target = hero && !hero->IsDead() ? &hero->gameObject() : nullptr;
    Target = Ref<GameObject>(target);

    // This frame's point, when there is one, becomes the path.
    bool gathered = false;
    Vec2 point;
    if (pathfinder) {
        if (AI_Type == kWandering) {
            if (static_cast<float>(Time::time()) - LastRandomTime >= RandomInterval) {
                point = RandomPos.xy();
                gathered = true;
            }
        } else if (target) {
            point = target->transform().position().xy();
            gathered = true;
        }
    }

    // Move.
    HeroMovement* m = Movement();
    const Vec2 position = transform().position().xy();
    if (gathered) {
        _path.clear();
        TargetPos = point;
    } else if (!_path.empty()) {
        TargetPos = _path.front();
        _path.erase(_path.begin());
    } else {
        SetSegment(m, position, Vec2{}, Vec2{}, position);
        return;
    }
    const Vec2 d = TargetPos - position;
    const float c = d.Magnitude();
    const Vec2 n = c > 1e-5f ? Vec2{d.x / c, d.y / c} : Vec2{};  // d.Normalized(), worked out once
    if (AI_Type == kWandering) {
        SetSegment(m, position, d, n, TargetPos);
        // Already standing on the point (spawned there, or no tile fitted the last choice): the change
        // to IDLE that picks the next point cannot come, so pick it now.
        if (n == Vec2{}) {
            HeroCharacter* self = Character();
            if (self && self->State == HeroCharacterState::IDLE) RefreshRandomState();
        }
        return;
    }
    if (c >= FarDis) {
        isForward = true;
        SetSegment(m, position, d, n, TargetPos);  // approach
    }
    if (c <= NearDis) {
        isForward = false;
        // back away by the same distance ((-d).Normalized(): zero stays a plain zero)
        SetSegment(m, position, -d, c > 1e-5f ? -n : Vec2{}, position - d);
    }
    if ((isForward && c <= StopDis) || (!isForward && c >= StopDis)) {
        SetSegment(m, position, d, n, position);            // face the hero
        SetSegment(m, position, Vec2{}, Vec2{}, position);  // and stand
    }
}

void HeroAIMoveController::RefreshRandomState() {
    LastRandomTime = static_cast<float>(Time::time());
    float v[4] = {0, 0, 0, 0};
    size_t start = 0;
    int count = 0;
    while (count < 4) {
        size_t at = param.find('|', start);
        std::string piece = param.substr(start, at == std::string::npos ? std::string::npos : at - start);
        char* end = nullptr;
        v[count++] = static_cast<float>(std::strtod(piece.c_str(), &end));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (count < 4)
        RepeatedLog::Errorf(
            "Wandering monster: MovAIValue \"{}\" needs four numbers; missing ones count as 0", param);
    RandomInterval = Util::Random(v[0] / 1000.0f, v[1] / 1000.0f);
    RandomPos = GetMovePos(v[2] / 10000.0f, v[3] / 10000.0f);
}

Vec3 HeroAIMoveController::GetMovePos(float min_radio, float max_radio) {
    const Vec2 me = transform().position().xy();
    if (!pathfinder) return Vec3(me, 0);
    const WanderGrid& grid = *pathfinder;
    std::vector<Vec2>& candidates = _candidates;  // kept from call to call: no allocation
    candidates.clear();
    for (Vec2 tile : grid.walkable) {
        // Farther than the outer radius along one axis alone: the distance is farther still (the
        // square root of a square gives the number back; a square that would vanish is not trusted).
        const float dx = std::fabs(tile.x - me.x), dy = std::fabs(tile.y - me.y);
        if ((dx > max_radio && dx > kVanishingSquare) || (dy > max_radio && dy > kVanishingSquare)) continue;
        if (!(tile.x > grid.leftBottom.x && tile.x < grid.rightTop.x && tile.y > grid.leftBottom.y &&
              tile.y < grid.rightTop.y))
            continue;
        float distance = Vec2::Distance(tile, me);
        if (distance >= min_radio && distance <= max_radio) candidates.push_back(tile);
    }
    if (candidates.empty()) return RandomPos;
    int32_t index = Util::Random(0, static_cast<int32_t>(candidates.size()));
    return Vec3(candidates[static_cast<size_t>(index)], 0);
}

void HeroAIMoveController::Register() {
    ComponentRegistry::Instance()
        .Register<HeroAIMoveController>("HeroAIMoveController")
        .Field("AI_Type", &HeroAIMoveController::AI_Type)
        .Field("NearDis", &HeroAIMoveController::NearDis)
        .Field("StopDis", &HeroAIMoveController::StopDis)
        .Field("FarDis", &HeroAIMoveController::FarDis)
        .Field("param", &HeroAIMoveController::param);
}

}  // namespace cb
