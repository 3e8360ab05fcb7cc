// The battle scene's manager: builds the battle (stage row, level map, hero, spawn schedule, battle
// screen), runs the wave clock, moves the battle through its states (LevelStates) and reacts to the
// game events. Its registries are classes of their own that it owns and drives: the spawn schedule
// (LevelSpawnSchedule), the dropped items and their collection (LevelDropCollector), the
// projectile registry (ProjectileRegistry) and the pools of floating numbers (FloatingNumberPools);
// the names the events, screens and autoplay call stay here as forwards. One instance per battle
// scene, reached through HeroLevelManager::Instance().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/HeroGameEvents.h"
#include "app/SingleInstance.h"
#include "battle/level/BulletBase.h"
#include "battle/level/FloatingNumberPools.h"
#include "battle/level/LevelDropCollector.h"
#include "battle/level/LevelSpawnSchedule.h"
#include "battle/level/LevelStates.h"
#include "battle/level/ProjectileRegistry.h"
#include "battle/level/RefreshInfo.h"
#include "pathgrid/MyTile.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/routine/Routine.h"

namespace cb {

class HeroCharacter;
class Battle_Main;
class BloodText;
class Canvas;
class DropItem;
class RefreshNotice;
class GameRecord;
class LevelRecord;
struct WanderGrid;

class HeroLevelManager : public Component, public SingleInstance<HeroLevelManager> {
public:
    static constexpr int32_t MAX_WEAPON_BAG_SLOT = 5;
    static constexpr int32_t MAX_PASSIVE_CNT = 4;

    // Names the level relies on in its templates and scene.
    static constexpr const char* kEnemiesNode = "Enemies";
    static constexpr const char* kPlayerCheckPoint = "CheckPoint_Player/PlayerCheckPoint";
    static constexpr const char* kConfinerNode = "confiner";
    // The top bar below "Main Camera" when the scene names no `TopArea`.
    static constexpr const char* kTopAreaNode = "Canvas/TopArea";
    static constexpr const char* kCanvasNode = "Canvas";
    static constexpr const char* kMoveTipTemplate = "Battle_Main_MoveTip";
    static constexpr const char* kTestNodesTemplate = "TestNodes";

    HeroLevelManager();
    ~HeroLevelManager() override;

    // --- Lifecycle ------------------------------------------------------------------------------
    LevelStates CurrentLevelState = LevelStates::None;
    std::string CurrentLevelName;
    int32_t CurrentLevelId = 0;
    std::vector<int32_t> WaveTimes;       // whole seconds per wave
    std::vector<float> WavePriceIndexes;  // per-wave shop price factor
    std::vector<int32_t> RecommedRate;    // per-wave recommendation chance in 1/10000
    int32_t wave = 0;                     // 0 before the first wave, 1 during the first
    float waveSec = 0;                    // seconds left in the current wave
    float totalSec = 0;                   // seconds since the current wave started
    Ref<GameObject> Level;
    Ref<Transform> EnemiesRoot;
    std::string CurrentHeroName;
    Ref<HeroCharacter> _character;
    Ref<GameObject> mainCamera;
    Ref<Battle_Main> mainUI;
    Ref<GameObject> prepareUI;
    // Roots of the battle screen's areas (the top bar sits on the scene's canvas).
    Ref<GameObject> TopArea;
    // The battle screen's other areas; those left empty are made by the screen from their templates.
    Ref<GameObject> PrepareArea, BattleShopWindow, GameOverWindow, PauseWindow, ShopGuideWindow,
        AdGetDiamondWindow, FightingStyleWindow;
    // The level's walkable grid, set by the path grid; none until the map has started.
    std::shared_ptr<const TileArray> tiles;
    MyTile left_top, right_top, left_bottom, right_bottom;

    // Called by the game manager once the battle scene has loaded.
    void Init();
    // The scene's nodes the battle works with, for the fields the scene left empty (Init's first
    // step).
    void FindSceneNodes();
    void ToNextWave();
    void OnFixed();
    void OnGameEnd();
    // The hero's death sequence: raises GameFailed and reports the failed stage.
    void GameFailed();
    // Puts every monster under EnemiesRoot through its death handling (with drops when `drop`).
    void ClearMonster(bool drop);
    void AddMonster(HeroCharacter* character);
    void RemovePrepareUI();
    // True when the state is Pause or the frame's time step is 0.
    bool Pause() const;
    // The four corner tiles of the walkable area, from `tiles`.
    void GetBounds();
    bool IsValidePosition(Vec3 worldPosition) const;
    int64_t GetMonsterUnique();
    // The number the last monster got (0 before the first one of the battle).
    int64_t LastMonsterUnique() const { return monsterUnique; }
    void OpenRemindWindow(int32_t textId);
    void OpenRemindWindow(const std::string& text);
    // Where notice bars go (the panel manager binds it); absent → the text goes to the debug log.
    std::function<void(const std::string&)> ShowNotice;
    // The battle shop's part of a wave's end (bound by the shop; absent → skipped): its refresh
    // count back to 0, then its recommendation flag cleared and its stock refreshed (kept when
    // locked).
    std::function<void()> ResetShopRefreshCount;
    std::function<void()> RefreshShopForWaveBreak;

    int32_t WaveCount() const { return static_cast<int32_t>(WaveTimes.size()); }

