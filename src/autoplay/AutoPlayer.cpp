/*
 * Plays the game through its screens: each frame Update polls the check of the last gesture or
 * picks the next one, through BattleStep during a battle and HomeStep outside it. Plan methods
 * read the live game for a decision, often by way of the planner's plain functions, and step
 * methods turn that into one tap or drag by TapNode or DragNode. A step answers None when it has
 * nothing to do, Waiting when it must be asked again and Acted after a gesture, so callers chain
 * steps by priority. Steering runs apart, through a function bound to each hero.
 */
#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>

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
#include "app/Const.h"
#include "app/Util.h"
#include "autoplay/AutoPlayerScreens.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiDriver.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/BoxGetDiamondUI.h"
#include "ui/battle/PrepareArea.h"
#include "ui/battle/SelectStyleUI.h"
#include "ui/battle/ShopGuideUI.h"
#include "ui/framework/AutoAdsorbScroll.h"
#include "ui/framework/WindowReward.h"
#include "ui/home/Home_Main.h"
#include "ui/home/Home_Main_ProgressReward.h"
#include "ui/home/Home_Main_StageSelect.h"
#include "ui/home/Home_Support.h"
#include "ui/home/Home_SupportItem.h"
#include "ui/home/StartScene.h"

namespace cb {

namespace {

// The usual price of an offer before the wave's price factor (what a refresh should leave room for).
constexpr float kTypicalOfferPrice = 35.0f;

// Null in, null out. Callers rely on this: once the store is found to be there, the hero it came
// from is known to exist too and is used without a test of its own.
HeroWeaponStore* StoreOf(const HeroCharacter* hero) {
    return hero ? hero->weapons.Get() : nullptr;
}

HeroCharacter* BattleHero() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    return level ? level->_character.Get() : nullptr;
}

// Fills SteerThreat::weight, so a monster of type 2 pushes the hero three times as hard as a plain
// one and type 1 twice as hard. A monster without a config row counts as plain rather than being
// left out.
float MonsterWeight(int32_t roleId) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Monster* row = dm ? dm->GetMonsterConfig(roleId) : nullptr;
    if (!row) return 1.0f;
    if (row->MonsterType == 2) return 3.0f;
    if (row->MonsterType == 1) return 2.0f;
    return 1.0f;
}

// Fills RowSlot by position, so the order of the arguments must follow the order of its fields.
// The weapon flag is passed in because the slot's table data does not know what is held;
// PictureShop uses that to ask about a slot not yet bought as if it were armed.
RowSlot RowSlotOf(const WeaponSlot& data, bool hasWeapon) {
    return RowSlot{data.SlotType, data.Hookable, data.SelfSlotBlock, data.HookSlotBlock, hasWeapon};
}

}  // namespace

// Constructor and destructor are defined here, where UiDriver.h is included: deleting the driver
// held in the unique_ptr needs the complete type.
AutoPlayer::AutoPlayer() = default;
AutoPlayer::~AutoPlayer() = default;

// The object is kept across scene loads, since one run goes back and forth between the home scene
// and battles and its counters and defeat streak must last. The driver is set only after
// AddComponent returns, which is one reason Update, TapNode and DragNode test _driver before using
// it.
AutoPlayer* AutoPlayer::Spawn(Engine& engine, InputSystem& input) {
    GameObject* obj = engine.world.CreateObject("AutoPlayer");
    engine.world.DontDestroyOnLoad(obj);
    AutoPlayer* p = obj->AddComponent<AutoPlayer>();
    p->_ownDriver = std::make_unique<UiDriver>(engine, input);
    p->_driver = p->_ownDriver.get();
    return p;
}

// Only the pointer is taken over, so the caller keeps ownership and the driver has to outlive this
// player or be replaced first. The driver made in Spawn stays allocated but is no longer used.
void AutoPlayer::UseDriver(UiDriver& driver) {
    _driver = &driver;
}

// Events are heard only while the component is enabled. A wave start or a battle end that happens
// while it is disabled is not counted here; for the end of a battle, ResultStep still reads the
// outcome from the result screen.
void AutoPlayer::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) { OnGameEvent(e); });
}

void AutoPlayer::OnDisable() {
    _events.Stop();
}

// A win overrides whatever was noted before, while a loss is noted only when nothing was: win then
// loss stays a victory, loss then win becomes one. The test asks whether result holds a value, not
// whether that value is true.
void AutoPlayer::OnGameEvent(const HeroGameEvents& e) {
    if (e.EventType == HeroGameEventTypes::GameStart) ++wavesStarted;
    if (e.EventType == HeroGameEventTypes::GameWin) result = true;
    if (e.EventType == HeroGameEventTypes::GameFailed && !result) result = false;
}

// Falls back to a price of 1 for a weapon without a table row and to level 0 without a store, so
// the answer can be compared in each case. Shop offers, equipped weapons, bag weapons and the
// guide's gifts go through here, which keeps their strengths on one scale.
float AutoPlayer::Strength(int32_t weaponId, const HeroWeaponStore* store) {
    HeroDataManager* dm = HeroDataManager::Instance();
    const Weapon* row = dm ? dm->GetWeaponBaseData(weaponId) : nullptr;
    return WeaponStrength(row ? row->Price : 1, store ? store->WeaponLevel(weaponId) : 0);
}

// --- Steering -------------------------------------------------------------------------------------------

SteerSituation AutoPlayer::ReadSituation() const {
    // Without a hero the default situation is returned: full health, no threats, drops or shots,
    // and an area whose corners coincide, which the planner reads as no bound.
    SteerSituation s;
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroCharacter* hero = level ? level->_character.Get() : nullptr;
    if (!hero) return s;
    s.hero = hero->transform().position().xy();
    // The maximum must be above zero before it divides. Without a usable maximum the share stays
    // at its default of 1, so the hero is treated as unhurt. With 30 of 120 health left the share
    // is 0.25.
    if (const CharacterAttribute* a = hero->attribute.Get(); a && a->RealMaxHp > 0)
        s.hpShare = static_cast<float>(a->CurrentHp) / static_cast<float>(a->RealMaxHp);
    if (Transform* enemies = level->EnemiesRoot.Get()) {
        for (Transform* child : enemies->children()) {
            if (!child->gameObject().activeInHierarchy()) continue;
            HeroCharacter* m = child->gameObject().GetComponent<HeroCharacter>();
            // The hero's own character is skipped should it stand under this root, or it would be
            // a threat at distance zero from itself.
            if (!m || m == hero) continue;
            HeroHealth* h = m->Health();
            // A dead monster may still be an active object for a while; it must not go on pushing
            // the hero. One without a health component is kept as a threat.
            if (h && h->Dead()) continue;
            s.threats.push_back({m->transform().position().xy(), MonsterWeight(m->RoleID)});
        }
    }
    for (const Ref<DropItem>& ref : level->DropItems()) {
        DropItem* d = ref.Get();
        // Drops already on their way to the hero are left out, otherwise the hero would walk
        // towards something that needs no walk.
        if (!d || !d->gameObject().activeInHierarchy() || d->_isCollecting || d->_isPicking) continue;
        s.drops.push_back(
            {d->transform().position().xy(), d->_data.Type == static_cast<int64_t>(DropItemType::RESTORE)});
    }
    if (PhysicsWorld* physics = PhysicsWorld::Of(level->gameObject().world())) {
        const int layer = Layers::NameToLayer("EnemyProjectile");
        // An unknown layer name gives a negative number, which must not reach the mask. The circle
        // uses steering.shotRadius, the same radius within which shots push the hero, so raising
        // that one value widens both the search and the reaction.
        if (layer >= 0)
            for (Collider2D* c : physics->OverlapCircleAll(s.hero, steering.shotRadius, Layers::Mask(layer)))
                if (c && c->gameObject().activeInHierarchy())
                    s.shots.push_back(c->transform().position().xy());
    }
    // Without tiles both corners stay at the default and the planner sees no bound. That is why
    // the area is set only here and not from corner transforms that may have nothing to mark.
    if (level->tiles) {
        // The walkable test keeps one unit clear of the top row.
        Vec3 lb = level->left_bottom.WorldPosition();
        Vec3 rt = level->right_top.WorldPosition();
        s.areaMin = lb.xy();
        s.areaMax = Vec2{rt.x, rt.y - 1.0f};
    }
    return s;
}

