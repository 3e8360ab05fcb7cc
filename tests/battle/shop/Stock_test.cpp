// The shop's stock: fixed first offers, kinds and limits, the extra recommended offer, refresh
// prices, the lock, wishes and pools, and the loop guards on configurations that cannot be filled.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "battle/shop/ShopBattle.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/random/Random.h"

namespace cb::test {
namespace {

// Every stage-1 wave gets the same value in a per-wave list.
std::string PerWave(const std::string& value, int waves = 10) {
    // The separator goes in front of each value but the first, so the list has no empty piece at
    // either end: PerWave("12000", 3) gives "12000|12000|12000".
    std::string out;
    for (int i = 0; i < waves; ++i) out += (i ? "|" : "") + value;
    return out;
}

// Tables are edited first and then handed to ShopBattle(t); a test that needs a second
// configuration edits t again and builds a new BattleWorld from it.
void SetStage1(BattleTables& t, const std::string& field, const std::string& value) {
    t.Row("Stage", 1)[field] = value;
}

// The rows used here are the base pools of the shop: 1 holds the weapons, 2 the passives and 3 the
// slots.
void SetEtc(BattleTables& t, int id, const std::string& value) {
    t.Row("Etc", id)["Value"] = value;
}

void SetPlayer(BattleTables& t, const std::string& field, const std::string& value) {
    t.Row("Player", 1, "RoleID")[field] = value;
}

// Each pair is compared once, so three offers take three comparisons and a stock of none or one is
// never a duplicate. SameEntry decides what counts as equal.
bool HasDuplicate(const std::vector<ShopItemInfo>& stock) {
    for (size_t i = 0; i < stock.size(); ++i)
        for (size_t j = i + 1; j < stock.size(); ++j)
            if (stock[i].SameEntry(stock[j])) return true;
    return false;
}

// The waves are ended on one world over and over, with the generator seeded just before each
// EndWave, so the rolls are repeatable from run to run.
TEST(ShopStock, EarlyBreaksStartWithFixedOffers) {
    BattleWorld w(ShopBattle());
    struct Case {
        int wave;
        bool secondIsSlot;  // false: the second offer is a new weapon too
    };
    // Wave 1 must give two new weapons, waves 2 and 3 a new weapon and then a new slot. The third
    // offer is free and is only checked for repeating another.
    for (Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            Random::Instance().Seed(seed);
            w.EndWave(c.wave);
            const auto& stock = w.shop->Stock().battleShopList;
            // This has to be an ASSERT, because the next checks index into the list.
            ASSERT_EQ(stock.size(), 3u) << "wave " << c.wave << ": " << Describe(stock);
            EXPECT_TRUE(IsNewWeapon(stock[0])) << "wave " << c.wave << ": " << Describe(stock);
            if (c.secondIsSlot)
                EXPECT_TRUE(IsSlot(stock[1]) && !stock[1].isUpgrade)
                    << "wave " << c.wave << ": " << Describe(stock);
            else
                EXPECT_TRUE(IsNewWeapon(stock[1])) << "wave " << c.wave << ": " << Describe(stock);
            EXPECT_FALSE(HasDuplicate(stock)) << Describe(stock);
        }
    }
    // From wave 4 on the first offer is rolled too.
    std::set<std::pair<ShopItemEnum, bool>> firstKinds;
    // Nothing is asserted about shares, only that each kind turns up at least once in 200 seeds.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(4);
        ASSERT_EQ(w.shop->Stock().battleShopList.size(), 3u);
        firstKinds.insert(
            {w.shop->Stock().battleShopList[0].eType, w.shop->Stock().battleShopList[0].isUpgrade});
    }
    // A slot counts under either value of the flag. New weapons are left unchecked on purpose: the
    // fixed first offer is one too, so seeing it would not show that the offer was rolled.
    EXPECT_TRUE(firstKinds.count({ShopItemEnum::SLOT, false}) ||
                firstKinds.count({ShopItemEnum::SLOT, true}));
    EXPECT_TRUE(firstKinds.count({ShopItemEnum::PASSIVE, false}));
    EXPECT_TRUE(firstKinds.count({ShopItemEnum::WEAPON, true}));
}

