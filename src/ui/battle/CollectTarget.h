// Where the gold collected at a wave's end flies: the world point under the crystal box button's
// drawn rectangle centre, as the battle camera shows the world behind the UI canvas.
#pragma once

#include <functional>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class GameObject;

// Asks the button's laid-out rectangle each time it is called; empty while the button is not on a
// shown canvas. `camera` is the battle's main camera node (its "virtualcamera" child follows the
// hero); without one the main camera is used.
std::function<std::optional<Vec3>()> CollectTargetOf(Ref<GameObject> button, Ref<GameObject> camera);

}  // namespace cb
