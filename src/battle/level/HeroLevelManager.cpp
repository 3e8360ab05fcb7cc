// The battle manager's lifecycle: initialisation, the wave clock, the level states and the
// reactions to the game events.
#include "battle/level/HeroLevelManager.h"

#include <algorithm>
#include <string>

#include "app/Const.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/BattleHost.h"
#include "battle/level/BloodText.h"
#include "battle/level/DropItem.h"
#include "battle/level/LevelAssets.h"
#include "battle/level/RefreshNotice.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "pathgrid/PathFinder.h"
#include "pathgrid/PathGridLinks.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Camera2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/UiCamera.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "services/HttpManager.h"

namespace cb {

namespace {

// A scene object by name: a root, else the first match depth-first below the roots.
GameObject* FindNamed(World& world, const std::string& name) {
    if (GameObject* root = world.Find(name)) return root;
    for (GameObject* root : world.Roots()) {
        // Both this test and the one below skip inactive objects, so a hidden node with the right
        // name does not stop the search.
        if (!root->activeInHierarchy()) continue;
        std::vector<Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->gameObject().name == name && t->gameObject().activeInHierarchy()) return &t->gameObject();
            // Pushed in reverse so that the stack hands the children out in sibling order, which
            // makes the result the first match in scene order.
            for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
        }
    }
    return nullptr;
}

// Prefers a camera on the "virtualcamera" child, then one on the node itself, then the global main
// camera. The zoom, the hero follow and the point conversions below all ask here, so they agree on
// one camera. The result can be null, and callers test for it.
Camera2D* FollowCamera(GameObject* mainCamera) {
    if (mainCamera) {
        if (Transform* v = mainCamera->transform().Find("virtualcamera"))
            if (auto* cam = v->gameObject().GetComponent<Camera2D>()) return cam;
        if (auto* cam = mainCamera->GetComponent<Camera2D>()) return cam;
    }
    return Camera2D::Main();
}

}  // namespace

HeroLevelManager::HeroLevelManager() {
    ClaimInstance(this);
}

HeroLevelManager::~HeroLevelManager() = default;

// A set GameRecordSource decides alone, even when it answers null; the data manager is asked only
// without one. Callers must expect null.
GameRecord* HeroLevelManager::CurrentGameRecord() {
    if (GameRecordSource) return GameRecordSource();
    HeroDataManager* dm = HeroDataManager::Instance();
    return dm ? &dm->m_gameData : nullptr;
}

// Follows the same order as CurrentGameRecord, with LevelRecordSource as the override.
LevelRecord* HeroLevelManager::CurrentLevelRecord() {
    if (LevelRecordSource) return LevelRecordSource();
    HeroDataManager* dm = HeroDataManager::Instance();
    return dm ? &dm->m_record : nullptr;
}

// --- Component ------------------------------------------------------------------------------------

void HeroLevelManager::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) { OnGameEvent(e); });
    BindLinks();
}

void HeroLevelManager::OnDisable() {
    // Events stop before the links are cleared, so no event handler runs on a manager that is half
    // unbound.
    _events.Stop();
    UnbindLinks();
}

void HeroLevelManager::OnDestroy() {
    // The pooled warnings' visuals go with the scene; the game clock must not stay stopped.
    if (CurrentLevelState == LevelStates::Pause) Time::SetTimeScale(1);
}

