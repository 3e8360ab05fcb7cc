// The weapon bag, landing bought items on the hero, the purchase procedure, the refresh and lock
// buttons' operations and the first battle's guide gifts.
#include <gtest/gtest.h>

#include "battle/shop/ShopBattle.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace cb::test {
namespace {

using Result = HeroBattleShop::PurchaseResult;

// Fills in only what identifies an offer. The sold-out and recommend marks keep their defaults, so
// a test that needs one sets it on the stock afterwards. An entry id is passed only with upgrades.
ShopItemInfo Offer(ShopItemEnum kind, int32_t id, bool upgrade = false, int32_t entry = 0) {
    ShopItemInfo i;
    i.eType = kind;
    i.id = id;
    i.isUpgrade = upgrade;
    i.entryId = entry;
    return i;
}

// A shop at price index 1 holding exactly `stock`, and `gold` in the battle.
void Stock(BattleWorld& w, std::vector<ShopItemInfo> stock, int32_t gold) {
    w.level->wave = 4;
    w.shop->Stock().wavePriceIndex = 1.0f;
    // The whole list is replaced, so sold-out marks from an earlier stock go with it. That lets a
    // test put up the same offers again and buy them a second time.
    w.shop->Stock().battleShopList = std::move(stock);
    w.levelRecord().gold = gold;
}

// Three kinds of offer are bought from one running balance, so the order matters: 100 - 35 = 65,
// 65 - 35 = 30, 30 - 20 = 10. Each purchase is checked for its price and for the place where the
// item lands.
TEST(ShopPurchase, PaysLandsMarksAndAnnounces) {
    BattleWorld w(ShopBattle());
    w.SelectStyle(1);  // asks for slots 6001 and 7001, which the hero lacks
    ASSERT_TRUE(w.shop->CheckSlotStyleRecommend(6001));
    int redraws = 0;
    w.shop->OnShopChanged = [&] { ++redraws; };
    Stock(w,
          {Offer(ShopItemEnum::WEAPON, 10600), Offer(ShopItemEnum::SLOT, 6001),
           Offer(ShopItemEnum::WEAPON, 10100, true, 20002)},
          100);

    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);  // 10600 costs 35
    EXPECT_EQ(w.levelRecord().gold, 65);
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10600}));
    // A weapon lying in the bag belongs to no slot, so its back pointer has to be null.
    EXPECT_EQ(w.shop->weaponBag[0]->slot, nullptr);
    EXPECT_TRUE(w.shop->Stock().battleShopList[0].sellout);

    EXPECT_EQ(w.shop->BuyBattleShopItem(1), Result::Bought);  // slot 6001 costs 35
    EXPECT_EQ(w.levelRecord().gold, 30);
    // A bought slot is appended behind the slots the hero already has, which is why the last id is
    // the one to look at.
    EXPECT_EQ(w.SlotIds().back(), 6001);
    EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(6001));  // the style was resolved again

    EXPECT_EQ(w.shop->BuyBattleShopItem(2), Result::Bought);  // entry 20002 costs 20
    EXPECT_EQ(w.levelRecord().gold, 10);
    EXPECT_EQ(w.store().WeaponLevel(10100), 1);

    // Counted before the refused purchases below: three paid purchases give one gold event, one
    // main UI refresh and one redraw each.
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::RefreshGold), 3);
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::MainUIRefresh), 3);
    EXPECT_EQ(redraws, 3);

    // A sold-out offer and a position without an offer sell nothing.
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::SoldOut);
    // With three offers the valid positions are 0 to 2, so 3 is just past the end and -1 just
    // before the start.
    EXPECT_EQ(w.shop->BuyBattleShopItem(3), Result::NoSuchOffer);
    EXPECT_EQ(w.shop->BuyBattleShopItem(-1), Result::NoSuchOffer);
    EXPECT_EQ(w.levelRecord().gold, 10);
    EXPECT_EQ(w.BagWeapons().size(), 1u);
}

