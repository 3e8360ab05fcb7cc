// Fight styles resolved against the hero's row and bag, the one-touch check, and the
// recommendation checks the shop rolls with.
//
// Weapon tags used below (StyleAndBase of the game's Weapon table): 10100 1_10|6_2, 10200 1_8|5_2,
// 10300 4_10|1_4, 10400 2_10, 10500 6_10, 10600 1_6|4_3.
#include <gtest/gtest.h>

#include "battle/shop/ShopBattle.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "ui/battle/Battle_Main.h"

namespace cb::test {
namespace {

// A table with the one style row 7 (and the game's rows are dropped).
BattleTables WithStyle(const std::string& slots, const std::string& need, const std::string& order,
                       int64_t unlockStage = 0) {
    BattleTables t = BattleTables::Content();
    {
        nlohmann::json& rows = t.Rows("FightingStyle");
        rows = nlohmann::json::array({{{"ID", 7},
                                       {"Slots", slots},
                                       {"NeedWeaponAndTag", need},
                                       {"WeaponMatchOrder", order},
                                       {"UnlockStage", unlockStage}}});
    }
    return t;
}

// Each position's weapon kind (0 = none) and slot position in the hero's row (-1 = none).
std::vector<std::pair<int32_t, int>> Resolved(BattleWorld& w) {
    std::vector<std::pair<int32_t, int>> out;
    for (const auto& n : w.shop->Styles().fightStyleList) {
        int slotIndex = -1;
        for (size_t i = 0; i < w.store().slots.size(); ++i)
            if (w.store().slots[i] == n.slot) slotIndex = static_cast<int>(i);
        out.emplace_back(n.weapon ? n.weapon->WeaponID() : 0, slotIndex);
    }
    return out;
}

using Layout = std::vector<std::pair<int32_t, int>>;

TEST(FightStyle, PositionsSharingAnOrderTakeTheSameWeaponKind) {
    // Positions 1 and 2 share order 1 (tag 1); position 3 (order 2) asks for tag 6.
    BattleTables t = WithStyle("5001|5001|5001", "1_1|1_1|2_6", "1|2");
    t.Row("Player", 1, "RoleID")["Weapon"] = "10200";  // the starting weapon
    {
        // Row: 10200 (tag 1: 8) before 10100 (tag 1: 10). Order 1 goes to 10100; its only copy fills
        // position 1, so position 2 stays empty rather than taking 10200.
        BattleWorld w(ShopBattle(t));
        w.store().slots[1]->AddWeapon(w.hero, 10100);
        w.SelectStyle(7);
        EXPECT_EQ(Resolved(w), (Layout{{10100, 0}, {0, -1}, {0, -1}}));
    }
    {
        // A second 10100 in the bag fills position 2; 10500 in the bag takes the tag-6 position,
        // which neither 10100 can, both being placed already.
        BattleWorld w(ShopBattle(t));
        w.store().slots[1]->AddWeapon(w.hero, 10100);
        ASSERT_TRUE(w.shop->AddWeaponToBag(10100));
        ASSERT_TRUE(w.shop->AddWeaponToBag(10500));
        w.SelectStyle(7);
        EXPECT_EQ(Resolved(w), (Layout{{10100, 0}, {10100, 1}, {10500, 2}}));
        EXPECT_EQ(w.shop->Styles().fightStyleList[1].weapon, w.shop->weaponBag[0]);
    }
}

TEST(FightStyle, AWeaponFillsOnePositionAndMatchOrderDecides) {
    // Order 2 is filled first: position 2 (tag 1) takes the hero's only tag-1 weapon, so position 1
    // (also tag 1, order 1) gets nothing. A zero score never places a weapon (position 3, tag 2).
    BattleWorld w(ShopBattle(WithStyle("5001|5001|5001", "1_1|2_1|3_2", "2|1|3")));
    w.SelectStyle(7);
    EXPECT_EQ(Resolved(w), (Layout{{0, -1}, {10100, 0}, {0, -1}}));
    // An entry adding tag 2 (20003) raises its score for position 3, but it keeps its one place.
    w.store().AddWeaponPassive(10100, 20003);
    w.shop->UpdateFightStyle();
    EXPECT_EQ(Resolved(w), (Layout{{0, -1}, {10100, 0}, {0, -1}}));
    // Equal scores: the earlier candidate keeps the place (slots before the bag).
    ASSERT_TRUE(w.shop->AddWeaponToBag(10400));
    w.store().slots[1]->AddWeapon(w.hero, 10400);
    w.shop->UpdateFightStyle();
    EXPECT_EQ(Resolved(w)[2], (std::pair<int32_t, int>{10400, 1}));
    EXPECT_EQ(w.shop->Styles().fightStyleList[2].weapon, w.store().slots[1]->weapon);
}

TEST(FightStyle, PositionsTakeSlotsOfTheirIdInRowOrder) {
    BattleWorld w(ShopBattle(WithStyle("6001|5001|6001", "1_1|2_4|3_6", "1|2|3")));
    w.store().Add(6001);                           // row: 5001 5001 5001 6001
    w.store().slots[1]->AddWeapon(w.hero, 10300);  // tag 4
    ASSERT_TRUE(w.shop->AddWeaponToBag(10500));    // tag 6
    w.SelectStyle(7);
    // Position 1 gets the only 6001; position 2 the first 5001; position 3 has its weapon but no
    // 6001 left.
    EXPECT_EQ(Resolved(w), (Layout{{10100, 3}, {10300, 0}, {10500, -1}}));
    EXPECT_TRUE(w.shop->Styles().CanSetStyle);
}

TEST(FightStyle, CanSetStyleUntilTheLayoutIsApplied) {
    BattleWorld w(ShopBattle(WithStyle("5001|5001", "1_4|2_1", "1|2")));
    w.store().slots[1]->AddWeapon(w.hero, 10300);  // row: 10100 10300 (empty)
    w.SelectStyle(7);
    EXPECT_EQ(Resolved(w), (Layout{{10300, 0}, {10100, 1}}));
    EXPECT_TRUE(w.shop->Styles().CanSetStyle);
    EXPECT_TRUE(w.shop->CheckFightStyle());

    w.store().AutoSet();  // the one-touch arrangement, through the resolved layout
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10300, 10100, 0}));
    EXPECT_FALSE(w.shop->Styles().CanSetStyle);

    // Taking a weapon out of its position makes the layout applicable again.
    ASSERT_TRUE(w.store().slots[0]->UnEquip());
    EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{10300}));
    EXPECT_TRUE(w.shop->Styles().CanSetStyle);
    w.store().AutoSet();
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10300, 10100, 0}));
    EXPECT_TRUE(w.shop->weaponBag.empty());
    EXPECT_FALSE(w.shop->Styles().CanSetStyle);
}