// The hero holds passive 801 and weapons 10100 (the starting one) and 10200, so upgrades and new
// offers of both kinds can be told apart by their ids.
TEST(ShopStock, OffersAreNeverRepeatedAndPricedFromTheirRows) {
    BattleWorld w(ShopBattle());
    w.shop->AddPassive(801);
    w.store().AddWeapon(1, 10200);
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(5);
        const auto& stock = w.shop->Stock().battleShopList;
        ASSERT_EQ(stock.size(), 3u);
        EXPECT_FALSE(HasDuplicate(stock)) << Describe(stock);
        for (const ShopItemInfo& i : stock) {
            EXPECT_NE(i.id, 0);
            // The equality works both ways: weapon and passive upgrades must carry an entry, while
            // new offers and slots must not, even a slot that has isUpgrade set.
            EXPECT_EQ(i.entryId != 0, i.isUpgrade && i.eType != ShopItemEnum::SLOT) << Describe(stock);
            // An item without a table row is priced 0, so a positive price also shows that the
            // offer points at an existing row.
            EXPECT_GT(w.shop->GetItemPrice(i), 0) << Describe(stock);
            if (i.isUpgrade && i.eType == ShopItemEnum::WEAPON) {
                EXPECT_TRUE(i.id == 10100 || i.id == 10200)
                    << "upgrade for a weapon the hero lacks: " << Describe(stock);
            }
            if (i.isUpgrade && i.eType == ShopItemEnum::PASSIVE) {
                EXPECT_EQ(i.id, 801);
            }
            if (IsNewPassive(i)) {
                EXPECT_NE(i.id, 801) << "a held passive offered as new";
            }
        }
    }
}

// The price is the row's price times wavePriceIndex, rounded down. The first two cases both start
// from 35: 35 * 1.08 = 37.8 gives 37, and 35 * 1.16 = 40.6 gives 40. Rounding to nearest would
// give 38 and 41.
TEST(ShopStock, OfferPriceIsTheFlooredSinglePrecisionProduct) {
    BattleWorld w(ShopBattle());
    struct Case {
        float index;
        ShopItemInfo item;
        int32_t price;
    };
    // Items are built by hand, so pricing is tested without rolling any stock; kind, id, flag and
    // entry are what choose the price row.
    auto item = [](ShopItemEnum kind, int32_t id, bool up, int32_t entry) {
        ShopItemInfo i;
        i.eType = kind;
        i.id = id;
        i.isUpgrade = up;
        i.entryId = entry;
        return i;
    };
    const Case cases[] = {
        {1.08f, item(ShopItemEnum::WEAPON, 10600, false, 0), 37},    // 37.8
        {1.16f, item(ShopItemEnum::SLOT, 5001, false, 0), 40},       // 40.6
        {1.16f, item(ShopItemEnum::SLOT, 5001, true, 0), 40},        // a slot's flag changes nothing
        {1.2f, item(ShopItemEnum::PASSIVE, 801, false, 0), 42},      // 42.0000015
        {1.0f, item(ShopItemEnum::WEAPON, 10600, true, 20004), 55},  // the entry's price, not the weapon's
        {1.72f, item(ShopItemEnum::PASSIVE, 801, true, 20101), 24},  // 24.08
        {0.0f, item(ShopItemEnum::WEAPON, 10600, false, 0), 0},
        {1.5f, item(ShopItemEnum::WEAPON, 424242, false, 0), 0},  // no such row
    };
    for (const Case& c : cases) {
        // The index is written straight into the live stock in place of ending a wave. Each case
        // sets it anew, so the order of the cases does not matter.
        w.shop->Stock().wavePriceIndex = c.index;
        EXPECT_EQ(w.shop->GetItemPrice(c.item), c.price) << c.index << " " << Describe({c.item});
    }
    // The overload that takes a plain number answers -1 here, unlike the item overload, which
    // answers 0 when there is no row.
    EXPECT_EQ(w.shop->GetItemPrice(7), -1);
}

TEST(ShopStock, RefreshPriceGrowsWithinABreakAndFallsBackAtTheNext) {
    struct Case {
        std::string index;
        std::vector<int32_t> prices;
    };
    // The expected prices fit a start of 5 that grows by 1.5 per refresh, times the index, rounded
    // down: 5, 6.5, 8, 9.5 give 5, 6, 8, 9, and with a factor of 1.2 the values 6, 7.8, 9.6 give
    // 6, 7, 9.
    for (const Case& c : {Case{"10000", {5, 6, 8, 9}}, Case{"12000", {6, 7, 9}}}) {
        BattleTables t = BattleTables::Content();
        SetStage1(t, "PriceIndex", PerWave(c.index));
        BattleWorld w(ShopBattle(t));
        // Both waves have the same index, so the second must show the same series from its start.
        // Growth carried over from the first break would shift it.
        for (int wave : {1, 2}) {
            w.EndWave(wave);
            // Ending the wave already made the first refresh, so its price opens the list and the
            // loop buys one refresh fewer than there are prices.
            std::vector<int32_t> seen{w.shop->Stock().battleShopPrice};
            while (seen.size() < c.prices.size()) {
                w.shop->RefreshBattleShop(false);
                seen.push_back(w.shop->Stock().battleShopPrice);
            }
            EXPECT_EQ(seen, c.prices) << "index " << c.index << " wave " << wave;
        }
    }
}