TEST(ShopPurchase, TooLittleGoldShowsTheNoticeAndChangesNothing) {
    BattleWorld w(ShopBattle());
    // 34 is one gold short of either price, which pins the limit from below; the purchase with
    // exactly 35 further down pins it from above.
    Stock(w, {Offer(ShopItemEnum::WEAPON, 10600), Offer(ShopItemEnum::PASSIVE, 801)}, 34);  // 35 and 35
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::NotEnoughGold);
    EXPECT_EQ(w.shop->BuyBattleShopItem(1), Result::NotEnoughGold);
    // One notice for each of the two refusals, both with the same text from the tables.
    EXPECT_EQ(w.notices, (std::vector<std::string>(2, w.data->GetCurText(990112))));
    EXPECT_EQ(w.levelRecord().gold, 34);
    EXPECT_TRUE(w.shop->weaponBag.empty());
    EXPECT_EQ(w.hero->PassiveCount(), 0);
    // The refused offer must stay unsold, or the purchase with enough gold below would report
    // SoldOut.
    EXPECT_FALSE(w.shop->Stock().battleShopList[0].sellout);
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::RefreshGold), 0);
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::MainUIRefresh), 0);
    // Exactly the price is enough.
    w.levelRecord().gold = 35;
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);
    EXPECT_EQ(w.levelRecord().gold, 0);
}

TEST(ShopPurchase, AFullBagTakesNoWeaponAndNoGold) {
    BattleWorld w(ShopBattle());
    for (int32_t id : {10200, 10300, 10400, 10500, 10600}) ASSERT_TRUE(w.shop->AddWeaponToBag(id));
    // The bag takes five weapons by id; the sixth is refused by the return value alone.
    EXPECT_FALSE(w.shop->AddWeaponToBag(10700));
    Stock(w, {Offer(ShopItemEnum::WEAPON, 10700)}, 500);

    // Gold is plentiful here, so the result can only come from the landing. A purchase that does
    // not land must leave gold, mark and events untouched, and it shows no notice either.
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::NotLanded);
    EXPECT_EQ(w.levelRecord().gold, 500);
    EXPECT_FALSE(w.shop->Stock().battleShopList[0].sellout);
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::RefreshGold), 0);
    EXPECT_TRUE(w.notices.empty());

    // Equipping one from the bag makes room.
    ASSERT_TRUE(w.store().slots[1]->ChangeWeapon(w.shop->weaponBag[0]));
    // Equipping takes the weapon out of the bag and the others move up in order. The slot was
    // empty, so nothing comes back in exchange and the bag drops from five to four.
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10300, 10400, 10500, 10600}));
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10200, 0}));
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);
    EXPECT_EQ(w.levelRecord().gold, 500 - 40);
    EXPECT_EQ(w.BagWeapons().back(), 10700);
}

// The limit holds for weapons coming in from outside, not for one the hero takes off, which would
// otherwise have nowhere to go. The bag then holds 5 + 1 = 6, and two weapons must leave before
// the shop can sell another.
TEST(ShopPurchase, UnequippingIntoAFullBagGoesBeyondItsCapacity) {
    BattleWorld w(ShopBattle());
    for (int32_t id : {10200, 10300, 10400, 10500, 10600}) ASSERT_TRUE(w.shop->AddWeaponToBag(id));
    ASSERT_TRUE(w.store().slots[0]->UnEquip());
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10200, 10300, 10400, 10500, 10600, 10100}));
    Stock(w, {Offer(ShopItemEnum::WEAPON, 10700)}, 500);
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::NotLanded);
    // One back into a slot leaves five: still full.
    ASSERT_TRUE(w.store().slots[0]->ChangeWeapon(w.shop->weaponBag[5]));
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::NotLanded);
    // Slot 1 is empty, so this is no swap: the bag goes from five to four, and the purchase brings
    // it back to five.
    ASSERT_TRUE(w.store().slots[1]->ChangeWeapon(w.shop->weaponBag[0]));
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);
    EXPECT_EQ(w.shop->weaponBag.size(), 5u);
}