TEST(FightStyle, NoOneTouchLayoutWhileTheFirstPositionLacksItsSlotOrWeapon) {
    {
        // Position 1 asks for tag 2, which no weapon has: no weapon (and so no slot) for it.
        // Position 2 (the row's 6001, tag 1) is complete and not in place.
        BattleWorld w(ShopBattle(WithStyle("5001|6001", "1_2|2_1", "1|2")));
        w.store().Add(6001);  // row: 5001 5001 5001 6001
        w.SelectStyle(7);
        ASSERT_EQ(Resolved(w), (Layout{{0, -1}, {10100, 3}}));
        EXPECT_FALSE(w.shop->CheckFightStyle());
        EXPECT_FALSE(w.shop->Styles().CanSetStyle);
    }
    {
        // No 6001 in the row: position 1 has its weapon but no slot. Position 2 takes 10300 and the
        // first 5001, which holds 10100.
        BattleWorld w(ShopBattle(WithStyle("6001|5001", "1_1|2_4", "1|2")));
        w.store().slots[1]->AddWeapon(w.hero, 10300);
        w.SelectStyle(7);
        ASSERT_EQ(Resolved(w), (Layout{{10100, -1}, {10300, 0}}));
        EXPECT_FALSE(w.shop->CheckFightStyle());
        EXPECT_FALSE(w.shop->Styles().CanSetStyle);
    }
}

TEST(FightStyle, NoStyleOrABrokenStyleResolvesToNothing) {
    struct Case {
        const char* name;
        BattleTables tables;
        int32_t styleId;
        const char* error;  // nullptr: nothing logged
    };
    const Case cases[] = {
        {"no style selected", WithStyle("5001", "1_1", "1"), 0, nullptr},
        {"no such style row", WithStyle("5001", "1_1", "1"), 99, nullptr},
        {"more slots than tag parts", WithStyle("5001|5001", "1_1", "1"), 7, "战斗风格配置错误, id=7"},
        {"more tag parts than slots", WithStyle("5001", "1_1|2_1", "1|2"), 7, "战斗风格配置错误, id=7"},
        {"no positions", WithStyle("", "", ""), 7,
         "FightingStyle 7 has no positions; the style is not applied"},
        {"a position without its order", WithStyle("5001|5001", "1_1|", "1"), 7,
         "FightingStyle 7: position 2 (\"5001\" / \"\") is not a slot id and \"order_tag,tag\"; the style is "
         "not applied"},
    };
    for (const Case& c : cases) {
        BattleWorld w(ShopBattle(c.tables));
        w.shop->Styles().CanSetStyle = true;  // kept as it was
        LogCapture log;
        w.SelectStyle(c.styleId);
        EXPECT_TRUE(w.shop->Styles().fightStyleList.empty()) << c.name;
        EXPECT_TRUE(w.shop->Styles().CanSetStyle) << c.name;
        if (c.error)
            EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{c.error}) << c.name;
        else
            EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << c.name;
        EXPECT_FALSE(w.shop->CheckFightStyle()) << c.name;
        EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(5001)) << c.name;
        EXPECT_FALSE(w.shop->CheckWeaponStyleRecommend(10100, "1_10")) << c.name;
        EXPECT_FALSE(w.shop->CheckPassiveStyleRecommend(10100, "1_10")) << c.name;
    }
}

