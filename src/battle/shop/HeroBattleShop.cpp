/*
 * Connects the shop to the battle: it keeps the weapon bag, lands bought items on the hero, takes
 * the gold and has the fight style resolved again after changes. Bind installs callbacks through
 * which the weapon store and the level manager reach the shop, and Unbind removes them. A gold
 * purchase checks the price, lands the item, pays, and then marks the offer sold out. The
 * recommended offer goes through the host's rewarded offer instead, and its grant may run after
 * the call has returned.
 */
#include "battle/shop/HeroBattleShop.h"

#include <algorithm>

#include "app/HeroGameEvents.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/BattleHost.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"

namespace cb {

// The same limits are declared in several classes; these checks stop the build when one is changed
// alone.
static_assert(HeroBattleShop::MAX_WEAPON_BAG_SLOT == HeroLevelManager::MAX_WEAPON_BAG_SLOT);
static_assert(HeroBattleShop::MAX_PASSIVE_CNT == HeroLevelManager::MAX_PASSIVE_CNT);
static_assert(HeroBattleShop::MAX_PASSIVE_CNT == HeroCharacter::MAX_PASSIVE_CNT);

HeroBattleShop::HeroBattleShop() {
    ClaimInstance(this);
}

HeroBattleShop::~HeroBattleShop() = default;

// --- Binding into the battle ----------------------------------------------------------------------

void HeroBattleShop::Bind() {
    // The callbacks are stored in other objects, so they capture a Ref instead of the bare pointer
    // and do nothing once the shop is gone.
    Ref<HeroBattleShop> self(this);
    if (!_boundStore) {
        WeaponStoreLinks& links = WeaponStoreLinks::Of(gameObject().world());
        links.AddWeaponToBag = [self](std::shared_ptr<CharacterWeapon> w) {
            if (HeroBattleShop* s = self.Get()) s->AddWeaponToBag(std::move(w));
        };
        links.RemoveWeaponFromBag = [self](const CharacterWeapon& w) {
            if (HeroBattleShop* s = self.Get()) s->RemoveWeaponFromBag(w);
        };
        links.UpdateFightStyle = [self]() {
            if (HeroBattleShop* s = self.Get()) s->UpdateFightStyle();
        };
        // Hands out one slot and weapon pair per position of the style, in position order; either
        // half can be null for an incomplete position.
        links.FightStyleList = [self]() {
            std::vector<FightStyleSlotWeapon> out;
            if (HeroBattleShop* s = self.Get())
                for (const FightStyleNode& n : s->Styles().fightStyleList) out.push_back({n.slot, n.weapon});
            return out;
        };
        _boundStore = true;
    }
    // The level manager may not exist yet when the shop is enabled. Its flag is separate from the
    // store's, so a later Bind, such as the one in Start, can make up for it without setting the
    // store links again.
    if (!_boundLevel) {
        if (HeroLevelManager* level = HeroLevelManager::Instance()) {
            level->ResetShopRefreshCount = [self]() {
                if (HeroBattleShop* s = self.Get()) s->ResetBattleShopRefreshCnt();
            };
            level->RefreshShopForWaveBreak = [self]() {
                if (HeroBattleShop* s = self.Get()) s->RefreshForWaveBreak();
            };
            _boundLevel = true;
        }
    }
}

void HeroBattleShop::Unbind() {
    // Links bound by a newer shop stay.
    HeroBattleShop* current = Instance();
    // With no current instance the links are still treated as this shop's and cleared. The flags
    // below are reset in either case, so the next OnEnable binds afresh.
    const bool mine = current == nullptr || current == this;
    if (_boundStore && mine) {
        WeaponStoreLinks& links = WeaponStoreLinks::Of(gameObject().world());
        links.AddWeaponToBag = {};
        links.RemoveWeaponFromBag = {};
        links.UpdateFightStyle = {};
        links.FightStyleList = {};
    }
    if (_boundLevel && mine) {
        if (HeroLevelManager* level = HeroLevelManager::Instance()) {
            level->ResetShopRefreshCount = {};
            level->RefreshShopForWaveBreak = {};
        }
    }
    _boundStore = false;
    _boundLevel = false;
}

void HeroBattleShop::OnEnable() {
    Bind();
}

void HeroBattleShop::Start() {
    Bind();
}

void HeroBattleShop::OnDisable() {
    Unbind();
}

void HeroBattleShop::Register() {
    ComponentRegistry::Instance().Register<HeroBattleShop>("HeroBattleShop");
}

// The level's own character comes first; HeroCharacter::Hero() is the fallback when there is no
// level or it has no character. The result can be null, so callers test it.
HeroCharacter* HeroBattleShop::Hero() const {
    if (HeroLevelManager* level = HeroLevelManager::Instance())
        if (HeroCharacter* hero = level->_character.Get()) return hero;
    return HeroCharacter::Hero();
}

ShopBuyer HeroBattleShop::Buyer() const {
    ShopBuyer buyer;
    buyer.level = HeroLevelManager::Instance();
    buyer.hero = Hero();
    buyer.store = HeroWeapons();
    // The bag and styles are pointers into this shop, so the buyer must not be used after the shop
    // is destroyed. Level, hero and store may be null.
    buyer.bag = &weaponBag;
    buyer.styles = &_styles;
    return buyer;
}

HeroWeaponStore* HeroBattleShop::HeroWeapons() const {
    HeroCharacter* hero = Hero();
    return hero ? hero->weapons.Get() : nullptr;
}

// --- Weapon bag and landing -----------------------------------------------------------------------

bool HeroBattleShop::AddWeaponToBag(int32_t weaponId) {
    // Checked before the weapon is created, so a full bag refuses a purchase or gift without side
    // effects.
    if (weaponBag.size() >= static_cast<size_t>(MAX_WEAPON_BAG_SLOT)) return false;
    HeroCharacter* hero = Hero();
    if (!hero) {
        Log::Warningf("There is no hero to own weapon {}", weaponId);
        return false;
    }
    auto weapon = std::make_shared<CharacterWeapon>();
    if (!weapon->Init(hero, weaponId)) return false;  // logged
    weaponBag.push_back(std::move(weapon));
    return true;
}

// Takes in an existing weapon object and applies no size limit, unlike the overload that takes an
// ID. That one tests with >=, so it keeps refusing if the bag is above the limit.
void HeroBattleShop::AddWeaponToBag(std::shared_ptr<CharacterWeapon> wp) {
    if (!wp) return;
    if (std::find(weaponBag.begin(), weaponBag.end(), wp) != weaponBag.end()) return;  // already there
    weaponBag.push_back(std::move(wp));
}

// Matches the object itself and not its weapon ID, so other copies of the same weapon stay in the
// bag.
void HeroBattleShop::RemoveWeaponFromBag(const CharacterWeapon& wp) {
    auto it = std::find_if(weaponBag.begin(), weaponBag.end(),
                           [&](const std::shared_ptr<CharacterWeapon>& w) { return w.get() == &wp; });
    if (it != weaponBag.end()) weaponBag.erase(it);
}

bool HeroBattleShop::AddPassive(int32_t id) {
    HeroCharacter* hero = Hero();
    if (!hero) return false;
    // A passive can be held once, and a hero at the limit takes no new one.
    if (hero->GetPassives(id) || hero->PassiveCount() >= MAX_PASSIVE_CNT) return false;
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data || !data->GetPassiveData(id)) {
        Log::Warningf("No Passive row {}; the passive is not added", id);
        return false;
    }
    hero->AddPassive(id);
    // Held now, whether or not its buff could be applied.
    return hero->GetPassives(id) != nullptr;
}

