#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <iterator>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/BattleEnd.h"
#include "battle/level/DropItem.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"

#include <fmt/format.h>
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "ui/battle/Battle_Main.h"

namespace cb {

namespace {

// Game seconds the player waits for a battle before it gives up on a run that went home instead.
constexpr double kNoBattleGiveUpSeconds = 5.0;
// The usual price of an offer before the wave's price factor (what a refresh should leave room for).
constexpr float kTypicalOfferPrice = 35.0f;

HeroWeaponStore* StoreOf(const HeroCharacter* hero) {
    return hero ? hero->weapons.Get() : nullptr;
}

HeroCharacter* BattleHero() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    return level ? level->_character.Get() : nullptr;
}

float MonsterWeight(int32_t roleId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* row = dm ? dm->GetMonsterConfig(roleId) : nullptr;
    if (!row) return 1.0f;
    if (row->MonsterType == 2) return 3.0f;
    if (row->MonsterType == 1) return 2.0f;
    return 1.0f;
}

RowSlot RowSlotOf(const WeaponSlot& data, bool hasWeapon) {
    return RowSlot{data.SlotType, data.Hookable, data.SelfSlotBlock, data.HookSlotBlock, hasWeapon};
}

}  // namespace

AutoPlayer* AutoPlayer::Spawn(Engine& engine) {
    GameObject* obj = engine.world.CreateObject("AutoPlayer");
    engine.world.DontDestroyOnLoad(obj);
    return obj->AddComponent<AutoPlayer>();
}

void AutoPlayer::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) { OnGameEvent(e); });
}

void AutoPlayer::OnDisable() {
    _events.Stop();
}

void AutoPlayer::OnGameEvent(const HeroGameEvents& e) {
    if (e.EventType == HeroGameEventTypes::GameWin) result = true;
    if (e.EventType == HeroGameEventTypes::GameFailed && !result) result = false;
}

float AutoPlayer::Strength(int32_t weaponId, const HeroWeaponStore* store) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Weapon* row = dm ? dm->GetWeaponBaseData(weaponId) : nullptr;
    return WeaponStrength(row ? row->Price : 1, store ? store->WeaponLevel(weaponId) : 0);
}

// --- Steering -------------------------------------------------------------------------------------------

SteerSituation AutoPlayer::ReadSituation() const {
    SteerSituation s;
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroCharacter* hero = level ? level->_character.Get() : nullptr;
    if (!hero) return s;
    s.hero = hero->transform().position().xy();
    if (const CharacterAttribute* a = hero->attribute.Get(); a && a->RealMaxHp > 0)
        s.hpShare = static_cast<float>(a->CurrentHp) / static_cast<float>(a->RealMaxHp);
    if (Transform* enemies = level->EnemiesRoot.Get()) {
        for (Transform* child : enemies->children()) {
            if (!child->gameObject().activeInHierarchy()) continue;
            HeroCharacter* m = child->gameObject().GetComponent<HeroCharacter>();
            if (!m || m == hero) continue;
            HeroHealth* h = m->Health();
            if (h && h->Dead()) continue;
            s.threats.push_back({m->transform().position().xy(), MonsterWeight(m->RoleID)});
        }
    }
    for (const Ref<DropItem>& ref : level->dropItems) {
        DropItem* d = ref.Get();
        if (!d || !d->gameObject().activeInHierarchy() || d->_isCollecting || d->_isPicking) continue;
        s.drops.push_back(
            {d->transform().position().xy(), d->_data.Type == static_cast<int64_t>(DropItemType::RESTORE)});
    }
    if (PhysicsWorld* physics = PhysicsWorld::Of(level->gameObject().world())) {
        const int layer = Layers::NameToLayer("EnemyProjectile");
        if (layer >= 0)
            for (Collider2D* c : physics->OverlapCircleAll(s.hero, steering.shotRadius, Layers::Mask(layer)))
                if (c && c->gameObject().activeInHierarchy())
                    s.shots.push_back(c->transform().position().xy());
    }
    if (level->tiles) {
        // The walkable test keeps one unit clear of the top row.
        Vec3 lb = level->left_bottom.WorldPosition();
        Vec3 rt = level->right_top.WorldPosition();
        s.areaMin = lb.xy();
        s.areaMax = Vec2{rt.x, rt.y - 1.0f};
    }
    return s;
}

