// The battle shop of one battle and everything that hangs on it:
//   - the stock offered between waves (ShopStock: three offers, sometimes a fourth recommended one,
//     the cost of the next refresh, the lock that carries a stock over a wave break and the sold-out
//     marks);
//   - the weapon bag (the hero's weapons that sit in no slot) and the landing operations through
//     which bought items reach the hero: new weapons into the bag, new passives and upgrade entries
//     onto the hero or its weapons;
//   - the purchase procedure the shop window runs, the refresh and lock buttons' operations;
//   - the fight style the player chose, resolved against the hero's slots and weapons
//     (FightStyles), and the three recommendation checks the shop rolls with;
//   - the style choice of the style dialog and the first battle's guide gifts.
//
// One instance per battle scene, reached through HeroBattleShop::Instance(); it sits on the battle
// manager's object. While enabled it binds itself into the battle: the battle manager's wave-end
// hooks (the refresh count back to 0, then the recommendation flag cleared and the wave-end
// refresh with the lock check) and the weapon store's links (the bag, UpdateFightStyle after every
// row check, the resolved layout for the one-touch arrangement). It reads the battle through
// HeroLevelManager::Instance() (wave, WavePriceIndexes, RecommedRate, the hero, the stage id) and
// the records through HeroLevelManager::CurrentGameRecord() / CurrentLevelRecord().
//
// The shop owns its stock and fight styles and hands them the battle they read; the operations the
// screens and autoplay call stay here as forwards.
//
// Faults of a refresh are written to the debug log and end the operation; the player only sees the
// notice bar for too little gold (text 990112). Random numbers come from Util::Random.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SingleInstance.h"
#include "battle/shop/FightStyles.h"
#include "battle/shop/ShopItemInfo.h"
#include "battle/shop/ShopStock.h"
#include "platform/core/Component.h"

namespace cb {

class HeroCharacter;
class HeroWeaponStore;
class HeroLevelManager;
class CharacterWeapon;
class CharacterWeaponSlot;
struct Stage;
struct Player;

class HeroBattleShop : public Component, public SingleInstance<HeroBattleShop> {
public:
    // The battle manager's limits (HeroLevelManager::MAX_WEAPON_BAG_SLOT / MAX_PASSIVE_CNT).
    static constexpr int32_t MAX_WEAPON_BAG_SLOT = 5;
    static constexpr int32_t MAX_PASSIVE_CNT = 4;
    // Offers of an ordinary stock; the recommended extra offer goes at this position.
    static constexpr int32_t kShopSize = ShopStock::kShopSize;
    static constexpr int32_t kRecommendedIndex = ShopStock::kRecommendedIndex;
    // Language text of the "not enough gold" notice.
    static constexpr int32_t kNotEnoughGoldText = 990112;
    // The first battle's guide gifts: the three weapons of BUY_WEAPON and the slot of BUY_SLOT.
    static constexpr int32_t kGuideWeapons[3] = {10500, 10400, 10300};
    static constexpr int32_t kGuideSlot = 5001;

    using FightStyleNode = cb::FightStyleNode;

    // What a purchase came to.
    enum class PurchaseResult {
        Bought,         // landed, paid (positions 0–2), marked sold out
        NotEnoughGold,  // notice 990112 shown, nothing changed
        NotLanded,      // the item could not reach the hero (full bag, passive limit, no slot made, …):
                        // nothing changed, no gold taken, the offer stays on sale
        SoldOut,        // the offer was bought already: nothing changed
        NoSuchOffer,    // no offer at that position: nothing changed
    };

    HeroBattleShop();
    ~HeroBattleShop() override;

    // --- Stock (ShopStock) -----------------------------------------------------------------------
    ShopStock& Stock() { return _stock; }
    const ShopStock& Stock() const { return _stock; }

    void RefreshBattleShop(bool checkLock) { _stock.Refresh(checkLock, Buyer()); }
    void SetBattleShopSellOut(int32_t index) { _stock.SetSellOut(index); }
    // Distinct WeaponIDs among the weapons in the hero's slots and in the bag.
    int32_t WeaponsKindCount() const { return ShopStock::WeaponKinds(HeroWeapons(), weaponBag); }
    int32_t BattleShopRefreshCnt() const { return _stock.RefreshCount(); }
    // The wave end, as the battle manager's hooks run it: first the refresh count back to 0, then
    // the stock's `recommended` cleared and RefreshBattleShop(true).
    void ResetBattleShopRefreshCnt() { _stock.ResetRefreshCount(); }
    void RefreshForWaveBreak() { _stock.RefreshForWaveBreak(Buyer()); }
    int32_t GetItemPrice(const ShopItemInfo& item) const { return _stock.Price(item); }
    int32_t GetItemPrice(int32_t index) const { return _stock.Price(index); }

