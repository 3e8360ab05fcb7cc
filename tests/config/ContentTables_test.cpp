// Walks the shipped tables (content/tables) through the real loader and checks that every id one
// row names exists, every packed text reads, and the identifiers and coverage the game relies on are
// there. Each fault is reported with the table, row and dangling id.
#include "app/Util.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace cb {
namespace {

// Loads the shipped tables once for the whole suite and lets the tests collect faults instead of
// stopping at the first. gtest makes a new fixture object per test, so `faults` starts empty each
// time, while the static `data` is shared. TearDown then reports the collected list as one
// failure.
class ContentTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = new HeroDataManager();
        loaded = data->Init(FolderTableProvider(std::string(CB_SOURCE_DIR) + "/content/tables"));
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test walks tables that did not
    // load. `loaded` carries the result over from SetUpTestSuite.
    void SetUp() override { ASSERT_TRUE(loaded) << data->m_configLoader->LastError(); }

    const ConfigLoader& c() const { return *data->m_configLoader; }

    void Fault(const std::string& message) { faults.push_back(message); }
    // Records a fault and goes on. The caller builds `message` even when `ok` holds, so a message
    // must not read a row that may be missing, and code after the check needs its own null test.
    void Check(bool ok, const std::string& message) {
        if (!ok) Fault(message);
    }
    // Needs a Language row with both texts, with no exemption for id 0. The scan has no break, so
    // the last of several rows with one id is judged; FixedTextsAndEveryTextInBothLanguages
    // reports such duplicates.
    void CheckText(int64_t id, const std::string& where) {
        const Language* row = nullptr;
        for (const Language& l : c().m_LanguageData.Data)
            if (l.ID == id) row = &l;
        if (!row)
            Fault(where + ": text " + std::to_string(id) + " has no Language row");
        else if (row->EN.empty() || row->ZH.empty())
            Fault(where + ": text " + std::to_string(id) + " lacks its English or Chinese text");
    }
    // 0 stands for no buff and passes; checks that require a buff ask GetBuffConfig themselves.
    void CheckBuff(int64_t id, const std::string& where) {
        if (id != 0 && !data->GetBuffConfig(id))
            Fault(where + ": buff " + std::to_string(id) + " does not exist");
    }
    // Reads the packed groups and checks that the entries they name exist. A single entry may have
    // weight 0 as long as the group's sum is above 0: weights 0 and 5 pass, 0 and 0 are a fault,
    // and so is a group weight of 0.
    void CheckEntries(const std::string& upgrade, const std::string& where) {
        auto groups = ReadUpgradeGroups(upgrade);
        if (!groups) return Fault(where + ": upgrade groups \"" + upgrade + "\" do not read");
        for (const UpgradeGroup& g : *groups) {
            int total = 0;
            for (const IdPair& e : g.entries) {
                total += e.second;
                if (!data->GetWeapon_Passive_Upgrade(e.first))
                    Fault(where + ": upgrade entry " + std::to_string(e.first) + " does not exist");
            }
            Check(g.weight > 0 && total > 0, where + ": an upgrade group without weight");
        }
    }
    // Reports a text that does not read and returns no value, so callers can skip their own checks
    // without a second fault. Lists matched by position are read with skipZero false, because a
    // dropped 0 would shift the entries behind it.
    std::optional<std::vector<int32_t>> Ids(const std::string& text, bool skipZero,
                                            const std::string& where) {
        auto ids = ReadIdList(text, skipZero);
        if (!ids) Fault(where + ": \"" + text + "\" is not an id list");
        return ids;
    }

    void TearDown() override {
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
    }

    static HeroDataManager* data;
    static bool loaded;
    std::vector<std::string> faults;
};

HeroDataManager* ContentTables::data = nullptr;
bool ContentTables::loaded = false;

std::string At(const char* table, int64_t id) {
    return std::string(table) + " " + std::to_string(id);
}

