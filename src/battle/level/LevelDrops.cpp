// The battle manager's dropped items: the weighted choice, the pools per reward, and the wave-end
// collection into the gold store.
#include <algorithm>
#include <string>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/level/BattleHost.h"
#include "battle/level/DropItem.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/log/Log.h"

namespace cb {

namespace {

// "rewardId_weight" pairs joined by "|"; broken pieces and negative weights are skipped (logged).
std::vector<IdCount> ParseDropList(const Monster& row) {
    std::vector<IdCount> out = ReadIdCounts(row.DropID, {"Monster", row.ID, "DropID"});
    // Zero weights stay, but a negative one would make the running totals in CreateDropItem fall
    // and break the draw.
    std::erase_if(out, [&](const IdCount& e) {
        if (e.n >= 0) return false;
        Log::Errorf("Monster {}: DropID weight {} of reward {} is negative; it is skipped", row.ID, e.n,
                    e.id);
        return true;
    });
    return out;
}

}  // namespace

// Draws one entry by weight, then reuses or makes its item. A drawn id without a reward row gives
// null; no other entry is tried in its place.
DropItem* HeroLevelManager::CreateDropItem(int64_t MonsterId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* monster = dm ? dm->GetMonsterConfig(MonsterId) : nullptr;
    if (!monster) return nullptr;
    const auto entries = ParseDropList(*monster);
    int64_t total = 0;
    std::vector<int64_t> running;
    for (const auto& e : entries) running.push_back(total += e.n);
    const int64_t r =
        total > 0 ? Util::Random(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))) : 0;
    const BattleReward* reward = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first running total above r wins: weights 5 and 15 give 5 and 20, so 0 to 4 takes
        // the first entry and 5 to 19 the second.
        if (running[i] > r) {
            reward = dm->GetBattleRewardData(static_cast<int32_t>(entries[i].id));
            break;
        }
    }
    if (!reward) return nullptr;

    DropItem* item = nullptr;
    auto pool = _dropItemPool.find(reward->ID);
    // Each idle reference is popped before it is tested, so those whose object is gone leave the
    // pool and the search goes on to the next.
    while (pool != _dropItemPool.end() && !pool->second.empty() && !item) {
        item = pool->second.front().Get();
        pool->second.pop_front();
    }
    if (!item) {
        GameObject* obj = LoadLevelAsset(reward->Prefab, Level ? &Level->transform() : nullptr);
        if (!obj) {
            Log::Errorf("Drop template '{}' could not be instanced", reward->Prefab);
            return nullptr;
        }
        item = obj->GetComponent<DropItem>();
        if (!item) item = obj->AddComponent<DropItem>();
        item->_data = *reward;
    }
    dropItems.emplace_back(item);
    return item;
}

// An item that is not in dropItems is still hidden and pooled, and pooled only once.
void HeroLevelManager::RecoveryDropItem(DropItem& item) {
    auto it = std::find_if(dropItems.begin(), dropItems.end(),
                           [&](const Ref<DropItem>& d) { return d.Get() == &item; });
    if (it != dropItems.end()) dropItems.erase(it);
    item.gameObject().SetActive(false);
    auto& pool = _dropItemPool[item._data.ID];
    if (std::none_of(pool.begin(), pool.end(), [&](const Ref<DropItem>& d) { return d.Get() == &item; }))
        pool.emplace_back(&item);
}

void HeroLevelManager::CollectDropItems() {
    // An earlier run is stopped first; two would drain dropItems side by side and each raise the
    // closing event.
    _collectRoutine.Stop();
    _collecting = true;
    _collectRoutine = StartRoutine(CollectDropItemsProcess());
}

Routine HeroLevelManager::CollectDropItemsProcess() {
    co_await Seconds(1.0);
    Transform* target = collectTarget.Get();
    // The manager's own collectTarget comes first; the host's hook is asked only when that gives
    // none.
    if (!target)
        if (const auto& collectAt = BattleHost::Installed().CollectTarget) target = collectAt(*this);
    // A copy, so the loop holds even if Collected changes dropItems.
    std::vector<Ref<DropItem>> items = dropItems;
    for (auto& ref : items)
        if (DropItem* item = ref.Get()) item->Collected(target);
    const float wait = GameConst().WAIT_FOR_COLLECT_COMPLATE_SEC;
    if (wait > 0) co_await Seconds(wait);
    while (!dropItems.empty()) {
        Ref<DropItem> first = dropItems.front();
        if (DropItem* item = first.Get()) {
            RecoveryDropItem(*item);
        } else {
            // Without this erase the loop would spin forever on the dead front entry. No frame is
            // spent on it.
            dropItems.erase(dropItems.begin());  // its object is gone already
            continue;
        }
        co_await EndOfFrame();
    }
    // The flag drops before the event, so listeners already see the collection as over.
    _collecting = false;
    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, waveSec, wave, WaveCount());
}

}  // namespace cb
