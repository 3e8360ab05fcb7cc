// The battle manager's spawn schedule: waves' monster groups, spawn positions, the warnings and
// monster creation.
#include <algorithm>
#include <string>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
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

// Merges this wave's rows into refreshInfos, on top of what is already there. Two rows with
// StartTime 3000 become one entry holding the monsters of both.
void HeroLevelManager::LoadRefreshConfigNew() {
    HeroDataManager* dm = HeroDataManager::Instance();
    if (!dm) return;
    for (const MonsterGroup& row : dm->GetLevelRefreshConfig()) {
        if (row.Wave != wave) continue;
        const float startTime = static_cast<float>(row.StartTime);
        // Exact float comparison works here, as both sides are the same cast of a StartTime.
        auto it = std::find_if(refreshInfos.begin(), refreshInfos.end(),
                               [&](const RefreshInfo& r) { return r.refreshSec == startTime; });
        RefreshInfo fresh;
        RefreshInfo& step = it != refreshInfos.end() ? *it : fresh;
        if (it == refreshInfos.end()) step.refreshSec = startTime;
        for (auto [id, cnt] : ParseMonsterList(row)) {
            RefreshMonsterInfo info;
            info.monsterID = id;
            info.cnt = static_cast<int32_t>(cnt);
            info.intervalSec = static_cast<float>(row.IntervalTime) / 1000.0f;
            info.lastRefreshSec = 0;
            if (row.IntervalTime == -1)
                step.onceMonsters.push_back(info);
            else
                step.monsters.push_back(info);
        }
        // Pushed last, since step refers to fresh until here. A row without a usable piece still
        // adds an entry, which takes over as CurrentRefresh when due and ends the groups before
        // it.
        if (it == refreshInfos.end()) refreshInfos.push_back(std::move(fresh));
    }
    // CheckRefresh looks only at the front entry, so the earliest must stand first.
    std::stable_sort(refreshInfos.begin(), refreshInfos.end(),
                     [](const RefreshInfo& a, const RefreshInfo& b) { return a.refreshSec < b.refreshSec; });
}

// curSec is in seconds and refreshSec in thousandths, so 3000 is reached at 3.0. If two entries
// are due, the first queues its groups in this call and the second takes over in the next.
void HeroLevelManager::CheckRefresh(float curSec) {
    if (!refreshInfos.empty() && curSec >= refreshInfos.front().refreshSec / 1000.0f) {
        CurrentRefresh = std::move(refreshInfos.front());
        refreshInfos.erase(refreshInfos.begin());
    }
    if (!CurrentRefresh) return;
    for (RefreshMonsterInfo& info : CurrentRefresh->onceMonsters) QueueSpawns(info);
    // Emptied so the next call does not queue them again; the repeating groups stay.
    CurrentRefresh->onceMonsters.clear();
    for (RefreshMonsterInfo& info : CurrentRefresh->monsters) {
        if (info.lastRefreshSec == 0 || curSec >= info.lastRefreshSec + info.intervalSec) {
            QueueSpawns(info);
            info.lastRefreshSec = curSec;
        }
    }
}

// Positions are found once per call, so a group gathers around one random centre. Each chosen
// position is then removed, so no two of its monsters share one.
void HeroLevelManager::QueueSpawns(RefreshMonsterInfo& info) {
    std::vector<Vec2> positions = FindRefreshMonsterPos();
    for (int32_t k = 0; k < info.cnt; ++k) {
        if (positions.empty()) {
            RepeatedLog::Error("None Position for Refresh Monster");
            continue;
        }
        // The result is used as an index directly, so this relies on Random leaving out its upper
        // bound.
        const int32_t index = Util::Random(0, static_cast<int32_t>(positions.size()));
        refreshNodes.push_back({positions[static_cast<size_t>(index)], static_cast<int32_t>(info.monsterID)});
        positions.erase(positions.begin() + index);
    }
}