// Asked by the move controller through the function set in BindJoystick, not by Update, so it
// works while a tap is being played or checked. It is const but keeps the last answer in _stick
// and _stickUntil. Setting _stickUntil to -1 outside a running wave makes the first call of the
// next wave look at once instead of holding an old direction.
Vec2 AutoPlayer::JoystickValue() const {
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (level && level->CurrentLevelState == LevelStates::Prepare && !result && !PrepareAreaShown()) {
        // Without the preparation area a person starts the first wave by moving the hero: the
        // stick is pushed up.
        _stickUntil = -1;
        return Vec2{0, steering.joystickLength};
    }
    if (!level || level->CurrentLevelState != LevelStates::Running) {
        _stickUntil = -1;
        return {};
    }
    // Like a person, it looks again only after a reaction time and holds the stick in between.
    const double now = Time::time();
    // The situation is read once per reactionTime however often the controller asks. With a
    // reactionTime of 0.2, a look at time 10.0 is held until 10.2, and the calls in between return
    // the same stick without scanning monsters and drops again.
    if (now >= _stickUntil) {
        _stick = ChooseJoystick(ReadSituation(), steering);
        _stickUntil = now + reactionTime;
    }
    return _stick;
}

// Cheap to call each frame: it does its work only when the hero is another one than last time.
// _boundHero is set last, so a hero whose controller is not there yet is tried again on the next
// frame.
void AutoPlayer::BindJoystick(HeroCharacter& hero) {
    if (_boundHero.Get() == &hero) return;
    auto* controller = hero.gameObject().GetComponent<PlayerMoveController>();
    if (!controller) return;
    // The controller may outlive this player, so the function holds a Ref and looks it up on each
    // call. A player that is gone or disabled leaves the stick at zero, which makes the hero stand
    // instead of running on in the last direction.
    Ref<AutoPlayer> self(this);
    controller->joystick = [self]() -> Vec2 {
        const AutoPlayer* p = self.Get();
        return p && p->enabled() ? p->JoystickValue() : Vec2{};
    };
    _boundHero = Ref<HeroCharacter>(&hero);
}

// --- The row and the bag --------------------------------------------------------------------------------

std::vector<RowSlot> AutoPlayer::CurrentRow() const {
    // Entry i describes store->slots[i]. PlanEquip, PictureShop and ArrangeStep use the planner's
    // indices directly on the store's slots, so no slot may be skipped or reordered here. Without
    // a hero or store the row is empty.
    std::vector<RowSlot> row;
    if (HeroWeaponStore* store = StoreOf(BattleHero()))
        for (const auto& slot : store->slots) row.push_back(RowSlotOf(slot->_data, slot->weapon != nullptr));
    return row;
}

// --- The shop -------------------------------------------------------------------------------------------

namespace {

// The shop as the planner judges it. The position of an offer in the list is also its place in the
// stock and the number of its buy button, so sold offers stay in the list.
struct ShopPicture {
    std::vector<OfferView> offers;
    LoadoutView loadout;
};

// The row must come from the same store in the same order, since both are indexed together below.
// Offers in `failed` are marked sold out, which keeps the player from choosing an offer again that
// it could not buy from this stock.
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
            // Each empty slot is tried alone on a fresh copy of the row: put a weapon in it, run
            // the row check and see whether that very slot works. Filling them in one shared copy
            // would let one trial change the outcome of the next.
            std::vector<RowSlot> filled = row;
            filled[i].hasWeapon = true;
            if (PredictRowStates(filled, limit)[i] == WeaponSlotState::NORMAL) ++p.loadout.usableEmptySlots;
        } else if (states[i] == WeaponSlotState::NORMAL) {
            float s = AutoPlayer::Strength(slot->weapon->WeaponID(), &store);
            // Zero stands for no weapon seen yet, so the first strength is taken as it is and
            // later ones only when lower: strengths 40, 25, 60 end at 25. Weapons in slots that do
            // not work are not looked at.
            if (p.loadout.weakestEquipped == 0 || s < p.loadout.weakestEquipped)
                p.loadout.weakestEquipped = s;
        }
    }

    for (size_t i = 0; i < shop.Stock().battleShopList.size(); ++i) {
        const ShopItemInfo& item = shop.Stock().battleShopList[i];
        OfferView o;
        o.price = shop.GetItemPrice(static_cast<int32_t>(i));
        o.free = static_cast<int32_t>(i) == HeroBattleShop::kRecommendedIndex;
        // A failed offer is treated like a sold one here and nowhere else, so the shop's own stock
        // is left untouched. The marks go away when _failedOffers is cleared, on a refresh and on
        // each new visit.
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
                    // The slot is judged as if it already held a weapon, since an empty slot says
                    // nothing about whether a weapon in it would work.
                    o.slotWorks = AppendedSlotWorks(row, RowSlotOf(*data, true), limit);
                }
                break;
            }
        }
        // Added for each stock entry, sold ones included: leaving one out would shift the later
        // indices and the player would press the wrong buy button.
        p.offers.push_back(o);
    }
    return p;
}

}  // namespace

// --- Looking things up on the screen ------------------------------------------------------------------

namespace {

// Null at the root or anywhere along the path gives null, so lookups can be nested without tests
// in between; TapNode and DragNode then treat the null as a node that is not on screen yet.
GameObject* Below(GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A reward window standing on the screen's canvas (the crystal box's payout, a claimed reward).
GameObject* ShownRewardWindow() {
    // Looks two levels deep, at the canvas's children and at theirs, and returns the first active
    // window found. A window nested deeper is not seen. Inactive nodes are passed over with their
    // children, so a hidden page's window does not count as shown.
    Engine* engine = Engine::Current();
    GameObject* canvas = engine ? engine->world.Find("Main Camera/Canvas") : nullptr;
    if (!canvas) return nullptr;
    // On the canvas or on one of its pages (the home page's windows open on "Home").
    for (Transform* child : canvas->transform().children()) {
        GameObject& node = child->gameObject();
        if (!node.activeInHierarchy()) continue;
        if (node.GetComponent<WindowReward>()) return &node;
        for (Transform* inner : child->children())
            if (inner->gameObject().activeInHierarchy() && inner->gameObject().GetComponent<WindowReward>())
                return &inner->gameObject();
    }
    return nullptr;
}

// The row node of the preparation area that draws `slot`.
GameObject* RowOf(const PrepareArea& area, const CharacterWeaponSlot* slot) {
    // Rows are matched by the identity of the slot object rather than by position, so the answer
    // does not depend on the order in which the screen holds its rows. It is null until a row has
    // been made for the slot.
    for (const auto& row : area.slotList)
        if (row && row->_slotData.get() == slot) return row->slot.Get();
    return nullptr;
}

// The bag item drawn for the bag weapon at `bagIndex` (items are made for the weapons in order).
GameObject* BagItemOf(const PrepareArea& area, const HeroBattleShop& shop, size_t bagIndex) {
    GameObject* list = Below(area.root.Get(), PrepareArea::kBag);
    if (!list || bagIndex >= shop.weaponBag.size() || !shop.weaponBag[bagIndex]) return nullptr;
    int n = 0;
    // Item numbers run over the weapons present, not over bag places. In a bag holding a weapon,
    // an empty entry and another weapon, index 2 has one weapon before it, so its item name ends
    // in 1, not 2.
    for (size_t i = 0; i < bagIndex; ++i) n += shop.weaponBag[i] ? 1 : 0;
    const std::string name = std::string(PrepareArea::kBagItemTemplate) + std::to_string(n);
    for (Transform* child : list->transform().children())
        if (child->gameObject().name == name && child->gameObject().activeSelf()) return &child->gameObject();
    return nullptr;
}

// What a slot row is picked up by: its frame (main or auxiliary), where the weapon does not cover it.
GameObject* RowGrip(GameObject* row) {
    // Only one of the two frames is active in a row, so the main frame's active flag tells them
    // apart. If the main frame cannot be found the auxiliary one is looked up, and a row with
    // neither gives null.
    GameObject* main = Below(row, "Weapon&Slot/DragNode/Slot_Main");
    return Below(
        row, main && main->activeSelf() ? "Weapon&Slot/DragNode/Slot_Main" : "Weapon&Slot/DragNode/Slot_Aux");
}

std::string NodeName(GameObject* node, const std::string& fallback) {
    return node ? node->transform().Path() : fallback;
}

}  // namespace

// Matched against the exact key strings, so they must stay spelled as StartStep, ResultStep and
// HomeStep pass them. A key changed there but not here would fall under the waitGiveUp limit in
// Unreached.
const std::set<std::string> kWaitedForEver = {"start", "result quit", "home start"};

bool AutoPlayer::PrepareAreaShown() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
    GameObject* root = screen && screen->prepareArea ? screen->prepareArea->root.Get() : nullptr;
    return root && root->activeInHierarchy();
}

// --- Decisions ------------------------------------------------------------------------------------------

