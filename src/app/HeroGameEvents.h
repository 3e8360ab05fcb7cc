// The game's broadcast records. The battle manager, the battle screen, combatants, slots and drop
// items announce what happened with HeroGameEvents::Trigger; listeners react while enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/events/EventBus.h"

namespace cb {

class HeroCharacter;
class Collider2D;

enum class HeroGameEventTypes : int32_t {
    ToNextWave = 0,
    GameStart = 1,
    GameFix = 2,
    OpenFixUI = 3,
    GameWin = 4,
    GameFailed = 5,
    GamePause = 6,
    GameUnPause = 7,
    UpdateUISec = 8,
    UpdateTotalSec = 9,
    RefreshMonster = 10,
    MainUIRefresh = 11,
    RefreshGold = 12,
    CollectGold = 13,
    RefreshGoldStore = 14,
    GoldStoreNotice = 15,
    HideGuideUI = 16,
    GetBoxDiamond = 17,
    GameTestMode = 18,
    GameTestModeUIUpdate = 19,
    ExitTestMode = 20,
    ToolRefreshPrepare = 50,
    ToolEndLevel = 51,
    ToolRefreshMonster = 52,
    ToolRefreshBattleShop = 53,
};

struct HeroGameEvents {
    HeroGameEventTypes EventType = HeroGameEventTypes::ToNextWave;
    Ref<HeroCharacter> OriginCharacter;
    float GameSec = 0;
    int32_t Wave = 0;
    int32_t MaxWave = 0;
    std::string Param;

    // Builds the record and publishes it on the running engine's bus.
    static void Trigger(HeroGameEventTypes eventType, Ref<HeroCharacter> originCharacter = {},
                        float gameSec = 0, int32_t wave = 0, int32_t maxWave = 0,
                        const std::string& param = "");
};

enum class HeroCameraEventTypes : int32_t { SetTargetCharacter = 0 };

struct HeroCameraEvent {
    HeroCameraEventTypes EventType = HeroCameraEventTypes::SetTargetCharacter;
    Ref<HeroCharacter> TargetCharacter;
    Ref<Collider2D> Bounds;

    static void Trigger(HeroCameraEventTypes eventType, Ref<HeroCharacter> targetCharacter,
                        Ref<Collider2D> bounds = {});
};

// Publishes on the running engine's bus; does nothing when no engine runs.
template <typename T>
void PublishEvent(const T& record);
EventBus* CurrentEventBus();

template <typename T>
void PublishEvent(const T& record) {
    if (EventBus* bus = CurrentEventBus()) bus->Publish(record);
}

// Keeps one listener registered while the owning component is enabled: call Listen from OnEnable
// and Stop from OnDisable.
template <typename T>
class EventListener {
public:
    void Listen(std::function<void(const T&)> handler) {
        if (EventBus* bus = CurrentEventBus()) _subscription = bus->Subscribe<T>(std::move(handler));
    }
    void Stop() { _subscription.Reset(); }

private:
    Subscription _subscription;
};

}  // namespace cb
