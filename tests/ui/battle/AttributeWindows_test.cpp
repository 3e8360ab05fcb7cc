// The battle's attribute windows on real headless frames: the weapon's rows and number formats as a
// table of cases (from the hero's attributes and from the tables alone), the upgrade list of a
// weapon with and without taken entries and of a passive, the level texts, and opening and closing
// through the real input path — taps on a shop card's icon, a bag weapon, a slot's weapon and a
// passive; the close button, a tap outside the panel, Escape and gamepad B; a wave that starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"
#include "ui/battle/AttributeRows.h"
#include "ui/battle/AttributeWindowNodes.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/battle/ShopWindowFixture.h"
#include "ui/battle/WeaponAttributeUI.h"

namespace cb {
namespace {

using test::PrepareBattle;
using test::ShopWindowWorld;

// Passes a null node or a missing path on as null, so the helpers below can chain lookups and
// check once at the end.
GameObject* Below(GameObject* node, const std::string& path) {
    Transform* t = node ? node->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A missing node or Text gives a marker with the path in it. A comparison then fails with a
// readable message, and a missing node is not mistaken for an empty text, which several tests
// expect.
std::string TextAt(GameObject* root, const std::string& path) {
    GameObject* n = Below(root, path);
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

// A missing node counts as not shown, so a false result alone does not prove that the path exists.
bool ShownAt(GameObject* root, const std::string& path) {
    GameObject* n = Below(root, path);
    return n && n->activeInHierarchy();
}

// --- number format -------------------------------------------------------------------------------

TEST(AttributeNumbers, TwoDecimalsWithTrailingZerosAndPointDropped) {
    // The cases cover both ends of the trimming: 1.234 is cut to 1.23, 3 loses its point as well,
    // while 10 and 100 keep the zeros that stand before the point. 0.004 and -0.001 both round to
    // zero and must read "0", without a minus sign.
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{2.5, "2.5"},
                                           {3, "3"},
                                           {0.75, "0.75"},
                                           {0.8, "0.8"},
                                           {10, "10"},
                                           {100, "100"},
                                           {1.234, "1.23"},
                                           {0.004, "0"},
                                           {-0.001, "0"},
                                           {-1.5, "-1.5"}})
        EXPECT_EQ(AttributeText::Trimmed(c.value), c.text) << c.value;
    // The float overload's results must not show the value's binary error: 0.05f is not exactly
    // 0.05 but still has to read "0.05".
    EXPECT_EQ(AttributeText::FloatText(12.5f), "12.5");
    EXPECT_EQ(AttributeText::FloatText(100.0f), "100");
    EXPECT_EQ(AttributeText::FloatText(0.05f), "0.05");
}

// --- weapon rows ---------------------------------------------------------------------------------

struct RowsCase {
    // Becomes the suffix of the generated test's name, so it has to be unique among the cases and
    // made of characters gtest accepts in a name.
    const char* name;
    bool battle;  // the hero's view, else the home window's
    // Hero: RealAtk, RealAtkRange, RealCriticalPercent, RealCriticalDamage, RealCoolDown.
    int32_t atk;
    // In ten-thousandths, and it divides the launcher's range: 50000 with 2500 here expects 5 /
    // 1.25 = "4".
    float atkRange;
    // Added to the bullet's own critical, also in ten-thousandths: 500 + 1000 expects "15%".
    float critPercent;
    // Added to the bullet's critical damage: 5000 + 12500 = 17500 expects "x1.75".
    int32_t critDamage;
    // Divides the cooldown, which is in milliseconds: 1000 with 2500 here expects 1000 / 1.25 =
    // 800, shown as "0.8s".
    float coolDown;
    // Launcher: range, projectiles, cooldown, trigger rate. Bullet: power, critical, critical damage,
    // through.
    int64_t range, projectiles, cooldown, triggerRate;
    // The first three are ten-thousandths, so a power of 15000 is 150%. The last is a plain count:
    // -1 hides the Piercing row, while 0 still shows it.
    int64_t power, critical, criticalDamage, through;
    // Compared character by character, spacing included: the hero's view writes "150x3", the home
    // window "150% x3", and a single shot there ends in a space, "99% ".
    std::vector<std::string> values;  // Atk, Range, Crt, Piercing, Cooldown, TriggerRate
    // In the same order as the values. Range is hidden in all five cases although its text is
    // still filled in and compared.
    std::vector<bool> shown;
};

class WeaponRows : public ::testing::TestWithParam<RowsCase> {};

// The launcher and bullet are filled by hand from the case, so the expected numbers do not depend
// on rows of the real tables. The hero comes from a full shop world because the battle builder
// reads a live attribute object.
TEST_P(WeaponRows, ValuesAndShownRows) {
    const RowsCase& c = GetParam();
    ShopWindowWorld w;
    CharacterAttribute& hero = *w.hero->attribute;
    hero.RealAtk = c.atk;
    hero.RealAtkRange = c.atkRange;
    hero.RealCriticalPercent = c.critPercent;
    hero.RealCriticalDamage = c.critDamage;
    hero.RealCoolDown = c.coolDown;
    Weapon_Launcher launcher;
    launcher.Weapon_Range = c.range;
    launcher.ProjectileNum = c.projectiles;
    launcher.Weapon_Cooldown = c.cooldown;
    launcher.Weapon_TriggerRate = c.triggerRate;
    Weapon_Bullet bullet;
    bullet.Weapon_Power = c.power;
    bullet.Weapon_Critical = c.critical;
    bullet.Weapon_CriticalDamage = c.criticalDamage;
    bullet.Weapon_Through = c.through;
    // Only the battle builder receives the hero. HomeMultiShot still sets the hero's fields to 999
    // and 9999, so values leaking into the home view would change its expected texts.
    const WeaponAttributeRows rows =
        c.battle ? BattleWeaponRows(launcher, bullet, hero) : HomeWeaponRows(launcher, bullet);
    // Rows are compared by index, so their order is part of what is checked, and the label ids run
    // in step with the names.
    const std::vector<std::string> names{"Atk", "Range", "Crt", "Piercing", "Cooldown", "TriggerRate"};
    const std::vector<int32_t> labels{990021, 990022, 990023, 990024, 990025, 990026};
    // The loop follows the size of the result. An added row therefore needs an entry in names,
    // labels and the two vectors of every case, or the index runs past their end.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].label, labels[i]);
        EXPECT_EQ(rows[i].value, c.values[i]) << names[i];
        EXPECT_EQ(rows[i].shown, c.shown[i]) << names[i];
    }
}

// Two cases pin the rounding down. HeroAttackFloored has 33 * 9999 / 10000 = 32.9967 and expects
// 32, not 33. HomeSingleShot has a power of 9950, which is 99.5%, and expects 99%.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponRows,
    ::testing::Values(
        // Three projectiles, no piercing, a 0.8 s cooldown and x1.5 critical damage.
        RowsCase{"HeroMultiShot",
                 true,
                 100,
                 0,
                 500,
                 0,
                 0,
                 40000,
                 3,
                 800,
                 2500,
                 15000,
                 1000,
                 15000,
                 -1,
                 {"150x3", "4", "15%  (x1.5)", "-1", "0.8s", "25%"},
                 {true, false, true, false, true, true}},
        // The hero's bonuses: attack floored, range and cooldown shortened, critical values added.
        RowsCase{"HeroBonuses",
                 true,
                 37,
                 2500,
                 250,
                 5000,
                 2500,
                 50000,
                 1,
                 1000,
                 1250,
                 10000,
                 0,
                 12500,
                 2,
                 {"37", "4", "2.5%  (x1.75)", "2", "0.8s", "12.5%"},
                 {true, false, true, true, true, true}},
        RowsCase{"HeroAttackFloored",
                 true,
                 33,
                 0,
                 0,
                 0,
                 0,
                 10000,
                 2,
                 1500,
                 10000,
                 9999,
                 0,
                 10000,
                 0,
                 {"32x2", "1", "0%  (x1)", "0", "1.5s", "100%"},
                 {true, false, true, true, true, true}},
        // The tables alone: power as a percentage, own critical values and cooldown.
        RowsCase{"HomeMultiShot",
                 false,
                 999,
                 9999,
                 9999,
                 9999,
                 9999,
                 45000,
                 3,
                 800,
                 2500,
                 15000,
                 1000,
                 15000,
                 -1,
                 {"150% x3", "4.5", "10%  (x1.5)", "-1", "0.8s", "25%"},
                 {true, false, true, false, true, true}},
        RowsCase{"HomeSingleShot",
                 false,
                 0,
                 0,
                 0,
                 0,
                 0,
                 10000,
                 1,
                 1250,
                 0,
                 9950,
                 500,
                 20000,
                 3,
                 {"99% ", "1", "5%  (x2)", "3", "1.25s", "0%"},
                 {true, false, true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- upgrade lists -------------------------------------------------------------------------------

std::string Line(const HeroDataManager& data, int32_t entry, const std::string& count, const char* colour) {
    // Builds one expected line of the upgrade list from the table row, so the tests hold no copies
    // of translated text. For a count of 2 and a limit of 5 the line ends in "(2/5)".
    const Weapon_Passive_Upgrade* row = data.GetWeapon_Passive_Upgrade(entry);
    EXPECT_NE(row, nullptr) << entry;
    // An ASSERT needs a function that returns void, so the missing row is recorded by the EXPECT
    // above and an empty line is returned instead of reading through null.
    if (!row) return "";
    // A null colour means no tags at all, which is how a taken entry of quality 2 is expected to
    // look.
    std::string s = colour ? std::string("<color=") + colour + ">" : "";
    s += data.GetCurText(static_cast<int32_t>(row->Describe)) + " (" + count;
    // A limit of -1 stands for no limit and leaves the bare count, as in "(0)".
    if (row->MaxNum != -1) s += "/" + std::to_string(row->MaxNum);
    s += ")";
    if (colour) s += "</color>";
    // The last line ends in a newline too, so an expected list is the plain concatenation of its
    // lines.
    return s + "\n";
}

// Groups are split by "|" and parts by ";". The lone numbers 60, 25 and 7 name no entry, and
// "bad_1", "1_2_3" and "20003_" are dropped because they are not exactly two numbers. Repeats
// stay: 20001 is returned twice, and it is the list builder that merges them.
TEST(UpgradeEntries, EveryTwoNumberPartOfEveryGroupInTextOrder) {
    // The window lists what the shop can offer: a part without a weight names no entry.
    EXPECT_EQ(UpgradeEntryIds("60;20001_30;20002_15|25;20011_30;20001_5|7;bad_1;1_2_3;20003_"),
              (std::vector<int32_t>{20001, 20002, 20011, 20001}));
    EXPECT_TRUE(UpgradeEntryIds("").empty());
}

TEST(UpgradeList, WithoutTakenEntriesEveryEntryIsGreyWithCountZeroAndItsLimit) {
    ShopWindowWorld w;
    // Two groups naming 20001 twice, an entry without a limit (20001) and an id without a row.
    const UpgradeList list =
        BuildUpgradeList("60;20001_30;20002_15;999999_5|25;20001_30;20013_20", {}, *w.data);
    // Guards the table data: the check for a bare count further down needs an entry without a
    // limit.
    ASSERT_EQ(w.data->GetWeapon_Passive_Upgrade(20001)->MaxNum, -1);
    EXPECT_EQ(list.text, Line(*w.data, 20001, "0", "#C8C8C8") + Line(*w.data, 20002, "0", "#C8C8C8") +
                             Line(*w.data, 20013, "0", "#C8C8C8"));
    EXPECT_NE(list.text.find(" (0)</color>"), std::string::npos);  // no limit: the count alone
    // Five parts are named. The second 20001 and the unknown 999999 drop out, which leaves three
    // lines and a height of 64 + 93 = 157.
    EXPECT_EQ(list.lines, 3);
    EXPECT_FLOAT_EQ(list.ContentHeight(), 64 + 31 * 3);
}

TEST(UpgradeList, TakenEntriesComeFirstColouredByQualityThenTheUntakenInGrey) {
    ShopWindowWorld w;
    // The expected colours follow from these qualities: 2 has no tag, 4 is #26BBE9 and 5 is
    // #AF6BBE. Should the table change, the test stops here instead of failing on a colour.
    ASSERT_EQ(w.data->GetWeapon_Passive_Upgrade(20016)->Quality, 4);
    ASSERT_EQ(w.data->GetWeapon_Passive_Upgrade(20021)->Quality, 5);
    ASSERT_EQ(w.data->GetWeapon_Passive_Upgrade(20002)->Quality, 2);
    // 888888 is on record as taken but is not named in the upgrade text, so it must add no line.
    const std::map<int32_t, int32_t> taken{{20002, 1}, {20016, 2}, {20021, 1}, {888888, 4}};
    const UpgradeList list =
        BuildUpgradeList("60;20001_30;20002_15|25;20016_30;20021_5;20013_1", taken, *w.data);
    // The taken entries 20002, 20016 and 20021 move ahead of 20001, although the text names 20001
    // first. Each taken entry appears once with its count and not again among the grey ones.
    EXPECT_EQ(list.text, Line(*w.data, 20002, "1", nullptr) + Line(*w.data, 20016, "2", "#26BBE9") +
                             Line(*w.data, 20021, "1", "#AF6BBE") + Line(*w.data, 20001, "0", "#C8C8C8") +
                             Line(*w.data, 20013, "0", "#C8C8C8"));
    EXPECT_EQ(list.lines, 5);
    // Plain lines carry no colour tags at all: a closing tag without its opening one would show.
    size_t opened = 0, closed = 0;
    // The step of one moves past the start of the last match, otherwise find would return the same
    // position forever.
    for (size_t at = 0; (at = list.text.find("<color=", at)) != std::string::npos; ++at) ++opened;
    for (size_t at = 0; (at = list.text.find("</color>", at)) != std::string::npos; ++at) ++closed;
    // Five lines less the untagged one of 20002.
    EXPECT_EQ(opened, 4u);
    EXPECT_EQ(closed, opened);
}

// --- the battle windows in a wave break ----------------------------------------------------------

class BattleWindows : public ::testing::Test {
protected:
    // The two windows are borrowed from the screen, not owned. The first test checks them for
    // null; W and P read through them without a check.
    BattleWindows() {
        w.EndWave(2);
        weapon = w.screen->weaponAttributeUI.get();
        passive = w.screen->passiveAttributeUI.get();
    }
    GameObject* W(const std::string& path) { return Below(weapon->root.Get(), path); }
    GameObject* P(const std::string& path) { return Below(passive->root.Get(), path); }
    // Puts the given items straight into the stock, so a test knows exactly what is offered.
    // OnShopChanged has to follow the change for the cards to be refilled, and the first item is
    // then reached as card 0.
    void SetStock(std::vector<ShopItemInfo> items) {
        w.shop->Stock().battleShopList = std::move(items);
        w.shop->OnShopChanged();
        w.Frames(2);
    }
    // Press and release are both queued before any frame runs, so the key takes the same path as
    // real input and is not left held for the next step.
    void Key(const char* key) {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, key));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, key));
        w.Frames(2);
    }
    // The gamepad counterpart of Key, with the same pairing of press and release.
    void Pad(const char* button) {
        w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, button));
        w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonUp, 0, button));
        w.Frames(2);
    }
    // Taps the shop card's item icon.
    bool TapCardIcon(int card) {
        // Callers assert the result, so a tap that did not land is reported as such and not as a
        // window that failed to open.
        return w.Tap(w.Node("EffectControl/RewardList/Content/Card_" + std::to_string(card) +
                            "/Weapon&Passive/RewardIcon/Btn"));
    }

    ShopWindowWorld w;
    WeaponAttributeUI* weapon = nullptr;
    PassiveAttributeUI* passive = nullptr;
};

