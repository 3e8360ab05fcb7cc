/*
 * Drives a wave's monster spawns from configured rows to live monsters. Load turns rows into steps
 * sorted by start time. Step, meant for each running frame, lets Check take the step that is due
 * and fill _queue with positions, advances the active warnings, then turns one queued position
 * into a warning. A warning gets a CreateMonster callback for its monster and a Recovery callback
 * that only marks it, until RecycleNotices moves it to the idle pool. _notices owns the warnings,
 * and the other lists hold plain pointers to them.
 */
#include "battle/level/LevelSpawnSchedule.h"

#include <algorithm>
#include <string>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/LevelAssets.h"
#include "battle/level/RefreshNotice.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {

namespace {

// "id_count" pieces joined by "|"; pieces that are not two integers are skipped (logged).
std::vector<IdCount> ParseMonsterList(const MonsterGroup& row) {
    return ReadIdCounts(row.Monster, {"MonsterGroup", row.ID, "Monster"});
}

}  // namespace

// Defined here, where RefreshNotice is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
LevelSpawnSchedule::LevelSpawnSchedule() = default;
LevelSpawnSchedule::~LevelSpawnSchedule() = default;

// Adds to the steps already waiting rather than replacing them. refreshSec keeps StartTime in
// thousandths of a second and Check divides it, so 5000 falls due at 5.0. Rows with an equal start
// share one step.
void LevelSpawnSchedule::Load(int32_t wave) {
    HeroDataManager* dm = HeroDataManager::Instance();
    if (!dm) return;
    for (const MonsterGroup& row : dm->GetLevelRefreshConfig()) {
        if (row.Wave != wave) continue;
        const float startTime = static_cast<float>(row.StartTime);
        auto it = std::find_if(_steps.begin(), _steps.end(),
                               [&](const RefreshInfo& r) { return r.refreshSec == startTime; });
        RefreshInfo fresh;
        RefreshInfo& step = it != _steps.end() ? *it : fresh;
        if (it == _steps.end()) step.refreshSec = startTime;
        for (auto [id, cnt] : ParseMonsterList(row)) {
            RefreshMonsterInfo info;
            info.monsterID = id;
            info.cnt = static_cast<int32_t>(cnt);
            info.intervalSec = static_cast<float>(row.IntervalTime) / 1000.0f;
            info.lastRefreshSec = 0;
            // An interval of -1 marks a group that spawns once; the others repeat, 2500 meaning
            // every 2.5 seconds.
            if (row.IntervalTime == -1)
                step.onceMonsters.push_back(info);
            else
                step.monsters.push_back(info);
        }
        if (it == _steps.end()) _steps.push_back(std::move(fresh));
    }
    std::stable_sort(_steps.begin(), _steps.end(),
                     [](const RefreshInfo& a, const RefreshInfo& b) { return a.refreshSec < b.refreshSec; });
}

// Takes at most one step per call, and the new step replaces the current one, ending its repeating
// groups. After the last step, the current one keeps repeating.
void LevelSpawnSchedule::Check(float curSec, const SpawnArea& area) {
    if (!_steps.empty() && curSec >= _steps.front().refreshSec / 1000.0f) {
        _current = std::move(_steps.front());
        _steps.erase(_steps.begin());
    }
    if (!_current) return;
    for (RefreshMonsterInfo& info : _current->onceMonsters) QueueSpawns(info, area);
    _current->onceMonsters.clear();
    for (RefreshMonsterInfo& info : _current->monsters) {
        // Zero means not spawned yet, so a group spawns on its first check. The next time counts
        // from the actual spawn: interval 2.5 and a spawn at 5.1 give 7.6.
        if (info.lastRefreshSec == 0 || curSec >= info.lastRefreshSec + info.intervalSec) {
            QueueSpawns(info, area);
            info.lastRefreshSec = curSec;
        }
    }
}

void LevelSpawnSchedule::QueueSpawns(RefreshMonsterInfo& info, const SpawnArea& area) {
    std::vector<Vec2> positions = FindPositions(area);
    // Each position is used once per group: with cnt 5 and three positions, three spawns are
    // queued and two are logged as failed.
    for (int32_t k = 0; k < info.cnt; ++k) {
        if (positions.empty()) {
            RepeatedLog::Error("None Position for Refresh Monster");
            continue;
        }
        const int32_t index = Util::Random(0, static_cast<int32_t>(positions.size()));
        _queue.push_back({positions[static_cast<size_t>(index)], static_cast<int32_t>(info.monsterID)});
        positions.erase(positions.begin() + index);
    }
}