TEST(ShopStock, NoFourthOfferWithoutAStyle) {
    BattleTables t = BattleTables::Content();
    // This is the same setting that yields a fourth offer for every seed in the next test; the
    // only thing left out here is SelectStyle.
    SetStage1(t, "ADBuy", PerWave("10000"));
    BattleWorld w(ShopBattle(t));
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        Random::Instance().Seed(seed);
        // Seeds run through waves 1 to 8: seed 7 gives wave 8 and seed 8 gives wave 1 again.
        w.EndWave(1 + static_cast<int>(seed % 8));
        ASSERT_EQ(w.shop->Stock().battleShopList.size(), 3u);
        EXPECT_FALSE(w.shop->Stock().recommended);
        for (const ShopItemInfo& i : w.shop->Stock().battleShopList)
            EXPECT_FALSE(i.recommend) << Describe(w.shop->Stock().battleShopList);
    }
}

TEST(ShopStock, FourthOfferIsARecommendedOneOncePerBreak) {
    BattleTables t = BattleTables::Content();
    SetStage1(t, "ADBuy", PerWave("10000"));
    BattleWorld w(ShopBattle(t));
    w.SelectStyle(1);
    // Checks the premise: without a style in the list the fourth offer would be missing for a
    // different reason.
    ASSERT_FALSE(w.shop->Styles().fightStyleList.empty());
    int fourth = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(1 + static_cast<int>(seed % 6));
        // This refers to the live list, not to a copy. After the bought refresh below it shows the
        // new offers, so checks on the first stock must come before that call.
        const auto& stock = w.shop->Stock().battleShopList;
        // The flag records that the break's recommendation has been dealt with, not that an offer
        // was found: it is also set when no fourth offer can be made. The size is therefore tested
        // separately.
        EXPECT_TRUE(w.shop->Stock().recommended);
        if (stock.size() == 4) {
            ++fourth;
            EXPECT_TRUE(stock[3].recommend) << Describe(stock);
            EXPECT_FALSE(IsNewPassive(stock[3])) << Describe(stock);
        }
        // Later refreshes of the same break stay at three offers.
        w.shop->RefreshBattleShop(false);
        EXPECT_EQ(w.shop->Stock().battleShopList.size(), 3u) << Describe(w.shop->Stock().battleShopList);
    }
    // The style still needs slots and weapons, so a recommended offer can always be found.
    EXPECT_EQ(fourth, 60);
}

TEST(ShopStock, NoRecommendableOfferLeavesThreeOffersWithoutSpinning) {
    BattleTables t = BattleTables::Content();
    SetStage1(t, "ADBuy", PerWave("10000"));
    // A one-position style the hero already fills: slot 5001 holding a tag-1 weapon.
    {
        nlohmann::json& rows = t.Rows("FightingStyle");
        // The whole table is replaced, so exactly one style exists and no other one can still ask
        // for a slot or a weapon.
        rows = nlohmann::json::array({{{"ID", 1},
                                       {"Slots", "5001"},
                                       {"NeedWeaponAndTag", "1_1"},
                                       {"WeaponMatchOrder", "1"},
                                       {"UnlockStage", 0}}});
    }
    // The hero's weapon takes no entry that adds tag 1.
    {
        nlohmann::json& r = t.Row("Weapon", 10100, "WeaponID");
        // After the leading number come pairs of entry and weight: here 20001 and 20005, equally
        // likely.
        r["Upgrade"] = "100;20001_50;20005_50";
    }
    {
        BattleWorld w(ShopBattle(t));
        w.SelectStyle(1);
        ASSERT_EQ(w.shop->Styles().fightStyleList.size(), 1u);
        // A complete style has no open position, so neither a slot nor a new weapon can be
        // recommended. Only an entry that adds the tag could be, and the weapon's group has none
        // yet.
        ASSERT_TRUE(w.shop->Styles().fightStyleList[0].Complete());
        LogCapture log;
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            Random::Instance().Seed(seed);
            w.EndWave(4 + static_cast<int>(seed % 3));
            EXPECT_EQ(w.shop->Stock().battleShopList.size(), 3u) << Describe(w.shop->Stock().battleShopList);
            EXPECT_TRUE(w.shop->Stock().recommended);
        }
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only when there is at least one error.
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
    }
    // Once an entry adds the tag, the fourth offer comes (an upgrade of that entry, or nothing else).
    t.Row("Weapon_Passive_Upgrade", 20005)["StyleAndAddition"] = "1_5";
    BattleWorld w(ShopBattle(t));
    w.SelectStyle(1);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(4);
        const auto& stock = w.shop->Stock().battleShopList;
        ASSERT_GE(stock.size(), 3u);
        bool alreadyOffered = false;
        // The only offer that can be recommended may already have been rolled among the first
        // three. As offers are not repeated, the stock then stays at three, and the seed says
        // nothing about the fourth.
        for (size_t i = 0; i < 3; ++i) alreadyOffered |= stock[i].id == 10100 && stock[i].entryId == 20005;
        if (alreadyOffered) {
            EXPECT_EQ(stock.size(), 3u) << Describe(stock);
            continue;
        }
        ASSERT_EQ(stock.size(), 4u) << Describe(stock);
        EXPECT_TRUE(stock[3].eType == ShopItemEnum::WEAPON && stock[3].isUpgrade && stock[3].id == 10100 &&
                    stock[3].entryId == 20005 && stock[3].recommend)
            << Describe(stock);
    }
}

