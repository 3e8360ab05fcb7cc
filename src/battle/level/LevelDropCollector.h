// The battle's dropped items: the weighted choice of what a defeated monster leaves (its DropID
// list), the pools of idle items per reward, the items lying in the level, and their collection at
// a wave's end (they fly to the target, then go back into their pools one per frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace cb {

class DropItem;
class Transform;

class LevelDropCollector {
public:
    // The item a monster of `monsterId` drops, under `parent` (none when its row, the choice or the
    // template gives none). A pooled item of that reward is reused.
    DropItem* Create(int64_t monsterId, Transform* parent);
    // Takes an item out of the level into its reward's pool (hidden).
    void Recover(DropItem& item);
    // The wave-end collection: after a second every item flies to `target()` (none: where it lies),
    // then each is recovered, one per frame; `done` runs at the end. The owner runs the routine.
    Routine Collect(std::function<Transform*()> target, std::function<void()> done);
    // True from the start of a collection until its end (the owner also checks that the routine
    // still runs).
    bool Collecting() const { return _collecting; }

    const std::vector<Ref<DropItem>>& Items() const { return _items; }
    size_t IdleCount(int64_t rewardId) const;

private:
    Routine CollectProcess(std::function<Transform*()> target, std::function<void()> done);

    std::map<int64_t, std::deque<Ref<DropItem>>> _pools;  // reward id → idle items
    std::vector<Ref<DropItem>> _items;                    // in the level, in the order dropped
    bool _collecting = false;
};

}  // namespace cb