TEST_F(BattleWindows, AShopCardIconOpensTheWeaponWindowOverTheShopWithTheHerosValues) {
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(passive, nullptr);
    EXPECT_FALSE(weapon->isShown());
    EXPECT_FALSE(passive->isShown());
    // The second card is a passive, so opening the weapon window from card 0 also depends on the
    // right card answering.
    SetStock({{.id = 10200, .eType = ShopItemEnum::WEAPON}, {.id = 802, .eType = ShopItemEnum::PASSIVE}});
    ASSERT_TRUE(TapCardIcon(0));
    ASSERT_TRUE(weapon->isShown());
    EXPECT_EQ(weapon->shownId, 10200);
    // Drawn over the shop window.
    EXPECT_GT(weapon->root->transform().GetSiblingIndex(), w.window->root->transform().GetSiblingIndex());

    // The expected name, description and icon come from the table row and the current language, so
    // edits to the table do not break the test.
    const Weapon* row = w.data->GetWeaponBaseData(10200);
    GameObject* r = weapon->root.Get();
    EXPECT_EQ(TextAt(r, "Txt_Name"), w.data->GetCurText(static_cast<int32_t>(row->Name)));
    EXPECT_EQ(TextAt(r, "Txt_Desc"), w.data->GetCurText(static_cast<int32_t>(row->Describe)));
    EXPECT_EQ(W("WeaponIcon/Img_Icon")->GetComponent<UiImage>()->sprite, row->Icon);
    // Offered, not owned: no level.
    EXPECT_EQ(TextAt(r, "WeaponIcon/Img_Icon/Txt_Lv"), "");
    int64_t damage = 0, range = 0;
    // Fills both text ids through its reference parameters: one for the damage tag, one for the
    // range tag.
    Util::GetWeaponDamageTypeTextID(row->DamageType, damage, range);
    EXPECT_EQ(TextAt(r, "WeaponType/Type/Txt_TypeName"), w.data->GetCurText(static_cast<int32_t>(damage)));
    EXPECT_EQ(TextAt(r, "WeaponType/Type1/Txt_TypeName"), w.data->GetCurText(static_cast<int32_t>(range)));
    // Every row as the hero's attributes give it.
    const WeaponAttributeRows rows = BattleWeaponRows(
        *w.data->GetWeapon_LauncherData(static_cast<int32_t>(row->Launcher)),
        *w.data->GetWeapon_BulletData(static_cast<int32_t>(row->Bullet)), *w.hero->attribute);
    // The texts of hidden rows are compared as well, so the window has to fill each row before
    // hiding it.
    for (const AttributeRow& a : rows) {
        const std::string base = std::string("AttributeGroup/") + a.name;
        EXPECT_EQ(TextAt(r, base + "/Txt_Name"), w.data->GetCurText(a.label)) << a.name;
        EXPECT_EQ(TextAt(r, base + "/Txt_Value"), a.value) << a.name;
        EXPECT_EQ(ShownAt(r, base), a.shown) << a.name;
    }
    // Stated on its own because the loop above only compares the window with the builder and would
    // accept a Range row that both of them show.
    EXPECT_FALSE(ShownAt(r, "AttributeGroup/Range"));
    // Nothing taken: every entry in grey, the content one line high per entry.
    const UpgradeList list = BuildUpgradeList(row->Upgrade, {}, *w.data);
    EXPECT_EQ(TextAt(r, "UpgradeEffect/InfoArea/Content/Txt_Effect"), list.text);
    // Counting ids gives the number of lines only while this weapon's upgrade text repeats no id
    // and names no unknown one, since the list leaves both out.
    EXPECT_FLOAT_EQ(W("UpgradeEffect/InfoArea/Content")->GetComponent<RectTransform>()->size().y,
                    64 + 31 * static_cast<float>(UpgradeEntryIds(row->Upgrade).size()));
}

