// A real battle of stage 1 stopped before its first wave, headless, with its screen: the game's own
// tables, templates, scene and map; the player record in a temporary folder; the archive's sprites
// and sounds; a UI system laying the canvas out at 540 × 960 and a UI driver playing taps and drags
// through the real input path. The hero's slot row can be set up before the preparation area is
// drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/input/InputSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareArea.h"

namespace cb::test {

class PrepareBattle {
public:
    explicit PrepareBattle(const char* language = "en");
    ~PrepareBattle();

    // The hero's row becomes `slotIds` (in order), slot i holding weapons[i] (0 = none), and the bag
    // `bag`; then the preparation area is shown and drawn.
    void SetRow(const std::vector<int32_t>& slotIds, const std::vector<int32_t>& weapons,
                const std::vector<int32_t>& bag = {});
    void Frames(int n);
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

    TempDir dir;
    std::unique_ptr<PreferenceStore> store;
    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<UiDriver> driver;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    Battle_Main* screen = nullptr;
    PrepareArea* area = nullptr;
    HeroWeaponStore* weapons = nullptr;
    HeroBattleShop* shop = nullptr;
};

}  // namespace cb::test
