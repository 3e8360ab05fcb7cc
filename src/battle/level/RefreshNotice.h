// A spawn warning: marks the spot where a monster will appear for REFRESH_NOTICE_SECOND, then asks
// the battle manager to create it and to recycle the warning. Warnings are pooled by the manager;
// each keeps the visual it instanced the first time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class Transform;

class RefreshNotice {
public:
    static constexpr const char* kTemplate = "RefreshNotice";

    Ref<GameObject> Anim;
    int32_t MonsterId = 0;
    float TotalSec = 0;
    // Where the warning stands (kept also when the visual could not be made).
    Vec2 Position;
    std::function<void(Vec2 position, int32_t monsterId)> CreateMonster;
    std::function<void(RefreshNotice& notice)> Recovery;

    // Starts showing the warning at `position` (instancing the visual under `parent` the first time).
    void Init(int32_t monsterId, Vec2 position, Transform* parent);
    // One running frame: counts up and, once the warning time is over, creates the monster.
    void Update(float deltaTime, float noticeSeconds);
    // Ends the warning without a monster (between waves, at the battle's end).
    void EndEarly();
};

}  // namespace cb