TEST_F(BattleWindows, AnOwnedWeaponShowsItsLevelAndTakenEntries) {
    ASSERT_TRUE(w.shop->AddWeaponToBag(10100));
    HeroWeaponStore* store = w.hero->weapons.Get();
    // 20016 is taken twice and 20021 once. The list shows them as counts 2 and 1, and the level is
    // their sum, "+3".
    store->AddWeaponPassive(10100, 20016);
    store->AddWeaponPassive(10100, 20016);
    store->AddWeaponPassive(10100, 20021);
    // The weapon is chosen by the number before the comma; the one after it does not change which
    // entries are listed.
    weapon->Show(std::string("10100,20016"));
    w.Frames(1);
    GameObject* r = weapon->root.Get();
    EXPECT_EQ(TextAt(r, "WeaponIcon/Img_Icon/Txt_Lv"), store->WeaponLevelString(10100));
    EXPECT_EQ(TextAt(r, "WeaponIcon/Img_Icon/Txt_Lv"), "+3");
    const std::string text = TextAt(r, "UpgradeEffect/InfoArea/Content/Txt_Effect");
    // rfind with position 0 can match only at the start, so this asks whether the list begins with
    // the two taken lines. The grey rest is left to the height check below.
    EXPECT_EQ(text.rfind(Line(*w.data, 20016, "2", "#26BBE9") + Line(*w.data, 20021, "1", "#AF6BBE"), 0), 0u)
        << text;
    const size_t entries = UpgradeEntryIds(w.data->GetWeaponBaseData(10100)->Upgrade).size();
    // The two taken entries are listed once, at the top.
    EXPECT_FLOAT_EQ(W("UpgradeEffect/InfoArea/Content")->GetComponent<RectTransform>()->size().y,
                    64 + 31 * static_cast<float>(entries));
}