Vec2 AutoPlayer::JoystickValue() const {
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!level || level->CurrentLevelState != LevelStates::Running) {
        _stickUntil = -1;
        return {};
    }
    // Like a person, it looks again only after a reaction time and holds the stick in between.
    const double now = Time::time();
    if (now >= _stickUntil) {
        _stick = ChooseJoystick(ReadSituation(), steering);
        _stickUntil = now + reactionTime;
    }
    return _stick;
}

void AutoPlayer::BindJoystick(HeroCharacter& hero) {
    if (_boundHero.Get() == &hero) return;
    auto* controller = hero.gameObject().GetComponent<PlayerMoveController>();
    if (!controller) return;
    Ref<AutoPlayer> self(this);
    controller->joystick = [self]() -> Vec2 {
        const AutoPlayer* p = self.Get();
        return p && p->enabled() ? p->JoystickValue() : Vec2{};
    };
    _boundHero = Ref<HeroCharacter>(&hero);
}

// --- The row and the bag --------------------------------------------------------------------------------

std::vector<RowSlot> AutoPlayer::CurrentRow() const {
    std::vector<RowSlot> row;
    if (HeroWeaponStore* store = StoreOf(BattleHero()))
        for (const auto& slot : store->slots) row.push_back(RowSlotOf(slot->_data, slot->weapon != nullptr));
    return row;
}

bool AutoPlayer::EquipStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (!shop || !store || shop->weaponBag.empty()) return false;

    const std::vector<RowSlot> row = CurrentRow();
    const int64_t limit = store->PowerLimit();
    std::vector<EquipSlot> view;
    for (size_t i = 0; i < store->slots.size(); ++i) {
        const auto& slot = store->slots[i];
        EquipSlot e;
        e.main = slot->IsMain();
        if (slot->weapon) e.weapon = Strength(slot->weapon->WeaponID(), store);
        std::vector<RowSlot> filled = row;
        filled[i].hasWeapon = true;
        e.usable = PredictRowStates(filled, limit)[i] == WeaponSlotState::NORMAL;
        view.push_back(e);
    }
    std::vector<float> bag;
    for (const auto& wp : shop->weaponBag) bag.push_back(wp ? Strength(wp->WeaponID(), store) : 0.0f);

    std::optional<EquipMove> move = ChooseEquip(view, bag);
    if (!move) return false;
    std::shared_ptr<CharacterWeapon> weapon = shop->weaponBag[move->bag];
    std::shared_ptr<CharacterWeaponSlot> slot = store->slots[move->slot];
    if (!weapon || !slot || !slot->ChangeWeapon(weapon)) return false;
    ++equips;
    return true;
}

bool AutoPlayer::AutoSetStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (_autoSetDone || !shop || !store || !shop->CanSetStyle) return false;
    _autoSetDone = true;
    store->AutoSet();
    HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
    return true;
}

// --- The shop -------------------------------------------------------------------------------------------