// Before locking, the stock is brought into a state that a fresh refresh would not produce: a
// grown price and a sold offer. Otherwise a kept stock could not be told from a new one by these
// values.
TEST(ShopStock, LockKeepsTheStockOverOneBreak) {
    BattleWorld w(ShopBattle());
    Random::Instance().Seed(7);
    w.EndWave(4);
    w.shop->SetBattleShopSellOut(1);
    w.shop->RefreshBattleShop(false);  // a bought refresh: the price has grown
    // The bought refresh has cleared the mark on offer 1, so another is set to have a sold offer
    // inside the locked stock.
    w.shop->SetBattleShopSellOut(2);
    // This must be a copy: a reference would follow the live list, and the comparison after the
    // next break would compare the list with itself.
    const std::vector<ShopItemInfo> before = w.shop->Stock().battleShopList;
    const int32_t price = w.shop->Stock().battleShopPrice;
    const float index = w.shop->Stock().wavePriceIndex;
    w.shop->LockShop();
    ASSERT_TRUE(w.shop->Stock().ShopLock);

    // Ending the wave uses up the lock: the stock is kept and ShopLock drops back to false in the
    // same call.
    w.EndWave(5);
    EXPECT_FALSE(w.shop->Stock().ShopLock);
    ASSERT_EQ(w.shop->Stock().battleShopList.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(w.shop->Stock().battleShopList[i].SameEntry(before[i]));
        EXPECT_EQ(w.shop->Stock().battleShopList[i].sellout, before[i].sellout);
    }
    EXPECT_EQ(w.shop->Stock().battleShopPrice, price);
    // Exact comparison of floats is right here, because the value must be carried over untouched
    // and not computed for wave 5.
    EXPECT_EQ(w.shop->Stock().wavePriceIndex, index);

    // The break after that refreshes as usual, at its own index.
    w.EndWave(6);
    // The list of indexes starts at 0, so wave 6 reads element 5.
    EXPECT_FLOAT_EQ(w.shop->Stock().wavePriceIndex, w.level->WavePriceIndexes[5]);
    for (const ShopItemInfo& i : w.shop->Stock().battleShopList) EXPECT_FALSE(i.sellout);
    // A refresh bought in the break ignores the lock and keeps it.
    w.shop->Stock().ShopLock = true;
    w.shop->RefreshBattleShop(false);
    EXPECT_TRUE(w.shop->Stock().ShopLock);
}

// With one passive held, new passives can still fill the stock. With four held no new one may
// appear, so a passive offer can only be an upgrade, and the other places must come from slots and
// weapons.
TEST(ShopStock, PassiveUpgradesAreRolledOncePerRefresh) {
    BattleTables t = BattleTables::Content();
    // The two numbers are running bounds on 100: slots up to 20, weapons up to 30, which is 10
    // more, and passives take the remaining 70.
    SetStage1(t, "WaresWeight", "20|30");  // 20 % slots, 10 % weapons, 70 % passives
    for (int held : {1, 4}) {
        BattleWorld w(ShopBattle(t));
        for (int p = 0; p < held; ++p) ASSERT_TRUE(w.shop->AddPassive(801 + p));
        int withUpgrade = 0;
        for (uint64_t seed = 1; seed <= 150; ++seed) {
            Random::Instance().Seed(seed);
            w.EndWave(5);
            int upgrades = 0;
            for (const ShopItemInfo& i : w.shop->Stock().battleShopList) {
                if (i.eType == ShopItemEnum::PASSIVE && i.isUpgrade) ++upgrades;
                if (held == 4) {
                    EXPECT_FALSE(IsNewPassive(i))
                        << "a fifth passive offered: " << Describe(w.shop->Stock().battleShopList);
                }
            }
            EXPECT_LE(upgrades, 1) << Describe(w.shop->Stock().battleShopList);
            // Adds 0 or 1 per seed. The check after the loop needs the sum above 0, since a shop
            // that never rolled a passive upgrade would also meet the limit of one.
            withUpgrade += upgrades;
        }
        EXPECT_GT(withUpgrade, 0) << held << " passives held";
    }
}

