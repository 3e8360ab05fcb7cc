// A real battle of stage 1 stopped before its first wave, headless, with its screen: the headless
// UI world with the game's own tables, scene and map, and the player record in a temporary folder;
// the UI driver plays taps and drags through the real input path. The hero's slot row can be set up before
// the preparation area is drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "support/HeadlessUiWorld.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareArea.h"

namespace cb::test {

class PrepareBattle : public HeadlessUiWorld {
public:
    explicit PrepareBattle(const char* language = "en");
    ~PrepareBattle();

    // The hero's row becomes `slotIds` (in order), slot i holding weapons[i] (0 = none), and the bag
    // `bag`; then the preparation area is shown and drawn.
    void SetRow(const std::vector<int32_t>& slotIds, const std::vector<int32_t>& weapons,
                const std::vector<int32_t>& bag = {});
    // Plays the driver's gesture to its end and lets the area settle (glides included).
    void Settle();
    bool Drag(GameObject* from, GameObject* onto);
    bool DragBy(GameObject* from, Vec2 canvasDelta);
    bool Tap(GameObject* node);

    GameObject* Row(int i) const;                     // the i-th row node made by the last refresh
    GameObject* Node(const std::string& path) const;  // below the area's root
    // The slot row IDs in the store's order, and the weapon in each (0 = none).
    std::vector<int64_t> SlotIds() const;
    std::vector<int32_t> SlotWeapons() const;
    std::vector<int32_t> BagWeapons() const;

    HeroLevelManager* level = nullptr;
    Battle_Main* screen = nullptr;
    PrepareArea* area = nullptr;
    HeroWeaponStore* weapons = nullptr;
    HeroBattleShop* shop = nullptr;
};

}  // namespace cb::test