std::optional<EquipMove> AutoPlayer::PlanEquip() const {
    // Works on copies: the live row is turned into planner slots and the bag into a list of
    // strengths, both in the order of the store and the bag, so the indices in the answer can be
    // used on the real ones.
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (!shop || !store || shop->weaponBag.empty()) return std::nullopt;

    const std::vector<RowSlot> row = CurrentRow();
    const int64_t limit = store->PowerLimit();
    std::vector<EquipSlot> view;
    for (size_t i = 0; i < store->slots.size(); ++i) {
        const auto& slot = store->slots[i];
        EquipSlot e;
        e.main = slot->IsMain();
        if (slot->weapon) e.weapon = Strength(slot->weapon->WeaponID(), store);
        std::vector<RowSlot> filled = row;
        // Usable is judged with a weapon in the slot whether it holds one now or not. A slot that
        // would stay blocked is thus marked unusable before a weapon is wasted on it.
        filled[i].hasWeapon = true;
        e.usable = PredictRowStates(filled, limit)[i] == WeaponSlotState::NORMAL;
        view.push_back(e);
    }
    std::vector<float> bag;
    // An empty bag entry is kept with strength 0, because dropping it would shift the bag index of
    // the weapons after it. Should the planner still pick such an entry, the move is refused just
    // below, before ArrangeStep reads the weapon's id.
    for (const auto& wp : shop->weaponBag) bag.push_back(wp ? Strength(wp->WeaponID(), store) : 0.0f);
    std::optional<EquipMove> move = ChooseEquip(view, bag);
    if (move && !shop->weaponBag[move->bag]) return std::nullopt;
    return move;
}

std::optional<RowMove> AutoPlayer::PlanRowMove() const {
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (!store) return std::nullopt;
    return ChooseRowMove(CurrentRow(), store->PowerLimit());
}

std::optional<int32_t> AutoPlayer::PlanPurchase() const {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroCharacter* hero = BattleHero();
    HeroWeaponStore* store = StoreOf(hero);
    // Testing the store is enough for the hero as well, because StoreOf gives null for a null
    // hero; the dereference of hero below depends on that.
    if (!shop || !store) return std::nullopt;
    ShopPicture p = PictureShop(*shop, *store, *hero, CurrentRow(), _failedOffers);
    std::optional<size_t> pick = ChooseOffer(p.offers, p.loadout);
    if (!pick) return std::nullopt;
    // The index is the offer's place in the stock list, which ShopStep uses both for the buy
    // button and for looking up whether the offer was sold.
    return static_cast<int32_t>(*pick);
}

// A locked stock is not refreshed, since that would throw away what the lock was bought to keep.
// For the same reason ShopStep asks PlanLock first. With a wave price factor of 2 the typical
// offer is taken as 70 gold, which the planner wants left after paying.
bool AutoPlayer::PlanRefresh() const {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroCharacter* hero = BattleHero();
    HeroWeaponStore* store = StoreOf(hero);
    if (!shop || !store || shop->Stock().ShopLock) return false;
    ShopPicture p = PictureShop(*shop, *store, *hero, CurrentRow(), _failedOffers);
    const int32_t typical = static_cast<int32_t>(shop->Stock().wavePriceIndex * kTypicalOfferPrice);
    return ShouldRefresh(p.offers, p.loadout, shop->Stock().battleShopPrice, _breakRefreshes, typical,
                         maxRefreshesPerBreak);
}

bool AutoPlayer::PlanLock() const {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroCharacter* hero = BattleHero();
    HeroWeaponStore* store = StoreOf(hero);
    HeroLevelManager* level = HeroLevelManager::Instance();
    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
    // The lock keeps the stock for the next wave break: there is none after the last wave.
    if (!shop || !store || !screen || screen->shownWave >= screen->shownMaxWave) return false;
    ShopPicture p = PictureShop(*shop, *store, *hero, CurrentRow(), _failedOffers);
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    const int64_t stored = r ? r->goldStore : 0;
    // The income guess is the larger of what the last wave brought and the price of one typical
    // offer, so the first break, with no better measure, does not assume zero. With 30 gold, 10 in
    // the store, 55 from the last wave and a price factor of 2, income is 70 and the reach 110.
    const int64_t income = std::max<int64_t>(
        _lastWaveGold, static_cast<int64_t>(shop->Stock().wavePriceIndex * kTypicalOfferPrice));
    // Added up in 64 bits and capped at the largest 32-bit value, because ShouldLock takes an
    // int32_t and an uncapped sum could turn negative in the cast.
    const int64_t reach =
        std::min<int64_t>(std::numeric_limits<int32_t>::max(), p.loadout.gold + stored + income);
    // A stock kept over one break is not kept over the next as well: the player wants new offers.
    if (_lockedBreak >= 0 && _lockedBreak == screen->waveBreaks - 1) return false;
    return ShouldLock(p.offers, p.loadout, shop->Stock().ShopLock, static_cast<int32_t>(reach));
}

std::optional<int32_t> AutoPlayer::PlanStyle() const {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroDataManager* dm = HeroDataManager::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    // A styleId of 0 means that no style is chosen yet; any other value ends the planning here, so
    // a style is not replaced.
    if (!shop || !dm || !dm->m_configLoader || !store || !record || record->styleId != 0) return std::nullopt;
    // The weapons the hero owns (row and bag), each kind once.
    std::vector<std::shared_ptr<CharacterWeapon>> owned;
    for (const auto& slot : store->slots)
        if (slot->weapon) owned.push_back(slot->weapon);
    for (const auto& wp : shop->weaponBag)
        if (wp) owned.push_back(wp);

    // The best score starts at -1 so that an unlocked style scoring 0 can still be chosen. The
    // comparison is strict, so on a tie the style earlier in the table stays. An id of 0 means
    // none was found.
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
            // Takes the best weapon for the position and adds it up over the positions. With bests
            // of 3 and 2 for two positions the style scores 5. One weapon may serve several
            // positions, and a second copy with the same score adds nothing.
            for (const auto& wp : owned) best = std::max(best, wp->StyleScore(position.tags));
            score += best;
        }
        if (score > bestScore) {
            bestScore = score;
            bestId = id;
        }
    }
    if (bestId == 0) return std::nullopt;
    return static_cast<int32_t>(bestId);
}

// Returns an index into kGuideWeapons, not a weapon id: DialogSteps uses the same number for
// kBuyWeaponButtons, so the two lists must keep the same order. Equal strengths leave the earlier
// gift chosen, and there must be at least one gift.
int32_t AutoPlayer::PlanGuideGift() const {
    HeroWeaponStore* store = StoreOf(BattleHero());
    int32_t best = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(HeroBattleShop::kGuideWeapons)); ++i)
        if (Strength(HeroBattleShop::kGuideWeapons[i], store) >
            Strength(HeroBattleShop::kGuideWeapons[best], store))
            best = i;
    return best;
}

// --- Gestures -------------------------------------------------------------------------------------------

AutoPlayer::Step AutoPlayer::Unreached(const std::string& key, const std::string& what) {
    // Called when a gesture's target is missing or covered. The first call for a key stores the
    // time and emplace leaves that time alone on later calls, so the wait runs from the first
    // miss. With waitGiveUp at 5, a key first missed at time 12 answers Waiting until 17 and None
    // from then on, letting the caller go on to its next step.
    if (GivenUp(key)) return Step::None;
    const double now = Time::time();
    auto [since, fresh] = _waitingSince.emplace(key, now);
    (void)fresh;
    if (_waitLogged.insert(key).second) Log::Infof("Autoplay: waiting for {} to come on screen", what);
    // The buttons that move the game on (start, quit, the home start) are waited for as long as
    // it takes; any other step is given up after a while.
    if (now - since->second >= waitGiveUp && !kWaitedForEver.count(key)) {
        // From now on GivenUp answers for this key and TapNode and DragNode return None at once,
        // until NewVisit clears the set.
        _givenUp.insert(key);
        ++givenUp;
        Log::Warningf("Autoplay: {} did not come on screen; the player goes on without it", what);
        return Step::None;
    }
    return Step::Waiting;
}

// Needs at least two calls for a key: the first only stores the place and answers false, a later
// one answers true if the place is exactly the same. The comparison must come before the new place
// is stored, or each node would look settled. A node without a place on screen is not settled and
// leaves the stored one as it was.
bool AutoPlayer::Settled(GameObject& node, const std::string& key) {
    // A node still moving (a window flying in) is not pressed yet: its place must hold for a frame.
    const std::optional<Vec2> at = UiDriver::ScreenCentre(node);
    auto it = _lastPlace.find(key);
    const bool settled = at && it != _lastPlace.end() && it->second == *at;
    if (at) _lastPlace[key] = *at;
    return settled;
}