// Follows each weapon to its launcher, bullet, texts, buff and upgrade entries, then checks that
// the hero's weapons together cover the five track types.
TEST_F(ContentTables, WeaponsLaunchersAndBullets) {
    std::set<int64_t> tracks;
    int heroWeapons = 0;
    for (const Weapon& w : c().m_WeaponData.Data) {
        std::string where = At("Weapon", w.WeaponID);
        Check(w.WeaponID != 0, where + ": empty id");
        CheckText(w.Name, where + " Name");
        CheckText(w.Describe, where + " Describe");
        Check(!w.Icon.empty(), where + ": no icon");
        const Weapon_Launcher* l = data->GetWeapon_LauncherData(w.Launcher);
        const Weapon_Bullet* b = data->GetWeapon_BulletData(w.Bullet);
        Check(l, where + ": launcher " + std::to_string(w.Launcher) + " does not exist");
        Check(b, where + ": bullet " + std::to_string(w.Bullet) + " does not exist");
        Check(ReadPairListStrict(w.StyleAndBase).has_value(), where + ": StyleAndBase does not read");
        CheckEntries(w.Upgrade, where);
        Check(w.DamageType == 0 || w.DamageType == 1 || w.DamageType == 4 || w.DamageType == 5,
              where + ": unknown damage type");
        if (l) {
            Check(ParseDecimal(l->LaunchValue).has_value(), where + ": LaunchValue is not a number");
            Check(l->Ready.empty() || ReadReady(l->Ready).has_value(), where + ": Ready does not read");
            Check(l->TargetTag != 0, where + ": the launcher searches nothing");
        }
        if (b) {
            // The bullet keeps its buff id as text. It is parsed first, so a text that is no
            // number gives one fault, and a plain 0 passes as no buff.
            auto buff = ParseInt64(b->Buff);
            Check(buff.has_value(), where + ": bullet Buff is not a number");
            if (buff) CheckBuff(*buff, where + " bullet");
            Check(b->TrackType >= 0 && b->TrackType <= 4, where + ": unknown track type");
            Check(!b->Prefab.empty() && !b->FireSound.empty() && !b->HitSound.empty() &&
                      !b->HitCrtSound.empty(),
                  where + ": bullet without template or sounds");
        }
        // A launcher with TargetTag 1 marks a monster's weapon. A weapon whose launcher is missing
        // counts as the hero's, but that fault has been recorded already.
        bool monsterWeapon = l && l->TargetTag == 1;
        if (!monsterWeapon) {
            ++heroWeapons;
            if (b) tracks.insert(b->TrackType);
        }
        Check(w.Price >= 0, where + ": negative price");
    }
    EXPECT_GE(heroWeapons, 16);
    EXPECT_EQ(tracks, (std::set<int64_t>{0, 1, 2, 3, 4})) << "every track type among the hero's weapons";
    for (int id : {10300, 10400, 10500})
        Check(data->GetWeaponBaseData(id), At("Weapon", id) + " is required");
}

TEST_F(ContentTables, WeaponIdEqualsRowWeaponId) {
    // The guide hands weapons out by id; a weapon row's ID and WeaponID are one number.
    for (const Weapon& w : c().m_WeaponData.Data)
        Check(w.ID == w.WeaponID, At("Weapon", w.WeaponID) + ": ID " + std::to_string(w.ID) + " differs");
}

