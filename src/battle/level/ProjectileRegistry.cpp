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

void ProjectileRegistry::Add(std::shared_ptr<BulletBase> b) {
    if (!b || Has(b.get())) return;
    _index.emplace(b.get(), _entries.size());
    _entries.push_back({std::move(b), false});
    ++_live;
}

void ProjectileRegistry::Retire(BulletBase* b) {
    if (!b) return;
    auto found = _index.find(b);
    if (found == _index.end()) return;
    Entry& e = _entries[found->second];
    _index.erase(found);
    _retired.push_back(std::move(e.bullet));
    // The slot is left marked (a pass may be walking the list) and dropped by the next compaction,
    // which keeps the order of the others.
    e.retired = true;
    _needsCompaction = true;
    --_live;
}

void ProjectileRegistry::Compact() {
    if (!_needsCompaction || _passDepth > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < _entries.size(); ++r) {
        if (_entries[r].retired) continue;
        if (w != r) _entries[w] = std::move(_entries[r]);
        _index[_entries[w].bullet.get()] = w;
        ++w;
    }
    _entries.resize(w);
    _needsCompaction = false;
}

bool ProjectileRegistry::Has(const BulletBase* b) const {
    return b && _index.find(b) != _index.end();
}

void ProjectileRegistry::DestroyRetired() {
    for (auto& b : _retired) RemoveBulletObject(b);
    _retired.clear();
}

void ProjectileRegistry::Clear() {
    for (Entry& e : _entries) {
        if (e.retired) continue;
        RemoveBulletObject(e.bullet);
        e.bullet.reset();
        e.retired = true;
    }
    _index.clear();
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
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].retired) continue;
        std::shared_ptr<BulletBase> keep = _entries[i].bullet;  // alive through its own retirement
        keep->OnUpdate();
    }
    --_passDepth;
    Compact();
}

}  // namespace cb