TEST_F(BattleWindows, AWeaponTheHeroDoesNotHoldHasNoLevelTextEvenWithEntriesOnRecord) {
    HeroWeaponStore* store = w.hero->weapons.Get();
    // The store accepts an entry for a weapon that is not owned and already reports "+1" for it,
    // so the window cannot rely on that text alone.
    store->AddWeaponPassive(10200, 20016);
    ASSERT_EQ(store->WeaponLevelString(10200), "+1");
    weapon->Show(std::string("10200,0"));
    EXPECT_EQ(TextAt(weapon->root.Get(), "WeaponIcon/Img_Icon/Txt_Lv"), "");
    // The record stays the same and only ownership changes, so the level that appears now is due
    // to the weapon being held. The window must be shown again to pick it up.
    ASSERT_TRUE(w.shop->AddWeaponToBag(10200));
    weapon->Show(std::string("10200,0"));
    EXPECT_EQ(TextAt(weapon->root.Get(), "WeaponIcon/Img_Icon/Txt_Lv"), "+1");
}

TEST_F(BattleWindows, APassiveCardOpensThePassiveWindowWithTheHerosEntries) {
    ASSERT_TRUE(w.shop->AddPassive(801));
    // The same entry twice, which has to give one line with count 2 and the level "+2".
    w.hero->UpgradePassive(801, 20101);
    w.hero->UpgradePassive(801, 20101);
    // The card offers entry 20113, which the hero has not taken. The window must still list the
    // hero's own entries and not count the offer.
    SetStock({{.id = 801, .eType = ShopItemEnum::PASSIVE, .isUpgrade = true, .entryId = 20113}});
    ASSERT_TRUE(TapCardIcon(0));
    ASSERT_TRUE(passive->isShown());
    EXPECT_FALSE(weapon->isShown());
    GameObject* r = passive->root.Get();
    const Passive* row = w.data->GetPassiveData(801);
    EXPECT_EQ(TextAt(r, "Txt_Name"), w.data->GetCurText(static_cast<int32_t>(row->Name)));
    EXPECT_EQ(TextAt(r, "Txt_Desc"), w.data->GetCurText(static_cast<int32_t>(row->Describe)));
    EXPECT_EQ(P("PassiveIcon/Img_Icon")->GetComponent<UiImage>()->sprite, row->Icon);
    EXPECT_EQ(TextAt(r, "PassiveIcon/Img_Icon/Txt_Lv"), "+2");
    // GetPassives is read through directly, which relies on the AddPassive asserted above.
    const UpgradeList list = BuildUpgradeList(row->Upgrade, *w.hero->GetPassives(801), *w.data);
    // Ties the builder's own output to a known first line, so the next comparison is more than the
    // builder checked against itself.
    EXPECT_EQ(list.text.rfind(Line(*w.data, 20101, "2", nullptr), 0), 0u);
    EXPECT_EQ(TextAt(r, "UpgradeEffect/InfoArea/Content/Txt_Effect"), list.text);
    EXPECT_FLOAT_EQ(P("UpgradeEffect/InfoArea/Content")->GetComponent<RectTransform>()->size().y,
                    list.ContentHeight());

    // A passive without entries taken has no level text.
    ASSERT_TRUE(w.shop->AddPassive(802));
    // The window still holds "+2" from passive 801, so this also checks that an old level text is
    // cleared when the window is reused.
    passive->Show(std::string("802,0"));
    EXPECT_EQ(TextAt(r, "PassiveIcon/Img_Icon/Txt_Lv"), "");
}