void HeroLevelManager::BindLinks() {
    // The slots capture a Ref instead of `this`, so a call made after the manager has gone gets a
    // neutral answer: 0 for ids, true for a position check, nothing for the actions.
    Ref<HeroLevelManager> self(this);
    CharacterLinks& links = CharacterLinks::Of(gameObject().world());
    CharacterLinks::Level& level = links.level;
    level.GetMonsterUnique = [self]() -> int64_t { return self ? self->GetMonsterUnique() : 0; };
    // Read by every combatant every frame: in place, no call (unbound again in OnDisable, before the
    // manager goes).
    level.state = &CurrentLevelState;
    level.SetLevelState = [self](LevelStates s) {
        if (self) self->CurrentLevelState = s;
    };
    level.RemovePrepareUI = [self]() {
        if (self) self->RemovePrepareUI();
    };
    level.IsValidePosition = [self](Vec3 p) {
        const HeroLevelManager* m = self.Get();
        return m ? m->IsValidePosition(p) : true;
    };
    level.GameFailed = [self]() {
        if (self) self->GameFailed();
    };
    level.DropItemAt = [self](int64_t roleId, Vec3 position) {
        if (!self) return;
        if (DropItem* item = self->CreateDropItem(roleId)) item->Init(position);
    };
    level.ShowBloodText = [self](BloodTextKind kind, Vec3 position, int32_t amount) {
        if (self) self->ShowBloodText(kind, position, amount);
    };
    level.Grid = [self]() -> std::shared_ptr<const WanderGrid> { return self ? self->_wanderGrid : nullptr; };

    // The grid may be announced more than once; the same grid again is ignored, and a new one
    // replaces `tiles` and has the bounds worked out afresh.
    PathGridLinks::Of(gameObject().world()).GridBuilt = [self](const std::shared_ptr<const TileArray>& grid) {
        if (!self || self->tiles == grid) return;
        self->tiles = grid;
        self->GetBounds();
    };
    WeaponStoreLinks::Of(gameObject().world()).CurrentLevelId = [self]() -> int32_t {
        return self ? self->CurrentLevelId : 0;
    };

    CharacterLinks::Record& record = links.record;
    // A slot somebody else has filled is left as it is. The flag records that this manager filled
    // it, so that UnbindLinks clears only its own binding.
    if (!record.AddBattleGold) {
        record.AddBattleGold = [](int64_t amount) {
            if (LevelRecord* r = CurrentLevelRecord()) r->AddGold(amount);
        };
        _boundGoldLink = true;
    }
    if (!record.SupportLevels) {
        record.SupportLevels = []() {
            std::vector<std::pair<int32_t, int32_t>> out;
            if (GameRecord* r = CurrentGameRecord())
                for (const auto& [id, lv] : r->supportInfos) out.emplace_back(id, lv);
            return out;
        };
        _boundSupportLink = true;
    }

    if (HttpManager* http = HttpManager::Instance()) {
        // Both slots must be free; with either one taken, neither is bound, so the level id and
        // the wave come from the same source.
        if (!http->currentLevelId && !http->currentWave) {
            http->currentLevelId = []() -> int64_t {
                // Looks the manager up at call time, so the slot reports whichever battle is
                // current and 0 when there is none.
                HeroLevelManager* m = Instance();
                return m ? m->CurrentLevelId : 0;
            };
            http->currentWave = []() -> int32_t {
                HeroLevelManager* m = Instance();
                return m ? m->wave : 0;
            };
            _boundTelemetry = true;
        }
    }
}

void HeroLevelManager::UnbindLinks() {
    CharacterLinks& links = CharacterLinks::Of(gameObject().world());
    // Replacing the whole group also drops the raw pointer to CurrentLevelState, which must not
    // outlive this manager.
    links.level = {};
    // The flags limit this to slots that BindLinks filled itself; a binding made elsewhere stays
    // in place.
    if (_boundGoldLink) links.record.AddBattleGold = {};
    if (_boundSupportLink) links.record.SupportLevels = {};
    WeaponStoreLinks::Of(gameObject().world()).CurrentLevelId = {};
    PathGridLinks::Of(gameObject().world()).GridBuilt = {};
    _boundGoldLink = _boundSupportLink = false;
    if (_boundTelemetry) {
        // The HTTP manager is looked up again because it may have gone since BindLinks; the flag
        // is reset either way.
        if (HttpManager* http = HttpManager::Instance()) {
            http->currentLevelId = {};
            http->currentWave = {};
        }
        _boundTelemetry = false;
    }
}

// --- Initialisation -------------------------------------------------------------------------------

void HeroLevelManager::Init() {
    // Nodes come first, since the routine needs the camera and canvas found here. A second Init
    // while the build is running refreshes missing nodes but starts no second build.
    FindSceneNodes();
    if (_initRoutine.Running()) return;
    _initRoutine = StartRoutine(InitProcess());
}

void HeroLevelManager::FindSceneNodes() {
    // Each lookup here fills only an empty field, so references already assigned win. The camera
    // comes first because the canvas and TopArea are searched below it.
    if (!mainCamera)
        if (GameObject* cam = FindNamed(gameObject().world(), "Main Camera"))
            mainCamera = Ref<GameObject>(cam);
    // The screen's canvas: what is put "under the UI canvas" is drawn and laid out with the rest
    // of the battle screen.
    if (!uiCanvas && mainCamera)
        if (Transform* canvas = mainCamera->transform().Find(kCanvasNode))
            uiCanvas = Ref<GameObject>(&canvas->gameObject());
    // Fallback for a scene whose canvas is not below the camera.
    if (!uiCanvas)
        if (GameObject* canvas = FindNamed(gameObject().world(), "UICanvas"))
            uiCanvas = Ref<GameObject>(canvas);
    if (!TopArea && mainCamera)
        if (Transform* top = mainCamera->transform().Find(kTopAreaNode))
            TopArea = Ref<GameObject>(&top->gameObject());
    if (!BloodTextRoot)
        if (GameObject* root = FindNamed(gameObject().world(), "BloodTextRoot"))
            BloodTextRoot = Ref<Transform>(&root->transform());
}