bool HeroBattleShop::UpgradePassive(int32_t passiveId, int32_t entryId) {
    HeroCharacter* hero = Hero();
    if (!hero) return false;
    hero->UpgradePassive(passiveId, entryId);
    return true;
}

bool HeroBattleShop::UpgradeWeapon(int32_t wpId, int32_t entryId) {
    HeroWeaponStore* store = HeroWeapons();
    if (!store) return false;
    store->AddWeaponPassive(wpId, entryId);
    return true;
}

// --- Purchases ------------------------------------------------------------------------------------

namespace {
void Notice(int32_t textId) {
    if (HeroLevelManager* level = HeroLevelManager::Instance())
        level->OpenRemindWindow(textId);
    else
        Log::Infof("Notice {}", textId);
}

// If the host has no handler, or the handler returns false, the grant runs here at once. If it
// returns true, running the grant is left to the handler, so a grant must cope with being called
// later, when shop and stock may have changed.
void PlayRewardedOffer(const std::function<void()>& grant, const std::string& channel) {
    const auto& offer = BattleHost::Installed().PlayRewardedOffer;
    if (!offer || !offer(grant, channel)) grant();
}
}  // namespace

// The result tells the purchase code whether the item reached the hero; on false the offer is
// neither paid for nor marked sold out. Slots have no upgrade form, so isUpgrade isn't consulted
// for them.
bool HeroBattleShop::LandItem(const ShopItemInfo& item) {
    switch (item.eType) {
        case ShopItemEnum::WEAPON:
            return item.isUpgrade ? UpgradeWeapon(item.id, item.entryId) : AddWeaponToBag(item.id);
        case ShopItemEnum::PASSIVE:
            return item.isUpgrade ? UpgradePassive(item.id, item.entryId) : AddPassive(item.id);
        case ShopItemEnum::SLOT: {
            HeroWeaponStore* store = HeroWeapons();
            return store && store->Add(item.id) != nullptr;
        }
    }
    return false;
}

