// The battle's live projectiles in the order they were fired. Adding, retiring and looking one up
// are O(1): each live projectile carries the place of its slot; a retired slot stays marked until
// the next compaction, which keeps the order of the others, waits until a quarter of the slots are
// marked and is put off while a frame pass walks the list. A retired projectile's object is
// destroyed (after a short delay) at the next pass.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "battle/level/BulletBase.h"

namespace cb {

class ProjectileRegistry {
public:
    // Registers a projectile (once; none and one already registered are ignored). A projectile
    // belongs to one registry at a time.
    void Add(std::shared_ptr<BulletBase> b);
    // Retires a registered projectile: it leaves the live list and its object goes at the next pass.
    void Retire(BulletBase* b);
    // Retires every projectile and destroys their objects now.
    void Clear();
    // The frame pass: removes retired projectiles' objects, then updates the live ones in order
    // (projectiles added during the pass are reached in it).
    void Update();

    size_t LiveCount() const { return _live; }
    size_t RetiredCount() const { return _retired.size(); }
    bool Has(const BulletBase* b) const;

private:
    struct Entry {
        std::shared_ptr<BulletBase> bullet;
        bool retired = false;
    };

    void Compact();
    void DestroyRetired();
    // The live entry of `b`, or null.
    Entry* LiveEntry(const BulletBase* b);

    std::vector<Entry> _entries;  // in the order added
    size_t _live = 0;
    std::vector<std::shared_ptr<BulletBase>> _retired;  // objects still to remove
    // Projectiles let go while a pass walks the list (a clear), held until the pass is over.
    std::vector<std::shared_ptr<BulletBase>> _parked;
    int _passDepth = 0;
    bool _needsCompaction = false;
};

}  // namespace cb