// Builds the battle as a coroutine, in an order where each step uses the one before: the stage row
// names the level template, the level holds the check point for the hero, and the camera needs
// both hero and level. A missing stage row, level or hero reports through cannotBuild and ends the
// routine before the state becomes Prepare.
Routine HeroLevelManager::InitProcess() {
    // The configuration must be there.
    while (true) {
        // Asked again each frame, because the data manager may appear or finish loading later.
        HeroDataManager* dm = HeroDataManager::Instance();
        if (dm && dm->OK) break;
        co_await EndOfFrame();
    }
    // Camera zoom.
    ApplyCameraZoom();
    // Monster numbering starts again.
    monsterUnique = 0;
    // A battle that cannot be built ends the run (exit 3) instead of idling.
    auto cannotBuild = [](const std::string& what) {
        if (const auto& fail = BattleHost::Installed().CannotBuild) fail(what);
    };
    // The stage's row: waves, prices, recommended buys.
    if (!LoadLevelConfig()) {
        cannotBuild("no Stage row for the current stage");
        co_return;
    }
    // The level's template.
    GameObject* level = LoadLevelAsset(CurrentLevelName);
    if (!level) {
        Log::Errorf("Level template '{}' could not be instanced; the battle stops here", CurrentLevelName);
        cannotBuild("the level template " + CurrentLevelName + " could not be instanced");
        co_return;
    }
    Level = Ref<GameObject>(level);
    // The grid is built when the map starts; build it now so the bounds are known at once.
    if (PathFinder* pf = level->GetComponentInChildren<PathFinder>()) pf->BuildGrid();
    // The spawn delay, if any.
    if (SpawnDelay > 0) co_await Seconds(SpawnDelay);
    // The level may have been destroyed during the spawn delay, so the Ref is tested before it is
    // used again.
    if (!Level) co_return;
    // The node the monsters go under.
    Transform* enemies = Level->transform().Find(kEnemiesNode);
    if (!enemies) {
        Log::Warningf("Level '{}' has no node \"{}\"; one is made", CurrentLevelName, kEnemiesNode);
        enemies = &CreateObject(kEnemiesNode, &Level->transform())->transform();
    }
    EnemiesRoot = Ref<Transform>(enemies);
    // The hero.
    InstantiatePlayableCharacters();
    // InstantiatePlayableCharacters returns nothing; an empty _character is the sign that it
    // failed. An empty CurrentHeroName then means there was no Player row, otherwise the template
    // was at fault.
    if (!_character) {
        cannotBuild(CurrentHeroName.empty()
                        ? std::string("the battle has no hero")
                        : "the hero template " + CurrentHeroName + " could not be instanced");
        co_return;
    }
    // The first wave's spawn schedule.
    LoadRefreshConfigNew();
    // Pools, the shop and the records.
    Initialization();
    // The battle screen.
    GameObject* screen = FindNamed(gameObject().world(), BattleHost::kScreenName);
    // The record starts at wave 1 of this stage.
    if (LevelRecord* r = CurrentLevelRecord()) r->stage = CurrentLevelId * 100 + 1;
    // A missing screen is logged but does not stop the build, so the battle also runs without one.
    const auto& screenReady = BattleHost::Installed().ScreenReady;
    if (!screenReady || !screenReady(*this, screen))
        Log::Error("The battle scene has no \"Battle_Main\" screen");
    // The camera follows the hero inside the level's bounds.
    if (Camera2D* cam = FollowCamera(mainCamera.Get())) {
        cam->Follow(&_character->transform());
        std::vector<Vec2> confiner = ConfinerPolygon();
        // Fewer than three points enclose no area, so no confiner is set from them.
        if (confiner.size() >= 3) cam->SetConfiner(std::move(confiner));
        // Snapping comes last, so that it starts from the target and limits just set and the view
        // does not glide in from elsewhere.
        cam->SnapToTarget();
    }
    // Stays empty when the level has no confiner node; the event is sent all the same.
    Ref<Collider2D> bounds;
    if (Transform* conf = Level->transform().Find(kConfinerNode))
        bounds = Ref<Collider2D>(conf->gameObject().GetComponent<PolygonCollider2D>());
    HeroCameraEvent::Trigger(HeroCameraEventTypes::SetTargetCharacter, _character, bounds);
    // The movement tip over the screen.
    Transform* canvas = uiCanvas ? &uiCanvas->transform() : nullptr;
    if (GameObject* tip = LoadLevelAsset(kMoveTipTemplate, canvas)) {
        tip->transform().SetLocalScale({1, 1, 1});
        // Kept so that RemovePrepareUI can take the tip away when the first wave starts or a
        // combatant asks for it through the link.
        prepareUI = Ref<GameObject>(tip);
    }
    // Ready for the first step; the server hears the stage was entered.
    CurrentLevelState = LevelStates::Prepare;
    if (HttpManager* http = HttpManager::Instance()) http->SendEnterStage();
}

void HeroLevelManager::ApplyCameraZoom() {
    Camera2D* cam = FollowCamera(mainCamera.Get());
    // No camera, or a side that is not positive, falls back to the reference canvas, which also
    // keeps the ratio below from dividing by zero.
    PixelSize screen = cam ? cam->viewportSize() : kReferenceCanvas;
    const float w = static_cast<float>(screen.width > 0 ? screen.width : kReferenceCanvas.width);
    const float h = static_cast<float>(screen.height > 0 ? screen.height : kReferenceCanvas.height);
    // The size grows with height over width, so the visible width stays the same on every screen
    // shape. 1080 x 1920 gives 15 and 1080 x 2400 gives 18.75; either way size times width over
    // height is 8.4375.
    cameraOrthographicSize = h / w * 15.0f / 1.7777778f;
    if (cam) cam->SetOrthographicSize(cameraOrthographicSize);
    Log::Infof("x:{}y:{}", screen.width, screen.height);
}

