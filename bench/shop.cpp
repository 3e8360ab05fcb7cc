// One battle-shop refresh on the game's own tables: stage 1, the hero with its starting row plus a
// few bought weapons, passives and entries, a wave break late enough that every kind is rolled.
// Goal: under 50 µs per refresh. Measured with no fight style (three offers) and with style 1 and
// the recommended extra offer rolled every time (four offers).
#include <benchmark/benchmark.h>

#include "BattleBench.h"

#include <filesystem>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

using namespace cb;

struct ShopBattle {
    Engine engine;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroBattleShop* shop = nullptr;
    bool ok = false;

    explicit ShopBattle(int32_t styleId) {
        const auto content = bench::ContentFolder();
        if (content.empty()) return;
        HeroWeaponStore::Install();
        Random::Instance().Seed(11);

        GameObject* managers = engine.world.CreateObject("Managers");
        data = managers->AddComponent<HeroDataManager>();
        if (!data->Init(FolderTableProvider((content / "tables").string()))) return;
        data->CurrentMapId = [] { return 1; };
        Const* constants = managers->AddComponent<Const>();
        HeroGameManager* game = managers->AddComponent<HeroGameManager>();
        game->SetEnabled(false);
        game->_const = Ref<Const>(constants);
        game->HeroID = 1;
        game->MapID = 1;
        data->m_gameData.unlockStageStates = {110, 200};  // stage 1 cleared: its unlocks join the pools
        data->m_gameData.styleId = styleId;

        GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
        level = levelObj->AddComponent<HeroLevelManager>();
        level->CurrentLevelId = 1;
        const Stage* stage = data->GetLevelConfig(1);
        if (!stage) return;
        for (int64_t v : ReadInt64BarList(stage->PriceIndex).value_or(std::vector<int64_t>{}))
            level->WavePriceIndexes.push_back(static_cast<float>(v) / 10000.0f);
        level->RecommedRate.assign(level->WavePriceIndexes.size(), 10000);
        level->wave = 6;
        shop = levelObj->AddComponent<HeroBattleShop>();

        HeroCharacter* hero = engine.world.CreateObject("Hero")->AddComponent<HeroCharacter>();
        hero->CharacterType = HeroCharacterType::Player;
        hero->Init();
        level->_character = Ref<HeroCharacter>(hero);
        HeroWeaponStore* store = hero->weapons.Get();
        if (!store || store->slots.size() < 3) return;
        // A hero some waves into the battle.
        store->slots[1]->AddWeapon(hero, 10500);
        store->Add(6001);
        store->slots[3]->AddWeapon(hero, 10300);
        shop->AddWeaponToBag(10200);
        shop->AddPassive(801);
        shop->AddPassive(803);
        store->AddWeaponPassive(10100, 20002);
        store->AddWeaponPassive(10500, 20008);
        shop->UpgradePassive(801, 20101);
        shop->UpdateFightStyle();
        ok = true;
    }
    ~ShopBattle() { engine.world.DestroyAll(); }
};

void BM_RefreshBattleShop(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    const int32_t styleId = static_cast<int32_t>(state.range(0));
    ShopBattle battle(styleId);
    if (!battle.ok) {
        state.SkipWithError("content folder or tables not found");
        return;
    }
    size_t offers = 0;
    for (auto _ : state) {
        battle.shop->Stock().recommended = false;  // the extra offer is rolled on every refresh
        battle.shop->RefreshBattleShop(false);
        offers += battle.shop->Stock().battleShopList.size();
        benchmark::DoNotOptimize(battle.shop->Stock().battleShopList.data());
    }
    state.counters["offers"] =
        benchmark::Counter(static_cast<double>(offers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RefreshBattleShop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