void HeroBattleShop::AfterPurchase(int32_t index, const ShopItemInfo& item) {
    // The offer is marked before the listeners are told, so a redraw already sees it sold out.
    SetBattleShopSellOut(index);
    // A new passive changes neither slots nor weapons, so the style is resolved again for the
    // other purchases only.
    if (!(item.eType == ShopItemEnum::PASSIVE && !item.isUpgrade)) UpdateFightStyle();
    if (OnShopChanged) OnShopChanged();
    HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
}

HeroBattleShop::PurchaseResult HeroBattleShop::BuyBattleShopItem(int32_t index) {
    const std::vector<ShopItemInfo>& offers = _stock.battleShopList;
    if (index < 0 || static_cast<size_t>(index) >= offers.size()) return PurchaseResult::NoSuchOffer;
    // A copy, because the stock entry can be marked or replaced while the purchase runs, and the
    // grant below needs the item as it was when chosen.
    const ShopItemInfo item = offers[static_cast<size_t>(index)];
    if (item.sellout) return PurchaseResult::SoldOut;

    if (index == kRecommendedIndex) {
        // Granted through the rewarded offer, without gold. The grant checks the offer again: it is
        // the same one and still on sale.
        auto result = std::make_shared<PurchaseResult>(PurchaseResult::NotLanded);
        Ref<HeroBattleShop> self(this);
        PlayRewardedOffer(
            [self, index, item, result]() {
                HeroBattleShop* shop = self.Get();
                const std::vector<ShopItemInfo>* offers = shop ? &shop->_stock.battleShopList : nullptr;
                // The stock may have been rolled again in the meantime, with fewer offers or a
                // different one at this index. Nothing is granted then and the result stays
                // NotLanded.
                if (!offers || static_cast<size_t>(index) >= offers->size()) return;
                const ShopItemInfo& now = (*offers)[static_cast<size_t>(index)];
                if (!now.SameEntry(item)) return;
                // Makes a second run of the grant harmless: the first one marked the offer sold
                // out, so the item lands once.
                if (now.sellout) {
                    *result = PurchaseResult::SoldOut;
                    return;
                }
                if (!shop->LandItem(item)) return;
                shop->AfterPurchase(index, item);
                *result = PurchaseResult::Bought;
            },
            "Recommend");
        // The grant shares this result. If it ran during the call, its outcome is returned; if it
        // is still to come, the caller gets NotLanded and learns of the later delivery through
        // OnShopChanged.
        return *result;
    }

    // Gold.
    const int32_t price = GetItemPrice(item);
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    // A missing record is treated like too little gold. The negative price needs its own test, as
    // gold 0 is not less than a price of -5 and would pass the comparison.
    if (!record || record->gold < price || price < 0) {
        Notice(kNotEnoughGoldText);
        return PurchaseResult::NotEnoughGold;
    }
    // Landing: an item that cannot reach the hero costs nothing.
    if (!LandItem(item)) return PurchaseResult::NotLanded;
    // Pay.
    record->SpendGold(price);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    // Hand the item over.
    AfterPurchase(index, item);
    return PurchaseResult::Bought;
}