// Takes the stage's settings from its row. On failure it returns before changing a member, so
// earlier values stay as they were.
bool HeroLevelManager::LoadLevelConfig() {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Stage* stage = dm ? dm->GetCurrentLevelConfig() : nullptr;
    if (!stage) {
        const auto& chosen = BattleHost::Installed().ChosenStage;
        Log::Errorf("No Stage row for the current stage {}; the battle cannot be built",
                    chosen ? chosen().value_or(0) : 0);
        return false;
    }
    CurrentLevelName = stage->Prefab;
    CurrentLevelId = static_cast<int32_t>(stage->ID);
    // The loops below append, so without clearing, a second Init would add the stage's waves
    // behind the old ones.
    WaveTimes.clear();
    WavePriceIndexes.clear();
    RecommedRate.clear();
    // Milliseconds become whole seconds by integer division: a piece of 45500 gives 45.
    for (int64_t ms : ReadIntPieces(stage->BattleTime, '|', {"Stage", stage->ID, "BattleTime"}))
        WaveTimes.push_back(static_cast<int32_t>(ms / 1000));
    // The table holds ten-thousandths: 12000 becomes a price factor of 1.2.
    for (double v : ReadDecimalPieces(stage->PriceIndex, '|', {"Stage", stage->ID, "PriceIndex"}))
        WavePriceIndexes.push_back(static_cast<float>(v / 10000.0));
    for (int64_t v : ReadIntPieces(stage->ADBuy, '|', {"Stage", stage->ID, "ADBuy"}))
        RecommedRate.push_back(static_cast<int32_t>(v));
    // Zero means no wave has started; ToNextWave raises it to 1 for the first.
    wave = 0;
    return true;
}

// Gives the confiner's outline in world space. A missing level, node or collider yields an empty
// list, which InitProcess takes as no confiner.
std::vector<Vec2> HeroLevelManager::ConfinerPolygon() const {
    std::vector<Vec2> out;
    GameObject* level = Level.Get();
    Transform* node = level ? level->transform().Find(kConfinerNode) : nullptr;
    auto* shape = node ? node->gameObject().GetComponent<PolygonCollider2D>() : nullptr;
    if (!shape) return out;
    // The collider's offset is in the node's local space, so it is added before the transform
    // applies scale and rotation.
    for (Vec2 p : shape->points) out.push_back(node->TransformPoint(Vec3(p + shape->offset, 0)).xy());
    return out;
}

// The hero's place at creation and at each wave start; the world origin when the level or its
// check point is missing.
Vec3 HeroLevelManager::PlayerCheckPointPosition() const {
    if (GameObject* level = Level.Get())
        if (Transform* cp = level->transform().Find(kPlayerCheckPoint)) return cp->position();
    return {};
}

void HeroLevelManager::InstantiatePlayableCharacters() {
    HeroDataManager* dm = HeroDataManager::Instance();
    const auto& chosen = BattleHost::Installed().ChosenHero;
    // Hero 1 is used both when the slot is empty and when it answers that nobody chose.
    const int32_t heroId = chosen ? chosen().value_or(1) : 1;
    const Player* row = dm ? dm->GetPlayerBaseData(heroId) : nullptr;
    if (!row) {
        Log::Errorf("No Player row with RoleID {}; the battle has no hero", heroId);
        return;
    }
    // Stored before instancing, so that InitProcess can name the template if the next steps fail.
    CurrentHeroName = row->Prefab;
    GameObject* heroObj = LoadLevelAsset(CurrentHeroName);
    if (!heroObj) {
        Log::Errorf("Hero template '{}' could not be instanced; the battle has no hero", CurrentHeroName);
        return;
    }
    HeroCharacter* hero = heroObj->GetComponent<HeroCharacter>();
    if (!hero) {
        Log::Errorf("Hero template '{}' has no HeroCharacter; the battle has no hero", CurrentHeroName);
        // Without this the useless object would stay in the scene after the battle has given up.
        Destroy(heroObj);
        return;
    }
    // Set before hero->Init(), so whatever Init reaches through this manager already finds the
    // hero.
    _character = Ref<HeroCharacter>(hero);
    heroObj->transform().SetPosition(PlayerCheckPointPosition());
    hero->RoleID = heroId;
    hero->Init();
    hero->SetSupportBuff();
}