// Tries one tap and reports how far it got. The key must be unique to this gesture within the
// visit, because waiting times, settled places and giving up are all filed under it. `awayFrom`
// names a node that the point tapped must lie outside of, such as the shop panel when its backdrop
// is meant. A null node is allowed and counts as not on screen yet.
AutoPlayer::Step AutoPlayer::TapNode(GameObject* node, const std::string& key, std::function<bool()> check,
                                     GameObject* awayFrom) {
    if (GivenUp(key)) return Step::None;
    if (!_driver || !node || !UiDriver::ReachPoint(*node, awayFrom))
        return Unreached(key, NodeName(node, key));
    if (!Settled(*node, key) || (awayFrom && !Settled(*awayFrom, key + " away"))) return Step::Waiting;
    if (!_driver->TapWhereReachable(*node, awayFrom)) return Unreached(key, NodeName(node, key));
    Log::Infof("Autoplay: tap {} ({})", NodeName(node, key), key);
    ++gestures;
    _waitingSince.erase(key);
    // From here Update owns the gesture: it polls the check and plans nothing else until the check
    // holds or waitGiveUp has passed. An empty check leaves nothing to poll, so planning goes on
    // as soon as the driver is idle and the action interval is over.
    _check = std::move(check);
    _checkKey = key;
    _checkUntil = Time::time() + waitGiveUp;
    return Step::Acted;
}

// Works like TapNode but with two nodes, the one picked up and the one let go on. Only the first
// has to be reachable by a finger; the target needs just a place on the screen.
AutoPlayer::Step AutoPlayer::DragNode(GameObject* node, GameObject* onto, const std::string& key,
                                      std::function<bool()> check) {
    if (GivenUp(key)) return Step::None;
    if (!_driver || !node || !onto || !UiDriver::CanReach(*node) || !UiDriver::ScreenCentre(*onto))
        return Unreached(key, NodeName(node, key) + " and " + NodeName(onto, key));
    // The target is looked at only once the dragged node has settled, so with both standing still
    // the drag starts at the third call: the first stores the node's place, the second the
    // target's. Separate keys keep the two places apart.
    if (!Settled(*node, key) || !Settled(*onto, key + " target")) return Step::Waiting;
    // Let go with the node centred on the target, wherever it could be taken hold of: held off its
    // centre it would also cover the place beside the target (a bag weapon is then handed to both).
    if (!_driver->DragCentreOnto(*node, *onto)) return Unreached(key, NodeName(node, key));
    Log::Infof("Autoplay: drag {} onto {} ({})", NodeName(node, key), NodeName(onto, key), key);
    ++gestures;
    _waitingSince.erase(key);
    _check = std::move(check);
    _checkKey = key;
    _checkUntil = Time::time() + waitGiveUp;
    return Step::Acted;
}

// --- The battle screen ----------------------------------------------------------------------------------

void AutoPlayer::NewVisit() {
    // Drops what belongs to one stay on a screen. Keys repeat from one visit to the next, for
    // instance "start", so a key given up in one break must be open again in the next. Values that
    // reach across breaks, such as _lockedBreak, _stockGen and _lastWaveGold, are left alone here
    // and reset by Update for a new battle.
    _breakRefreshes = 0;
    _shopOpens = 0;
    _autoSetDone = _styleTried = _guideTaken = _boxTaken = false;
    _failedOffers.clear();
    _givenUp.clear();
    _waitLogged.clear();
    _waitingSince.clear();
    _lastPlace.clear();
    _energyLogged = false;
}

AutoPlayer::Step AutoPlayer::CloseRewardWindow() {
    GameObject* window = ShownRewardWindow();
    if (!window) return Step::None;
    // A tap anywhere closes it; the player waits for its rows first, as a person reads them.
    return TapNode(Below(window, WindowReward::kCloseButton), "reward window " + std::to_string(gestures),
                   [] { return ShownRewardWindow() == nullptr; });
}

// Deals with what stands over the battle screen before anything beneath it is pressed, in the
// order reward window, weapon guide, crystal box, fight style. Each part returns as soon as its
// step is not None, so one call makes at most one gesture and the next part is reached only when
// the earlier ones have nothing to do or were given up.
AutoPlayer::Step AutoPlayer::DialogSteps(Battle_Main& screen) {
    if (Step s = CloseRewardWindow(); s != Step::None) return s;
    HeroBattleShop* shop = HeroBattleShop::Instance();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    // The first battle's weapon guide: its strongest gift.
    GameObject* guide = screen.shopGuideUI ? screen.shopGuideUI->root.Get() : nullptr;
    if (AutoPlayerScreens::kWeaponGuide && !_guideTaken && guide && guide->activeInHierarchy() &&
        Below(guide, ShopGuideUI::kBuyWeapon) && Below(guide, ShopGuideUI::kBuyWeapon)->activeInHierarchy()) {
        const int32_t gift = PlanGuideGift();
        // The gift counts as taken when the bag has grown beyond this size, so the size must be
        // read before the tap.
        const size_t bagBefore = shop ? shop->weaponBag.size() : 0;
        GameObject* button = Below(guide, std::string(ShopGuideUI::kBuyWeapon) + "/" +
                                              ShopGuideUI::kBuyWeaponButtons[static_cast<size_t>(gift)]);
        // The check runs in a later frame and therefore looks the shop up anew instead of holding
        // this one, which may be gone by then. Other checks look up the level, screen or record
        // again for the same reason.
        Step s = TapNode(button, "guide gift", [bagBefore] {
            HeroBattleShop* shop = HeroBattleShop::Instance();
            return shop && shop->weaponBag.size() > bagBefore;
        });
        if (s == Step::Acted) _guideTaken = true;
        if (s != Step::None) return s;
    }
    // The crystal box: its button opens the dialog, whose collect button pays the gold store out.
    LevelRecord* battle = HeroLevelManager::CurrentLevelRecord();
    GameObject* box = screen.boxUI ? screen.boxUI->root.Get() : nullptr;
    // (While the shop window stands over its button, the shop comes first.)
    const bool shopOpen = screen.shopArea && screen.shopArea->isOpen();
    // Takes two gestures in separate calls: while the box is closed its button is tapped, and once
    // it is open the collect button. A goldStore of 0 proves the payout. The reward window that
    // follows is closed by the first step above.
    if (AutoPlayerScreens::kCrystalBox && !_boxTaken && battle && battle->goldStore > 0 && !shopOpen) {
        if (box && box->activeInHierarchy()) {
            Step s = TapNode(Below(box, BoxGetDiamondUI::kCollectButton), "crystal box collect", [] {
                LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
                return r && r->goldStore == 0;
            });
            if (s == Step::Acted) _boxTaken = true;
            if (s != Step::None) return s;
        } else {
            Step s = TapNode(screen.CollectBtn.Get(), "crystal box button", [] {
                HeroLevelManager* level = HeroLevelManager::Instance();
                Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
                GameObject* box = screen && screen->boxUI ? screen->boxUI->root.Get() : nullptr;
                return box && box->activeInHierarchy();
            });
            if (s != Step::None) return s;
        }
    }
    // The fight style: chosen once from the style list, which the wave break or the style
    // button opens; its cancel button closes it.
    GameObject* styles = screen.selectStyleUI ? screen.selectStyleUI->root.Get() : nullptr;
    // Read once, before any gesture. After a style was picked _styleTried skips the choice, and if
    // the list is still up the last part of this method closes it; the same happens when PlanStyle
    // has nothing to offer.
    const bool stylesShown = styles && styles->activeInHierarchy();
    if (AutoPlayerScreens::kStyleChoice && record && record->styleId == 0 && !_styleTried) {
        if (std::optional<int32_t> style = PlanStyle()) {
            if (stylesShown) {
                const int32_t id = *style;
                GameObject* row = Below(styles, std::string(SelectStyleUI::kRows) + "/Style_" +
                                                    std::to_string(id) + "/" + SelectStyleUI::kRowButton);
                Step s = TapNode(row, "style choice", [id] {
                    GameRecord* r = HeroLevelManager::CurrentGameRecord();
                    return r && r->styleId == id;
                });
                if (s == Step::Acted) {
                    _styleTried = true;
                    Log::Infof("Autoplay: fight style {}", id);
                }
                if (s != Step::None) return s;
            } else if (screen.prepareArea) {
                GameObject* master = Below(screen.prepareArea->root.Get(), PrepareArea::kMasterButton);
                // The style button is used only when it is showing; when it is not, the step is
                // passed over without waiting, so a screen without it does not hold up the wave.
                if (master && master->activeInHierarchy()) {
                    Step s = TapNode(master, "style button", [] {
                        HeroLevelManager* level = HeroLevelManager::Instance();
                        Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
                        GameObject* styles =
                            screen && screen->selectStyleUI ? screen->selectStyleUI->root.Get() : nullptr;
                        return styles && styles->activeInHierarchy();
                    });
                    if (s != Step::None) return s;
                }
            }
        }
    }
    if (AutoPlayerScreens::kStyleChoice && stylesShown) {
        Step s = TapNode(Below(styles, SelectStyleUI::kCancelButton), "style close", [] {
            HeroLevelManager* level = HeroLevelManager::Instance();
            Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
            GameObject* styles =
                screen && screen->selectStyleUI ? screen->selectStyleUI->root.Get() : nullptr;
            return !styles || !styles->activeInHierarchy();
        });
        if (s != Step::None) return s;
    }
    return Step::None;
}

