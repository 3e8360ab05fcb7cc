/*
 * Runs one battle's wave counter and gold: pick-ups go straight to the spendable gold, while the
 * store fills separately up to a cap until its payout moves it across.
 */
#include "record/LevelRecord.h"

#include "app/Const.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"

namespace cb {

void LevelRecord::Clear() {
    stage = 0;
    gold = 0;
    goldStore = 0;
}

void LevelRecord::StartBattle(int32_t mapID) {
    Clear();
    // Widening before the multiplication lets a huge mapID clamp instead of overflowing; mapID 3
    // gives 301.
    stage = GameRecord::AddClamped(0, static_cast<int64_t>(mapID) * 100 + 1);
}

void LevelRecord::NextWave() {
    if (Wave() >= GameRecord::kMaxStageProgress) {
        Log::Warningf("Battle record: wave {} of stage {} is the last one a record can hold", Wave(),
                      StageID());
        return;
    }
    stage += 1;
}

void LevelRecord::AddGold(int64_t amount) {
    gold = GameRecord::AddClamped(gold, amount);
}

bool LevelRecord::SpendGold(int64_t price) {
    if (price < 0 || gold < price) return false;
    // The check above keeps the difference between 0 and gold, so the cast cannot lose anything.
    gold = static_cast<int32_t>(gold - price);
    return true;
}

void LevelRecord::AddGoldStore(int64_t amount) {
    const int32_t cap = GameConst().MAX_DROP_ITEM_COLLECTION_CNT;
    goldStore = GameRecord::AddClamped(goldStore, amount);
    // Gold beyond the cap is dropped, not carried over.
    if (goldStore > cap) goldStore = cap;
}

int32_t LevelRecord::TakeGoldStore() {
    const int32_t before = gold;
    gold = GameRecord::AddClamped(gold, goldStore);
    const int32_t moved = gold - before;
    goldStore -= moved;  // 0, unless the battle gold is at the int32 limit: the rest stays stored
    return moved;
}

}  // namespace cb