    // --- Spawning (LevelSpawnSchedule) ------------------------------------------------------------
    LevelSpawnSchedule& Spawns() { return _spawns; }
    const LevelSpawnSchedule& Spawns() const { return _spawns; }
    // Adds the current wave's monster groups to the schedule.
    void LoadRefreshConfigNew();
    void LoadRefreshConfig() { LoadRefreshConfigNew(); }
    void CheckRefresh(float curSec);
    std::vector<Vec2> FindRefreshMonsterPos();
    void CreateRefreshNotice(int32_t monsterId, Vec2 position);
    void RecoveryRefreshNotice(RefreshNotice& notice);
    void RecoveryRefreshNotices();
    // Creates a monster at `position`; returns it (none when its row or template is missing).
    HeroCharacter* CreateMonster(Vec2 position, int32_t monsterId);
    // Empties the queue of spawn positions and ends every warning without a monster.
    void ClearRefreshNotices();

    // --- Drops (LevelDropCollector) ---------------------------------------------------------------
    LevelDropCollector& Drops() { return _drops; }
    const LevelDropCollector& Drops() const { return _drops; }
    const std::vector<Ref<DropItem>>& DropItems() const { return _drops.Items(); }
    DropItem* CreateDropItem(int64_t MonsterId);
    void RecoveryDropItem(DropItem& item);
    void CollectDropItems();
    // True from the start of the wave-end collection until it raises OpenFixUI; the next wave
    // cannot start meanwhile.
    bool CollectingDrops() const { return _drops.Collecting() && _collectRoutine.Running(); }
    // Where dropped gold flies at a wave's end; the battle screen's crystal box button when unset.
    Ref<Transform> collectTarget;
    // The world point under the collect button where it is drawn now, asked every frame of the
    // flight (the battle screen binds it: a UI node's transform is no world or screen point);
    // absent or empty → the target's position above.
    std::function<std::optional<Vec3>()> CollectTargetPoint;

    // --- Projectile registry (ProjectileRegistry) and floating numbers (FloatingNumberPools) ------
    void AddBullet(std::shared_ptr<BulletBase> b) { _projectiles.Add(std::move(b)); }
    void DestroyBullet(BulletBase* b) { _projectiles.Retire(b); }
    // True when `pos` lies more than a margin outside the walkable area's corners. (Asked by every
    // bullet every frame: inline.)
    bool CheckBulletDisapare(Vec2 pos) const {
        constexpr float kBulletAreaMargin = 50.0f;
        const Vec3 rt = right_top.WorldPosition();
        const Vec3 lb = left_bottom.WorldPosition();
        return pos.x > rt.x + kBulletAreaMargin || pos.y > rt.y + kBulletAreaMargin ||
               pos.x < lb.x - kBulletAreaMargin || pos.y < lb.y - kBulletAreaMargin;
    }
    void ClearBulltes() { _projectiles.Clear(); }
    // The registry's frame pass: removes retired projectiles' objects, updates the live ones.
    void UpdateBullets() { _projectiles.Update(); }
    size_t BulletCount() const { return _projectiles.LiveCount(); }
    size_t RetiredBulletCount() const { return _projectiles.RetiredCount(); }
    bool HasBullet(const BulletBase* b) const { return _projectiles.Has(b); }

    Ref<Transform> BloodTextRoot;
    BloodText* CreateHitBloodText();
    BloodText* CreateCriticalBloodText();
    BloodText* CreateHealthBloodText();
    // Shows a floating number of `kind` over the world point; it goes back to its pool afterwards.
    void ShowBloodText(BloodTextKind kind, Vec3 position, int32_t amount);
    FloatingNumberPools& FloatingNumbers() { return _numbers; }

    // --- Screen points of the world camera (drop collection) ------------------------------------
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // A world point as `canvas` sees it through the world camera (floating numbers).
    Vec2 WorldToCanvasPoint(Vec3 world, const Canvas& canvas) const;

    // --- Component ------------------------------------------------------------------------------
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void Register();

    // Where the battle's records are: the data manager's (m_gameData, m_record) when unset.
    static inline std::function<GameRecord*()> GameRecordSource;
    static inline std::function<LevelRecord*()> LevelRecordSource;
    static GameRecord* CurrentGameRecord();
    static LevelRecord* CurrentLevelRecord();

private:
    void BindLinks();
    void UnbindLinks();
    Routine InitProcess();
    bool LoadLevelConfig();
    void InstantiatePlayableCharacters();
    void Initialization();
    void ApplyCameraZoom();
    void OnGameEvent(const HeroGameEvents& e);
    SpawnArea CurrentSpawnArea() const;
    Transform* LevelRoot() const;
    const std::string& BloodTextTemplate(BloodTextKind kind) const;
    Vec3 PlayerCheckPointPosition() const;
    // The level's "confiner" polygon in world points (empty when the level has none).
    std::vector<Vec2> ConfinerPolygon() const;

    // Set from the scene.
    float SpawnDelay = 0;
    Ref<GameObject> uiCamera, uiCanvas;
    std::string HitBloodTextTemplate = "BloodText_Hit";
    std::string CriticalBloodTextTemplate = "BloodText_Critical";
    std::string HealthBloodTextTemplate = "BloodText_Health";

    int64_t monsterUnique = 0;
    // The follow camera's orthographic size chosen at initialisation (half the view height).
    float cameraOrthographicSize = 0;

    EventListener<HeroGameEvents> _events;
    LevelSpawnSchedule _spawns;
    LevelDropCollector _drops;
    ProjectileRegistry _projectiles;
    FloatingNumberPools _numbers;
    RoutineHandle _initRoutine;
    RoutineHandle _collectRoutine;
    std::shared_ptr<const WanderGrid> _wanderGrid;
    bool _boundGoldLink = false, _boundSupportLink = false;
    bool _boundTelemetry = false;
};

}  // namespace cb