TEST(ShopPurchase, SwappingWithTheBagKeepsEachWeapon) {
    BattleWorld w(ShopBattle());
    ASSERT_TRUE(w.shop->AddWeaponToBag(10300));
    // Both weapons are held here by shared pointer, so the checks after the swap can compare the
    // objects themselves. Equal ids would not show that the same weapon was kept.
    const std::shared_ptr<CharacterWeapon> fromBag = w.shop->weaponBag[0];
    const std::shared_ptr<CharacterWeapon> fromSlot = w.store().slots[0]->weapon;
    ASSERT_TRUE(w.store().slots[0]->ChangeWeapon(fromBag));
    ASSERT_EQ(w.shop->weaponBag.size(), 1u);
    EXPECT_EQ(w.shop->weaponBag[0], fromSlot);
    EXPECT_EQ(fromSlot->slot, nullptr);
    EXPECT_EQ(w.store().slots[0]->weapon, fromBag);
    // The same weapon handed back twice is kept once.
    w.shop->AddWeaponToBag(fromSlot);
    EXPECT_EQ(w.shop->weaponBag.size(), 1u);
    w.shop->RemoveWeaponFromBag(*fromBag);  // not in the bag: nothing
    EXPECT_EQ(w.shop->weaponBag.size(), 1u);
    w.shop->RemoveWeaponFromBag(*fromSlot);
    EXPECT_TRUE(w.shop->weaponBag.empty());
}

// The limit is four passives. Three are held at the start, the fourth can be bought and the fifth
// is refused, while an upgrade for 801 still lands because it raises a level and leaves the count
// at four.
TEST(ShopPurchase, PassiveLimitStopsNewPassivesButNotUpgrades) {
    BattleWorld w(ShopBattle());
    for (int32_t id : {801, 802, 803}) ASSERT_TRUE(w.shop->AddPassive(id));
    EXPECT_FALSE(w.shop->AddPassive(801));     // held already
    EXPECT_FALSE(w.shop->AddPassive(424242));  // no such row: not added at all
    EXPECT_EQ(w.hero->PassiveCount(), 3);
    Stock(w,
          {Offer(ShopItemEnum::PASSIVE, 804), Offer(ShopItemEnum::PASSIVE, 805),
           Offer(ShopItemEnum::PASSIVE, 801, true, 20101)},
          500);
    EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);  // the fourth passive
    EXPECT_EQ(w.hero->PassiveCount(), 4);
    // Read after the fourth passive is paid for, so the next check shows that the refused purchase
    // costs nothing, whatever that price was.
    const int32_t gold = w.levelRecord().gold;
    EXPECT_EQ(w.shop->BuyBattleShopItem(1), Result::NotLanded);  // a fifth one left over in the stock
    EXPECT_EQ(w.levelRecord().gold, gold);
    EXPECT_EQ(w.hero->PassiveCount(), 4);
    EXPECT_FALSE(w.shop->Stock().battleShopList[1].sellout);
    EXPECT_EQ(w.shop->BuyBattleShopItem(2), Result::Bought);
    EXPECT_EQ(w.hero->PassiveLevel(801), 1);
}

