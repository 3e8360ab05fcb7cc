// The tunable constants of the game, with their defaults. One instance sits on the game manager's
// object in the start scene, where the scene data may set other values; everything reads them
// through the game manager (GameConst() when no manager runs, as in tools and tests).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"

namespace cb {

struct GameOverUITimeSet {
    float showStage = 1;
    float showReward = 1;
    float showBtn = 1;
    float showEveyReward = 1;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GameOverUITimeSet, showStage, showReward, showBtn,
                                                showEveyReward)

class Const : public Component {
public:
    float COLLECT_DROP_ITEM_SPEED = 1000;
    int32_t MAX_DROP_ITEM_COLLECTION_CNT = 20000;
    float REFRESH_PLAYER_RADIUS = 5;
    float REFRESH_POINT_RADIUS = 4;
    float REFRESH_NOTICE_SECOND = 1;
    int32_t GET_STRENGTH_SEC = 360;
    int32_t MAX_STRENGTH_COUNT = 30;
    int32_t BATTLE_COST_STRENGTH = 5;
    float WAIT_FOR_COLLECT_COMPLATE_SEC = 0;
    float BEAT_BACK_COOLDOWN = 0.08f;
    int32_t SHARE_RED_FRAME = 2;
    int32_t SHARE_RED_CHANGE_FRAME = 10;
    int32_t SHARE_YELLOW_FRAME = 2;
    int32_t SHARE_YELLOW_CHANGE_FRAME = 10;
    float PLAYER_BE_HITTED_COOLDOWN = 0.33f;
    int32_t StartAddSlotListHeight = 5;
    int32_t PrepareWindowOriginHeight = 2140;
    float BATTLE_SHOP_PRICE_GROW_BASE = 1.5f;
    int32_t BATTLE_SHOP_REFRESH_COST = 5;
    float DEAD_ALPHA_DEC = 0.005f;
    std::vector<GameOverUITimeSet> gameOverUITimeSet{GameOverUITimeSet{}};

    // The pacing entry the game-over dialog uses: the first, or all zeros when the list is empty.
    GameOverUITimeSet GameOverTimes() const {
        return gameOverUITimeSet.empty() ? GameOverUITimeSet{0, 0, 0, 0} : gameOverUITimeSet.front();
    }

    // Makes the type and its fields known to scene documents.
    static void Register();
};

// The constants in force: those the installed source answers (the game manager installs one that
// answers its own), or the defaults when there is no source or it answers none.
const Const& GameConst();
void SetGameConstSource(std::function<const Const*()> source);

}  // namespace cb
