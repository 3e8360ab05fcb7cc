/*
 * Runs one spawn warning: Init shows it, Update counts up to the notice time and then reports the
 * spot for a monster, and both Update and EndEarly finish by handing the notice to Recovery.
 */
#include "battle/level/RefreshNotice.h"

#include "battle/level/LevelAssets.h"
#include "platform/core/Transform.h"

namespace cb {

void RefreshNotice::Init(int32_t monsterId, Vec2 position, Transform* parent) {
    MonsterId = monsterId;
    Position = position;
    if (!Anim) Anim = Ref<GameObject>(LoadLevelAsset(kTemplate, parent));
    if (GameObject* anim = Anim.Get()) {
        anim->transform().SetPosition(Vec3(position, 0));
        anim->SetActive(true);
    }
    TotalSec = 0;
}

void RefreshNotice::Update(float deltaTime, float noticeSeconds) {
    TotalSec += deltaTime;
    if (TotalSec < noticeSeconds) return;
    Vec2 pos = Position;
    if (GameObject* anim = Anim.Get()) {
        // The visual's current position wins over the stored one, which serves only when there is
        // no visual.
        pos = anim->transform().position().xy();
        anim->SetActive(false);
    }
    if (CreateMonster) CreateMonster(pos, MonsterId);
    if (Recovery) Recovery(*this);
}

void RefreshNotice::EndEarly() {
    if (GameObject* anim = Anim.Get()) anim->SetActive(false);
    if (Recovery) Recovery(*this);
}

}  // namespace cb