namespace {

struct ShopPicture {
    std::vector<OfferView> offers;
    LoadoutView loadout;
};

ShopPicture PictureShop(const HeroBattleShop& shop, const HeroWeaponStore& store, const HeroCharacter& hero,
                        const std::vector<RowSlot>& row, const std::set<int32_t>& failed) {
    ShopPicture p;
    HeroDataManager* dm = HeroDataManager::Instance();
    const int64_t limit = store.PowerLimit();
    if (LevelRecord* r = HeroLevelManager::CurrentLevelRecord()) p.loadout.gold = r->gold;
    p.loadout.bagCount = static_cast<int32_t>(shop.weaponBag.size());
    p.loadout.bagCapacity = HeroBattleShop::MAX_WEAPON_BAG_SLOT;
    p.loadout.passiveCount = hero.PassiveCount();
    p.loadout.passiveCapacity = HeroBattleShop::MAX_PASSIVE_CNT;
    p.loadout.spareWeapons = p.loadout.bagCount;
    const std::vector<WeaponSlotState> states = PredictRowStates(row, limit);
    for (size_t i = 0; i < store.slots.size(); ++i) {
        const auto& slot = store.slots[i];
        if (!slot->weapon) {
            std::vector<RowSlot> filled = row;
            filled[i].hasWeapon = true;
            if (PredictRowStates(filled, limit)[i] == WeaponSlotState::NORMAL) ++p.loadout.usableEmptySlots;
        } else if (states[i] == WeaponSlotState::NORMAL) {
            float s = AutoPlayer::Strength(slot->weapon->WeaponID(), &store);
            if (p.loadout.weakestEquipped == 0 || s < p.loadout.weakestEquipped)
                p.loadout.weakestEquipped = s;
        }
    }

    for (size_t i = 0; i < shop.battleShopList.size(); ++i) {
        const ShopItemInfo& item = shop.battleShopList[i];
        OfferView o;
        o.price = shop.GetItemPrice(static_cast<int32_t>(i));
        o.free = static_cast<int32_t>(i) == HeroBattleShop::kRecommendedIndex;
        o.soldOut = item.sellout || failed.count(static_cast<int32_t>(i)) > 0;
        switch (item.eType) {
            case ShopItemEnum::WEAPON:
                o.kind = item.isUpgrade ? OfferKind::WeaponUpgrade : OfferKind::Weapon;
                o.strength = AutoPlayer::Strength(item.id, &store);
                for (const auto& slot : store.slots)
                    if (slot->weapon && slot->weapon->WeaponID() == item.id) o.equipped = true;
                break;
            case ShopItemEnum::PASSIVE:
                o.kind = item.isUpgrade ? OfferKind::PassiveUpgrade : OfferKind::Passive;
                break;
            case ShopItemEnum::SLOT: {
                o.kind = OfferKind::Slot;
                const WeaponSlot* data = dm ? dm->GetWeaponSlotData(item.id) : nullptr;
                if (data) {
                    o.slotMain = data->SlotType == 0;
                    o.slotWorks = AppendedSlotWorks(row, RowSlotOf(*data, true), limit);
                }
                break;
            }
        }
        p.offers.push_back(o);
    }
    return p;
}

}  // namespace

bool AutoPlayer::BuyStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroCharacter* hero = BattleHero();
    HeroWeaponStore* store = StoreOf(hero);
    if (!shop || !store) return false;
    ShopPicture p = PictureShop(*shop, *store, *hero, CurrentRow(), _failedOffers);
    std::optional<size_t> pick = ChooseOffer(p.offers, p.loadout);
    if (!pick) return false;
    const int32_t index = static_cast<int32_t>(*pick);
    HeroBattleShop::PurchaseResult r = shop->BuyBattleShopItem(index);
    if (r != HeroBattleShop::PurchaseResult::Bought) {
        _failedOffers.insert(index);  // not again from this stock
        return true;
    }
    ++purchases;
    return true;
}

bool AutoPlayer::RefreshStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroCharacter* hero = BattleHero();
    HeroWeaponStore* store = StoreOf(hero);
    if (!shop || !store) return false;
    ShopPicture p = PictureShop(*shop, *store, *hero, CurrentRow(), _failedOffers);
    const int32_t typical = static_cast<int32_t>(shop->wavePriceIndex * kTypicalOfferPrice);
    if (!ShouldRefresh(p.offers, p.loadout, shop->battleShopPrice, _breakRefreshes, typical,
                       maxRefreshesPerBreak))
        return false;
    if (!shop->BuyRefresh()) return false;
    ++_breakRefreshes;
    ++refreshes;
    _failedOffers.clear();
    return true;
}