TEST_F(BattleWindows, CloseButtonTapOutsideEscapeAndGamepadBHideTheWindow) {
    SetStock({{.id = 10200, .eType = ShopItemEnum::WEAPON}});
    // A spot on the backdrop outside the panel: the canvas's lower left corner.
    GameObject* corner = w.engine.world.CreateObject("Corner", w.canvas());
    auto* rt = corner->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {30, 30};
    rt->sizeDelta = {20, 20};

    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Way> ways{
        {"close button", [&] { ASSERT_TRUE(w.Tap(W("Btn_Close"))); }},
        {"tap outside", [&] { ASSERT_TRUE(w.Tap(corner)); }},
        {"Escape", [&] { Key("Escape"); }},
        {"gamepad B", [&] { Pad("b"); }},
    };
    // Each way opens the window anew through the card, which also shows that the way before it
    // left the shop usable.
    for (const Way& way : ways) {
        ASSERT_TRUE(TapCardIcon(0)) << way.name;
        ASSERT_TRUE(weapon->isShown()) << way.name;
        // An ASSERT inside one of the lambdas returns from that lambda only, so the check after
        // this call still runs and names the way that failed.
        way.close();
        EXPECT_FALSE(weapon->isShown()) << way.name;
        // The shop is still open underneath.
        EXPECT_TRUE(w.window->isOpen()) << way.name;
    }
    // A tap inside the panel leaves it open.
    ASSERT_TRUE(TapCardIcon(0));
    // The counterpart of the corner tap: the description lies on the panel, so the tap must not
    // reach the backdrop's closing action.
    ASSERT_TRUE(w.Tap(W("Txt_Desc")));
    EXPECT_TRUE(weapon->isShown());
}