// Checks each slot row by itself and gathers which levels exist per trigger type, so that the
// coverage checks after the loop can demand at least two levels of each kind.
TEST_F(ContentTables, WeaponSlots) {
    std::map<int64_t, std::set<int64_t>> levelsByTrigger;
    bool unhookable = false;
    for (const WeaponSlot& s : c().m_WeaponSlotData.Data) {
        std::string where = At("WeaponSlot", s.ID);
        CheckText(s.Name, where + " Name");
        CheckText(s.Describe, where + " Describe");
        // The last three digits of the id are the level, and the next level is the next id. With
        // MaxLv 3, row 6002 has level 2 and needs row 6003, while 6003 is the last and needs none;
        // ids 6000 and 6004 are faults.
        int64_t level = s.ID % 1000;
        Check(level >= 1 && level <= s.MaxLv, where + ": level digits outside 1..MaxLv");
        if (level < s.MaxLv) Check(data->GetWeaponSlotData(s.ID + 1), where + ": next level row missing");
        Check(s.TriggerType >= 0 && s.TriggerType <= 5, where + ": unknown trigger type");
        Check(s.TriggerValue_3.empty() || ReadTriggerValue3(s.TriggerValue_3).has_value(),
              where + ": TriggerValue_3 is not three numbers");
        Check(s.SelfSlotBlock > 0, where + ": a slot must cost power");
        Check(!s.Icon.empty(), where + ": no icon");
        // Main slots, SlotType 0, go under the key -1 whatever their trigger type, so they cannot
        // fill in for an auxiliary slot. The set counts distinct levels.
        levelsByTrigger[s.SlotType == 0 ? -1 : s.TriggerType].insert(level);
        if (s.SlotType != 0 && s.Hookable == 0) unhookable = true;
    }
    // operator[] adds an empty set for a trigger that no slot has, so that case ends in a fault
    // with size 0.
    for (int64_t trigger : {1, 2, 3, 4, 5})
        Check(levelsByTrigger[trigger].size() >= 2,
              "no auxiliary slot with levels for trigger " + std::to_string(trigger));
    Check(levelsByTrigger[-1].size() >= 2, "no main slot with levels");
    Check(unhookable, "no slot that keeps the next one from hooking on");
    Check(data->GetWeaponSlotData(5001) && data->GetWeaponSlotData(5001)->SlotType == 0,
          "WeaponSlot 5001 must exist and be a main slot");
}

// Goes through upgrade entries, passives and buffs in turn; the first two refer to the third. Each
// table also has a minimum size or a set of values it must cover.
TEST_F(ContentTables, UpgradeEntriesPassivesAndBuffs) {
    std::set<int64_t> qualities;
    for (const Weapon_Passive_Upgrade& u : c().m_Weapon_Passive_UpgradeData.Data) {
        std::string where = At("Weapon_Passive_Upgrade", u.ID);
        CheckText(u.Describe, where + " Describe");
        CheckBuff(u.Buff, where);
        for (const std::string* t : {&u.BuffValue, &u.BuffTime, &u.BuffInterval})
            Check(ParseInt64(*t).has_value(), where + ": buff bonus \"" + *t + "\" is not a number");
        Check(ReadPairListStrict(u.StyleAndAddition).has_value(), where + ": StyleAndAddition does not read");
        Check(u.MaxNum == -1 || u.MaxNum > 0, where + ": MaxNum must be -1 or positive");
        qualities.insert(u.Quality);
        // Taking an entry applies its buff to the hero; a damage-over-time buff would hurt the hero.
        if (const Buff* b = data->GetBuffConfig(u.Buff)) {
            // An unreadable Value passes here, because the loop over the buffs below reports it
            // under the buff's own id.
            auto v = ReadBuffValue(b->Value);
            Check(!v || v->type != 1000,
                  where + ": names the damage-over-time buff " + std::to_string(u.Buff));
        }
    }
    EXPECT_GE(c().m_Weapon_Passive_UpgradeData.Data.size(), 40u);
    EXPECT_EQ(qualities, (std::set<int64_t>{1, 2, 3, 4, 5}));

    for (const Passive& p : c().m_PassiveData.Data) {
        std::string where = At("Passive", p.PassiveID);
        CheckText(p.Name, where + " Name");
        CheckText(p.Describe, where + " Describe");
        // Stricter than CheckBuff: a passive has to name an existing buff, and 0 gets no
        // exemption.
        Check(data->GetBuffConfig(p.Buff), where + ": buff " + std::to_string(p.Buff) + " does not exist");
        CheckEntries(p.Upgrade, where);
    }
    EXPECT_GE(c().m_PassiveData.Data.size(), 8u);

    std::set<int> attributes;
    // Serves twice: as the list of allowed attribute types and as the coverage demanded at the
    // end. A new type needs an entry here and at least one buff in the tables that uses it.
    const std::set<int> known = {0,   1,   2,   3,   4,   5,   100, 101, 102, 200, 201,
                                 202, 203, 204, 205, 206, 207, 208, 209, 300, 1000};
    for (const Buff& b : c().m_BuffData.Data) {
        std::string where = At("Buff", b.ID);
        auto v = ReadBuffValue(b.Value);
        if (!v) {
            Fault(where + ": Value \"" + b.Value + "\" does not read");
            continue;
        }
        Check(known.count(v->type), where + ": unknown attribute " + std::to_string(v->type));
        attributes.insert(v->type);
        Check(b.MaxStack >= 1, where + ": MaxStack below 1");
        Check(b.Time == -1 || b.Time >= 0, where + ": bad Time");
        if (v->type == 1000) Check(b.Interval > 0, where + ": damage over time without an interval");
    }
    EXPECT_EQ(attributes, known) << "every attribute kind has a buff";
}