void HeroLevelManager::Initialization() {
    // Shows the first wave's length before it starts, or 0 when the stage lists no times.
    waveSec = WaveTimes.empty() ? 0.0f : static_cast<float>(WaveTimes[0]);
    if (LevelRecord* r = CurrentLevelRecord()) {
        // InitProcess must write the real stage number after this call, or it would be wiped here.
        r->stage = 0;
        r->gold = 0;
        r->goldStore = 0;
    }
    if (GameRecord* g = CurrentGameRecord()) g->styleId = 0;
}

// --- Waves ----------------------------------------------------------------------------------------

void HeroLevelManager::ToNextWave() {
    // Only the preparation and the wave break lead into a wave; a request while running, paused or
    // ended is ignored without a log.
    if (CurrentLevelState != LevelStates::Prepare && CurrentLevelState != LevelStates::Fix) return;
    // The wave break opens only once every dropped item has been collected.
    if (CollectingDrops()) {
        Log::Warning("The next wave cannot start while the dropped items are being collected");
        return;
    }
    // `wave` counts the waves started so far. With a WaveCount() of 3 the request for a fourth
    // stops here, before the counter or the state changes.
    if (wave >= WaveCount()) {
        Log::Warningf("Stage {} has no wave {}; the next wave cannot start", CurrentLevelId, wave + 1);
        return;
    }
    wave += 1;
    // The movement hint goes with the first wave however it was started (a step or the button).
    RemovePrepareUI();
    // Has to follow the increment, because the schedule is loaded for the current value of `wave`.
    LoadRefreshConfigNew();
    CurrentLevelState = LevelStates::Running;
    // Waves count from 1 and the list from 0, so wave 1 reads WaveTimes[0].
    waveSec = static_cast<float>(WaveTimes[static_cast<size_t>(wave - 1)]);
    if (HeroCharacter* hero = _character.Get()) {
        // Every wave begins with the hero's health reset and the hero back at the check point,
        // wherever the last wave ended.
        hero->ResetHp();
        hero->transform().SetPosition(PlayerCheckPointPosition());
    }
    // Sent last, so listeners find the new wave, its time and the Running state in place.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, waveSec, wave, WaveCount());
}

void HeroLevelManager::Update() {
    // Projectiles move in every state but Pause, so shots still in flight go on after a wave's
    // time is up, until OnFixed clears them.
    if (CurrentLevelState != LevelStates::Pause) UpdateBullets();
    if (CurrentLevelState != LevelStates::Running) return;

    const float dt = Time::deltaTime();
    // Two clocks run here: waveSec counts down to the wave's end, and totalSec counts up from its
    // start and drives the spawn schedule.
    waveSec -= dt;
    totalSec += dt;
    HeroGameEvents::Trigger(HeroGameEventTypes::UpdateUISec, {}, waveSec);
    HeroGameEvents::Trigger(HeroGameEventTypes::UpdateTotalSec, {}, totalSec);

    // Time up in wave 2 of 3 opens a wave break; in wave 3 of 3 it wins the battle. The state
    // changes before the event goes out, so listeners see the new one. OnGameEvent answers GameFix
    // with OnFixed and GameWin with OnGameEnd.
    if (waveSec <= 0) {
        if (wave < WaveCount()) {
            CurrentLevelState = LevelStates::Fix;
            HeroGameEvents::Trigger(HeroGameEventTypes::GameFix, {}, waveSec, wave, WaveCount());
        } else {
            CurrentLevelState = LevelStates::End;
            HeroGameEvents::Trigger(HeroGameEventTypes::GameWin, {}, waveSec, wave, WaveCount());
            if (HttpManager* http = HttpManager::Instance()) http->SendVictory();
        }
    }
    // The wave may have just ended (or the battle): no spawning outside a running wave.
    if (CurrentLevelState != LevelStates::Running) return;

    // The spawn step: schedule, warnings, recycling, and at most one new warning per frame.
    _spawns.Step(totalSec, dt, CurrentSpawnArea(), LevelRoot());
}

// Tidies the level for a wave break, as the answer to GameFix. Warnings go before monsters, so
// that no pending spawn is left behind, and CollectGold is sent only once the field has been
// cleared.
void HeroLevelManager::OnFixed() {
    // The record moves on to the coming wave now, while `wave` waits for ToNextWave: in stage 7
    // after wave 1 the record goes from 701 to 702.
    if (LevelRecord* r = CurrentLevelRecord()) r->stage += 1;
    // This hook and RefreshShopForWaveBreak are optional; the refresh count is reset before the
    // shop is refilled.
    if (ResetShopRefreshCount) ResetShopRefreshCount();
    // The next wave's schedule counts from its own start.
    totalSec = 0;
    ClearRefreshNotices();
    ClearMonster(false);
    ClearBulltes();
    if (RefreshShopForWaveBreak) RefreshShopForWaveBreak();
    if (HeroCharacter* hero = _character.Get()) hero->ChangeState(HeroCharacterState::IDLE);
    HeroGameEvents::Trigger(HeroGameEventTypes::CollectGold, {}, waveSec, wave, WaveCount());
    if (HttpManager* http = HttpManager::Instance()) http->SendPhaseClear();
}