// The first pass over the tiles gathers possible centres, the second the walkable tiles within
// REFRESH_POINT_RADIUS of the one drawn. Only the first tests the distance to the hero.
std::vector<Vec2> HeroLevelManager::FindRefreshMonsterPos() {
    std::vector<Vec2> result;
    if (!tiles) return result;
    const Vec3 lb = left_bottom.WorldPosition();
    const Vec3 rt = right_top.WorldPosition();
    // Strict on all four sides: a tile exactly on the border is left out.
    auto inside = [&](const Vec3& p) { return p.x > lb.x && p.y > lb.y && p.x < rt.x && p.y < rt.y; };
    const Const& c = GameConst();
    const HeroCharacter* hero = _character.Get();
    // Without a hero the zero position is never used, as the distance test checks hero first.
    const Vec2 heroPos = hero ? hero->transform().position().xy() : Vec2{};

    std::vector<Vec2> centres;
    for (const auto& column : *tiles)
        for (const MyTile& t : column) {
            if (!t.IsWalkable()) continue;
            const Vec3 p = t.WorldPosition();
            if (!inside(p)) continue;
            if (hero && Vec2::Distance(p.xy(), heroPos) < c.REFRESH_PLAYER_RADIUS) continue;
            centres.push_back(p.xy());
        }
    if (centres.empty()) return result;
    const Vec2 centre = centres[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(centres.size())))];
    for (const auto& column : *tiles)
        for (const MyTile& t : column) {
            if (!t.IsWalkable()) continue;
            const Vec3 p = t.WorldPosition();
            if (!inside(p)) continue;
            if (Vec2::Distance(p.xy(), centre) <= c.REFRESH_POINT_RADIUS) result.push_back(p.xy());
        }
    return result;
}

void HeroLevelManager::CreateRefreshNotice(int32_t monsterId, Vec2 position) {
    RefreshNotice* notice = nullptr;
    while (!RefreshNoticePool.empty() && !notice) {
        notice = RefreshNoticePool.front();
        RefreshNoticePool.pop_front();
    }
    if (!notice) {
        // Growing the vector moves the unique_ptrs, not the warnings, so the plain pointers in the
        // other lists stay valid.
        _notices.push_back(std::make_unique<RefreshNotice>());
        notice = _notices.back().get();
    }
    Transform* parent = Level ? &Level->transform() : nullptr;
    notice->Init(monsterId, position, parent);
    Ref<HeroLevelManager> self(this);
    // Both callbacks test a Ref instead of holding a bare this, so a call after the manager is
    // gone does nothing.
    notice->Recovery = [self](RefreshNotice& n) {
        if (self) self->RecoveryRefreshNotice(n);
    };
    notice->CreateMonster = [self](Vec2 pos, int32_t id) {
        if (self) self->CreateMonster(pos, id);
    };
    RefreshNotices.push_back(notice);
}

// Only marks the warning: erasing it here could change RefreshNotices while it is being walked.
void HeroLevelManager::RecoveryRefreshNotice(RefreshNotice& notice) {
    RefreshNoticeRemoveList.push_back(&notice);
}

void HeroLevelManager::RecoveryRefreshNotices() {
    for (RefreshNotice* n : RefreshNoticeRemoveList) {
        auto it = std::find(RefreshNotices.begin(), RefreshNotices.end(), n);
        // A warning marked twice is found only the first time, so it enters the pool once.
        if (it == RefreshNotices.end()) continue;
        RefreshNotices.erase(it);
        RefreshNoticePool.push_back(n);
    }
    RefreshNoticeRemoveList.clear();
}

void HeroLevelManager::ClearRefreshNotices() {
    refreshNodes.clear();
    // EndEarly runs over a copy, so the walk does not depend on RefreshNotices staying unchanged.
    std::vector<RefreshNotice*> active = RefreshNotices;
    for (RefreshNotice* n : active) n->EndEarly();
    RecoveryRefreshNotices();
}

HeroCharacter* HeroLevelManager::CreateMonster(Vec2 position, int32_t monsterId) {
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
        // The instance already exists at this point, so it is destroyed rather than left behind
        // without a HeroCharacter.
        Destroy(obj);
        return nullptr;
    }
    // Init runs with RoleID already set. The position is written after Init, so it has the last
    // word, and listeners of the event find the monster in place.
    monster->RoleID = monsterId;
    monster->Init();
    obj->transform().SetPosition(Vec3(position, 0));
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshMonster, Ref<HeroCharacter>(monster));
    return monster;
}

}  // namespace cb
