#include "battle/level/ProjectileRegistry.h"

#include "platform/app/Engine.h"

namespace cb {

namespace {
constexpr float kBulletRemoveDelay = 0.3f;

void RemoveBulletObject(const std::shared_ptr<BulletBase>& b) {
    if (!b) return;
    if (GameObject* obj = b->_bullet.Get()) Destroy(obj, kBulletRemoveDelay);
}
}  // namespace

ProjectileRegistry::Entry* ProjectileRegistry::LiveEntry(const BulletBase* b) {
    return Has(b) ? &_entries[b->_registrySlot] : nullptr;
}

void ProjectileRegistry::Add(std::shared_ptr<BulletBase> b) {
    if (!b || Has(b.get())) return;
    b->_registrySlot = _entries.size();
    _entries.push_back({std::move(b), false});
    ++_live;
}

void ProjectileRegistry::Retire(BulletBase* b) {
    Entry* found = LiveEntry(b);
    if (!found) return;
    Entry& e = *found;
    _retired.push_back(std::move(e.bullet));
    // The slot is left marked (a pass may be walking the list) and dropped by the next compaction,
    // which keeps the order of the others.
    e.retired = true;
    _needsCompaction = true;
    --_live;
}

void ProjectileRegistry::Compact() {
    if (!_needsCompaction || _passDepth > 0) return;
    // A marked slot costs a skipped entry per pass; closing up costs a walk of the list, so it
    // waits until a good share of the slots are marked (a crowd loses a few projectiles a frame).
    if ((_entries.size() - _live) * 4 < _entries.size()) return;
    // Those before the first retired one stay where they are.
    size_t w = 0;
    while (w < _entries.size() && !_entries[w].retired) ++w;
    for (size_t r = w; r < _entries.size(); ++r) {
        if (_entries[r].retired) continue;
        if (w != r) {
            _entries[w] = std::move(_entries[r]);
            _entries[w].bullet->_registrySlot = w;
        }
        ++w;
    }
    _entries.resize(w);
    _needsCompaction = false;
}

bool ProjectileRegistry::Has(const BulletBase* b) const {
    if (!b || b->_registrySlot >= _entries.size()) return false;
    const Entry& e = _entries[b->_registrySlot];
    return !e.retired && e.bullet.get() == b;
}

void ProjectileRegistry::DestroyRetired() {
    for (auto& b : _retired) RemoveBulletObject(b);
    if (_passDepth > 0)
        for (auto& b : _retired) _parked.push_back(std::move(b));
    _retired.clear();
}

void ProjectileRegistry::Clear() {
    for (Entry& e : _entries) {
        if (e.retired) continue;
        RemoveBulletObject(e.bullet);
        if (_passDepth > 0)
            _parked.push_back(std::move(e.bullet));
        else
            e.bullet.reset();
        e.retired = true;
    }
    _live = 0;
    DestroyRetired();
    if (_passDepth > 0) {
        _needsCompaction = true;
    } else {
        _entries.clear();
        _needsCompaction = false;
    }
}

void ProjectileRegistry::Update() {
    DestroyRetired();
    Compact();
    ++_passDepth;
    // Index walk: projectiles added during the pass are appended and reached in this pass; one
    // retired during the pass keeps its slot (marked) until the pass is over, so nothing shifts.
    // A projectile retired or cleared away in its own update stays alive through it: the registry
    // holds it (retired, or parked until the pass is over), so no owner is copied per update.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].retired) continue;
        _entries[i].bullet->OnUpdate();
    }
    --_passDepth;
    if (_passDepth == 0) _parked.clear();
    Compact();
}

}  // namespace cb
