// The built-in player's choices against the real shop, bag and slot row of a battle (the shop
// tests' fixture over the game's own tables, no screen): it would equip bag weapons into empty
// slots, replace a clearly weaker weapon, buy what it can afford and nothing it cannot, and refresh
// only with gold to spare. The player itself acts through the screen; here each choice is carried
// out on the shop and row the way the screen's buttons and drags do.
#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "battle/shop/ShopBattle.h"

namespace cb {
namespace {

using test::BattleWorld;
using test::ShopBattle;

AutoPlayer* AddPlayer(BattleWorld& w) {
    GameObject* obj = w.engine.world.CreateObject("AutoPlayer");
    return obj->AddComponent<AutoPlayer>();
}

// The player's equip choice carried out as its drag does (the weapon onto the slot); false when it
// chose nothing.
bool Equip(BattleWorld& w, AutoPlayer& p) {
    std::optional<EquipMove> move = p.PlanEquip();
    if (!move) return false;
    auto weapon = w.shop->weaponBag[move->bag];
    EXPECT_TRUE(w.store().slots[move->slot]->ChangeWeapon(weapon));
    return true;
}

// The player's purchase carried out as its tap on the buy button does.
bool Buy(BattleWorld& w, AutoPlayer& p) {
    std::optional<int32_t> pick = p.PlanPurchase();
    if (!pick) return false;
    EXPECT_EQ(w.shop->BuyBattleShopItem(*pick), HeroBattleShop::PurchaseResult::Bought);
    return true;
}

TEST(AutoPlayerShop, EquipsIntoEmptySlotsThenReplacesTheWeakest) {
    BattleWorld w(ShopBattle());  // stage 1: three 5001 slots, the first holding 10100
    AutoPlayer* p = AddPlayer(w);
    ASSERT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 0, 0}));
    EXPECT_FALSE(p->PlanEquip()) << "nothing in the bag";

    ASSERT_TRUE(w.shop->AddWeaponToBag(10200));
    ASSERT_TRUE(w.shop->AddWeaponToBag(10400));
    EXPECT_TRUE(Equip(w, *p));
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 0})) << "the stronger one first";
    EXPECT_TRUE(Equip(w, *p));
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 10200}));
    EXPECT_TRUE(w.BagWeapons().empty());
    EXPECT_FALSE(Equip(w, *p));

    // A much stronger weapon takes the place of the weakest; the weak one goes into the bag.
    ASSERT_TRUE(w.shop->AddWeaponToBag(11100));
    EXPECT_TRUE(Equip(w, *p));
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{11100, 10400, 10200}));
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10100}));
    EXPECT_FALSE(Equip(w, *p)) << "10100 is weaker than everything in the row";
}

TEST(AutoPlayerShop, BuysWhenItCanAffordAndNotBefore) {
    BattleWorld w(ShopBattle());
    AutoPlayer* p = AddPlayer(w);
    w.EndWave(1);  // after wave 1 the first two offers are new weapons
    ASSERT_GE(w.shop->Stock().battleShopList.size(), 3u) << test::Describe(w.shop->Stock().battleShopList);

    w.levelRecord().gold = 5;
    EXPECT_FALSE(p->PlanPurchase()) << "five gold buys nothing";
    EXPECT_FALSE(p->PlanRefresh()) << "nor a refresh worth having";
    EXPECT_EQ(w.levelRecord().gold, 5);

    w.levelRecord().gold = 200;
    EXPECT_TRUE(Buy(w, *p));
    EXPECT_LT(w.levelRecord().gold, 200);
    int sold = 0;
    for (const ShopItemInfo& i : w.shop->Stock().battleShopList) sold += i.sellout ? 1 : 0;
    EXPECT_EQ(sold, 1);
    // It keeps buying while offers are worth their price, equipping what it bought.
    int bought = 1;
    for (int i = 0; i < 10; ++i) {
        if (Equip(w, *p)) continue;
        if (!Buy(w, *p)) break;
        ++bought;
    }
    EXPECT_GE(bought, 2);
    int equipped = 0;
    for (int32_t id : w.SlotWeapons()) equipped += id != 0 ? 1 : 0;
    EXPECT_GE(equipped, 2) << "a bought weapon went into an empty slot";
}

TEST(AutoPlayerShop, RefreshesAStockWithNothingWorthBuying) {
    BattleWorld w(ShopBattle());
    AutoPlayer* p = AddPlayer(w);
    w.EndWave(1);
    // Every offer bought already: a refresh, once the gold covers it and a purchase after it; none
    // while the stock is locked for the next break.
    for (ShopItemInfo& i : w.shop->Stock().battleShopList) i.SellOut();
    w.levelRecord().gold = w.shop->Stock().battleShopPrice;
    EXPECT_FALSE(p->PlanRefresh()) << "no gold left to buy anything after it";
    w.levelRecord().gold = 300;
    const int32_t price = w.shop->Stock().battleShopPrice;
    w.shop->Stock().ShopLock = true;
    EXPECT_FALSE(p->PlanRefresh()) << "a refresh would throw the locked stock away";
    w.shop->Stock().ShopLock = false;
    EXPECT_TRUE(p->PlanRefresh());
    ASSERT_TRUE(w.shop->BuyRefresh());
    EXPECT_EQ(w.levelRecord().gold, 300 - price);
    bool fresh = false;
    for (const ShopItemInfo& i : w.shop->Stock().battleShopList) fresh |= !i.sellout;
    EXPECT_TRUE(fresh);
}

}  // namespace
}  // namespace cb
