/*
 * Turns a monster's weighted reward list into an item in the level and later takes it back. Create
 * draws a reward, reuses an idle item from that reward's pool or instances a new one, and lists it
 * in _items. Recover moves it from _items to the pool named by its own _data.ID, and the
 * collection routine drains _items through Recover. References whose object is gone are dropped
 * when Create or the drain meets them.
 */
#include "battle/level/LevelDropCollector.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/level/DropItem.h"
#include "battle/level/LevelAssets.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace cb {

namespace {

// "rewardId_weight" pairs joined by "|"; broken pieces and negative weights are skipped (logged).
std::vector<IdCount> ParseDropList(const Monster& row) {
    std::vector<IdCount> out = ReadIdCounts(row.DropID, {"Monster", row.ID, "DropID"});
    std::erase_if(out, [&](const IdCount& e) {
        if (e.n >= 0) return false;
        Log::Errorf("Monster {}: DropID weight {} of reward {} is negative; it is skipped", row.ID, e.n,
                    e.id);
        return true;
    });
    return out;
}

}  // namespace

DropItem* LevelDropCollector::Create(int64_t monsterId, Transform* parent) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* monster = dm ? dm->GetMonsterConfig(monsterId) : nullptr;
    if (!monster) return nullptr;
    const auto entries = ParseDropList(*monster);
    int64_t total = 0;
    std::vector<int64_t> running;
    // Running totals turn weights into ranges: 10, 0, 30 give 10, 10, 40, so a draw of 9 takes the
    // first entry and 10 the third. A zero weight never wins, and a total of zero drops nothing.
    for (const auto& e : entries) running.push_back(total += e.n);
    const int64_t r =
        total > 0 ? Util::Random(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))) : 0;
    const BattleReward* reward = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (running[i] > r) {
            reward = dm->GetBattleRewardData(static_cast<int32_t>(entries[i].id));
            break;
        }
    }
    if (!reward) return nullptr;

    DropItem* item = nullptr;
    auto pool = _pools.find(reward->ID);
    while (pool != _pools.end() && !pool->second.empty() && !item) {
        item = pool->second.front().Get();
        pool->second.pop_front();
    }
    if (!item) {
        GameObject* obj = LoadLevelAsset(reward->Prefab, parent);
        if (!obj) {
            Log::Errorf("Drop template '{}' could not be instanced", reward->Prefab);
            return nullptr;
        }
        item = obj->GetComponent<DropItem>();
        if (!item) item = obj->AddComponent<DropItem>();
        // Set only on a new item: a pooled one already carries this reward's ID, since Recover
        // files items by it.
        item->_data = *reward;
    }
    _items.emplace_back(item);
    return item;
}

void LevelDropCollector::Recover(DropItem& item) {
    auto it =
        std::find_if(_items.begin(), _items.end(), [&](const Ref<DropItem>& d) { return d.Get() == &item; });
    if (it != _items.end()) _items.erase(it);
    item.gameObject().SetActive(false);
    auto& pool = _pools[item._data.ID];
    // Recovering the same item twice must not pool it twice, or two Create calls could hand out
    // one object.
    if (std::none_of(pool.begin(), pool.end(), [&](const Ref<DropItem>& d) { return d.Get() == &item; }))
        pool.emplace_back(&item);
}

size_t LevelDropCollector::IdleCount(int64_t rewardId) const {
    auto it = _pools.find(rewardId);
    return it == _pools.end() ? 0 : it->second.size();
}

Routine LevelDropCollector::Collect(std::function<Transform*()> target, std::function<void()> done) {
    // Raised here, so Collecting() is true as soon as this returns, whether or not the routine has
    // begun.
    _collecting = true;
    return CollectProcess(std::move(target), std::move(done));
}

Routine LevelDropCollector::CollectProcess(std::function<Transform*()> target, std::function<void()> done) {
    co_await Seconds(1.0);
    Transform* to = target ? target() : nullptr;
    std::vector<Ref<DropItem>> items = _items;
    for (auto& ref : items)
        if (DropItem* item = ref.Get()) item->Collected(to);
    const float wait = GameConst().WAIT_FOR_COLLECT_COMPLATE_SEC;
    if (wait > 0) co_await Seconds(wait);
    while (!_items.empty()) {
        // Reads the live list, so items dropped during the waits are recovered too.
        Ref<DropItem> first = _items.front();
        if (DropItem* item = first.Get()) {
            Recover(*item);
        } else {
            _items.erase(_items.begin());  // its object is gone already
            continue;
        }
        co_await EndOfFrame();
    }
    // Cleared before done runs, so done already sees Collecting() as false.
    _collecting = false;
    if (done) done();
}

}  // namespace cb
