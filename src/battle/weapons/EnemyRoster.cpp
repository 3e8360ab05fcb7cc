#include "battle/weapons/EnemyRoster.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"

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

// The character's aim node as HeroCharacter::DamageNode() answers it now. That answer depends on
// the character's children only, and a child that is destroyed or moved away changes them first,
// so the node kept with the children version it was found under is the answer while they match.
Transform* AimOf(EnemyRoster::Entry& entry, HeroCharacter& c) {
    const uint32_t children = entry.child->childrenVersion();
    if (entry.aim && entry.aimChildren == children) return entry.aim;
    Transform* node = c.DamageNode();
    if (entry.character) {  // a late-found character is looked up again every time: nothing is kept
        entry.aim = node;
        entry.aimChildren = children;
    }
    return node;
}
}  // namespace

std::vector<EnemyRoster::Entry>& EnemyRoster::Entries(Transform& enemiesRoot) {
    Cache& cache = TheCache();
    if (cache.rootId == enemiesRoot.InstanceId() && cache.childrenVersion == enemiesRoot.childrenVersion())
        return cache.entries;
    cache.rootId = enemiesRoot.InstanceId();
    cache.childrenVersion = enemiesRoot.childrenVersion();
    cache.entries.clear();
    cache.entries.reserve(enemiesRoot.childCount());
    for (Transform* child : enemiesRoot.children())
        cache.entries.push_back({child, child->gameObject().GetComponent<HeroCharacter>(), nullptr, 0});
    return cache.entries;
}

const std::vector<EnemyRoster::Entry>& EnemyRoster::Of(Transform& enemiesRoot) {
    return Entries(enemiesRoot);
}

HeroCharacter* EnemyRoster::LateCharacterOf(const Entry& entry) {
    return entry.child->gameObject().GetComponent<HeroCharacter>();
}

Transform* EnemyRoster::EmitterTarget(Transform& enemiesRoot, Vec2 start, Vec2 owner, float range,
                                      int64_t unique) {
    Transform* target = nullptr;
    float targetToOwner = 0;
    for (Entry& entry : Entries(enemiesRoot)) {
        HeroCharacter* c = CharacterOf(entry);
        // A crowd keeps its dying for a while: those in their death state go first (the state is
        // read beside the Unique); the health's death is asked only of a candidate.
        if (!c || c->State == HeroCharacterState::DEATH) continue;
        Transform* node = AimOf(entry, *c);
        const Vec2 p = node->position().xy();
        const float d = Vec2::Distance(p, start);
        // Then the distance: most of a crowd is too far to matter, and those are left without
        // reading anything more of them.
        if (target ? !(d < targetToOwner) : !(d <= range)) continue;
        if (c->Unique == unique) continue;
        HeroHealth* health = c->Health();
        if (health && health->Dead()) continue;
        target = node;
        targetToOwner = Vec2::Distance(p, owner);
    }
    return target;
}

Transform* EnemyRoster::NearestOther(Transform& enemiesRoot, Vec2 from, int64_t unique) {
    Transform* candidate = nullptr;
    float best = 0;
    for (Entry& entry : Entries(enemiesRoot)) {
        const float d = Vec2::Distance(entry.child->position().xy(), from);
        if (candidate && !(d < best)) continue;
        HeroCharacter* c = CharacterOf(entry);
        if (!c || c->Unique == unique) continue;
        candidate = entry.child;
        best = d;
    }
    return candidate;
}

}  // namespace cb
