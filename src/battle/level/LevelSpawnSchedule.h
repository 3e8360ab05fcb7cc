// The spawn schedule of the running wave: the wave's monster groups by start time (refresh infos),
// the spawn positions they queue, the warnings shown where a monster is about to appear (pooled;
// at most one new warning per frame) and the creation of the monster once its warning is over.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "battle/level/RefreshInfo.h"
#include "pathgrid/MyTile.h"
#include "platform/core/Math.h"

namespace cb {

class HeroCharacter;
class RefreshNotice;
class Transform;

// Where monsters may appear: the walkable tiles strictly inside the corners, away from the hero.
struct SpawnArea {
    const TileArray* tiles = nullptr;  // none: no positions
    Vec3 leftBottom, rightTop;
    std::optional<Vec2> hero;  // the hero's position, when there is one
};

class LevelSpawnSchedule {
public:
    LevelSpawnSchedule();
    ~LevelSpawnSchedule();
    LevelSpawnSchedule(const LevelSpawnSchedule&) = delete;
    LevelSpawnSchedule& operator=(const LevelSpawnSchedule&) = delete;

    // Adds the MonsterGroup rows of `wave` to the schedule, merged by start time and sorted by it.
    void Load(int32_t wave);
    // Starts the next step once the clock reaches it and queues the spawns due at `curSec`.
    void Check(float curSec, const SpawnArea& area);
    // Spawn positions of one group: the walkable tiles around one random centre.
    std::vector<Vec2> FindPositions(const SpawnArea& area) const;
    // One running frame: the schedule at `curSec`, the warnings' clocks, the recycling and at most
    // one new warning (under `parent`).
    void Step(float curSec, float deltaTime, const SpawnArea& area, Transform* parent);

    // Shows a warning for `monsterId` at `position` (a pooled one when there is one).
    void CreateNotice(int32_t monsterId, Vec2 position, Transform* parent);
    // Marks a warning for recycling; the next RecycleNotices puts it back into the pool.
    void RecycleNotice(RefreshNotice& notice);
    void RecycleNotices();
    // Empties the queue of spawn positions and ends every warning without a monster.
    void ClearNotices();
    // Creates a monster at `position`; returns it (none when its row or template is missing).
    static HeroCharacter* CreateMonster(Vec2 position, int32_t monsterId);

    const std::vector<RefreshInfo>& Steps() const { return _steps; }
    const std::optional<RefreshInfo>& CurrentStep() const { return _current; }
    const std::deque<RefreshNode>& QueuedSpawns() const { return _queue; }
    void QueueSpawn(RefreshNode node) { _queue.push_back(node); }
    void DropQueuedSpawns() { _queue.clear(); }
    const std::vector<RefreshNotice*>& ActiveNotices() const { return _active; }
    const std::deque<RefreshNotice*>& IdleNotices() const { return _idle; }

private:
    void QueueSpawns(RefreshMonsterInfo& info, const SpawnArea& area);

    std::vector<RefreshInfo> _steps;      // waiting, by start time
    std::optional<RefreshInfo> _current;  // the step in force
    std::deque<RefreshNode> _queue;       // spawn positions waiting for a warning
    std::vector<RefreshNotice*> _active;
    std::deque<RefreshNotice*> _idle;
    std::vector<RefreshNotice*> _recycled;
    std::vector<std::unique_ptr<RefreshNotice>> _notices;  // every warning ever made (pooled)
};

}  // namespace cb