// Works through an open shop in the order buy, lock, refresh, close. Each call plans afresh from
// the current gold and stock, so a purchase is taken into account before the next one is chosen.
AutoPlayer::Step AutoPlayer::ShopStep(Battle_Main& screen) {
    BattleShopUI* ui = screen.shopArea.get();
    HeroBattleShop* shop = HeroBattleShop::Instance();
    if (!ui || !shop || !ui->isOpen()) return Step::None;
    // The stock number is part of the buy and refresh keys. Button 2 given up in stock 0 is a
    // different key from button 2 in stock 1, so a refresh gives each place a new chance.
    const std::string stock = std::to_string(_stockGen);
    if (std::optional<int32_t> pick = PlanPurchase()) {
        const int32_t i = *pick;
        Step s = TapNode(ui->BuyButton(i), "shop buy " + std::to_string(i) + " of stock " + stock, [this, i] {
            HeroBattleShop* shop = HeroBattleShop::Instance();
            const bool sold = shop && static_cast<size_t>(i) < shop->Stock().battleShopList.size() &&
                              shop->Stock().battleShopList[static_cast<size_t>(i)].sellout;
            if (sold)
                ++purchases;
            else
                _failedOffers.insert(i);  // not again from this stock
            return sold;
        });
        // None means that the button was given up. The offer is marked as failed so that the next
        // plan passes over it, and Waiting is returned instead of None so that ArrangeStep and
        // StartStep do not run while the shop is still being dealt with.
        if (s == Step::None) _failedOffers.insert(i);
        return s == Step::None ? Step::Waiting : s;  // the next decision comes next frame
    }
    GameObject* root = ui->root.Get();
    // Comes before the refresh on purpose: once the stock is locked PlanRefresh answers false,
    // while a refresh made first would replace the offer worth keeping. The break number is noted
    // only when the lock is seen to hold, for PlanLock to compare with later.
    if (PlanLock()) {
        Step s =
            TapNode(Below(root, "EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue"), "shop lock", [this] {
                HeroBattleShop* shop = HeroBattleShop::Instance();
                if (shop && shop->Stock().ShopLock) {
                    ++locks;
                    HeroLevelManager* level = HeroLevelManager::Instance();
                    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
                    _lockedBreak = screen ? screen->waveBreaks : -1;
                    Log::Info("Autoplay: the shop is locked for the next wave break");
                    return true;
                }
                return false;
            });
        if (s != Step::None) return s;
    }
    if (PlanRefresh()) {
        LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
        // Gold below this amount is the proof that the refresh was paid. Only then do the counters
        // and the stock number move on and the failed offers become open again, as they belonged
        // to the old stock.
        const int32_t goldBefore = r ? r->gold : 0;
        Step s = TapNode(Below(root, "EffectControl/Refresh/Btn_Refresh/Btn_Medium"), "shop refresh " + stock,
                         [this, goldBefore] {
                             LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
                             if (!r || r->gold >= goldBefore) return false;
                             ++refreshes;
                             ++_breakRefreshes;
                             ++_stockGen;
                             _failedOffers.clear();
                             return true;
                         });
        if (s != Step::None) return s;
    }
    // Nothing more to do in the shop: a tap on the backdrop beside the window sends it back into
    // its button, uncovering the row.
    return TapNode(
        Below(root, "BgBlack"), "shop close " + std::to_string(_shopOpens),
        [] {
            HeroLevelManager* level = HeroLevelManager::Instance();
            Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
            return !screen || !screen->shopArea || !screen->shopArea->isOpen();
        },
        Below(root, Shop_Window::kPanelPath));
}

AutoPlayer::Step AutoPlayer::OpenShopStep(Battle_Main& screen) {
    BattleShopUI* ui = screen.shopArea.get();
    PrepareArea* area = screen.prepareArea.get();
    // At most three openings per visit. Something worth buying may turn up again after the row was
    // rearranged, but an offer that cannot be bought must not make the player open and close the
    // shop without end.
    if (!ui || !area || ui->isOpen() || _shopOpens >= 3) return Step::None;
    if (!PlanPurchase() && !PlanRefresh() && !PlanLock()) return Step::None;
    Step s = TapNode(Below(area->root.Get(), PrepareArea::kShopButton),
                     "shop open " + std::to_string(_shopOpens), [] {
                         HeroLevelManager* level = HeroLevelManager::Instance();
                         Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
                         return screen && screen->shopArea && screen->shopArea->isOpen();
                     });
    // Counted at the tap, not when the shop is seen open, so an attempt without effect uses up one
    // of the three as well. The number also gives each opening and its closing keys of their own.
    if (s == Step::Acted) ++_shopOpens;
    return s;
}

// Equips from the bag first and moves rows only when no equip is left to do, since a new weapon
// changes which order of the row is best. One gesture is made per call, and the next plan starts
// from the row as it then stands.
AutoPlayer::Step AutoPlayer::ArrangeStep(Battle_Main& screen) {
    PrepareArea* area = screen.prepareArea.get();
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroWeaponStore* store = StoreOf(BattleHero());
    if (!area || !shop || !store) return Step::None;
    if (std::optional<EquipMove> move = PlanEquip()) {
        std::shared_ptr<CharacterWeapon> weapon = shop->weaponBag[move->bag];
        std::shared_ptr<CharacterWeaponSlot> slot = store->slots[move->slot];
        GameObject* item = BagItemOf(*area, *shop, move->bag);
        GameObject* place = Below(RowOf(*area, slot.get()), "Weapon&Slot/DragNode/Weapon_Equipped");
        const std::string key = fmt::format("equip {} into slot {}", weapon->WeaponID(), move->slot);
        const int32_t id = weapon->WeaponID();
        // Counts by weapon id instead of remembering the bag index, because the bag's order may
        // change when a weapon leaves it.
        auto bagCount = [id] {
            HeroBattleShop* shop = HeroBattleShop::Instance();
            int32_t n = 0;
            if (shop)
                for (const auto& wp : shop->weaponBag) n += wp && wp->WeaponID() == id ? 1 : 0;
            return n;
        };
        const int32_t inBag = bagCount();
        // Held weakly so that the check does not keep a slot alive that the store has dropped
        // meanwhile; a slot that is gone simply fails the check.
        std::weak_ptr<CharacterWeaponSlot> sl = slot;
        Step s = DragNode(item, place, key, [this, id, inBag, bagCount, sl] {
            auto slot = sl.lock();
            // Both sides must agree: the slot holds the weapon id and the bag has fewer of that id
            // than before. The slot alone would prove nothing when it already held the same kind.
            // With two in the bag before the drag, one must be left after it.
            if (!slot || !slot->weapon || slot->weapon->WeaponID() != id || bagCount() >= inBag) return false;
            ++equips;
            return true;
        });
        if (s != Step::None) return s;
    }
    if (std::optional<RowMove> move = PlanRowMove()) {
        // The order the row should have afterwards, built like ApplyRowMove: take the slot out,
        // then insert it at `to` in the shortened list. Moving 0 to 2 in A B C D gives B C D and
        // then B C A D. The picked pointer is saved first because erase removes it. The pointers
        // are only compared later, not followed.
        std::vector<const CharacterWeaponSlot*> expected;
        for (const auto& sl : store->slots) expected.push_back(sl.get());
        const CharacterWeaponSlot* picked = expected[move->from];
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(move->from));
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(move->to), picked);
        // A row is picked up by its frame away from its weapon and let go over the frame of the row
        // whose place it takes.
        GameObject* from = RowGrip(RowOf(*area, store->slots[move->from].get()));
        GameObject* onto = RowGrip(RowOf(*area, store->slots[move->to].get()));
        const std::string key = fmt::format("move slot row {} to {}", move->from, move->to);
        Step s = DragNode(from, onto, key, [this, expected] {
            HeroWeaponStore* store = StoreOf(BattleHero());
            if (!store || store->slots.size() != expected.size()) return false;
            for (size_t i = 0; i < expected.size(); ++i)
                if (store->slots[i].get() != expected[i]) return false;
            ++rowMoves;
            return true;
        });
        if (s != Step::None) return s;
    }
    if (!_autoSetDone && shop->Styles().CanSetStyle) {
        // Passed without a check, so nothing confirms the effect; _autoSetDone alone keeps the
        // button from being pressed again during this visit.
        Step s = TapNode(Below(area->root.Get(), PrepareArea::kAutoSetButton), "style button set", {});
        if (s == Step::Acted) _autoSetDone = true;
        if (s != Step::None) return s;
    }
    return Step::None;
}

