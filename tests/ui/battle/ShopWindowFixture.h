// A headless battle with the shop window on screen, for the shop window's tests: the headless UI
// world with the game's tables and language, the real start scene's canvas with its panel manager
// and sound manager; the game manager (its start-up not run), a battle manager with the
// stage's price indexes, the hero with its weapon store, the battle shop bound into them, and the
// battle screen (Battle_Main) that made the shop window from its template. The player record is
// saved to a real preference store in a temporary folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/shop/HeroBattleShop.h"
#include "support/HeadlessUiWorld.h"

namespace cb {
class HeroUIManager;
class HeroGameManager;
class HeroLevelManager;
class HeroCharacter;
class Battle_Main;
class BattleShopUI;
class Const;
class GameObject;
class Transform;
}  // namespace cb

namespace cb::test {

class ShopWindowWorld : public HeadlessUiWorld {
public:
    explicit ShopWindowWorld(const char* language = "en", int32_t mapId = 1);

    // The wave break after wave `w`: the shop's wave-end refresh, then the screen's wave break.
    void EndWave(int32_t w);
    // The node at `path` below the shop window's root (null when missing).
    GameObject* Node(const std::string& path) const;
    bool Shown(const std::string& path) const;
    std::string TextOf(const std::string& path) const;
    // Texts of the notice bars on the canvas.
    std::vector<std::string> NoticeTexts() const;
    Transform* canvas() const;

    HeroUIManager* manager = nullptr;
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
    HeroLevelManager* level = nullptr;
    HeroBattleShop* shop = nullptr;
    HeroCharacter* hero = nullptr;
    Battle_Main* screen = nullptr;
    BattleShopUI* window = nullptr;
};

}  // namespace cb::test