// --- Fight style, crystal box, guide --------------------------------------------------------------------

bool AutoPlayer::StyleChoiceOpen(const Battle_Main& screen) const {
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!record || record->styleId != 0) return false;
    if (screen.waveBreakWindow == WaveBreakWindow::SelectStyle) return true;
    // The style button shows once the equip guide is done; that guide step follows the weapon gift
    // at once, and the guide belongs to the first stage only.
    return record->QueryGuideComplated(GuideEnum::EQUIP) ||
           record->QueryGuideComplated(GuideEnum::BUY_WEAPON) || (level && level->CurrentLevelId != 1);
}

bool AutoPlayer::ChooseStyleStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroDataManager* dm = HeroDataManager::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
    if (_styleTried || !shop || !dm || !dm->m_configLoader || !store || !screen || !StyleChoiceOpen(*screen))
        return false;
    _styleTried = true;

    // The weapons the hero owns (row and bag), each kind once.
    std::vector<std::shared_ptr<CharacterWeapon>> owned;
    for (const auto& slot : store->slots)
        if (slot->weapon) owned.push_back(slot->weapon);
    for (const auto& wp : shop->weaponBag)
        if (wp) owned.push_back(wp);

    int64_t bestId = 0;
    int32_t bestScore = -1;
    for (const FightingStyle& style : dm->m_configLoader->m_FightingStyleData.Data) {
        const int32_t id = static_cast<int32_t>(style.ID);
        if (!shop->IsFightStyleUnlocked(id)) continue;
        // Fit: for each position, the best style score an owned weapon has for its tags.
        int32_t score = 0;
        // A style whose positions do not read scores 0 (the shop logs it when it is chosen).
        for (const StylePosition& position :
             ReadStylePositions(style.NeedWeaponAndTag).value_or(std::vector<StylePosition>{})) {
            int32_t best = 0;
            for (const auto& wp : owned) best = std::max(best, wp->StyleScore(position.tags));
            score += best;
        }
        if (score > bestScore) {
            bestScore = score;
            bestId = id;
        }
    }
    if (bestId == 0) return false;
    shop->SelectFightStyle(static_cast<int32_t>(bestId));
    Log::Infof("Autoplay: fight style {}", bestId);
    return true;
}

bool AutoPlayer::CrystalBoxStep() {
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    if (_boxTaken || !r || r->goldStore <= 0) return false;
    _boxTaken = true;
    HeroGameEvents::Trigger(HeroGameEventTypes::GetBoxDiamond);
    return true;
}

bool AutoPlayer::GuideGiftStep() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroLevelManager* level = HeroLevelManager::Instance();
    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
    if (_guideTaken || !shop || !screen || screen->waveBreakWindow != WaveBreakWindow::GuideBuyWeapon)
        return false;
    _guideTaken = true;
    HeroWeaponStore* store = StoreOf(BattleHero());
    int32_t best = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(HeroBattleShop::kGuideWeapons)); ++i)
        if (Strength(HeroBattleShop::kGuideWeapons[i], store) >
            Strength(HeroBattleShop::kGuideWeapons[best], store))
            best = i;
    shop->GuideBuyWeapon(best);
    return true;
}

// --- The frame ------------------------------------------------------------------------------------------