// One slot and one entry are limited to 1 and then brought to that limit, while 20001 is taken six
// times without one. The first two must vanish from the offers and the last must stay.
TEST(ShopStock, LimitsOfSlotsAndEntriesAreKept) {
    BattleTables t = BattleTables::Content();
    t.Row("WeaponSlot", 7001)["MaxNum"] = 1;
    t.Row("Weapon_Passive_Upgrade", 20002)["MaxNum"] = 1;
    BattleWorld w(ShopBattle(t));
    w.store().Add(7001);
    w.store().AddWeaponPassive(10100, 20002);
    for (int k = 0; k < 6; ++k) w.store().AddWeaponPassive(10100, 20001);  // MaxNum -1: no limit
    std::set<int32_t> slotsSeen, entriesSeen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Random::Instance().Seed(seed);
        // Odd seeds end wave 2, whose second offer is a fixed new slot; even seeds end wave 6,
        // where all offers are rolled. Both ways of choosing a slot are thus held to the limit.
        w.EndWave(seed % 2 ? 2 : 6);
        for (const ShopItemInfo& i : w.shop->Stock().battleShopList) {
            if (IsSlot(i)) slotsSeen.insert(i.id);
            if (i.eType == ShopItemEnum::WEAPON && i.isUpgrade) entriesSeen.insert(i.entryId);
        }
    }
    EXPECT_FALSE(slotsSeen.count(7001));
    // The absence of 7001 means something only because the other slots do turn up within the same
    // 300 seeds; the entries are checked in the same way below.
    EXPECT_TRUE(slotsSeen.count(5001) && slotsSeen.count(6001) && slotsSeen.count(4001));
    EXPECT_FALSE(entriesSeen.count(20002));
    EXPECT_TRUE(entriesSeen.count(20001) && entriesSeen.count(20005));
}

TEST(ShopStock, PoolsComeFromEtcClearedStagesAndWishes) {
    BattleTables t = BattleTables::Content();
    // The 0 is passed over: no weapon 0 is expected in the offers.
    SetEtc(t, 1, "10100|10200|0|10300");
    // A piece is action_id, where 0 adds and 1 removes. 10200 goes, 10900 comes in, and 10100 is
    // there already. The action 5, the id 0, the piece with three numbers and the one with a
    // letter change nothing, which leaves 10100, 10300 and 10900.
    SetPlayer(t, "WeaponWish", "1_10200|0_10900|0_10100|5_10400|0_0|1_2_3|x_10500");
    SetEtc(t, 2, "801|802");
    SetPlayer(t, "PassiveWish", "0_803|0_801");
    struct Case {
        std::vector<int32_t> unlocked;
        std::set<int32_t> weapons;
        std::set<int32_t> passives;  // 802 is held; the wish adds 803 and repeats 801
    };
    // Stage 1 has 10 waves: 110 is cleared, 109 not.
    for (const Case& c : {Case{{109}, {10100, 10300, 10900}, {801, 803}},
                          Case{{110}, {10100, 10300, 10900, 11100, 11200, 11300}, {801, 803, 807, 808}}}) {
        BattleWorld w(ShopBattle(t));
        w.shop->AddPassive(802);
        // The record is changed after the world was built and must still count, so the pools may
        // not be fixed before this point.
        w.gameRecord().unlockStageStates = c.unlocked;
        std::set<int32_t> weapons, passives;
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            Random::Instance().Seed(seed);
            // Two seeds in three end wave 1, which shows two new weapons each time and so covers
            // the weapon pool quickly; the rest end wave 5, where every offer is rolled.
            w.EndWave(seed % 3 ? 1 : 5);
            for (const ShopItemInfo& i : w.shop->Stock().battleShopList) {
                if (IsNewWeapon(i)) weapons.insert(i.id);
                if (IsNewPassive(i)) passives.insert(i.id);
            }
        }
        // Comparing whole sets catches both an extra id and a missing one. It relies on 300 seeds
        // being enough for each id of the pool to appear.
        EXPECT_EQ(weapons, c.weapons);
        EXPECT_EQ(passives, c.passives);
    }
}