AutoPlayer::Step AutoPlayer::StartStep(Battle_Main& screen) {
    PrepareArea* area = screen.prepareArea.get();
    // The break number before the tap. If the next break has already opened when the check first
    // runs, the state looks the same as before the tap and only the changed number shows that a
    // wave was started.
    const int32_t breaks = screen.waveBreaks;
    Step s = TapNode(area ? Below(area->root.Get(), PrepareArea::kStartButton) : nullptr, "start", [breaks] {
        HeroLevelManager* level = HeroLevelManager::Instance();
        Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
        // With the level or the screen gone there is nothing left to start, so the check counts as
        // met instead of running into the time limit.
        if (!level || !screen) return true;
        const LevelStates state = level->CurrentLevelState;
        return state != LevelStates::Prepare &&
               (state != LevelStates::Fix || !screen->waveBreakOpen || screen->waveBreaks != breaks);
    });
    // The rest only logs, and only for a real tap. It uses the row as it is after equipping and
    // arranging, because StartStep is the last in BattleStep's chain.
    if (s != Step::Acted) return s;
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
    return s;
}

AutoPlayer::Step AutoPlayer::ResultStep(Battle_Main& screen) {
    GameOverUI* ui = screen.gameOverUI.get();
    // Waiting, not None, until the quit button is there: the result screen is still coming up and
    // nothing else should be tried.
    if (!ui || !ui->quitShown()) return Step::Waiting;
    // The key "battle logged" names no gesture; it serves as a mark in the _givenUp set so that
    // this block runs once per visit. The defeat must be recorded now, while the level still
    // exists to give its id, as quitting takes it away.
    if (ui->committed() && !GivenUp("battle logged")) {
        _givenUp.insert("battle logged");
        result = ui->committed()->isWin;  // the end the screen showed and committed
        if (HeroLevelManager* level = _battle.Get()) _defeats.Record(level->CurrentLevelId, *result);
        Log::Infof(
            "Autoplay: battle over ({}) after {} waves, {} purchases, {} refreshes, {} locks, {} row moves",
            *result ? "victory" : "defeat", wavesStarted, purchases, refreshes, locks, rowMoves);
    }
    // A shop window still open over the result (the battle ended as it opened) is closed first.
    if (BattleShopUI* shopUi = screen.shopArea.get(); shopUi && shopUi->isOpen()) {
        GameObject* shopRoot = shopUi->root.Get();
        Step s = TapNode(
            Below(shopRoot, "BgBlack"), "result shop close",
            [] {
                HeroLevelManager* level = HeroLevelManager::Instance();
                Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
                return !screen || !screen->shopArea || !screen->shopArea->isOpen();
            },
            Below(shopRoot, Shop_Window::kPanelPath));
        if (s != Step::None) return s;
    }
    // The battle counts as finished when its level manager is gone. Update drops a check as soon
    // as it holds, so the counter goes up once per battle; HomeStep compares it with
    // battlesToPlay.
    return TapNode(Below(ui->root.Get(), GameOverUI::kQuitButton), "result quit", [this] {
        if (HeroLevelManager::Instance()) return false;
        ++battlesFinished;
        return true;
    });
}

// Works out which kind of visit this is, resets the per-visit state when it changes and then asks
// the steps in order of priority. A result comes before the other states, so a battle that is over
// is not shopped for. During a running wave there is nothing to press and only the gold is noted.
void AutoPlayer::BattleStep(HeroLevelManager& level, Battle_Main& screen) {
    const double now = Time::time();
    Visit v = Visit::None;
    if (result || screen.gameOverShown)
        v = Visit::Result;
    else if (level.CurrentLevelState == LevelStates::Fix && screen.waveBreakOpen)
        v = Visit::Break;
    else if (level.CurrentLevelState == LevelStates::Prepare && PrepareAreaShown())
        v = Visit::Prepare;
    // Taken on the first running frame of a wave; -1 means not taken yet. Gold and gold store are
    // added together, so moving gold from one to the other does not look like income.
    if (level.CurrentLevelState == LevelStates::Running && _goldAtWaveStart < 0) {
        LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
        _goldAtWaveStart = r ? int64_t{r->gold} + r->goldStore : 0;
    }
    if (v == Visit::None) {
        if (_visit != Visit::None) NewVisit();
        _visit = v;
        return;
    }
    // A break that follows another without a frame in between has the same kind of visit, so the
    // break number is compared too. The first frame only resets and sets the timer, which leaves
    // the screen one action interval to come up.
    if (v != _visit || (v == Visit::Break && screen.waveBreaks != _visitBreak)) {
        _visit = v;
        _visitBreak = screen.waveBreaks;
        NewVisit();
        if (v == Visit::Break) {
            // What the wave brought, kept for PlanLock. Starting with 50 gold and 20 stored and
            // ending with 90 and 35 gives 55. A drop counts as 0, and the start value goes back to
            // -1 so that the next wave takes its own.
            if (LevelRecord* r = HeroLevelManager::CurrentLevelRecord(); r && _goldAtWaveStart >= 0)
                _lastWaveGold = std::max<int64_t>(0, int64_t{r->gold} + r->goldStore - _goldAtWaveStart);
            _goldAtWaveStart = -1;
        }
        _nextActionAt = now + actionInterval;
        return;
    }
    if (now < _nextActionAt) return;
    Step s = Step::None;
    if (v == Visit::Result) {
        s = ResultStep(screen);
    } else {
        // The order matters: dialogs cover the screen, an open shop covers the row, and weapons
        // are equipped before the shop is opened so that its offers are judged against the
        // arranged row. The start comes last, when nothing else is wanted. Any answer other than
        // None ends the chain, Waiting included.
        s = DialogSteps(screen);
        if (s == Step::None) s = ShopStep(screen);
        if (s == Step::None) s = ArrangeStep(screen);
        if (s == Step::None && v == Visit::Break) s = OpenShopStep(screen);
        if (s == Step::None) s = StartStep(screen);
    }
    if (s == Step::Acted) _nextActionAt = now + actionInterval;
}

// --- The home screen ------------------------------------------------------------------------------------