bool HeroBattleShop::BuyRefresh() {
    // Uses the same gold test as a purchase. On refusal nothing is spent and the offers stay as
    // they are.
    const int32_t price = _stock.battleShopPrice;
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    if (!record || record->gold < price || price < 0) {
        Notice(kNotEnoughGoldText);
        return false;
    }
    record->SpendGold(price);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    RefreshBattleShop(false);
    if (OnShopChanged) OnShopChanged();
    return true;
}

// The lock is set inside the grant, so it takes hold when the rewarded offer is granted and not
// when the player asks for it.
void HeroBattleShop::LockShop() {
    Ref<HeroBattleShop> self(this);
    PlayRewardedOffer(
        [self]() {
            if (HeroBattleShop* shop = self.Get()) {
                shop->_stock.ShopLock = true;
                if (shop->OnShopChanged) shop->OnShopChanged();
            }
        },
        "LockShop");
}

// --- Fight styles ---------------------------------------------------------------------------------

void HeroBattleShop::SelectFightStyle(int32_t styleId) {
    // The record must be written first, because resolving the style reads styleId from there.
    // Without a record the choice isn't kept and no style is resolved.
    if (GameRecord* record = HeroLevelManager::CurrentGameRecord())
        record->SetFightStyle(styleId);
    else
        Log::Error("There is no player record to keep the chosen fight style");
    UpdateFightStyle();
}

// --- Guide gifts ----------------------------------------------------------------------------------

bool HeroBattleShop::GuideBuyWeapon(int32_t index) {
    // Valid gifts are the indexes of kGuideWeapons, from 0 up to its size minus 1.
    if (index < 0 || index >= static_cast<int32_t>(std::size(kGuideWeapons))) {
        Log::Warningf("The weapon guide has no gift {}", index);
        return false;
    }
    const bool landed = AddWeaponToBag(kGuideWeapons[index]);
    if (!landed) Log::Warningf("The guide's weapon {} could not go into the bag", kGuideWeapons[index]);
    // The guide step is recorded as done even if the weapon didn't land, for instance because the
    // bag was full; only the return value and the log tell the difference.
    if (GameRecord* record = HeroLevelManager::CurrentGameRecord())
        record->GuideComplated(GuideEnum::BUY_WEAPON);
    HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
    return landed;
}

// Adds the slot without charging gold. As with the weapon gift, the step is recorded as done
// whether or not the slot was added.
bool HeroBattleShop::GuideBuySlot() {
    HeroWeaponStore* store = HeroWeapons();
    const bool landed = store && store->Add(kGuideSlot) != nullptr;
    if (!landed) Log::Warningf("The guide's slot {} could not be added", kGuideSlot);
    if (GameRecord* record = HeroLevelManager::CurrentGameRecord())
        record->GuideComplated(GuideEnum::BUY_SLOT);
    HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
    return landed;
}

}  // namespace cb
