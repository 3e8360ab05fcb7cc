// The battle manager's dropped items: the weighted choice, the pools per reward, and the wave-end
// collection into the gold store.
#include <algorithm>
#include <string>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/level/DropItem.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "config/HeroDataManager.h"
#include "platform/log/Log.h"
#include "ui/battle/Battle_Main.h"

namespace cb {

namespace {

// "rewardId_weight" pairs joined by "|"; broken pieces are skipped (logged).
std::vector<std::pair<int64_t, int64_t>> ParseDropList(const Monster& row) {
    std::vector<std::pair<int64_t, int64_t>> out;
    const std::string& text = row.DropID;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        size_t us = piece.find('_');
        bool ok = false;
        if (us != std::string::npos) {
            try {
                size_t a = 0, b = 0;
                std::string idText = piece.substr(0, us), wText = piece.substr(us + 1);
                long long id = std::stoll(idText, &a);
                long long w = std::stoll(wText, &b);
                if (a == idText.size() && b == wText.size() && w >= 0) {
                    out.emplace_back(static_cast<int64_t>(id), static_cast<int64_t>(w));
                    ok = true;
                }
            } catch (const std::exception&) {
            }
        }
        if (!ok && !(text.empty() && start == 0))
            Log::Errorf("Monster {} has a DropID piece '{}' that is not rewardId_weight", row.ID, piece);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

}  // namespace

DropItem* HeroLevelManager::CreateDropItem(int64_t MonsterId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* monster = dm ? dm->GetMonsterConfig(MonsterId) : nullptr;
    if (!monster) return nullptr;
    const auto entries = ParseDropList(*monster);
    int64_t total = 0;
    std::vector<int64_t> running;
    for (const auto& e : entries) running.push_back(total += e.second);
    const int64_t r =
        total > 0 ? Util::Random(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))) : 0;
    const BattleReward* reward = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (running[i] > r) {
            reward = dm->GetBattleRewardData(static_cast<int32_t>(entries[i].first));
            break;
        }
    }
    if (!reward) return nullptr;

    DropItem* item = nullptr;
    auto pool = _dropItemPool.find(reward->ID);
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
    _collectRoutine.Stop();
    _collecting = true;
    _collectRoutine = StartRoutine(CollectDropItemsProcess());
}

Routine HeroLevelManager::CollectDropItemsProcess() {
    co_await Seconds(1.0);
    Transform* target = collectTarget.Get();
    if (!target)
        if (Battle_Main* ui = mainUI.Get())
            if (GameObject* btn = ui->CollectBtn.Get()) target = &btn->transform();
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
            dropItems.erase(dropItems.begin());  // its object is gone already
            continue;
        }
        co_await EndOfFrame();
    }
    _collecting = false;
    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, waveSec, wave, WaveCount());
}

}  // namespace cb
