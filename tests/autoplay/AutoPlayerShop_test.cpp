// The built-in player against the real shop, bag and slot row of a battle (the shop tests' fixture
// over the game's own tables): it equips bag weapons into empty slots, replaces a clearly weaker
// weapon, buys what it can afford and nothing it cannot, and refreshes only with gold to spare.
#include <gtest/gtest.h>

#include "autoplay/AutoPlayer.h"
#include "battle/shop/ShopFixture.h"

namespace cb {
namespace {

using test::ShopWorld;

AutoPlayer* AddPlayer(ShopWorld& w) {
    GameObject* obj = w.engine.world.CreateObject("AutoPlayer");
    return obj->AddComponent<AutoPlayer>();
}

TEST(AutoPlayerShop, EquipsIntoEmptySlotsThenReplacesTheWeakest) {
    ShopWorld w;  // stage 1: three 5001 slots, the first holding 10100
    AutoPlayer* p = AddPlayer(w);
    ASSERT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 0, 0}));
    EXPECT_FALSE(p->EquipStep()) << "nothing in the bag";

    ASSERT_TRUE(w.shop->AddWeaponToBag(10200));
    ASSERT_TRUE(w.shop->AddWeaponToBag(10400));
    EXPECT_TRUE(p->EquipStep());
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 0})) << "the stronger one first";
    EXPECT_TRUE(p->EquipStep());
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 10200}));
    EXPECT_TRUE(w.BagWeapons().empty());
    EXPECT_FALSE(p->EquipStep());

    // A much stronger weapon takes the place of the weakest; the weak one goes into the bag.
    ASSERT_TRUE(w.shop->AddWeaponToBag(11100));
    EXPECT_TRUE(p->EquipStep());
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{11100, 10400, 10200}));
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10100}));
    EXPECT_FALSE(p->EquipStep()) << "10100 is weaker than everything in the row";
    EXPECT_EQ(p->equips, 3);
}

TEST(AutoPlayerShop, BuysWhenItCanAffordAndNotBefore) {
    ShopWorld w;
    AutoPlayer* p = AddPlayer(w);
    w.EndWave(1);  // after wave 1 the first two offers are new weapons
    ASSERT_GE(w.shop->battleShopList.size(), 3u) << test::Describe(w.shop->battleShopList);

    w.battle().gold = 5;
    EXPECT_FALSE(p->BuyStep()) << "five gold buys nothing";
    EXPECT_FALSE(p->RefreshStep()) << "nor a refresh worth having";
    EXPECT_EQ(w.battle().gold, 5);

    w.battle().gold = 200;
    EXPECT_TRUE(p->BuyStep());
    EXPECT_EQ(p->purchases, 1);
    EXPECT_LT(w.battle().gold, 200);
    int sold = 0;
    for (const ShopItemInfo& i : w.shop->battleShopList) sold += i.sellout ? 1 : 0;
    EXPECT_EQ(sold, 1);
    // It keeps buying while offers are worth their price, equipping what it bought.
    for (int i = 0; i < 10 && (p->EquipStep() || p->BuyStep()); ++i) {
    }
    EXPECT_GE(p->purchases, 2);
    int equipped = 0;
    for (int32_t id : w.SlotWeapons()) equipped += id != 0 ? 1 : 0;
    EXPECT_GE(equipped, 2) << "a bought weapon went into an empty slot";
}

TEST(AutoPlayerShop, RefreshesAStockWithNothingWorthBuying) {
    ShopWorld w;
    AutoPlayer* p = AddPlayer(w);
    w.EndWave(1);
    // Every offer bought already: a refresh, once the gold covers it and a purchase after it.
    for (ShopItemInfo& i : w.shop->battleShopList) i.SellOut();
    w.battle().gold = w.shop->battleShopPrice;
    EXPECT_FALSE(p->RefreshStep()) << "no gold left to buy anything after it";
    w.battle().gold = 300;
    const int32_t price = w.shop->battleShopPrice;
    EXPECT_TRUE(p->RefreshStep());
    EXPECT_EQ(w.battle().gold, 300 - price);
    EXPECT_EQ(p->refreshes, 1);
    bool fresh = false;
    for (const ShopItemInfo& i : w.shop->battleShopList) fresh |= !i.sellout;
    EXPECT_TRUE(fresh);
}

}  // namespace
}  // namespace cb