TEST_F(BattleWindows, KeysReachTheCloseButton) {
    SetStock({{.id = 10200, .eType = ShopItemEnum::WEAPON}});
    ASSERT_TRUE(TapCardIcon(0));
    w.ui->Layout();
    Button* close = W("Btn_Close")->GetComponent<Button>();
    const std::vector<Button*> focusable = FocusNavigator::Focusable();
    // Only the window's own button: everything under it is covered.
    ASSERT_EQ(focusable.size(), 1u);
    EXPECT_EQ(focusable[0], close);
    // The window was opened by a tap, not by a key. With a single focusable button, Down has just
    // one place to put the focus, and Return then presses it.
    Key("Down");
    Key("Return");
    EXPECT_FALSE(weapon->isShown());
}

TEST_F(BattleWindows, ReturnOnAFocusedCardIconOpensTheWindowOnItsCloseButtonAndReturnGoesBack) {
    SetStock({{.id = 10200, .eType = ShopItemEnum::WEAPON}});
    w.ui->Layout();
    Button* icon = w.Node("EffectControl/RewardList/Content/Card_0/Weapon&Passive/RewardIcon/Btn")
                       ->GetComponent<Button>();
    const std::vector<Button*> focusable = FocusNavigator::Focusable();
    // SetFocus below places the focus directly, so this first makes sure that a player could reach
    // the icon at all.
    ASSERT_NE(std::find(focusable.begin(), focusable.end(), icon), focusable.end());
    FocusNavigator& focus = w.ui->router().focus();
    focus.SetFocus(icon);
    Key("Return");
    ASSERT_TRUE(weapon->isShown());
    // The window takes the focus itself when it opens; no arrow key was sent in between.
    EXPECT_EQ(focus.focused(), W("Btn_Close")->GetComponent<Button>());
    Key("Return");
    EXPECT_FALSE(weapon->isShown());
    // Closing hands the focus back to the icon that opened the window, so a keyboard player
    // continues from the same card.
    EXPECT_EQ(focus.focused(), icon);
}