    // --- What the shop window calls -----------------------------------------------------------------
    // Buys the offer at `index`. Positions 0–2 are paid with battle gold at GetItemPrice; position
    // 3 (the recommended offer) is granted through the rewarded offer "Recommend" and takes no gold.
    // Landing comes before paying: an item that cannot reach the hero costs nothing. After a
    // purchase: RefreshGold (when paid), sold-out mark, UpdateFightStyle (not after a new passive),
    // OnShopChanged, MainUIRefresh.
    PurchaseResult BuyBattleShopItem(int32_t index);
    // The refresh button: with battle gold below battleShopPrice the notice 990112 opens and false
    // is answered; otherwise the price is taken, RefreshGold raised, RefreshBattleShop(false) run and
    // OnShopChanged called.
    bool BuyRefresh();
    // The lock button: through the rewarded offer "LockShop" sets ShopLock; OnShopChanged.
    void LockShop();
    // The shop window's redraw without its opening animation (bound by the window; empty: skipped).
    std::function<void()> OnShopChanged;

    // --- Fight styles (FightStyles) ------------------------------------------------------------------
    FightStyles& Styles() { return _styles; }
    const FightStyles& Styles() const { return _styles; }

    void UpdateFightStyle() { _styles.Update(HeroWeapons(), weaponBag); }
    bool CheckFightStyle() const { return _styles.Check(HeroWeapons()); }
    bool CheckWeaponStyleRecommend(int32_t weaponId, const std::string& weaponData) const {
        return _styles.WeaponRecommend(weaponId, weaponData);
    }
    bool CheckSlotStyleRecommend(int32_t slotId) const {
        return _styles.SlotRecommend(slotId, HeroWeapons());
    }
    bool CheckPassiveStyleRecommend(int32_t weaponId, const std::string& passiveData,
                                    int32_t entryId = 0) const {
        return _styles.PassiveRecommend(weaponId, passiveData, entryId);
    }
    // The style dialog's row button: the record's styleId becomes `styleId` (saved), then
    // UpdateFightStyle.
    void SelectFightStyle(int32_t styleId);
    bool IsFightStyleUnlocked(int32_t styleId) const { return FightStyles::IsUnlocked(styleId); }

    // --- Weapon bag and landing ---------------------------------------------------------------------
    std::vector<std::shared_ptr<CharacterWeapon>> weaponBag;  // in arrival order; none has a slot

    // A new weapon `weaponId` for the hero into the bag. False (nothing changed) when the bag holds
    // MAX_WEAPON_BAG_SLOT or more weapons, there is no hero, or no Weapon row `weaponId`.
    bool AddWeaponToBag(int32_t weaponId);
    // A weapon that left a slot: appended with no capacity check (null is ignored).
    void AddWeaponToBag(std::shared_ptr<CharacterWeapon> wp);
    // Removes that weapon from the bag if it is there.
    void RemoveWeaponFromBag(const CharacterWeapon& wp);
    // The hero's AddPassive: false when there is no hero, the passive is held already or
    // MAX_PASSIVE_CNT passives are held; true when the passive now is held.
    bool AddPassive(int32_t id);
    // The hero's UpgradePassive (entry count + 1, its buff applied). False without a hero.
    bool UpgradePassive(int32_t passiveId, int32_t entryId);
    // The weapon store's AddWeaponPassive (entry count + 1 for that weapon kind, additions rebuilt,
    // its buff applied). False without a hero or weapon store.
    bool UpgradeWeapon(int32_t wpId, int32_t entryId);

    // --- The first battle's guide gifts (free) ------------------------------------------------------
    // BUY_WEAPON: weapon kGuideWeapons[index] into the bag, the step marked done, MainUIRefresh.
    // False for a bad index or when the weapon could not be added (the step is marked done anyway).
    bool GuideBuyWeapon(int32_t index);
    // BUY_SLOT: slot kGuideSlot added to the hero's row, the step marked done, MainUIRefresh.
    bool GuideBuySlot();

    // The battle's hero and its weapon store (null when there is none).
    HeroCharacter* Hero() const;
    HeroWeaponStore* HeroWeapons() const;

    // Binds the battle manager's hooks and the weapon store's links (again) — done when enabled and
    // at Start; call it when the battle manager was created after the shop.
    void Bind();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    static void Register();

private:
    void Unbind();
    ShopBuyer Buyer() const;
    bool LandItem(const ShopItemInfo& item);
    void AfterPurchase(int32_t index, const ShopItemInfo& item);

    ShopStock _stock;
    FightStyles _styles;
    bool _boundLevel = false;
    bool _boundStore = false;
};

}  // namespace cb