// Bought entries are kept as a count per entry id, not as a set. Two rounds of the same entry give
// a count of 2 and a level of 2, for the weapon as for the passive.
TEST(ShopPurchase, AnEntryBoughtTwiceCountsTwice) {
    BattleWorld w(ShopBattle());
    w.shop->AddPassive(801);
    for (int round = 0; round < 2; ++round) {
        Stock(
            w,
            {Offer(ShopItemEnum::WEAPON, 10100, true, 20002), Offer(ShopItemEnum::PASSIVE, 801, true, 20101)},
            500);
        EXPECT_EQ(w.shop->BuyBattleShopItem(0), Result::Bought);
        EXPECT_EQ(w.shop->BuyBattleShopItem(1), Result::Bought);
    }
    // Fatal on purpose: the next line dereferences this pointer.
    ASSERT_NE(w.store().GetWeaponPassives(10100), nullptr);
    EXPECT_EQ(w.store().GetWeaponPassives(10100)->at(20002), 2);
    EXPECT_EQ(w.store().WeaponLevel(10100), 2);
    EXPECT_EQ(w.hero->GetPassives(801)->at(20101), 2);
    EXPECT_EQ(w.hero->PassiveLevel(801), 2);
}

TEST(ShopPurchase, TheRecommendedOfferIsGrantedWithoutGold) {
    BattleWorld w(ShopBattle());
    Stock(w,
          {Offer(ShopItemEnum::WEAPON, 10200), Offer(ShopItemEnum::SLOT, 5001),
           Offer(ShopItemEnum::PASSIVE, 801), Offer(ShopItemEnum::WEAPON, 10600)},
          0);
    // The mark goes on the fourth offer, position 3, while the battle has no gold at all, so a
    // charge of any size would show up as a refusal.
    w.shop->Stock().battleShopList[3].recommend = true;
    EXPECT_EQ(w.shop->BuyBattleShopItem(3), Result::Bought);
    EXPECT_EQ(w.levelRecord().gold, 0);
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10600}));
    EXPECT_TRUE(w.shop->Stock().battleShopList[3].sellout);
    EXPECT_TRUE(w.notices.empty());
    // No gold moves, so no gold event is published, but the main UI is still told once about the
    // new weapon.
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::RefreshGold), 0);
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::MainUIRefresh), 1);
    EXPECT_EQ(w.shop->BuyBattleShopItem(3), Result::SoldOut);
    // Landing can fail there too, and then nothing is marked.
    for (int32_t id : {10300, 10400, 10500, 10700}) ASSERT_TRUE(w.shop->AddWeaponToBag(id));
    // The fresh offer replaces the sold one together with its marks. The bag now holds 10600 and
    // the four weapons just added, five in all, and gold is still 0, yet the answer is NotLanded
    // and not NotEnoughGold.
    w.shop->Stock().battleShopList[3] = Offer(ShopItemEnum::WEAPON, 10800);
    EXPECT_EQ(w.shop->BuyBattleShopItem(3), Result::NotLanded);
    EXPECT_FALSE(w.shop->Stock().battleShopList[3].sellout);
}

// The price rises with each paid refresh: 12 - 5 = 7, then 7 - 6 = 1, and the third would cost 8.
// That one is refused and must leave gold, price and offers as they were.
TEST(ShopPurchase, RefreshButtonChargesTheGrowingPrice) {
    BattleWorld w(ShopBattle());
    // A fixed seed makes the drawn offers the same on every run.
    Random::Instance().Seed(5);
    w.EndWave(1);  // index 1.0: the next refresh costs 5
    w.levelRecord().gold = 12;
    int redraws = 0;
    // Bound after the wave has ended, so the redraws counted are those of the button alone.
    w.shop->OnShopChanged = [&] { ++redraws; };
    EXPECT_TRUE(w.shop->BuyRefresh());
    EXPECT_EQ(w.levelRecord().gold, 7);
    EXPECT_EQ(w.shop->Stock().battleShopPrice, 6);
    EXPECT_TRUE(w.shop->BuyRefresh());
    EXPECT_EQ(w.levelRecord().gold, 1);
    EXPECT_EQ(w.shop->Stock().battleShopPrice, 8);
    // A copy, not a reference, or the comparison below would hold the list against itself.
    const std::vector<ShopItemInfo> stock = w.shop->Stock().battleShopList;
    EXPECT_FALSE(w.shop->BuyRefresh());
    EXPECT_EQ(w.levelRecord().gold, 1);
    EXPECT_EQ(w.shop->Stock().battleShopPrice, 8);
    EXPECT_EQ(w.shop->BattleShopRefreshCnt(), 3);
    ASSERT_EQ(w.shop->Stock().battleShopList.size(), stock.size());
    for (size_t i = 0; i < stock.size(); ++i)
        EXPECT_TRUE(w.shop->Stock().battleShopList[i].SameEntry(stock[i]));
    EXPECT_EQ(w.notices, std::vector<std::string>{w.data->GetCurText(990112)});
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::RefreshGold), 2);
    EXPECT_EQ(redraws, 2);
}