// Kinds are counted, not pieces: 10100 in a second slot and again in the bag still counts once,
// and only 10200 raises the count to 2.
TEST(ShopStock, WeaponsKindCountCoversSlotsAndBag) {
    BattleWorld w(ShopBattle());
    EXPECT_EQ(w.shop->WeaponsKindCount(), 1);  // the starting weapon
    w.store().AddWeapon(1, 10100);
    EXPECT_EQ(w.shop->WeaponsKindCount(), 1);
    ASSERT_TRUE(w.shop->AddWeaponToBag(10100));
    ASSERT_TRUE(w.shop->AddWeaponToBag(10200));
    EXPECT_EQ(w.shop->WeaponsKindCount(), 2);
}

// A stage's kinds forced to weapon upgrades of one weapon whose group has two entries: the third
// upgrade can never be a new entry. That offer is dropped and another kind is rolled instead of
// rolling the same group until the guard ends the refresh.
TEST(ShopStock, AGroupWithoutAFreeEntryDropsTheOfferInsteadOfSpinning) {
    BattleTables t = BattleTables::Content();
    SetStage1(t, "WaresWeight", "50|100");    // half slots, half weapons
    SetStage1(t, "LvupWeight", "100|0|100");  // every rolled weapon is an upgrade
    SetPlayer(t, "Weapon", "10600");          // 10600: one group, entries 20005 and 20007
    BattleWorld w(ShopBattle(t));
    LogCapture log;
    int fullRefreshes = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(4);
        const auto& stock = w.shop->Stock().battleShopList;
        EXPECT_EQ(stock.size(), 3u) << Describe(stock);
        int upgrades = 0;
        for (const ShopItemInfo& i : stock) upgrades += i.isUpgrade && i.eType == ShopItemEnum::WEAPON;
        EXPECT_LE(upgrades, 2);
        // Counts the seeds in which both entries were offered. Only then can a third weapon roll
        // meet a group with nothing left, so the check after the loop makes sure that this case
        // was reached.
        fullRefreshes += upgrades == 2;
        EXPECT_FALSE(HasDuplicate(stock));
    }
    EXPECT_GT(fullRefreshes, 0);
    // The text means "endless loop" and begins each of the messages that the loop guards write.
    EXPECT_FALSE(log.ContainsText("死循环"));
}

TEST(ShopStock, DuplicateEntryRollsAreReported) {
    BattleTables t = BattleTables::Content();
    SetStage1(t, "WaresWeight", "0|100");
    SetStage1(t, "LvupWeight", "100|0|100");
    {
        nlohmann::json& r = t.Row("Weapon", 10100, "WeaponID");
        // Entry 20002 outweighs 20005 by 300 to 1, so once it is in the stock a second roll for
        // this weapon nearly always hits it again.
        r["Upgrade"] = "100;20002_300;20005_1";
    }
    // Without a limit the common entry stays in the group after being offered; it is refused only
    // as a duplicate, which is the case to be reported.
    t.Row("Weapon_Passive_Upgrade", 20002)["MaxNum"] = -1;
    BattleWorld w(ShopBattle(t));
    w.store().AddWeapon(1, 10200);
    bool reported = false;
    for (uint64_t seed = 1; seed <= 20 && !reported; ++seed) {
        // A new capture for each seed ties the message to the stock of that same refresh.
        LogCapture log;
        Random::Instance().Seed(seed);
        w.EndWave(4);
        const auto& stock = w.shop->Stock().battleShopList;
        ASSERT_EQ(stock.size(), 3u);
        EXPECT_FALSE(HasDuplicate(stock));
        // The message says that rolling an entry went wrong and that the configuration may have
        // too few entries. Seeds without it are skipped, and the loop ends at the first seed that
        // has it.
        if (!log.Contains("随机词条出错，可能是配置文件词条不够, randomNodes=2")) continue;
        reported = true;
        // The offer rolled the common entry again and again while it was in the stock, and then
        // took the rare one.
        int common = 0, rare = 0;
        for (const ShopItemInfo& i : stock) {
            common += i.id == 10100 && i.entryId == 20002;
            rare += i.id == 10100 && i.entryId == 20005;
        }
        EXPECT_EQ(common, 1) << Describe(stock);
        EXPECT_EQ(rare, 1) << Describe(stock);
    }
    EXPECT_TRUE(reported);
}