// The hero's radius limits the choice of centre only. With a player radius of 5 and a point radius
// of 2, a tile 3 away from the hero can still be returned. The result is empty without tiles or
// when no centre qualifies.
std::vector<Vec2> LevelSpawnSchedule::FindPositions(const SpawnArea& area) const {
    std::vector<Vec2> result;
    if (!area.tiles) return result;
    const Vec3 lb = area.leftBottom;
    const Vec3 rt = area.rightTop;
    auto inside = [&](const Vec3& p) { return p.x > lb.x && p.y > lb.y && p.x < rt.x && p.y < rt.y; };
    const Const& c = GameConst();

    std::vector<Vec2> centres;
    for (const auto& column : *area.tiles)
        for (const MyTile& t : column) {
            if (!t.IsWalkable()) continue;
            const Vec3 p = t.WorldPosition();
            if (!inside(p)) continue;
            if (area.hero && Vec2::Distance(p.xy(), *area.hero) < c.REFRESH_PLAYER_RADIUS) continue;
            centres.push_back(p.xy());
        }
    if (centres.empty()) return result;
    const Vec2 centre = centres[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(centres.size())))];
    for (const auto& column : *area.tiles)
        for (const MyTile& t : column) {
            if (!t.IsWalkable()) continue;
            const Vec3 p = t.WorldPosition();
            if (!inside(p)) continue;
            if (Vec2::Distance(p.xy(), centre) <= c.REFRESH_POINT_RADIUS) result.push_back(p.xy());
        }
    return result;
}

void LevelSpawnSchedule::Step(float curSec, float deltaTime, const SpawnArea& area, Transform* parent) {
    Check(curSec, area);
    const float noticeSeconds = GameConst().REFRESH_NOTICE_SECOND;
    // A copy, so changes to _active during an update cannot upset the walk.
    std::vector<RefreshNotice*> active = _active;
    for (RefreshNotice* n : active) n->Update(deltaTime, noticeSeconds);
    // Done before the new warning is made, so one that ended in this frame can be reused at once.
    RecycleNotices();
    if (!_queue.empty()) {
        RefreshNode node = _queue.front();
        _queue.pop_front();
        CreateNotice(node.MonsterId, node.pos, parent);
    }
}

void LevelSpawnSchedule::CreateNotice(int32_t monsterId, Vec2 position, Transform* parent) {
    RefreshNotice* notice = nullptr;
    while (!_idle.empty() && !notice) {
        notice = _idle.front();
        _idle.pop_front();
    }
    if (!notice) {
        _notices.push_back(std::make_unique<RefreshNotice>());
        notice = _notices.back().get();
    }
    notice->Init(monsterId, position, parent);
    // The warnings belong to this schedule and are driven only by it, so they never outlive it.
    notice->Recovery = [this](RefreshNotice& n) { RecycleNotice(n); };
    notice->CreateMonster = [](Vec2 pos, int32_t id) { CreateMonster(pos, id); };
    _active.push_back(notice);
}

void LevelSpawnSchedule::RecycleNotice(RefreshNotice& notice) {
    _recycled.push_back(&notice);
}

void LevelSpawnSchedule::RecycleNotices() {
    for (RefreshNotice* n : _recycled) {
        auto it = std::find(_active.begin(), _active.end(), n);
        if (it == _active.end()) continue;
        _active.erase(it);
        _idle.push_back(n);
    }
    _recycled.clear();
}

// Leaves _steps and _current alone, so a later Check can queue spawns again.
void LevelSpawnSchedule::ClearNotices() {
    _queue.clear();
    std::vector<RefreshNotice*> active = _active;
    for (RefreshNotice* n : active) n->EndEarly();
    RecycleNotices();
}

HeroCharacter* LevelSpawnSchedule::CreateMonster(Vec2 position, int32_t monsterId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* row = dm ? dm->GetMonsterConfig(monsterId) : nullptr;
    if (!row) {
        RepeatedLog::Errorf("No Monster row {}; the monster is not created", monsterId);
        return nullptr;
    }
    GameObject* obj = LoadLevelAsset(row->Prefab);
    if (!obj) {
        RepeatedLog::Errorf("Monster template '{}' could not be instanced", row->Prefab);
        return nullptr;
    }
    HeroCharacter* monster = obj->GetComponent<HeroCharacter>();
    if (!monster) {
        RepeatedLog::Errorf("Monster template '{}' has no HeroCharacter", row->Prefab);
        Destroy(obj);
        return nullptr;
    }
    // RoleID is in place before Init runs, and the event comes last, so listeners get a monster
    // already initialised and placed.
    monster->RoleID = monsterId;
    monster->Init();
    obj->transform().SetPosition(Vec3(position, 0));
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshMonster, Ref<HeroCharacter>(monster));
    return monster;
}

}  // namespace cb