// Checks drops, equipment and movement values of every monster, then every reward and drop row,
// including those no monster refers to.
TEST_F(ContentTables, MonstersAndTheirDrops) {
    for (const Monster& m : c().m_MonsterData.Data) {
        std::string where = At("Monster", m.MonsterID);
        Check(!m.Prefab.empty(), where + ": no template");
        auto drops = ReadPairList(m.DropID);
        if (!drops)
            Fault(where + ": DropID does not read");
        else
            for (const IdPair& d : *drops)
                Check(d.first == 0 || data->GetBattleRewardData(d.first),
                      where + ": drop reward " + std::to_string(d.first) + " does not exist");
        // Zeros are kept, because the two lists are matched by place and must be equally long. A 0
        // is an empty place and needs no row.
        auto weapons = Ids(m.Weapon, false, where + " Weapon");
        auto slots = Ids(m.WeaponSlot, false, where + " WeaponSlot");
        if (weapons && slots) {
            Check(weapons->size() == slots->size(), where + ": weapons and slots differ in number");
            for (int32_t w : *weapons)
                Check(w == 0 || data->GetWeaponBaseData(w),
                      where + ": weapon " + std::to_string(w) + " does not exist");
            for (int32_t s : *slots)
                Check(s == 0 || data->GetWeaponSlotData(s),
                      where + ": slot " + std::to_string(s) + " does not exist");
        }
        // MovAI decides how MovAIValue is packed: 2 means wander parameters, any other value chase
        // distances. A new movement kind with its own format needs a branch here.
        if (m.MovAI == 2)
            Check(ReadWanderParams(m.MovAIValue).has_value(), where + ": wander values do not read");
        else
            Check(ReadChaseDistances(m.MovAIValue).has_value(), where + ": chase distances do not read");
    }
    EXPECT_GE(c().m_MonsterData.Data.size(), 10u);
    Check(data->GetMonsterConfig(1), "Monster 1 (the weapon-test target) is required");
    for (const BattleReward& r : c().m_BattleRewardData.Data)
        Check(r.Type == 1 || r.Type == 2, At("BattleReward", r.ID) + ": unknown type");
    for (const BattleDrop& d : c().m_BattleDropData.Data)
        Check(data->GetBattleRewardData(d.RewardID),
              At("BattleDrop", d.ID) + ": reward " + std::to_string(d.RewardID) + " does not exist");
}