void HeroLevelManager::OnGameEnd() {
    // A defeat reaches End here, since GameFailed only sends the event; after a victory Update has
    // set it already.
    CurrentLevelState = LevelStates::End;
    HeroCharacter* hero = _character.Get();
    // StopMovement is an optional hook, so it is tested along with the hero.
    if (hero && hero->StopMovement) hero->StopMovement(true);
    ClearRefreshNotices();
    if (hero) hero->ChangeState(HeroCharacterState::IDLE);
    ClearMonster(false);
}

// Only announces the defeat. The battle is stopped by OnGameEnd, which OnGameEvent runs on this
// event.
void HeroLevelManager::GameFailed() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed, {}, waveSec, wave, WaveCount());
    if (HttpManager* http = HttpManager::Instance()) http->SendFailed();
}

void HeroLevelManager::ClearMonster(bool drop) {
    Transform* root = EnemiesRoot.Get();
    if (!root) return;
    // Collected first, because a death may change the list of children while it is being walked.
    // The Refs then skip a monster that an earlier death has already removed.
    std::vector<Ref<HeroCharacter>> monsters;
    for (Transform* child : root->children())
        if (auto* c = child->gameObject().GetComponent<HeroCharacter>()) monsters.emplace_back(c);
    for (auto& m : monsters) {
        HeroCharacter* c = m.Get();
        if (!c) continue;
        // Monsters leave through their normal death handling, which is told by `drop` whether this
        // death leaves items; both callers here pass false.
        if (HeroHealth* h = c->Health()) h->ProcessDeath(drop);
    }
}

void HeroLevelManager::AddMonster(HeroCharacter* character) {
    if (!character) return;
    // ClearMonster looks only at the children of this node, so a monster has to be put here to be
    // cleared with the rest.
    if (Transform* root = EnemiesRoot.Get()) character->transform().SetParent(root, true);
}

void HeroLevelManager::RemovePrepareUI() {
    if (GameObject* tip = prepareUI.Get()) Destroy(tip);
    // Makes repeated calls harmless: the link and each ToNextWave call this, and later calls find
    // nothing to destroy.
    prepareUI.Reset();
}

bool HeroLevelManager::Pause() const {
    return LevelPaused(CurrentLevelState);
}

// Derives the walkable points and the four corner tiles from `tiles` in one pass, for wandering,
// spawning and position checks. Without tiles there is no wander grid.
void HeroLevelManager::GetBounds() {
    _wanderGrid.reset();
    if (!tiles) return;
    bool found = false;
    // Built as a new object and published at the end, so a holder of the previous grid keeps it
    // unchanged.
    auto grid = std::make_shared<WanderGrid>();
    for (const auto& column : *tiles) {
        for (const MyTile& t : column) {
            if (!t.IsWalkable()) continue;
            const Vec3 p = t.WorldPosition();
            grid->walkable.push_back(p.xy());
            // The first walkable tile seeds all four corners, giving the comparisons below a real
            // tile to start from.
            if (!found) {
                left_bottom = right_bottom = left_top = right_top = t;
                found = true;
                continue;
            }
            Vec3 lb = left_bottom.WorldPosition(), rb = right_bottom.WorldPosition();
            Vec3 lt = left_top.WorldPosition(), rt = right_top.WorldPosition();
            // A tile replaces a corner only if it is at least as far out on both axes: against a
            // left bottom of (2, 2), a tile at (1, 2) wins while one at (1, 3) does not.
            if (p.x <= lb.x && p.y <= lb.y) left_bottom = t;
            if (p.x >= rb.x && p.y <= rb.y) right_bottom = t;
            if (p.x <= lt.x && p.y >= lt.y) left_top = t;
            if (p.x >= rt.x && p.y >= rt.y) right_top = t;
        }
    }
    grid->leftBottom = left_bottom.WorldPosition().xy();
    grid->rightTop = right_top.WorldPosition().xy();
    _wanderGrid = grid;
}

// Accepts points strictly inside the corner tiles, with the upper limit one unit lower: with the
// top at y 10, 8.9 passes and 9 does not.
bool HeroLevelManager::IsValidePosition(Vec3 p) const {
    return p.x < right_top.WorldPosition().x && p.x > left_top.WorldPosition().x &&
           p.y < left_top.WorldPosition().y - 1 && p.y > left_bottom.WorldPosition().y;
}

int64_t HeroLevelManager::GetMonsterUnique() {
    // Raised before it is returned, so the first id after a build is 1 and 0 stays free for the
    // link's answer when there is no manager.
    return ++monsterUnique;
}

void HeroLevelManager::OpenRemindWindow(int32_t textId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    // Without a data manager the id itself becomes the text, so the notice can still be traced.
    const std::string text = dm ? dm->GetCurText(textId) : std::to_string(textId);
    const auto& noticeText = BattleHost::Installed().NoticeText;
    // The text version takes over when ShowNotice is set, as that hook wants text, or when the
    // host has no slot for ids. It does its own logging, so this path must return before the log
    // below.
    if (ShowNotice || !noticeText) return OpenRemindWindow(text);
    Log::Infof("Notice: {}", text);
    noticeText(textId);
}