void AutoPlayer::HomeStep() {
    Engine* engine = Engine::Current();
    if (!engine || engine->scenes.activeScene() != "StartScene") return;
    const double now = Time::time();
    if (_visit != Visit::Home) {
        _visit = Visit::Home;
        NewVisit();
        _nextActionAt = now + actionInterval;
        return;
    }
    // Tested before any other work at home, so no reward is claimed and no support bought after
    // the last battle. _finished makes Update return at once from then on, whether or not the
    // program is asked to quit.
    if (battlesFinished >= battlesToPlay) {
        _finished = true;
        Log::Infof("Autoplay: {} battle{} played; the run ends at the home screen", battlesFinished,
                   battlesFinished == 1 ? "" : "s");
        if (quitWhenDone) engine->RequestQuit(0);
        return;
    }
    if (now < _nextActionAt) return;
    // Reward windows are tapped away, progress rewards claimed (they may hold energy).
    if (Step s = CloseRewardWindow(); s != Step::None) {
        if (s == Step::Acted) _nextActionAt = now + actionInterval;
        return;
    }
    // Progress rewards first (they bring gold), then supports; an open support page is dealt with
    // before anything on the fight page.
    Step pages = SupportPageShown() ? SupportStep() : ProgressRewardStep();
    if (pages == Step::None) pages = SupportStep();
    if (pages != Step::None) {
        if (pages == Step::Acted) _nextActionAt = now + actionInterval;
        return;
    }
    // The stage: chosen in the stage select when the home page shows another one.
    if (Step s = StageSelectStep(); s != Step::None) {
        if (s == Step::Acted) _nextActionAt = now + actionInterval;
        return;
    }
    // Energy: a battle needs it; the player waits for the bar to fill (a headless run's simulated
    // wall clock is moved on over the wait at once).
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    const Const& c = GameConst();
    if (record && record->strength < c.BATTLE_COST_STRENGTH) {
        if (!_energyLogged) {
            _energyLogged = true;
            Log::Infof("Autoplay: waiting for energy ({}/{})", record->strength, c.BATTLE_COST_STRENGTH);
        }
        // Moves the clock at most once per second of game time, which leaves the energy count time
        // to catch up before more is added. A real wall clock is not touched; there the player
        // just waits.
        if (engine->clock.simulatedWallClock() && c.GET_STRENGTH_SEC > 0 &&
            (_energyAdvancedAt < 0 || now - _energyAdvancedAt >= 1.0)) {
            _energyAdvancedAt = now;
            const int64_t units = c.BATTLE_COST_STRENGTH - record->strength;
            // The part of the current refill interval that has already passed, held between 0 and
            // one interval. Lacking 3 units at 300 seconds each with 100 seconds passed, the clock
            // moves 3 * 300 - 100 + 1 = 801 seconds; the extra second puts it past the last
            // refill.
            const int64_t elapsed = std::clamp<int64_t>(
                Util::GetCurrentUTCSecond() - record->strengthCountDownStart, 0, c.GET_STRENGTH_SEC);
            engine->clock.AdvanceSimulatedWallClock(
                static_cast<double>(units * c.GET_STRENGTH_SEC - elapsed + 1));
        }
        return;
    }
    _energyAdvancedAt = -1;
    Step s = TapNode(engine->world.Find("Main Camera/Canvas/Home/Home_Main/Btn_Start"), "home start", [] {
        Engine* engine = Engine::Current();
        return HeroLevelManager::Instance() != nullptr ||
               (engine && engine->scenes.activeScene() != "StartScene");
    });
    if (s == Step::Acted) {
        _energyLogged = false;
        _nextActionAt = now + actionInterval;
    }
}

// One step of opening the panel, claiming while something is claimable, then closing it.
// CanGetProgressRewards answers 0 when there is something to claim. The number of rewards already
// taken is part of each key, so after a claim the next one starts with keys of its own.
AutoPlayer::Step AutoPlayer::ProgressRewardStep() {
    if (!AutoPlayerScreens::kProgressReward) return Step::None;
    Engine* engine = Engine::Current();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroDataManager* data = HeroDataManager::Instance();
    if (!engine || !record || !data) return Step::None;
    std::vector<std::string> keys, items;
    const bool claimable = record->CanGetProgressRewards(keys, items, *data) == 0;
    GameObject* panel =
        engine->world.Find(std::string("Main Camera/Canvas/Home/") + Home_Main::kProgressRewardPanel);
    const bool shown = panel && panel->activeInHierarchy();
    auto panelShown = [] {
        Engine* engine = Engine::Current();
        GameObject* panel = engine ? engine->world.Find(std::string("Main Camera/Canvas/Home/") +
                                                        Home_Main::kProgressRewardPanel)
                                   : nullptr;
        return panel && panel->activeInHierarchy();
    };
    const std::string visit = std::to_string(record->progressRewardsGeted.size());
    if (shown && claimable) {
        const size_t before = record->progressRewardsGeted.size();
        // Proven by the list of taken rewards growing. The window that shows the reward is closed
        // by HomeStep's first step before this method is asked again.
        Step s = TapNode(Below(panel, Home_Main_ProgressReward::kClaimButton), "progress claim " + visit,
                         [before] {
                             GameRecord* r = HeroLevelManager::CurrentGameRecord();
                             return r && r->progressRewardsGeted.size() > before;
                         });
        if (s == Step::Acted)
            Log::Infof("Autoplay: progress reward {} claimed", keys.size() > 1 ? keys[1] : "");
        return s;
    }
    if (shown)
        return TapNode(Below(panel, Home_Main_ProgressReward::kCloseCorner), "progress close " + visit,
                       [panelShown] { return !panelShown(); });
    if (claimable)
        return TapNode(engine->world.Find(std::string("Main Camera/Canvas/Home/Home_Main/") +
                                          Home_Main::kTreasureButton),
                       "progress open " + visit, panelShown);
    return Step::None;
}

namespace {

Home_Main* HomePage() {
    Engine* engine = Engine::Current();
    GameObject* page = engine ? engine->world.Find("Main Camera/Canvas/Home/Home_Main") : nullptr;
    return page ? page->GetComponent<Home_Main>() : nullptr;
}

GameObject* StageSelectPanel() {
    Engine* engine = Engine::Current();
    return engine ? engine->world.Find(std::string("Main Camera/Canvas/Home/") + Home_Main::kStageSelectPanel)
                  : nullptr;
}

bool StageSelectShown() {
    GameObject* panel = StageSelectPanel();
    return panel && panel->activeInHierarchy();
}

int64_t ShownStage() {
    Home_Main* page = HomePage();
    return page && page->CurrentStageInfo ? page->CurrentStageInfo->ID : 0;
}

// Gives -1 when the panel, its component or the scroll is missing, so a check can tell an unknown
// place from card 0. The checks in StageSelectStep call it anew because the panel may have closed
// since the tap.
int CarouselIndex() {
    GameObject* panel = StageSelectPanel();
    auto* select = panel ? panel->GetComponent<Home_Main_StageSelect>() : nullptr;
    AutoAdsorbScroll* scroll = select ? select->autoAdsorbScroll.Get() : nullptr;
    return scroll ? scroll->CurSelectedIndex() : -1;
}

}  // namespace

std::optional<int32_t> AutoPlayer::PlanStage() const {
    Home_Main* page = HomePage();
    if (!page) return std::nullopt;
    std::vector<StageView> stages;
    // One view per entry, in the page's order, so the index returned is valid in StageShowInfos
    // and StageSelectStep can read the stage id with it. The defeats come from this player's own
    // streak and are 0 for each stage but the one last lost on.
    for (const StageShowInfo& info : page->StageShowInfos) {
        StageView v;
        v.unlocked = info.IsUnlock;
        v.cleared = info.IsCleard;
        v.defeatsInARow = _defeats.On(info.ID);
        stages.push_back(v);
    }
    const std::optional<size_t> pick = ChooseStage(stages, defeatsBeforeReplay);
    if (!pick) return std::nullopt;
    return static_cast<int32_t>(*pick);
}

// Brings the home page to the stage PlanStage wants, over several calls: open the select, move the
// carousel to the card, press choose. It is done when the select is closed and the page shows that
// stage.
AutoPlayer::Step AutoPlayer::StageSelectStep() {
    if (!AutoPlayerScreens::kStageSelect) return Step::None;
    Engine* engine = Engine::Current();
    Home_Main* page = HomePage();
    const std::optional<int32_t> want = PlanStage();
    if (!engine || !page || !want) return Step::None;
    const int32_t index = *want;
    const int64_t stage = page->StageShowInfos[static_cast<size_t>(index)].ID;
    const std::string which = std::to_string(stage);
    GameObject* panel = StageSelectPanel();
    if (!StageSelectShown()) {
        if (ShownStage() == stage) return Step::None;
        // The mini map opens the stage select.
        return TapNode(Below(&page->gameObject(), Home_Main::kStageSelectButton),
                       "stage select open " + which, [] { return StageSelectShown(); });
    }
    auto* select = panel->GetComponent<Home_Main_StageSelect>();
    AutoAdsorbScroll* scroll = select ? select->autoAdsorbScroll.Get() : nullptr;
    if (!scroll) {
        return TapNode(Below(panel, Home_Main_StageSelect::kCloseCorner), "stage select close " + which,
                       [] { return !StageSelectShown(); });
    }
    const int at = scroll->CurSelectedIndex();
    if (at == index) {
        Button* choose = select->selectBtn.Get();
        Step s = TapNode(choose ? &choose->gameObject() : nullptr, "stage select choose " + which,
                         [stage] { return !StageSelectShown() && ShownStage() == stage; });
        if (s == Step::Acted) Log::Infof("Autoplay: stage {} chosen in the stage select", stage);
        return s;
    }
    // Still moving: a person waits for the carousel to settle on a card.
    if (at < 0 || scroll->autoAdsorb || scroll->inertiaRuning) return Step::Waiting;
    // The wanted card when a finger reaches it (a tap glides there), else the arrow towards it.
    const std::vector<GameObject*> cards = select->cards();
    GameObject* card =
        static_cast<size_t>(index) < cards.size() ? cards[static_cast<size_t>(index)] : nullptr;
    // The card the carousel stands on is part of the key, so each press of the arrow is a gesture
    // of its own: going from 5 to 2 uses the keys for 5, 4 and 3 in turn, and one that fails does
    // not block the others.
    const std::string from = " from " + std::to_string(at);
    if (card && UiDriver::CanReach(*card))
        return TapNode(card, "stage card " + which + from, [index] { return CarouselIndex() == index; });
    Button* arrow = (index > at ? select->nextBtn : select->prevBtn).Get();
    // The arrow's check asks only for a change to another known card, not for the wanted one, as
    // an arrow may have to be pressed several times. The card's check above asks for the wanted
    // index itself.
    return TapNode(arrow ? &arrow->gameObject() : nullptr, "stage arrow " + which + from,
                   [at] { return CarouselIndex() >= 0 && CarouselIndex() != at; });
}