// Checks each stage by itself, against the stage before it, and against its spawn groups. Waves
// are counted from 1 in the rows, while the lists read from the texts start at index 0.
TEST_F(ContentTables, StagesAndTheirWaves) {
    const auto& stages = c().m_StageData.Data;
    ASSERT_GE(stages.size(), 3u);
    size_t previousWaves = 0;
    for (size_t i = 0; i < stages.size(); ++i) {
        const Stage& s = stages[i];
        std::string where = At("Stage", s.ID);
        Check(s.ID == static_cast<int64_t>(i) + 1, where + ": stages must be numbered 1, 2, 3 … in order");
        CheckText(s.Name, where + " Name");
        auto times = ReadIntBarList(s.BattleTime);
        auto prices = ReadDecimalBarList(s.PriceIndex);
        auto ads = ReadIntBarList(s.ADBuy);
        if (!times || !prices || !ads) {
            Fault(where + ": BattleTime, PriceIndex or ADBuy does not read");
            // Later checks dereference all three lists, so the rest of this stage is skipped.
            // previousWaves stays as it was, and the next stage is compared with the last one that
            // read.
            continue;
        }
        Check(times->size() == prices->size() && times->size() == ads->size(),
              where + ": one BattleTime, PriceIndex and ADBuy per wave");
        Check(static_cast<int64_t>(times->size()) == s.MaxPhase,
              where + ": MaxPhase must be the number of waves");
        // Wave counts of 10, 12, 15 pass; 10, 12, 12 give a fault at the third stage, because the
        // count must strictly rise.
        Check(times->size() >= 10 && (i == 0 ? times->size() == 10 : times->size() > previousWaves),
              where + ": stage 1 has 10 waves, later stages more");
        previousWaves = times->size();
        for (int32_t t : *times) Check(t >= 20000 && t <= 60000, where + ": a wave outside 20–60 s");
        // is_sorted accepts equal neighbours: 1, 1, 1.2 passes, while 1.2, 1 does not.
        Check(std::is_sorted(prices->begin(), prices->end()), where + ": PriceIndex must not fall");
        auto progress = Ids(s.Progress, false, where + " Progress");
        std::vector<std::string> rewards = SplitText(s.ProgressReward, '|');
        if (progress) {
            Check(progress->size() >= 2, where + ": fewer than two progress points");
            Check(rewards.size() >= progress->size(), where + ": a progress point without a reward");
            for (int32_t p : *progress)
                Check(p >= 1 && p <= s.MaxPhase, where + ": progress point out of range");
        }
        for (const std::string& r : rewards)
            Check(ReadRewardText(r).has_value(), where + ": reward \"" + r + "\"");
        for (const std::string* t : {&s.ClearExp, &s.ClearGold}) {
            auto v = ReadIntBarList(*t);
            Check(v && v->size() == 2, where + ": ClearExp/ClearGold must be base|per wave");
        }
        auto wares = ReadIntBarList(s.WaresWeight);
        auto lvup = ReadIntBarList(s.LvupWeight);
        Check(wares && wares->size() == 2, where + ": WaresWeight must be two numbers");
        Check(lvup && lvup->size() == 3, where + ": LvupWeight must be three numbers");
        if (auto ids = Ids(s.UnlockSlot, true, where + " UnlockSlot"))
            for (int32_t id : *ids)
                Check(data->GetWeaponSlotData(id), where + ": unlock slot " + std::to_string(id));
        if (auto ids = Ids(s.UnlockWeapon, true, where + " UnlockWeapon"))
            for (int32_t id : *ids)
                Check(data->GetWeaponBaseData(id), where + ": unlock weapon " + std::to_string(id));
        if (auto ids = Ids(s.UnlockPassive, true, where + " UnlockPassive"))
            for (int32_t id : *ids)
                Check(data->GetPassiveData(id), where + ": unlock passive " + std::to_string(id));

        // Spawn groups: every wave has some, starting at 0 (so the last wave's step is replaced at once),
        // all inside the wave, naming real monsters; the stage ends with a boss.
        std::vector<MonsterGroup> groups = data->GetLevelRefreshConfig(static_cast<int32_t>(s.ID));
        // Wave w lasts (*times)[w - 1]. In a first wave of 25000 a group starting at 24999 passes
        // and one starting at 25000 is a fault. Groups of other waves are passed over, and a wave
        // with no group at time 0 is reported.
        for (size_t w = 1; w <= times->size(); ++w) {
            bool atZero = false;
            for (const MonsterGroup& g : groups) {
                if (g.Wave != static_cast<int64_t>(w)) continue;
                if (g.StartTime == 0) atZero = true;
                Check(g.StartTime < (*times)[w - 1],
                      At("MonsterGroup", g.ID) + ": starts after its wave ends");
                Check(g.IntervalTime == -1 || g.IntervalTime > 0,
                      At("MonsterGroup", g.ID) + ": bad interval");
            }
            Check(atZero, where + " wave " + std::to_string(w) + ": no spawn group at time 0");
        }
        bool boss = false;
        // A second pass over the same groups catches those whose wave number lies outside the
        // stage, which the loop over the waves does not visit.
        for (const MonsterGroup& g : groups) {
            Check(g.Wave >= 1 && g.Wave <= static_cast<int64_t>(times->size()),
                  At("MonsterGroup", g.ID) + ": wave beyond the stage");
            auto mons = ReadPairList(g.Monster);
            if (!mons) {
                Fault(At("MonsterGroup", g.ID) + ": Monster does not read");
                continue;
            }
            for (const IdPair& m : *mons) {
                const Monster* row = data->GetMonsterConfig(m.first);
                Check(row,
                      At("MonsterGroup", g.ID) + ": monster " + std::to_string(m.first) + " does not exist");
                Check(m.second > 0 && m.second <= 20, At("MonsterGroup", g.ID) + ": count out of range");
                // MonsterType 2 is a boss, and it counts only in the final wave: with 12 waves, a
                // boss in wave 11 does not satisfy the check.
                if (row && row->MonsterType == 2 && g.Wave == static_cast<int64_t>(times->size()))
                    boss = true;
            }
        }
        Check(boss, where + ": no boss in the last wave");
    }
    // The loop above fetches groups by stage, so a group whose MapID matches no stage would go
    // unseen without this pass over the whole table.
    for (const MonsterGroup& g : c().m_MonsterGroupData.Data)
        Check(data->GetLevelConfig(static_cast<int32_t>(g.MapID)),
              At("MonsterGroup", g.ID) + ": stage " + std::to_string(g.MapID) + " does not exist");
}

