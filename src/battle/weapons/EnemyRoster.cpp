#include "battle/weapons/EnemyRoster.h"

#include "battle/characters/HeroCharacter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace cb {

namespace {
struct Cache {
    uint64_t rootId = 0;  // the enemies node it was built for (ids are never reused)
    uint32_t childrenVersion = 0;
    std::vector<EnemyRoster::Entry> entries;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}
}  // namespace

const std::vector<EnemyRoster::Entry>& EnemyRoster::Of(Transform& enemiesRoot) {
    Cache& cache = TheCache();
    if (cache.rootId == enemiesRoot.InstanceId() && cache.childrenVersion == enemiesRoot.childrenVersion())
        return cache.entries;
    cache.rootId = enemiesRoot.InstanceId();
    cache.childrenVersion = enemiesRoot.childrenVersion();
    cache.entries.clear();
    cache.entries.reserve(enemiesRoot.childCount());
    for (Transform* child : enemiesRoot.children())
        cache.entries.push_back({child, child->gameObject().GetComponent<HeroCharacter>()});
    return cache.entries;
}

HeroCharacter* EnemyRoster::LateCharacterOf(const Entry& entry) {
    return entry.child->gameObject().GetComponent<HeroCharacter>();
}

}  // namespace cb