void HeroLevelManager::OpenRemindWindow(const std::string& text) {
    // A set ShowNotice replaces both the log and the host's notice bar.
    if (ShowNotice) return ShowNotice(text);
    Log::Infof("Notice: {}", text);
    if (const auto& notice = BattleHost::Installed().Notice) notice(text);
}

// --- Spawning -------------------------------------------------------------------------------------

SpawnArea HeroLevelManager::CurrentSpawnArea() const {
    SpawnArea area;
    // A borrowed pointer: the area is meant for the call at hand and must not be kept past a
    // change of `tiles`. Building it anew each time also picks up the hero's present position.
    area.tiles = tiles.get();
    area.leftBottom = left_bottom.WorldPosition();
    area.rightTop = right_top.WorldPosition();
    if (const HeroCharacter* hero = _character.Get()) area.hero = hero->transform().position().xy();
    return area;
}

Transform* HeroLevelManager::LevelRoot() const {
    return Level ? &Level->transform() : nullptr;
}

void HeroLevelManager::LoadRefreshConfigNew() {
    // InitProcess gets here with wave 0, ToNextWave with the number of the wave it is starting.
    _spawns.Load(wave);
}

void HeroLevelManager::CheckRefresh(float curSec) {
    _spawns.Check(curSec, CurrentSpawnArea());
}

std::vector<Vec2> HeroLevelManager::FindRefreshMonsterPos() {
    return _spawns.FindPositions(CurrentSpawnArea());
}

void HeroLevelManager::CreateRefreshNotice(int32_t monsterId, Vec2 position) {
    _spawns.CreateNotice(monsterId, position, LevelRoot());
}

void HeroLevelManager::RecoveryRefreshNotice(RefreshNotice& notice) {
    _spawns.RecycleNotice(notice);
}

void HeroLevelManager::RecoveryRefreshNotices() {
    _spawns.RecycleNotices();
}

void HeroLevelManager::ClearRefreshNotices() {
    _spawns.ClearNotices();
}

HeroCharacter* HeroLevelManager::CreateMonster(Vec2 position, int32_t monsterId) {
    return LevelSpawnSchedule::CreateMonster(position, monsterId);
}

// --- Drops ----------------------------------------------------------------------------------------

DropItem* HeroLevelManager::CreateDropItem(int64_t MonsterId) {
    // The result may be null, which is why the DropItemAt link tests it before calling Init.
    return _drops.Create(MonsterId, LevelRoot());
}

void HeroLevelManager::RecoveryDropItem(DropItem& item) {
    _drops.Recover(item);
}

void HeroLevelManager::CollectDropItems() {
    // A collection still under way is stopped, so two never run side by side and only the newer
    // one can open the shop step.
    _collectRoutine.Stop();
    Ref<HeroLevelManager> self(this);
    // Passed as a function so the target is looked up when needed: this manager's own
    // collectTarget first, then the host's slot, else null.
    auto target = [self]() -> Transform* {
        if (!self) return nullptr;
        if (Transform* t = self->collectTarget.Get()) return t;
        const auto& collectAt = BattleHost::Installed().CollectTarget;
        return collectAt ? collectAt(*self) : nullptr;
    };
    // Sends OpenFixUI, which OnGameEvent answers by saving the stage progress.
    auto done = [self]() {
        if (self)
            HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, self->waveSec, self->wave,
                                    self->WaveCount());
    };
    _collectRoutine = StartRoutine(_drops.Collect(target, done));
}

// --- Floating numbers -----------------------------------------------------------------------------

const std::string& HeroLevelManager::BloodTextTemplate(BloodTextKind kind) const {
    // Unknown kinds fall to the hit template, matching the pool that FloatingNumberPools::Slot
    // picks for them.
    switch (kind) {
        case BloodTextKind::Critical:
            return CriticalBloodTextTemplate;
        case BloodTextKind::Health:
            return HealthBloodTextTemplate;
        case BloodTextKind::Hit:
        default:
            return HitBloodTextTemplate;
    }
}

// This and the next two hand out a number without setting Recovery or starting it. The caller does
// both; a reused number still carries the Recovery of its last showing. ShowBloodText covers all
// the steps itself.
BloodText* HeroLevelManager::CreateHitBloodText() {
    return _numbers.Take(BloodTextKind::Hit, HitBloodTextTemplate, BloodTextRoot.Get());
}
BloodText* HeroLevelManager::CreateCriticalBloodText() {
    return _numbers.Take(BloodTextKind::Critical, CriticalBloodTextTemplate, BloodTextRoot.Get());
}
BloodText* HeroLevelManager::CreateHealthBloodText() {
    return _numbers.Take(BloodTextKind::Health, HealthBloodTextTemplate, BloodTextRoot.Get());
}