TEST(ShopStock, GuardsEndARefreshThatCannotBeFilled) {
    struct Case {
        const char* name;
        int wave;
        std::function<void(BattleTables&)> edit;
        std::function<void(BattleWorld&)> setUp;
        std::string message;
        size_t offersLeft;
    };
    // Each guard is told by its number, and the offers already made are kept: wave 1 fails at its
    // first weapon and leaves 0, wave 2 has its weapon before the slot fails and leaves 1, and the
    // rolled wave 4 finds nothing and leaves 0.
    const Case cases[] = {
        {"no weapon to offer after wave 1", 1,
         [](BattleTables& t) {
             // The base pool and the wish both feed the offers, so both have to be emptied.
             SetEtc(t, 1, "0");
             SetPlayer(t, "WeaponWish", "");
         },
         nullptr, "死循环1", 0},
        {"no slot to offer after wave 2", 2,
         [](BattleTables& t) {
             SetEtc(t, 3, "0");
             SetPlayer(t, "WeaponSlotWish", "");
         },
         nullptr, "死循环2 type=SLOT id=0", 1},
        {"only weapon upgrades, every entry at its limit", 4,
         [](BattleTables& t) {
             SetStage1(t, "WaresWeight", "0|100");
             SetStage1(t, "LvupWeight", "100|0|100");
             {
                 nlohmann::json& r = t.Row("Weapon", 10100, "WeaponID");
                 // The weapon gets a single entry, which the set-up then brings to its limit, so
                 // no upgrade remains to be rolled.
                 r["Upgrade"] = "100;20004_1";
             }
         },
         [](BattleWorld& w) { w.store().AddWeaponPassive(10100, 20004); },  // MaxNum 1
         "死循环3 type=WEAPON id=0", 0},
    };
    for (const Case& c : cases) {
        BattleTables t = BattleTables::Content();
        c.edit(t);
        BattleWorld w(ShopBattle(t));
        // Two cases have no set-up, and calling an empty std::function would throw
        // std::bad_function_call.
        if (c.setUp) c.setUp(w);
        LogCapture log;
        Random::Instance().Seed(3);
        w.EndWave(c.wave);
        // The whole list is compared, so the guard must report exactly once and no other error may
        // come with it.
        EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(w.shop->Stock().battleShopList.size(), c.offersLeft)
            << c.name << ": " << Describe(w.shop->Stock().battleShopList);
        // The refresh itself has been counted and priced.
        EXPECT_EQ(w.shop->BattleShopRefreshCnt(), 1) << c.name;
        EXPECT_GT(w.shop->Stock().battleShopPrice, 0) << c.name;
    }
}

TEST(ShopStock, SoldOutMarksStayUntilTheNextRefresh) {
    BattleWorld w(ShopBattle());
    Random::Instance().Seed(11);
    w.EndWave(2);
    // Positions count from 0, so this marks the second offer.
    w.shop->SetBattleShopSellOut(1);
    {
        LogCapture log;
        // A position beyond the stock is only logged; the checks after this block show that the
        // first offer stays unmarked and the second keeps its mark.
        w.shop->SetBattleShopSellOut(5);
        EXPECT_TRUE(log.ContainsText("no offer 5"));
    }
    EXPECT_FALSE(w.shop->Stock().battleShopList[0].sellout);
    EXPECT_TRUE(w.shop->Stock().battleShopList[1].sellout);
    w.shop->RefreshBattleShop(false);
    for (const ShopItemInfo& i : w.shop->Stock().battleShopList) EXPECT_FALSE(i.sellout);
}

// The pool holds only 10100, which the hero also starts with. The new weapon and its upgrade are
// different entries, so both may stand in one stock.
TEST(ShopStock, ASameWeaponMayBeOfferedNewAndAsAnUpgrade) {
    BattleTables t = BattleTables::Content();
    SetEtc(t, 1, "10100");
    SetPlayer(t, "WeaponWish", "");
    SetStage1(t, "WaresWeight", "0|100");
    SetStage1(t, "LvupWeight", "50|0|50");
    BattleWorld w(ShopBattle(t));
    bool both = false;
    for (uint64_t seed = 1; seed <= 50 && !both; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(4);
        bool asNew = false, asUpgrade = false;
        for (const ShopItemInfo& i : w.shop->Stock().battleShopList) {
            asNew |= IsNewWeapon(i) && i.id == 10100;
            asUpgrade |= i.isUpgrade && i.id == 10100;
        }
        both = asNew && asUpgrade;
    }
    EXPECT_TRUE(both);
}

