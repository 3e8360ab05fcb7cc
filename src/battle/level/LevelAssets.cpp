/*
 * Picks the instancing route by what is running, manager first; a null from the manager is final,
 * and the engine is not tried after it.
 */
#include "battle/level/LevelAssets.h"

#include "config/ResourceManager.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"

namespace cb {

GameObject* LoadLevelAsset(std::string_view name, Transform* parent) {
    if (ResourceManager* rm = ResourceManager::Instance()) return rm->InstancePrefab(name, parent);
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Errorf("No engine to instance '{}'", name);
        return nullptr;
    }
    return engine->Instantiate(name, parent);
}

}  // namespace cb