// Collects the tags the weapons carry, then checks that each style's slots, position rules and
// match order agree with each other and with those tags.
TEST_F(ContentTables, FightStyles) {
    std::set<int32_t> knownTags;
    // A StyleAndBase that does not read is left out silently here, since
    // WeaponsLaunchersAndBullets reports it.
    for (const Weapon& w : c().m_WeaponData.Data)
        if (auto pairs = ReadPairListStrict(w.StyleAndBase))
            for (const IdPair& p : *pairs) knownTags.insert(p.first);
    bool alwaysOpen = false;
    for (const FightingStyle& f : c().m_FightingStyleData.Data) {
        std::string where = At("FightingStyle", f.ID);
        auto slots = Ids(f.Slots, false, where + " Slots");
        auto positions = ReadStylePositions(f.NeedWeaponAndTag);
        auto order = Ids(f.WeaponMatchOrder, false, where + " WeaponMatchOrder");
        if (!positions) Fault(where + ": NeedWeaponAndTag does not read");
        if (!slots || !positions || !order) continue;
        Check(slots->size() == positions->size(), where + ": one NeedWeaponAndTag entry per slot");
        for (int32_t s : *slots)
            Check(data->GetWeaponSlotData(s), where + ": slot " + std::to_string(s) + " does not exist");
        // Several positions may share an order, so the distinct values are collected first.
        // Positions with orders 1, 2, 2 need a WeaponMatchOrder holding one 1 and one 2; a second
        // 2, or none, is a fault.
        std::set<int32_t> orders;
        for (const StylePosition& p : *positions) {
            orders.insert(p.order);
            for (int32_t t : p.tags)
                Check(knownTags.count(t), where + ": tag " + std::to_string(t) + " on no weapon");
        }
        for (int32_t o : orders)
            Check(std::count(order->begin(), order->end(), o) == 1,
                  where + ": order " + std::to_string(o) + " not matched once");
        Check(f.UnlockStage == 0 || data->GetLevelConfig(static_cast<int32_t>(f.UnlockStage)),
              where + ": unlock stage " + std::to_string(f.UnlockStage) + " does not exist");
        if (f.UnlockStage == 0) alwaysOpen = true;
    }
    EXPECT_GE(c().m_FightingStyleData.Data.size(), 3u);
    Check(alwaysOpen, "no fight style is always available");
}

