// Instancing the battle's templates by name: through the resource manager when it runs (the game),
// else straight from the engine's template library (tools and tests that set its source).
#pragma once

#include <string_view>

namespace cb {

class GameObject;
class Transform;

GameObject* LoadLevelAsset(std::string_view name, Transform* parent = nullptr);

}  // namespace cb
