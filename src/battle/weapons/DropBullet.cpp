/*
 * Adds frame time to colliderPassed while BaseUpdate returns true, without moving.
 */
#include "battle/weapons/DropBullet.h"

#include "platform/time/Time.h"

namespace cb {

void DropBullet::OnUpdate() {
    if (!BaseUpdate()) return;
    colliderPassed += Time::deltaTime();
}

}  // namespace cb