// Covers the support levels, the first hero's equipment and wish lists, the three pools in Etc,
// and the account levels.
TEST_F(ContentTables, SupportsHeroPoolsAndAccountLevels) {
    std::map<int64_t, std::vector<const Support*>> bySupport;
    std::set<int64_t> groupsSeen;
    for (const Support& s : c().m_SupportData.Data) {
        bySupport[s.SupportID].push_back(&s);
        groupsSeen.insert(s.Group == 1 ? 1 : 2);
    }
    EXPECT_GE(bySupport.size(), 6u);
    EXPECT_EQ(groupsSeen.size(), 2u);
    for (const auto& [id, rows] : bySupport) {
        std::string where = At("Support", id);
        // MaxLv is taken from the support's first row. Levels run from 0 to MaxLv inclusive, so a
        // MaxLv of 5 needs six rows.
        int64_t maxLv = rows.front()->MaxLv;
        for (int64_t lv = 0; lv <= maxLv; ++lv) {
            const Support* row = data->GetSupport(static_cast<int32_t>(id), static_cast<int32_t>(lv));
            if (!row) {
                Fault(where + ": no row for level " + std::to_string(lv));
                continue;
            }
            CheckText(row->Name, where + " Name");
            CheckText(row->Describe, where + " Describe");
            if (lv == 0)
                Check(!data->GetBuffConfig(row->Buff), where + ": level 0 must apply no buff");
            else
                Check(data->GetBuffConfig(row->Buff), where + " level " + std::to_string(lv) + ": buff " +
                                                          std::to_string(row->Buff) + " does not exist");
            if (lv > 0 && lv < maxLv)
                Check(row->Price >
                          data->GetSupport(static_cast<int32_t>(id), static_cast<int32_t>(lv - 1))->Price,
                      where + ": prices must rise");
        }
    }

    const Player* hero = data->GetPlayerBaseData(1);
    // The checks on the hero read this row, so the test ends here without one; the faults recorded
    // so far still appear through TearDown.
    ASSERT_NE(hero, nullptr) << "hero 1 is required";
    CheckText(hero->Name, "Player 1 Name");
    if (auto slots = Ids(hero->WeaponSlot, false, "Player 1 WeaponSlot"))
        for (int32_t s : *slots)
            Check(s == 0 || data->GetWeaponSlotData(s), "Player 1: slot " + std::to_string(s));
    if (auto weapons = Ids(hero->Weapon, false, "Player 1 Weapon"))
        for (int32_t w : *weapons)
            Check(w == 0 || data->GetWeaponBaseData(w), "Player 1: weapon " + std::to_string(w));
    Check(hero->MaxWeaponSlot > 0, "Player 1: no power limit");
    struct Wish {
        const std::string* text;
        const char* name;
    };
    for (Wish wish : {Wish{&hero->WeaponSlotWish, "WeaponSlotWish"}, Wish{&hero->WeaponWish, "WeaponWish"},
                      Wish{&hero->PassiveWish, "PassiveWish"}}) {
        auto pairs = ReadPairListStrict(*wish.text);
        if (!pairs) {
            Fault(std::string("Player 1 ") + wish.name + " does not read");
            continue;
        }
        for (const IdPair& p : *pairs) {
            // The table is picked from letters of the field's name: W with S at index 6 is
            // "WeaponSlotWish", another W is "WeaponWish", and the rest is "PassiveWish". Changing
            // those strings changes the lookup.
            bool exists = wish.name[0] == 'W' && wish.name[6] == 'S'
                              ? data->GetWeaponSlotData(p.second) != nullptr
                          : wish.name[0] == 'W' ? data->GetWeaponBaseData(p.second) != nullptr
                                                : data->GetPassiveData(p.second) != nullptr;
            Check(p.second == 0 || exists,
                  std::string("Player 1 ") + wish.name + ": id " + std::to_string(p.second));
        }
    }

    for (int64_t etc : {1, 2, 3}) {
        const Etc* row = data->GetEtcData(etc);
        if (!row) {
            Fault(At("Etc", etc) + " is required");
            continue;
        }
        // Zeros are dropped before the size is checked, so a pool of zeros alone counts as empty.
        // Row 1 holds weapons, row 2 passives and row 3 weapon slots.
        auto ids = Ids(row->Value, true, At("Etc", etc));
        if (!ids) continue;
        Check(!ids->empty(), At("Etc", etc) + ": an empty pool");
        for (int32_t id : *ids) {
            bool exists = etc == 1   ? data->GetWeaponBaseData(id) != nullptr
                          : etc == 2 ? data->GetPassiveData(id) != nullptr
                                     : data->GetWeaponSlotData(id) != nullptr;
            Check(exists, At("Etc", etc) + ": id " + std::to_string(id) + " does not exist");
        }
    }

    const auto& levels = c().m_AccountLvData.Data;
    EXPECT_GE(levels.size(), 15u);
    // Starts at 1 because each row is compared with the one before it, in table order; equal
    // experience is a fault too.
    for (size_t i = 1; i < levels.size(); ++i)
        Check(levels[i].UpgradeExp > levels[i - 1].UpgradeExp,
              At("AccountLv", levels[i].ID) + ": experience must rise");
}