TEST_F(BattleWindows, AWindowOpensOverWhateverWasPutOnTheCanvasAfterIt) {
    GameObject* later = w.engine.world.CreateObject("LaterDialog", w.canvas());
    later->AddComponent<RectTransform>();
    // A higher sibling index is drawn later and so on top. The check makes sure the new node
    // really starts above the window, or the test would pass without any reordering.
    ASSERT_GT(later->transform().GetSiblingIndex(), weapon->root->transform().GetSiblingIndex());
    weapon->Show(std::string("10100,0"));
    // No frame runs after Show, so the window has to move to the top within the call itself.
    EXPECT_GT(weapon->root->transform().GetSiblingIndex(), later->transform().GetSiblingIndex());
}

TEST_F(BattleWindows, AWaveThatStartsTakesTheWindowAway) {
    // Passive 801 was not given to the hero here: the window also opens for one that is not held.
    passive->Show(std::string("801,0"));
    ASSERT_TRUE(passive->isShown());
    // The event is raised directly, without starting a wave through the shop, so only the window's
    // reaction to the event is tested.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart);
    w.Frames(1);
    EXPECT_FALSE(passive->isShown());
}

TEST_F(BattleWindows, AnUnknownIdLeavesTheWindowAsItWas) {
    // Covers a number without a weapon row, a text that is no number and, further down, a passive
    // id without a row. The windows start out closed, so being left as they were means staying
    // closed.
    weapon->Show(std::string("12345678,0"));
    EXPECT_FALSE(weapon->isShown());
    weapon->Show(std::string("not a number"));
    EXPECT_FALSE(weapon->isShown());
    passive->Show(std::string("999,0"));
    EXPECT_FALSE(passive->isShown());
    // The id is the number before the comma, or the whole text when there is no comma. An empty
    // argument gives no id rather than zero.
    EXPECT_EQ(AttributeWindowId(std::any(std::string("10100,20016"))), 10100);
    EXPECT_EQ(AttributeWindowId(std::any(std::string("801"))), 801);
    EXPECT_EQ(AttributeWindowId(std::any()), std::nullopt);
}