// Picks the cheapest support that can be raised now, the earlier one in the table on equal prices.
// Each support is met through its level 0 row, but price and state come from the row of the level
// the player holds, which is 0 when nothing is stored.
std::optional<int32_t> AutoPlayer::PlanSupport() const {
    HeroDataManager* data = HeroDataManager::Instance();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    if (!buySupports || !data || !data->m_configLoader || !record) return std::nullopt;
    const int32_t accountLevel = record->GetCurrentAccountLevel(*data);
    std::optional<int32_t> best;
    int64_t bestPrice = 0;
    for (const Support& first : data->m_configLoader->m_SupportData.Data) {
        if (first.Lv != 0 || first.SupportID < 0 || first.SupportID > std::numeric_limits<int32_t>::max())
            continue;  // each support once, by its first row
        const int32_t id = static_cast<int32_t>(first.SupportID);
        const int32_t* stored = record->supportInfos.Find(id);
        const int32_t level = stored ? *stored : 0;
        const Support* row = data->GetSupport(id, level);
        // A next level must exist, or the support is at its top. The test against the largest
        // int32_t comes first because level + 1 would overflow there.
        if (!row || level == std::numeric_limits<int32_t>::max() || !data->GetSupport(id, level + 1))
            continue;
        if (Home_Support::ItemState(*row, accountLevel, record->gold) != Home_SupportItem::kUpgradable)
            continue;
        if (!best || row->Price < bestPrice) {
            best = id;
            bestPrice = row->Price;
        }
    }
    return best;
}

namespace {

Home_Support* SupportPage() {
    Engine* engine = Engine::Current();
    GameObject* page =
        engine ? engine->world.Find(std::string("Main Camera/Canvas/Home/") + StartScene::kSupportPage)
               : nullptr;
    return page ? page->GetComponent<Home_Support>() : nullptr;
}

int32_t SupportLevel(int32_t supportId) {
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    const int32_t* level = record ? record->supportInfos.Find(supportId) : nullptr;
    return level ? *level : 0;
}

}  // namespace

bool AutoPlayer::SupportPageShown() {
    Home_Support* page = SupportPage();
    return page && page->gameObject().activeInHierarchy();
}

AutoPlayer::Step AutoPlayer::SupportStep() {
    if (!AutoPlayerScreens::kSupportPage) return Step::None;
    Engine* engine = Engine::Current();
    if (!engine) return Step::None;
    auto homeNode = [engine](const char* path) {
        return engine->world.Find(std::string("Main Camera/Canvas/Home/") + path);
    };
    // The number bought so far makes new keys after each purchase, so the same tile and button can
    // be used again for the next level.
    const std::string visit = std::to_string(supportsBought);
    const std::optional<int32_t> buy = PlanSupport();
    Home_Support* page = SupportPage();
    const bool shown = SupportPageShown();
    if (!buy) {
        if (!shown) return Step::None;
        // Nothing (more) to buy: back to the fight page.
        return TapNode(homeNode(StartScene::kFightButton), "support back " + visit,
                       [] { return !SupportPageShown(); });
    }
    if (!shown)
        return TapNode(homeNode(StartScene::kSupportButton), "support open " + visit,
                       [] { return SupportPageShown(); });
    const int32_t id = *buy;
    Home_SupportItem* tile = nullptr;
    for (const Ref<Home_SupportItem>& item : page->supportItemList)
        if (item && item->SupportID == id) tile = item.Get();
    const std::string which = std::to_string(id) + " " + visit;
    GameObject* window = page->infoWindow.Get();
    // Buying takes two gestures: the tile must be selected with its info window open before the
    // upgrade button belongs to the right support. If another tile is selected the wanted one is
    // tapped first, otherwise the button would buy the wrong support.
    if (!tile || page->curItem.Get() != tile || !window || !window->activeInHierarchy()) {
        Button* button = tile ? tile->c_btn.Get() : nullptr;
        Step s = TapNode(button ? &button->gameObject() : nullptr, "support tile " + which, [id] {
            Home_Support* page = SupportPage();
            Home_SupportItem* selected = page ? page->curItem.Get() : nullptr;
            return selected && selected->SupportID == id;
        });
        if (s != Step::None) return s;
        // The tile could not be reached: back to the fight page without the purchase.
        return TapNode(homeNode(StartScene::kFightButton), "support back " + visit,
                       [] { return !SupportPageShown(); });
    }
    Button* upgrade = page->info_btn.Get();
    // Level and price are read before the tap. The check compares with the old level, and the
    // price is only for the log, where the tile would show the next level's by then.
    const int32_t before = SupportLevel(id);
    const int64_t price = tile->JsonData ? tile->JsonData->Price : 0;
    Step s = TapNode(upgrade ? &upgrade->gameObject() : nullptr, "support buy " + which,
                     [this, id, before, price] {
                         if (SupportLevel(id) <= before) return false;
                         ++supportsBought;
                         Log::Infof("Autoplay: support {} bought (level {}, {} gold)", id, before + 1, price);
                         return true;
                     });
    if (s != Step::None) return s;
    return TapNode(homeNode(StartScene::kFightButton), "support back " + visit,
                   [] { return !SupportPageShown(); });
}

// --- The frame ------------------------------------------------------------------------------------------

void AutoPlayer::Update() {
    if (_finished) return;
    if (_driver && _driver->busy()) return;
    const double now = Time::time();
    if (_check) {
        // The check is first asked one action interval after the tap, since TapNode's callers set
        // _nextActionAt when a step has acted.
        if (now < _nextActionAt) return;
        if (!_check()) {
            // A failed check is asked again each frame until _checkUntil. With the time scale at 0
            // there is no such grace and the gesture is given up at the first failure. Its key
            // then goes into _givenUp, like that of a node that was not reached.
            if (now < _checkUntil && Time::timeScale() > 0) return;  // its effect may still come
            _givenUp.insert(_checkKey);
            ++givenUp;
            Log::Warningf("Autoplay: '{}' had no effect; the player goes on without it", _checkKey);
        }
        _check = {};
    }
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!level) {
        // Forgetting the battle here makes the next level manager count as new. HomeStep also sets
        // _visit to Home, so the state of the last battle screen is dropped.
        _battle = {};
        HomeStep();
        return;
    }
    // Resets what belongs to one battle. Totals of the whole run, such as battlesFinished,
    // purchases and the defeat streak, are kept. _visit goes to None so that the first visit of
    // the new battle is seen as a change and calls NewVisit.
    if (_battle.Get() != level) {
        // A new battle.
        _battle = Ref<HeroLevelManager>(level);
        result.reset();
        _visit = Visit::None;
        _goldAtWaveStart = -1;
        _lastWaveGold = 0;
        _stockGen = 0;
        _lockedBreak = -1;
        wavesStarted = 0;
    }
    HeroCharacter* hero = level->_character.Get();
    Battle_Main* screen = level->mainUI.Get();
    // The level manager can exist before its hero and screen do; until both are there nothing is
    // bound or planned.
    if (!hero || !screen) return;
    BindJoystick(*hero);
    BattleStep(*level, *screen);
}

// Only the settings are registered under their names. The counters and the run's state are left
// out, so they are not reached by field name. A setting added to the class has to be listed here
// too.
void AutoPlayer::Register() {
    ComponentRegistry::Instance()
        .Register<AutoPlayer>("AutoPlayer")
        .Field("actionInterval", &AutoPlayer::actionInterval)
        .Field("maxRefreshesPerBreak", &AutoPlayer::maxRefreshesPerBreak)
        .Field("quitWhenDone", &AutoPlayer::quitWhenDone)
        .Field("reactionTime", &AutoPlayer::reactionTime)
        .Field("waitGiveUp", &AutoPlayer::waitGiveUp)
        .Field("battlesToPlay", &AutoPlayer::battlesToPlay)
        .Field("buySupports", &AutoPlayer::buySupports)
        .Field("defeatsBeforeReplay", &AutoPlayer::defeatsBeforeReplay);
}

}  // namespace cb