// First demands a list of fixed ids, then checks the whole Language table, and last fills some
// texts to see that the markers are replaced.
TEST_F(ContentTables, FixedTextsAndEveryTextInBothLanguages) {
    std::vector<int64_t> fixed = {100, 101, 103, 304, 305, 308, 990112, 990116, 990117};
    for (int64_t id = 311; id <= 315; ++id) fixed.push_back(id);
    for (int64_t id = 990001; id <= 990006; ++id) fixed.push_back(id);
    for (int64_t id = 990011; id <= 990014; ++id) fixed.push_back(id);
    for (int64_t id = 990021; id <= 990026; ++id) fixed.push_back(id);
    const int64_t slotTriggerTexts[] = {Util::SLOT_TRIGGER_COOLDOWN_TEXT, Util::SLOT_TRIGGER_CHANCE_TEXT,
                                        Util::SLOT_TRIGGER_VALUE_TEXT};
    for (int64_t id : slotTriggerTexts) fixed.push_back(id);
    for (int64_t id : fixed) CheckText(id, "fixed text");
    // The damage-type names are plain words; the slot's trigger line has texts of its own, each
    // with the one marker its number goes into.
    auto markers = [](const std::string& text) { return SplitText(text, std::string_view("%s")).size() - 1; };
    // Splitting at %s gives one piece more than there are markers: "a %s b" splits into two pieces
    // and so has one marker, while a text without any stays one piece and counts 0.
    for (const Language& l : c().m_LanguageData.Data) {
        if (l.ID >= 990011 && l.ID <= 990014)
            Check(markers(l.EN) == 0 && markers(l.ZH) == 0, At("Language", l.ID) + ": a damage-type name");
        for (int64_t id : slotTriggerTexts)
            if (l.ID == id)
                Check(markers(l.EN) == 1 && markers(l.ZH) == 1,
                      At("Language", l.ID) + ": a slot trigger text needs one %s");
    }
    std::set<int64_t> seen;
    for (const Language& l : c().m_LanguageData.Data) {
        Check(seen.insert(l.ID).second, At("Language", l.ID) + ": appears twice");
        Check(!l.EN.empty() && !l.ZH.empty(), At("Language", l.ID) + ": a language is missing");
        // The same arguments fill either language, so both need equally many places for them.
        Check(
            SplitText(l.EN, std::string_view("%s")).size() == SplitText(l.ZH, std::string_view("%s")).size(),
            At("Language", l.ID) + ": the languages have different numbers of %s markers");
    }
    // The texts the game fills keep their markers.
    data->SetSystemLanguage("English");
    // Arguments fill the markers in order: "1" and "5" give "Lv.1/5". The language has to be set
    // before these calls, as it decides which text is filled.
    EXPECT_EQ(data->GetCurText(100, {"2"}), "Stage 2");
    EXPECT_EQ(data->GetCurText(990001, {"1", "5"}), "Lv.1/5");
    EXPECT_EQ(data->GetCurText(Util::SLOT_TRIGGER_VALUE_TEXT, {"1.5"}), "Trigger value ×1.5");
    EXPECT_EQ(data->GetCurText(Util::SLOT_TRIGGER_CHANCE_TEXT, {"40"}), "40% chance to fire");
    EXPECT_EQ(data->GetCurText(990011), "Physical");
    data->SetSystemLanguage("ChineseSimplified");
    EXPECT_EQ(data->GetCurText(103, {"3/10"}), "第3/10波");
    // `data` is shared by the suite, so English is set again for whatever runs after this test.
    data->SetSystemLanguage("English");
}

}  // namespace
}  // namespace cb