void AutoPlayer::StartWave(Battle_Main& screen) {
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (store && !store->CanBattle())
        Log::Warning("Autoplay: no main slot holds a weapon; starting the wave anyway");
    if (store) {
        // The row as it goes into the wave: slot:weapon (state), then the bag.
        std::string row, bag;
        for (const auto& slot : store->slots)
            row += fmt::format(" {}:{}({})", slot->ID(), slot->weapon ? slot->weapon->WeaponID() : 0,
                               static_cast<int>(slot->_state));
        if (HeroBattleShop* shop = HeroBattleShop::Instance())
            for (const auto& wp : shop->weaponBag) bag += fmt::format(" {}", wp ? wp->WeaponID() : 0);
        LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
        Log::Infof("Autoplay: wave {} starts with {} gold; row{}; bag{}", wavesStarted + 1, r ? r->gold : 0,
                   row, bag);
    }
    screen.StartNextWave();
    ++wavesStarted;
    _inBreak = false;
}

void AutoPlayer::PrepareStep(Battle_Main& screen) {
    if (EquipStep() || AutoSetStep()) return;
    StartWave(screen);
}

void AutoPlayer::BreakStep(HeroLevelManager& level, Battle_Main& screen) {
    (void)level;
    if (GuideGiftStep() || CrystalBoxStep() || ChooseStyleStep() || EquipStep() || BuyStep() ||
        AutoSetStep() || RefreshStep())
        return;
    StartWave(screen);
}

void AutoPlayer::Update() {
    if (_finished) return;
    const double now = Time::time();
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!level) {
        Engine* engine = Engine::Current();
        if (engine && engine->scenes.activeScene() == "StartScene") {
            if (_noBattleSince < 0) _noBattleSince = now;
            if (now - _noBattleSince >= kNoBattleGiveUpSeconds) {
                Log::Warning(
                    "Autoplay: the run went to the home screen; start it with --stage N to play a battle");
                _finished = true;
                if (quitWhenDone) engine->RequestQuit(0);
            }
        }
        return;
    }
    _noBattleSince = -1;

    if (result) {
        // The result screen commits the battle; without one (no screen) the player commits it.
        Battle_Main* shown = level->mainUI.Get();
        GameOverUI* resultScreen = shown ? shown->gameOverUI.get() : nullptr;
        if (resultScreen && resultScreen->started()) {
            if (!resultScreen->committed()) return;
            result = resultScreen->committed()->isWin;  // the end the screen showed and committed
        } else {
            BattleEnd::Commit(*result);
        }
        _finished = true;
        Log::Infof("Autoplay: battle over ({}) after {} waves, {} purchases, {} refreshes",
                   *result ? "victory" : "defeat", wavesStarted, purchases, refreshes);
        if (Engine* engine = Engine::Current(); engine && quitWhenDone) engine->RequestQuit(0);
        return;
    }

    HeroCharacter* hero = level->_character.Get();
    Battle_Main* screen = level->mainUI.Get();
    if (!hero || !screen) return;
    BindJoystick(*hero);

    const bool prepare = level->CurrentLevelState == LevelStates::Prepare;
    const bool breakOpen = level->CurrentLevelState == LevelStates::Fix && screen->waveBreakOpen;
    if (!prepare && !breakOpen) return;
    if (!_inBreak) {
        // A new break: wait a moment before the first action.
        _inBreak = true;
        _boxTaken = _guideTaken = _styleTried = _autoSetDone = false;
        _breakRefreshes = 0;
        _failedOffers.clear();
        _nextActionAt = now + actionInterval;
        return;
    }
    if (now < _nextActionAt) return;
    _nextActionAt = now + actionInterval;
    if (prepare)
        PrepareStep(*screen);
    else
        BreakStep(*level, *screen);
}

void AutoPlayer::Register() {
    ComponentRegistry::Instance()
        .Register<AutoPlayer>("AutoPlayer")
        .Field("actionInterval", &AutoPlayer::actionInterval)
        .Field("maxRefreshesPerBreak", &AutoPlayer::maxRefreshesPerBreak)
        .Field("quitWhenDone", &AutoPlayer::quitWhenDone)
        .Field("reactionTime", &AutoPlayer::reactionTime);
}

}  // namespace cb