void HeroLevelManager::ShowBloodText(BloodTextKind kind, Vec3 position, int32_t amount) {
    _numbers.Show(kind, BloodTextTemplate(kind), BloodTextRoot.Get(), position, amount);
}

// --- Game events ----------------------------------------------------------------------------------

void HeroLevelManager::OnGameEvent(const HeroGameEvents& e) {
    switch (e.EventType) {
        case HeroGameEventTypes::ToNextWave:
            ToNextWave();
            break;
        case HeroGameEventTypes::GameFix:
            OnFixed();
            break;
        case HeroGameEventTypes::OpenFixUI: {
            GameRecord* g = CurrentGameRecord();
            HeroDataManager* dm = HeroDataManager::Instance();
            if (g && dm) {
                // Progress names the wave to play next, not yet won: after wave 2 it saves 3 with
                // false.
                g->SaveStageProgress(CurrentLevelId, wave + 1, false, *dm);
                g->Save();
            }
            break;
        }
        case HeroGameEventTypes::GameWin:
        case HeroGameEventTypes::GameFailed:
            OnGameEnd();
            break;
        case HeroGameEventTypes::GamePause:
            // Pausing works only in a running wave, so unpausing can return straight to Running
            // without remembering an earlier state. A pause event during a wave break changes
            // neither the state nor the clock.
            if (CurrentLevelState == LevelStates::Running) {
                CurrentLevelState = LevelStates::Pause;
                Time::SetTimeScale(0);
            }
            break;
        case HeroGameEventTypes::GameUnPause:
            if (CurrentLevelState == LevelStates::Pause) {
                CurrentLevelState = LevelStates::Running;
                Time::SetTimeScale(1);
            }
            break;
        case HeroGameEventTypes::RefreshMonster:
            AddMonster(e.OriginCharacter.Get());
            break;
        case HeroGameEventTypes::ToolEndLevel:
            // The next running Update then takes the ordinary path for time up, into a break or a
            // victory.
            waveSec = 0;
            break;
        default:
            break;
    }
}

// --- Screen points ----------------------------------------------------------------------------------

Vec3 HeroLevelManager::WorldToScreenPoint(Vec3 world) const {
    // The world z travels along in the screen point's z. DropItem::FlyToStore relies on this to
    // come back to the same depth through ScreenToWorldPoint.
    if (Camera2D* cam = FollowCamera(mainCamera.Get())) return Vec3(cam->WorldToScreen(world), world.z);
    return Vec3(CameraView{}.WorldToScreen(world.xy()), world.z);
}

Vec3 HeroLevelManager::ScreenToWorldPoint(Vec3 screen) const {
    if (Camera2D* cam = FollowCamera(mainCamera.Get())) {
        Vec3 w = cam->ScreenToWorld(screen.xy());
        return {w.x, w.y, screen.z};
    }
    // Without a camera both directions use the same default view, so they still match each other.
    return Vec3(CameraView{}.ScreenToWorld(screen.xy()), screen.z);
}

Vec2 HeroLevelManager::WorldToCanvasPoint(Vec3 world, const Canvas& canvas) const {
    Camera2D* cam = FollowCamera(mainCamera.Get());
    // The view is taken for the canvas's own pixel size, so the point fits the canvas even if the
    // camera's viewport has another size.
    return WorldToCanvas(canvas, cam ? cam->ViewFor(PixelSizeOf(canvas)) : CameraView{}, world.xy());
}

void HeroLevelManager::Register() {
    // The strings are the registry's keys for these members; data that names a field depends on
    // them and not on the C++ name.
    ComponentRegistry::Instance()
        .Register<HeroLevelManager>("HeroLevelManager")
        .Field("SpawnDelay", &HeroLevelManager::SpawnDelay)
        .Field("mainCamera", &HeroLevelManager::mainCamera)
        .Field("uiCamera", &HeroLevelManager::uiCamera)
        .Field("uiCanvas", &HeroLevelManager::uiCanvas)
        .Field("TopArea", &HeroLevelManager::TopArea)
        .Field("PrepareArea", &HeroLevelManager::PrepareArea)
        .Field("BattleShopWindow", &HeroLevelManager::BattleShopWindow)
        .Field("GameOverWindow", &HeroLevelManager::GameOverWindow)
        .Field("PauseWindow", &HeroLevelManager::PauseWindow)
        .Field("ShopGuideWindow", &HeroLevelManager::ShopGuideWindow)
        .Field("AdGetDiamondWindow", &HeroLevelManager::AdGetDiamondWindow)
        .Field("FightingStyleWindow", &HeroLevelManager::FightingStyleWindow)
        .Field("BloodTextRoot", &HeroLevelManager::BloodTextRoot)
        .Field("HitBloodTextTemplate", &HeroLevelManager::HitBloodTextTemplate)
        .Field("CriticalBloodTextTemplate", &HeroLevelManager::CriticalBloodTextTemplate)
        .Field("HealthBloodTextTemplate", &HeroLevelManager::HealthBloodTextTemplate);
}

}  // namespace cb
