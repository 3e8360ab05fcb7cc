// The in-battle record: the running battle's stage and wave, the gold available in the battle and
// the gold collected into the battle's store but not paid out yet. It lives in memory only; a new
// battle always starts from zero.
#pragma once

#include <cstdint>

namespace cb {

class LevelRecord {
public:
    int32_t stage = 0;      // stage id × 100 + the wave being played
    int32_t gold = 0;       // gold available in the battle
    int32_t goldStore = 0;  // gold collected into the store, not yet paid out

    // Sets stage, gold and goldStore to 0 (the game-over dialog, before the home scene loads).
    void Clear();
    // The in-battle record is never stored: these do nothing.
    void Save() {}
    void Load() {}

    // A battle of stage `mapID` begins: everything 0, then stage = mapID × 100 + 1 (the first wave).
    void StartBattle(int32_t mapID);
    int32_t StageID() const { return stage / 100; }
    // The number of the wave being played (stage mod 100).
    int32_t Wave() const { return stage % 100; }
    // The end of a wave: the next wave's number. Stops at wave 99 (logged), so the wave can never
    // spill into the stage id.
    void NextWave();

    // A gold pick-up during the wave. Sums stop at the largest int32 rather than wrap.
    void AddGold(int64_t amount);
    // A purchase in the battle shop: takes `price` and returns true, or returns false and takes
    // nothing when the gold is short (or the price negative).
    bool SpendGold(int64_t price);
    // Gold collected at the wave's end goes into the store, never above MAX_DROP_ITEM_COLLECTION_CNT.
    void AddGoldStore(int64_t amount);
    // The store's payout: moves the whole store into the battle gold; returns the amount moved.
    int32_t TakeGoldStore();
};

}  // namespace cb