// --- opened from the preparation area ------------------------------------------------------------

TEST(PrepareAreaWindows, ASlotWeaponABagWeaponAndAPassiveOpenTheirWindows) {
    PrepareBattle b;
    ASSERT_NE(b.screen, nullptr);
    ASSERT_TRUE(b.shop->AddPassive(801));
    // Places 10100 in the row's first slot and 10200 in the bag. The two ids differ, so shownId
    // tells which of them a tap has opened.
    b.SetRow({1001, 1001}, {10100, 0}, {10200});
    WeaponAttributeUI* weapon = b.screen->weaponAttributeUI.get();
    PassiveAttributeUI* passive = b.screen->passiveAttributeUI.get();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(passive, nullptr);

    ASSERT_TRUE(b.Tap(Below(b.Row(0), "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node/Btn_Weapon")));
    ASSERT_TRUE(weapon->isShown());
    EXPECT_EQ(weapon->shownId, 10100);
    // The open window covers what lies under it, so it must be closed before the next tap can
    // reach the preparation area.
    ASSERT_TRUE(b.Tap(Below(weapon->root.Get(), "Btn_Close")));
    EXPECT_FALSE(weapon->isShown());

    GameObject* bag = b.Node(PrepareArea::kBag);
    ASSERT_NE(bag, nullptr);
    // With exactly one child, the first child used below is certain to be weapon 10200.
    ASSERT_EQ(bag->transform().childCount(), 1u);  // the one bag weapon
    ASSERT_TRUE(b.Tap(Below(&bag->transform().GetChild(0)->gameObject(), "Btn_Use")));
    ASSERT_TRUE(weapon->isShown());
    // The same window object now shows another weapon, so the id from the slot must have been
    // replaced.
    EXPECT_EQ(weapon->shownId, 10200);
    // In the bag: the hero holds it, so it has a level text (none yet: no entries taken).
    EXPECT_EQ(TextAt(weapon->root.Get(), "WeaponIcon/Img_Icon/Txt_Lv"), "");
    ASSERT_TRUE(b.Tap(Below(weapon->root.Get(), "Btn_Close")));

    GameObject* passives = b.Node(PrepareArea::kPassives);
    ASSERT_NE(passives, nullptr);
    // The passives are further down the area's scrolling list.
    b.Node("Scroll")->GetComponent<ScrollView>()->SetVerticalNormalizedPosition(0);
    // Lets the scrolled position take effect before the tap is aimed at the passive.
    b.Frames(1);
    ASSERT_TRUE(b.Tap(Below(&passives->transform().GetChild(0)->gameObject(), "Btn")));
    ASSERT_TRUE(passive->isShown());
    // Passive 801 is the only one added, so the first child of the list must open under that id.
    EXPECT_EQ(passive->shownId, 801);
}

}  // namespace
}  // namespace cb