TEST(ShopPurchase, LockButtonSetsTheLock) {
    BattleWorld w(ShopBattle());
    int redraws = 0;
    w.shop->OnShopChanged = [&] { ++redraws; };
    w.shop->LockShop();
    EXPECT_TRUE(w.shop->Stock().ShopLock);
    EXPECT_EQ(redraws, 1);
}

TEST(ShopPurchase, WaveEndHooksAreBoundWhileTheShopIsEnabled) {
    BattleWorld w(ShopBattle());
    ASSERT_TRUE(w.level->ResetShopRefreshCount);
    w.shop->SetEnabled(false);
    EXPECT_FALSE(w.level->ResetShopRefreshCount);
    EXPECT_FALSE(w.level->RefreshShopForWaveBreak);
    // Without a bag the slots keep their weapons.
    EXPECT_FALSE(w.store().slots[0]->UnEquip());
    w.shop->SetEnabled(true);
    // Enabling has to bind the hooks again after they were cleared. The check is fatal because the
    // hook is called two lines below.
    ASSERT_TRUE(w.level->RefreshShopForWaveBreak);
    w.level->wave = 1;
    w.level->RefreshShopForWaveBreak();
    EXPECT_EQ(w.shop->Stock().battleShopList.size(), 3u);
    EXPECT_TRUE(w.store().slots[0]->UnEquip());
}

// Both gifts are given with no gold in the battle, and each one completes its own guide step.
TEST(ShopGuide, GiftsLandFreeAndCompleteTheirSteps) {
    BattleWorld w(ShopBattle());
    EXPECT_FALSE(w.gameRecord().QueryGuideComplated(GuideEnum::BUY_WEAPON));
    EXPECT_FALSE(w.gameRecord().QueryGuideComplated(GuideEnum::BUY_SLOT));
    w.levelRecord().gold = 0;
    EXPECT_TRUE(w.shop->GuideBuyWeapon(1));
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10400}));
    EXPECT_TRUE(w.gameRecord().QueryGuideComplated(GuideEnum::BUY_WEAPON));
    // A further weapon gift is refused, even with a different argument, and the bag keeps its
    // single weapon.
    EXPECT_FALSE(w.shop->GuideBuyWeapon(3));
    EXPECT_EQ(w.BagWeapons().size(), 1u);

    EXPECT_TRUE(w.shop->GuideBuySlot());
    EXPECT_EQ(w.SlotIds(), (std::vector<int32_t>{5001, 5001, 5001, 5001}));
    EXPECT_TRUE(w.gameRecord().QueryGuideComplated(GuideEnum::BUY_SLOT));
    EXPECT_EQ(w.levelRecord().gold, 0);
    // One refresh for each gift that landed; the refused one adds none.
    EXPECT_EQ(w.EventCount(HeroGameEventTypes::MainUIRefresh), 2);

    // The steps are in the stored record.
    GameRecord reloaded(w.prefs.get());
    // A second record reads the same store, so the steps are found only if the gifts saved them
    // and did not just change the record in memory.
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(*reloaded.guideRecord.Find(GuideEnum::BUY_WEAPON), 1);
    EXPECT_EQ(*reloaded.guideRecord.Find(GuideEnum::BUY_SLOT), 1);
}

}  // namespace
}  // namespace cb::test