TEST(FightStyle, NewWeaponIsRecommendedForTheFirstOpenPositionItCovers) {
    struct Case {
        int32_t weaponId;
        const char* data;
        bool recommended;
    };
    {
        // Position 1 holds 10100; open: position 2 (tag 4, order 2), position 3 (tags 1 and 6).
        BattleWorld w(ShopBattle(WithStyle("5001|5001|5001", "1_1|2_4|3_1,6", "1|2|3")));
        w.SelectStyle(7);
        ASSERT_EQ(Resolved(w)[0].first, 10100);
        for (const Case& c :
             {Case{10300, "4_10|1_4", true}, Case{10500, "6_10", false}, Case{10100, "1_10|6_2", true},
              Case{10200, "1_8|5_2", false}, Case{10300, "4|1_4", false}, Case{10300, "4_1_2|1_4", false},
              Case{10300, "", false}}) {
            EXPECT_EQ(w.shop->CheckWeaponStyleRecommend(c.weaponId, c.data), c.recommended)
                << c.weaponId << " \"" << c.data << "\"";
        }
    }
    {
        // Positions 1 and 2 share order 1, now bound to 10100; position 3 (order 2) would take a
        // tag-4 weapon, but position 2 comes first and decides.
        BattleWorld w(ShopBattle(WithStyle("5001|5001|5001", "1_1|1_4|2_4", "1|2")));
        w.SelectStyle(7);
        for (const Case& c :
             {Case{10300, "4_10|1_4", false}, Case{10600, "1_6|4_3", false}, Case{10100, "4_1", true}}) {
            EXPECT_EQ(w.shop->CheckWeaponStyleRecommend(c.weaponId, c.data), c.recommended)
                << c.weaponId << " \"" << c.data << "\"";
        }
    }
    {
        // A position without tags takes any weapon.
        BattleWorld w(ShopBattle(WithStyle("5001|5001", "1_1|2_", "1|2")));
        w.SelectStyle(7);
        EXPECT_TRUE(w.shop->CheckWeaponStyleRecommend(10400, ""));
    }
}

TEST(FightStyle, SlotIsRecommendedWhileTheHeroHasFewerThanTheStyleAsks) {
    BattleWorld w(ShopBattle(WithStyle("6001|5001|6001|7001", "1_1|2_1|3_1|4_1", "1|2|3|4")));
    w.SelectStyle(7);
    EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(5001));  // 3 held, 1 asked for
    EXPECT_TRUE(w.shop->CheckSlotStyleRecommend(6001));
    EXPECT_TRUE(w.shop->CheckSlotStyleRecommend(7001));
    EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(4001));  // not in the style
    w.store().Add(6001);  // the row check resolves the style again through the store's link
    EXPECT_TRUE(w.shop->CheckSlotStyleRecommend(6001));
    w.store().Add(6001);
    EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(6001));
    w.store().Add(7001);
    EXPECT_FALSE(w.shop->CheckSlotStyleRecommend(7001));
}

TEST(FightStyle, EntryIsRecommendedWhenItAddsATagOfItsWeaponsPosition) {
    BattleWorld w(ShopBattle(WithStyle("5001|5001", "1_1,5|2_4", "1|2")));
    w.SelectStyle(7);  // position 1: 10100 (tags 1, 5); position 2 open
    struct Case {
        int32_t id;
        const char* data;
        bool recommended;
    };
    for (const Case& c : {Case{10100, "1_3", true}, Case{10100, "2_2|5_1", true}, Case{10100, "4_3", false},
                          Case{10100, "1", false}, Case{10100, "1_2_3", false}, Case{10100, "", false},
                          Case{10200, "1_3", false}, Case{801, "1_3", false}}) {
        EXPECT_EQ(w.shop->CheckPassiveStyleRecommend(c.id, c.data), c.recommended)
            << c.id << " \"" << c.data << "\"";
    }
}