TEST(ShopStock, TheUpgradeRollComesOutOfOneToNinetyNine) {
    // Weapons and slots (the slots fill a refresh once the weapon offers run out); the hero holds
    // 10100, the pool offers two others new.
    struct Case {
        const char* lvup;  // chance base|step|cap
        bool upgradesOnly;
    };
    // The two chances probe the ends of the roll. A roll of 0 would turn up an upgrade at a chance
    // of 1, and a roll of 100 would turn up a new weapon at a chance of 100; neither may happen.
    for (const Case& c : {Case{"1|0|1", false}, Case{"100|0|100", true}}) {
        SCOPED_TRACE(c.lvup);
        BattleTables t = BattleTables::Content();
        SetEtc(t, 1, "10200|10300");
        SetPlayer(t, "WeaponWish", "");
        SetStage1(t, "WaresWeight", "40|100");
        SetStage1(t, "LvupWeight", c.lvup);
        BattleWorld w(ShopBattle(t));
        int offers = 0, upgrades = 0;
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            Random::Instance().Seed(seed);
            w.EndWave(5);
            for (const ShopItemInfo& i : w.shop->Stock().battleShopList) {
                if (i.eType != ShopItemEnum::WEAPON) continue;
                ++offers;
                upgrades += i.isUpgrade;
            }
        }
        // Also keeps the next check from passing on an empty count, since 0 upgrades out of 0
        // offers would satisfy both cases.
        ASSERT_GT(offers, 200);  // each refresh rolls many times, so the ends of the roll come up
        // A chance of 1 is below every roll; a chance of 100 above every roll.
        EXPECT_EQ(upgrades, c.upgradesOnly ? offers : 0);
    }
}

TEST(ShopStock, ABadWishPieceIsSkippedAndLoggedTheRestApplies) {
    struct Case {
        const char* field;
        const char* wish;
        const char* bad;
    };
    // The pieces fail in three ways: a letter in place of the action, a third number, and no id
    // after the separator. Each wish also has a good piece, before or after the bad one.
    for (const Case& c :
         {Case{"WeaponWish", "x_10900|0_10500", "x_10900"},
          Case{"WeaponWish", "0_10500|0_10900_1", "0_10900_1"}, Case{"WeaponSlotWish", "0_|0_7001", "0_"}}) {
        BattleTables t = BattleTables::Content();
        SetEtc(t, 1, "10100");
        SetEtc(t, 3, "5001");
        // Both wishes are cleared before the tested one is written, so this order must stay:
        // clearing afterwards would wipe the case's own wish.
        SetPlayer(t, "WeaponWish", "");
        SetPlayer(t, "WeaponSlotWish", "");
        SetPlayer(t, c.field, c.wish);
        BattleWorld w(ShopBattle(t));
        RepeatedLog::Flush();
        LogCapture log;
        std::set<int32_t> offered;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            Random::Instance().Seed(seed);
            // Odd seeds end wave 1 for new weapons and even seeds wave 2 for a new slot, so the
            // same loop serves both fields.
            w.EndWave(seed % 2 ? 1 : 2);
            for (const ShopItemInfo& i : w.shop->Stock().battleShopList)
                if (!i.isUpgrade) offered.insert(i.id);
        }
        const bool slots = std::string(c.field) == "WeaponSlotWish";
        EXPECT_TRUE(offered.count(slots ? 7001 : 10500)) << c.wish << ": the good piece applies";
        EXPECT_FALSE(offered.count(10900)) << c.wish << ": the bad piece adds nothing";
        EXPECT_TRUE(log.Contains(std::string("config: table Player, ID 1, field ") + c.field + ": piece \"" +
                                 c.bad + "\" is not two whole numbers joined by \"_\"; it is skipped"))
            << c.wish;
        RepeatedLog::Flush();
    }
}

TEST(ShopStock, AWishToRemoveTakesOnlyTheFirstOccurrence) {
    BattleTables t = BattleTables::Content();
    SetEtc(t, 1, "10300|10200|10300");
    // The removals are applied to 10300, 10200, 10300 one after the other: the first leaves 10200,
    // 10300 and the second leaves 10300.
    SetPlayer(t, "WeaponWish", "1_10300|1_10200");
    // Slots get 60 of 100, because the single weapon left can be offered new only once per refresh
    // and the other places need another kind.
    SetStage1(t, "WaresWeight", "60|100");
    // A chance of 0 keeps upgrades of the starting weapon out, so each weapon offer comes from the
    // pool under test.
    SetStage1(t, "LvupWeight", "0|0|0");
    BattleWorld w(ShopBattle(t));
    std::set<int32_t> weapons;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random::Instance().Seed(seed);
        w.EndWave(5);
        for (const ShopItemInfo& i : w.shop->Stock().battleShopList)
            if (IsNewWeapon(i)) weapons.insert(i.id);
    }
    EXPECT_EQ(weapons, (std::set<int32_t>{10300})) << "one 10300 is left; 10200 is gone";
}

}  // namespace
}  // namespace cb::test