TEST(FightStyle, ABadStyleTagPieceIsSkippedAndLogged) {
    BattleWorld w(ShopBattle(WithStyle("5001|5001", "1_1,5|2_4", "1|2")));
    w.SelectStyle(7);  // position 1: 10100 (tags 1, 5); position 2 (tag 4) open
    struct Case {
        bool weapon;  // a weapon's StyleAndBase, else an upgrade entry's StyleAndAddition
        const char* data;
        bool recommended;
        const char* line;
    };
    const std::vector<Case> cases = {
        {true, "4_x|1_4", false, "table Weapon, ID 10300, field StyleAndBase: piece \"4_x\""},
        {true, "x_1|4_2", true, "table Weapon, ID 10300, field StyleAndBase: piece \"x_1\""},
        {false, "5_y", false,
         "table Weapon_Passive_Upgrade, ID 20001, field StyleAndAddition: piece \"5_y\""},
        {false, "1_2_3|5_1", true,
         "table Weapon_Passive_Upgrade, ID 20001, field StyleAndAddition: piece \"1_2_3\""},
    };
    for (const Case& c : cases) {
        RepeatedLog::Flush();
        LogCapture log;
        const bool got = c.weapon ? w.shop->CheckWeaponStyleRecommend(10300, c.data)
                                  : w.shop->CheckPassiveStyleRecommend(10100, c.data, 20001);
        EXPECT_EQ(got, c.recommended) << c.data;
        EXPECT_TRUE(log.ContainsText(std::string("config: ") + c.line)) << c.data;
    }
    RepeatedLog::Flush();
}

TEST(FightStyle, ChoiceIsKeptAndStylesUnlockWithTheirStage) {
    BattleTables t = WithStyle("5001", "1_1", "1", 1);
    {
        nlohmann::json& rows = t.Rows("FightingStyle");
        rows.push_back({{"ID", 8},
                        {"Slots", "5001"},
                        {"NeedWeaponAndTag", "1_1"},
                        {"WeaponMatchOrder", "1"},
                        {"UnlockStage", 0}});
        rows.push_back({{"ID", 9},
                        {"Slots", "5001"},
                        {"NeedWeaponAndTag", "1_1"},
                        {"WeaponMatchOrder", "1"},
                        {"UnlockStage", 2}});
    }
    BattleWorld w(ShopBattle(t));
    struct Case {
        std::vector<int32_t> unlocked;
        bool style7, style8, style9;
    };
    // Stage 1 has MaxPhase 10, stage 2 MaxPhase 12.
    for (const Case& c :
         {Case{{100}, false, true, false}, Case{{109}, false, true, false}, Case{{110}, true, true, false},
          Case{{110, 200}, true, true, false}, Case{{112, 212}, true, true, true}}) {
        w.gameRecord().unlockStageStates = c.unlocked;
        EXPECT_EQ(w.shop->IsFightStyleUnlocked(7), c.style7);
        EXPECT_EQ(w.shop->IsFightStyleUnlocked(8), c.style8);
        EXPECT_EQ(w.shop->IsFightStyleUnlocked(9), c.style9);
    }
    EXPECT_FALSE(w.shop->IsFightStyleUnlocked(99));

    w.SelectStyle(8);
    EXPECT_EQ(w.gameRecord().styleId, 8);
    EXPECT_EQ(w.shop->Styles().fightStyleList.size(), 1u);
}

TEST(FightStyle, AWaveBreakResolvesTheChosenStyleAgainstTheRowAsItIsThen) {
    BattleWorld w(ShopBattle(WithStyle("5001|5001", "1_4|2_1", "1|2")));
    w.engine.world.CreateObject("Battle_Main")->AddComponent<Battle_Main>();
    w.store().slots[1]->AddWeapon(w.hero, 10300);  // row: 10100 10300 (empty)
    // The record holds a choice the battle has not resolved yet.
    w.gameRecord().SetFightStyle(7);
    ASSERT_TRUE(w.shop->Styles().fightStyleList.empty());
    ASSERT_FALSE(w.shop->Styles().CanSetStyle);

    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, 1, 3);
    EXPECT_EQ(Resolved(w), (Layout{{10300, 0}, {10100, 1}}));
    EXPECT_TRUE(w.shop->Styles().CanSetStyle) << "the style button shows in this break";
}

}  // namespace
}  // namespace cb::test
