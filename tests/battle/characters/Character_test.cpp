// The character core: what Init wires, passives and support buffs, pick-ups, the step along the
// movement segment with the charge dash, knock-back, the two flashes.
#include <functional>

#include "CharacterFixture.h"

namespace cb {
namespace {

using test::CharacterWorld;
using test::EventCounter;

// The "Model" node and the aim node are looked up once and kept; each change of the character's
// children (a node added in front, destroyed, moved away or brought back) finds them again, as a
// search by name would now.
TEST_F(CharacterWorld, TheModelAndTheAimNodeFollowTheChildrenOfTheCharacter) {
    // The tables are loaded before anything is spawned, and the tests that replace rows call
    // tables.Set before LoadTables. The slime spawned below gets its "Model" and "DamageTrigger"
    // children with it.
    LoadTables();
    HeroCharacter* slime = SpawnMonster(1, {2, 0});
    ASSERT_NE(slime, nullptr);
    Transform& root = slime->transform();
    Transform* templateModel = root.Find("Model");
    Transform* templateAim = root.Find("DamageTrigger");
    ASSERT_NE(templateModel, nullptr);
    ASSERT_NE(templateAim, nullptr);
    // A parent outside the slime. Moving the Model here takes it out of the slime's children
    // without destroying it, so the same node can be brought back later.
    GameObject* elsewhere = engine.world.CreateObject("Elsewhere");
    Transform* frontModel = nullptr;
    Transform* newAim = nullptr;

    // The steps run in table order and each builds on the tree left by the one before, so they
    // cannot be reordered. The lambdas capture by reference: frontModel and newAim are still null
    // while the table is built and are read only after apply has set them.
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::function<Transform*()> model;  // the node Model() must answer
        std::function<Transform*()> aim;    // the node DamageNode() must answer
    } steps[] = {
        {"as built", [] {}, [&] { return templateModel; }, [&] { return templateAim; }},
        {"a second Model put in front",
         [&] {
             frontModel = &engine.world.CreateObject("Model", &root)->transform();
             // With two children of the same name the first one wins. Without this call the new
             // node would come after the template Model, and the expected answer would not change.
             frontModel->SetAsFirstSibling();
         },
         [&] { return frontModel; }, [&] { return templateAim; }},
        {"the front one destroyed",
         [&] {
             // One frame runs after Destroy before the node is asked for, so the answer is checked
             // once the removal has had a frame to take effect.
             engine.world.Destroy(&frontModel->gameObject());
             Frames(1);
         },
         [&] { return templateModel; }, [&] { return templateAim; }},
        {"the Model moved to another parent", [&] { templateModel->SetParent(&elsewhere->transform()); },
         [] { return nullptr; }, [&] { return templateAim; }},
        {"the Model brought back", [&] { templateModel->SetParent(&root); }, [&] { return templateModel; },
         [&] { return templateAim; }},
        {"the aim node destroyed",
         [&] {
             // The two lookups differ when nothing is found: Model() answers null, as in the step
             // where the Model sits under another parent, while DamageNode() falls back to the
             // character's own root transform.
             engine.world.Destroy(&templateAim->gameObject());
             Frames(1);
         },
         [&] { return templateModel; }, [&] { return &root; }},
        {"a new aim node added",
         [&] { newAim = &engine.world.CreateObject("DamageTrigger", &root)->transform(); },
         [&] { return templateModel; }, [&] { return newAim; }},
    };
    for (const Step& step : steps) {
        step.apply();
        for (int ask = 0; ask < 2; ++ask) {  // found, then read from what was kept
            GameObject* model = slime->Model();
            // Model() answers a GameObject and the table holds Transforms, so a null answer is
            // kept as null instead of being followed.
            EXPECT_EQ(model ? &model->transform() : nullptr, step.model()) << step.change << ", ask " << ask;
            EXPECT_EQ(slime->DamageNode(), step.aim()) << step.change << ", ask " << ask;
        }
    }
}

TEST_F(CharacterWorld, InitWiresTheHero) {
    LoadTables();
    Transform* attachmentSeen = nullptr;
    int attached = 0;
    // The links are bound before SpawnHero because Init calls them during the spawn. Bound
    // afterwards, attached would stay 0 and animationName empty.
    CharacterLinks::Of(engine.world).weapons.Attach = [&](HeroCharacter& c, Transform* attachment,
                                                          CharacterAttribute& attr) {
        ++attached;
        attachmentSeen = attachment;
        // Addresses are compared, so the weapons receive the hero's own attribute object and not a
        // copy. Later changes to it are then seen by both.
        EXPECT_EQ(&attr, c.attribute.Get());
    };
    std::string animationName;
    CharacterLinks::Of(engine.world).presentation.AnimationInit = [&](HeroCharacter& c) {
        animationName = c.AnimationName;
    };
    // The value 99 is a marker. If the hero took its number from the monster counter, the Unique
    // check below would see 99 instead of 0.
    CharacterLinks::Of(engine.world).level.GetMonsterUnique = [] { return int64_t{99}; };

    HeroCharacter* hero = SpawnHero();
    EXPECT_EQ(hero->RoleID, 1);
    EXPECT_EQ(hero->Unique, 0);
    EXPECT_EQ(hero->Level, 1);
    EXPECT_EQ(HeroCharacter::Hero(), hero);
    EXPECT_NE(hero->gameObject().GetComponent<DetectionCtrl>(), nullptr);
    EXPECT_NE(hero->gameObject().GetComponent<HeroMovement>(), nullptr);
    ASSERT_NE(hero->Health(), nullptr);
    EXPECT_EQ(hero->Health()->_max, 100);
    EXPECT_TRUE(hero->Health()->bRun);
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(attachmentSeen, hero->transform().Find("Model/WeaponAttachment"));
    EXPECT_EQ(animationName, "Player_Tinker_anim");
    // The bar follows the health.
    hero->Health()->OnDamage(*hero, 25, false, 1);
    // 25 damage out of 100 leaves 75, so the bar shows 75 / 100 = 0.75 of its width.
    EXPECT_FLOAT_EQ(hero->transform().Find("BloodBar")->gameObject().GetComponent<BloodBar>()->Width(),
                    0.75f);
    // StopMovement and Forwarding reach the movement component.
    hero->StopMovement(true);
    EXPECT_TRUE(hero->Movement()->Stop);
    hero->Forwarding(true);
    EXPECT_TRUE(hero->Movement()->IsForwarding());
}

TEST_F(CharacterWorld, InitWiresMonstersFromTheirRow) {
    // The three rows cover the branches of Init: monster type 1 with a full set of three
    // distances, type 0 with only two, and type 2 with MovAI 2, whose value string is handed over
    // unparsed.
    tables.Set("Monster", R"({"Data": [
      {"ID": 1, "MonsterID": 1, "MonsterType": 1, "Prefab": "Slime", "MovAI": 1, "MovAIValue": "20000|40000|60000", "Hp": 50, "Mov": 10000},
      {"ID": 2, "MonsterID": 2, "MonsterType": 0, "Prefab": "Rat", "MovAI": 1, "MovAIValue": "20000|40000", "Hp": 10, "Mov": 10000},
      {"ID": 3, "MonsterID": 3, "MonsterType": 2, "Prefab": "Puff", "MovAI": 2, "MovAIValue": "1000|3000|20000|50000", "Hp": 10}]})");
    LoadTables();
    // The counter is raised before it is returned, so the first monster gets 1. The numbers 1, 2,
    // 3 below therefore also show that each spawn asks exactly once.
    int64_t counter = 0;
    CharacterLinks::Of(engine.world).level.GetMonsterUnique = [&] { return ++counter; };
    std::vector<std::string> animations;
    CharacterLinks::Of(engine.world).presentation.AnimationInit = [&](HeroCharacter& c) {
        animations.push_back(c.AnimationName);
    };

    HeroCharacter* slime = SpawnMonster(1);
    HeroCharacter* rat = SpawnMonster(2);
    HeroCharacter* puff = SpawnMonster(3);
    EXPECT_EQ(slime->Unique, 1);
    EXPECT_EQ(rat->Unique, 2);
    EXPECT_EQ(puff->Unique, 3);
    // Only a hero sets the static Hero(). Three monsters in the world leave it null, and they get
    // no DetectionCtrl either.
    EXPECT_EQ(HeroCharacter::Hero(), nullptr);
    EXPECT_EQ(slime->gameObject().GetComponent<DetectionCtrl>(), nullptr);
    EXPECT_EQ(animations,
              (std::vector<std::string>{"Monster_Slime_anim", "Monster_Rat_anim", "Monster_Puff_anim"}));

    // NearCheck on the "Model" node, owned by the monster.
    NearCheck* near = slime->Model()->GetComponent<NearCheck>();
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->_owner.Get(), slime);

    // AI distances from MovAIValue; fewer than three parts give zeros; MovAI 2 wanders.
    auto* ai = slime->gameObject().GetComponent<HeroAIMoveController>();
    // The parts of MovAIValue are in ten-thousandths: "20000|40000|60000" gives 2, 4 and 6, in the
    // order near, stop, far.
    EXPECT_FLOAT_EQ(ai->NearDis, 2);
    EXPECT_FLOAT_EQ(ai->StopDis, 4);
    EXPECT_FLOAT_EQ(ai->FarDis, 6);
    auto* ratAi = rat->gameObject().GetComponent<HeroAIMoveController>();
    EXPECT_EQ(ratAi->NearDis + ratAi->StopDis + ratAi->FarDis, 0);
    EXPECT_EQ(ratAi->AI_Type, 1);
    auto* puffAi = puff->gameObject().GetComponent<HeroAIMoveController>();
    EXPECT_EQ(puffAi->AI_Type, 2);
    EXPECT_EQ(puffAi->param, "1000|3000|20000|50000");
    // Init binds this callback only for a wandering monster. Code that calls it must therefore
    // allow for an empty function on the others.
    EXPECT_TRUE(static_cast<bool>(puff->RefreshRandomMove));
    EXPECT_FALSE(static_cast<bool>(slime->RefreshRandomMove));

    // Monster types 1 and 2 have a bar (on the first child of "BloodBar"); others none.
    auto barOf = [](HeroCharacter* c) {
        return c->transform().Find("BloodBar/Bar")->gameObject().GetComponent<BloodBar>();
    };
    slime->Health()->OnDamage(*slime, 25, false, 1);
    EXPECT_FLOAT_EQ(barOf(slime)->Width(), 0.5f);
    puff->Health()->OnDamage(*puff, 5, false, 1);
    EXPECT_FLOAT_EQ(barOf(puff)->Width(), 0.5f);
    rat->Health()->OnDamage(*rat, 5, false, 1);
    // The rat has 10 health and loses 5, so a connected bar would read 0.5 here. It stays at 1
    // although the bar node and its component exist.
    EXPECT_FLOAT_EQ(barOf(rat)->Width(), 1.0f);  // untouched
}

// --- Passives and support buffs -------------------------------------------------------------

class PassiveTest : public CharacterWorld {
protected:
    void SetUp() override {
        // A buff Value reads as effect and amount, joined by an underscore. In the tests below
        // "0_10" adds 10 maximum health, "200_3" adds 3 attack per stack, "4_2" adds 2 armor, and
        // "102_5000" raises the move speed by 5000 / 10000, that is by half.
        tables.Set("Buff", R"({"Data": [
          {"ID": 1101, "MaxStack": 1, "Value": "0_10", "Time": -1},
          {"ID": 1102, "MaxStack": 9, "Value": "200_3", "Time": -1},
          {"ID": 2011, "MaxStack": 1, "Value": "4_2", "Time": -1},
          {"ID": 2021, "MaxStack": 1, "Value": "102_5000", "Time": -1}]})");
        // Passive 806 points at buff 777, which the Buff table above does not contain. Passives
        // 801 to 805 share buff 1101, so holding several of them does not add up while its
        // MaxStack is 1.
        tables.Set("Passive", R"({"Data": [
          {"ID": 1, "PassiveID": 801, "Buff": 1101}, {"ID": 2, "PassiveID": 802, "Buff": 1101},
          {"ID": 3, "PassiveID": 803, "Buff": 1101}, {"ID": 4, "PassiveID": 804, "Buff": 1101},
          {"ID": 5, "PassiveID": 805, "Buff": 1101}, {"ID": 6, "PassiveID": 806, "Buff": 777}]})");
        tables.Set("Weapon_Passive_Upgrade", R"({"Data": [{"ID": 7, "Buff": 1102}, {"ID": 9, "Buff": 0}]})");
        tables.Set("Support", R"({"Data": [
          {"ID": 1, "SupportID": 1, "Lv": 0, "Buff": 0}, {"ID": 2, "SupportID": 1, "Lv": 1, "Buff": 2011},
          {"ID": 3, "SupportID": 2, "Lv": 1, "Buff": 2021}]})");
        LoadTables();
        // The hero is spawned last, after the rows are loaded. Links that a test binds in its own
        // body therefore come too late for this hero's Init.
        hero = SpawnHero();
    }
    HeroCharacter* hero = nullptr;
};

TEST_F(PassiveTest, AtMostFourPassivesEachWithItsBuff) {
    EXPECT_TRUE(hero->AddPassive(801));
    // The base maximum of 100 plus 10 from buff 1101.
    EXPECT_EQ(hero->attribute->RealMaxHp, 110);
    EXPECT_FALSE(hero->AddPassive(801));  // already held
    EXPECT_TRUE(hero->AddPassive(802));   // stacks the unique buff 1101? MaxStack 1: no change
    EXPECT_TRUE(hero->AddPassive(803));
    EXPECT_TRUE(hero->AddPassive(804));
    EXPECT_EQ(hero->PassiveCount(), 4);
    // Passive 805 has a row and a valid buff and is not held yet, so the limit of four is the only
    // reason for the refusal. The refused passive leaves no trace: the count stays 4 and
    // GetPassives answers null.
    EXPECT_FALSE(hero->AddPassive(805));  // a fifth
    EXPECT_EQ(hero->PassiveCount(), 4);
    EXPECT_EQ(hero->GetPassives(805), nullptr);
}

TEST_F(PassiveTest, APassiveWhoseBuffIsMissingIsHeldAnyway) {
    // A false answer does not mean that the passive was refused. Here it says that no buff was
    // applied, while the passive still takes one of the four places.
    EXPECT_FALSE(hero->AddPassive(806));
    EXPECT_EQ(hero->PassiveCount(), 1);
    ASSERT_NE(hero->GetPassives(806), nullptr);
    // Held without upgrades gives an empty map, not held gives null. Callers must keep the two
    // apart.
    EXPECT_TRUE(hero->GetPassives(806)->empty());
    EXPECT_FALSE(hero->AddPassive(999));  // no Passive row at all: held, false
    EXPECT_EQ(hero->PassiveCount(), 2);
}

TEST_F(PassiveTest, UpgradeEntriesCountAndApplyTheirBuff) {
    // The level is the sum of the entry counts, not the number of different entries. A passive
    // that is not held has level 0, and after the calls below entry 7 counts 2 and entry 9 counts
    // 1, which gives 3.
    EXPECT_EQ(hero->PassiveLevel(801), 0);
    // Never added: the entry map is created without a limit check, and the passive is then held.
    hero->UpgradePassive(801, 7);
    hero->UpgradePassive(801, 7);
    hero->UpgradePassive(801, 9);
    EXPECT_EQ(hero->PassiveLevel(801), 3);
    EXPECT_EQ(hero->PassiveCount(), 1);
    // The upgrades have already made the passive held, so AddPassive refuses it and its base buff
    // 1101 is not applied. That is why the buff list below holds a single buff.
    EXPECT_FALSE(hero->AddPassive(801));
    const auto* entries = hero->GetPassives(801);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(*entries, (HeroCharacter::PassiveEntries{{7, 2}, {9, 1}}));
    // The same list object is answered each time, so a caller holding the reference looks at the
    // character's own data and not at a snapshot.
    EXPECT_EQ(&hero->GetPassiveList(), &hero->GetPassiveList());
    EXPECT_EQ(hero->GetPassiveList().size(), 1u);
    // Entry 7's buff stacks twice (ENTRY source); entry 9 names no buff.
    EXPECT_EQ(hero->attribute->RealAtk, 10 + 6);
    ASSERT_EQ(hero->buffs->buffList.size(), 1u);
    EXPECT_EQ(hero->buffs->buffList[0]->source, BuffSourceEnum::ENTRY);
}

TEST_F(PassiveTest, SupportLevelsBecomeSupportBuffs) {
    // Each pair is a support and its level. The hero already exists, so the levels take effect
    // through the explicit SetSupportBuff call below.
    CharacterLinks::Of(engine.world).record.SupportLevels = [] {
        return std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {3, 4}, {1, 0}};
    };
    hero->SetSupportBuff();
    // Support 3 has no row and level 0 of support 1 names no buff: both skipped.
    ASSERT_EQ(hero->buffs->buffList.size(), 2u);
    // The buffs keep the order of the pairs: (1, 1) leads to 2011 and (2, 1) to 2021. The skipped
    // pairs leave no gaps.
    EXPECT_EQ(hero->buffs->buffList[0]->ID, 2011);
    EXPECT_EQ(hero->buffs->buffList[1]->ID, 2021);
    EXPECT_EQ(hero->buffs->buffList[0]->source, BuffSourceEnum::SUPPORT);
    EXPECT_EQ(hero->attribute->RealArmor, 2);
    // The base speed of 3 raised by half gives 4.5.
    EXPECT_FLOAT_EQ(hero->attribute->RealMoveSpeed, 4.5f);
}

// --- Pick-ups -------------------------------------------------------------------------------------

TEST_F(CharacterWorld, GoldPickUpAddsBattleGoldAndRaisesRefreshGold) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    int64_t gold = 0;
    std::vector<std::string> sounds;
    CharacterLinks::Of(engine.world).record.AddBattleGold = [&](int64_t amount) { gold += amount; };
    CharacterLinks::Of(engine.world).presentation.PlaySound = [&](const std::string& s) {
        sounds.push_back(s);
    };
    // The gold must be in the record when the event is heard.
    int64_t goldWhenRaised = -1;
    Subscription sub = engine.events.Subscribe<HeroGameEvents>([&](const HeroGameEvents& e) {
        // The handler copies the gold at the moment of the event. If PickUp raised the event
        // before adding, the second event would leave 5 here and not 10.
        if (e.EventType == HeroGameEventTypes::RefreshGold) goldWhenRaised = gold;
    });
    EventCounter refresh(engine.events, HeroGameEventTypes::RefreshGold);

    BattleReward coin;
    coin.ID = 1001;
    coin.Type = 1;
    coin.Parameter = 5;
    hero->PickUp(coin);
    // The same reward object is picked up twice on purpose. PickUp does not remember it, so it
    // counts again: 5 + 5 = 10, with one event and one sound each time.
    hero->PickUp(coin);
    EXPECT_EQ(gold, 10);
    EXPECT_EQ(refresh.count, 2);
    EXPECT_EQ(goldWhenRaised, 10);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SE_Battle_Pick up Crystal", "SE_Battle_Pick up Crystal"}));

    // Another type does nothing.
    BattleReward other;
    other.Type = 3;
    // A large amount, so that a type wrongly treated as gold would show at once in the sum.
    other.Parameter = 50;
    hero->PickUp(other);
    EXPECT_EQ(gold, 10);
    EXPECT_EQ(refresh.count, 2);
}

TEST_F(CharacterWorld, RestorePickUpHealsUpToTheMaximum) {
    tables.Set("Buff", R"({"Data": [{"ID": 1, "MaxStack": 1, "Value": "3_5", "Time": -1}]})");
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    std::vector<std::string> sounds;
    CharacterLinks::Of(engine.world).presentation.PlaySound = [&](const std::string& s) {
        sounds.push_back(s);
    };
    // The buff is applied straight from its row, without a passive. Its 5 points of RealHpRestore
    // are added on top of every restore pick-up below.
    hero->buffs->ApplyRow(*data->GetBuffConfig(1), BuffSourceEnum::PASSIVE);
    EXPECT_EQ(hero->attribute->RealHpRestore, 5);
    BattleReward restore;
    restore.Type = 2;
    restore.Parameter = 30;

    hero->Health()->OnDamage(*hero, 50, false, 1);
    hero->PickUp(restore);
    EXPECT_EQ(hero->Health()->_cur, 85);  // 50 + 30 + 5
    hero->PickUp(restore);
    // 85 + 30 + 5 would be 120, and the heal stops at the maximum of 100.
    EXPECT_EQ(hero->Health()->_cur, 100);
    // The attribute carries its own copy of the current health, which has to follow the health
    // component after each change.
    EXPECT_EQ(hero->attribute->CurrentHp, 100);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SE_Battle_Pick up Item", "SE_Battle_Pick up Item"}));
}

// --- Moving, dashing, knock-back ---------------------------------------------------------------

TEST_F(CharacterWorld, TheFirstStepInPrepareStartsTheWaveBeforeMoving) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    // The fake level reads this local by reference. The event handler below switches it to
    // Running, and without that switch the second SetMove would still see Prepare and start the
    // wave again.
    LevelStates state = LevelStates::Prepare;
    std::vector<std::string> order;
    CharacterLinks::Of(engine.world).level.CurrentLevelState = [&] { return state; };
    CharacterLinks::Of(engine.world).level.RemovePrepareUI = [&] { order.push_back("remove"); };
    Subscription sub = engine.events.Subscribe<HeroGameEvents>([&](const HeroGameEvents& e) {
        if (e.EventType == HeroGameEventTypes::ToNextWave) {
            // The position is recorded inside the event. An x of 0 proves that the wave starts
            // before the step is taken; a step taken first would give 0.05.
            order.push_back("wave@" + std::to_string(hero->transform().position().x));
            state = LevelStates::Running;
        }
    });
    // SetMove is called outside a frame, so the length of its step comes from the frame run here:
    // speed 3 times 1/60 s is 0.05.
    engine.Frame(kStep);
    hero->ChangeState(HeroCharacterState::WALKING);
    hero->SetMove({0, 0}, {10, 0});
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "remove");
    EXPECT_EQ(order[1], "wave@0.000000");
    EXPECT_NEAR(hero->transform().position().x, 3.0f / 60, 1e-5);
    hero->SetMove({0, 0}, {10, 0});
    EXPECT_EQ(order.size(), 2u);  // once
    // The second step continues from where the character stands, 0.05 to 0.1. The first argument
    // is the start of the segment and does not put the character back there.
    EXPECT_NEAR(hero->transform().position().x, 6.0f / 60, 1e-5);
}

TEST_F(CharacterWorld, SetMoveWalksAtTheRealSpeedOnlyInMovingStates) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    engine.Frame(kStep);
    struct Case {
        HeroCharacterState state;
        bool moves;
    };
    for (Case c : {Case{HeroCharacterState::IDLE, false}, Case{HeroCharacterState::DEATH, false},
                   Case{HeroCharacterState::WALKING, true}, Case{HeroCharacterState::PREPARE_SKILL, true},
                   Case{HeroCharacterState::USE_SKILL, true}}) {
        // Each case starts again from the origin, so its displacement is not mixed with that of
        // the case before.
        hero->transform().SetPosition({0, 0, 0});
        // The state is written directly and not through ChangeState, so the cases depend on
        // nothing but the value that SetMove reads.
        hero->State = c.state;
        hero->SetMove({0, 0}, {0, 10});
        EXPECT_NEAR(hero->transform().position().y, c.moves ? 0.05f : 0.0f, 1e-5)
            << static_cast<int>(c.state);
    }
    // Never past the end; z back to 0.
    hero->State = HeroCharacterState::WALKING;
    // Only 0.01 is left to the end while a full step is 0.05, which would overshoot to 1.04. The
    // step is cut so that it lands exactly on the end, hence the exact comparison.
    hero->transform().SetPosition({0, 0.99f, 3});
    hero->SetMove({0, 0}, {0, 1});
    EXPECT_EQ(hero->transform().position(), Vec3(0, 1, 0));
    // A move speed of 0 does nothing.
    hero->attribute->RealMoveSpeed = 0;
    hero->transform().SetPosition({0, 0, 0});
    hero->SetMove({0, 0}, {0, 10});
    EXPECT_EQ(hero->transform().position(), Vec3(0, 0, 0));
}

TEST_F(CharacterWorld, DashStopsAtTheFirstRejectedStep) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    // Everything from x = 1 onwards is refused. The end point below lies far behind that border,
    // so only a refused step can end this dash.
    CharacterLinks::Of(engine.world).level.IsValidePosition = [](Vec3 p) { return p.x < 1.0f; };
    HeroMovement* movement = hero->Movement();
    hero->_forward_speed = 12;  // 0.2 a frame
    hero->_forward_endPos = {5, 0};
    hero->StartForward();
    // Both calls are needed: StartForward begins the dash on the character, and Forwarding passes
    // the flag on to the movement component. The end of the dash has to clear both, as checked
    // below.
    hero->Forwarding(true);
    EXPECT_TRUE(hero->Dashing());
    // The trigger on the model is off for the length of the dash. Whatever ends the dash must
    // switch it on again, both at a border and at the end point.
    EXPECT_FALSE(hero->ModelTriggerEnabled());
    movement->Set({1, 0}, {5, 0});
    int frames = 0;
    // The frame limit keeps a dash that never ends from hanging the test run.
    while (hero->Dashing() && frames < 60) {
        engine.Frame(kStep);
        ++frames;
    }
    EXPECT_FALSE(hero->Dashing());
    EXPECT_LT(hero->transform().position().x, 1.0f);
    // Steps of 0.2 lead to 0.8, and the next one lands at about 1, on the border. The wide range
    // leaves room for rounding without accepting a dash that stopped a step too early.
    EXPECT_GT(hero->transform().position().x, 0.7f);
    EXPECT_TRUE(hero->ModelTriggerEnabled());
    EXPECT_FALSE(movement->IsForwarding());
    EXPECT_EQ(hero->State, HeroCharacterState::WALKING);
}

TEST_F(CharacterWorld, DashEndsExactlyOnItsEndPoint) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    hero->_forward_speed = 12;
    // The way is about 1.16 long, which is no multiple of the 0.2 step. Five steps cover 1.0, and
    // the sixth must be shortened to hit the point exactly.
    hero->_forward_endPos = {1.05f, 0.5f};
    hero->StartForward();
    hero->Forwarding(true);
    // The movement component is aimed at (1, 0), not at the dash's end point. The final position
    // shows that the dash follows _forward_endPos.
    hero->Movement()->Set({1, 0}, {1, 0});
    for (int i = 0; i < 60 && hero->Dashing(); ++i) engine.Frame(kStep);
    EXPECT_FALSE(hero->Dashing());
    EXPECT_EQ(hero->transform().position(), Vec3(1.05f, 0.5f, 0));
    EXPECT_TRUE(hero->ModelTriggerEnabled());
}

TEST_F(CharacterWorld, KnockBackHasACooldownAndStopsMovement) {
    LoadTables();
    HeroCharacter* slime = SpawnMonster(2, {1, 0});
    engine.Frame(kStep);
    slime->BeatBack({0, 0, 0}, 4);  // 9 units per second for 0.08 s
    EXPECT_TRUE(slime->BeatingBack());
    EXPECT_TRUE(slime->Movement()->Stop);
    float x = slime->transform().position().x;
    engine.Frame(kStep);
    // The push goes away from the given source: the source is at x = 0 and the monster at x = 1,
    // so x grows by 9 / 60 = 0.15 in a frame.
    EXPECT_NEAR(slime->transform().position().x - x, 9.0f / 60, 1e-4);
    // This source is on the other side and would push towards smaller x. The end position checked
    // below would expose it if it were accepted.
    slime->BeatBack({5, 0, 0}, 4);  // within the cool-down: ignored
    // Starts at 1 because one frame of the knock-back has already run above.
    int frames = 1;
    while (slime->BeatingBack() && frames < 30) {
        engine.Frame(kStep);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // 5 frames reach 0.08 s
    // Each frame moves by a full step, the last one included: 5 times 0.15 is 0.75, slightly more
    // than 9 × 0.08 = 0.72.
    EXPECT_NEAR(slime->transform().position().x, 1 + 5 * 9.0f / 60, 1e-4);
    EXPECT_FALSE(slime->Movement()->Stop);

    // A negative strength: no displacement, a one-frame pause, and the cool-down starts.
    RunFor(0.2);
    slime->BeatBack({0, 0, 0}, -3);
    EXPECT_TRUE(slime->Movement()->Stop);
    Vec3 at = slime->transform().position();
    engine.Frame(kStep);
    EXPECT_EQ(slime->transform().position(), at);
    EXPECT_FALSE(slime->BeatingBack());
    EXPECT_FALSE(slime->Movement()->Stop);
    // The pause is over but the cool-down is not. The two are separate, so a character that moves
    // again may still refuse a push.
    slime->BeatBack({0, 0, 0}, 4);
    EXPECT_FALSE(slime->BeatingBack());  // 1/60 s after the last one
    RunFor(0.1);
    // About 0.117 s after the negative one, which is past the default cool-down.
    slime->BeatBack({0, 0, 0}, 4);
    EXPECT_TRUE(slime->BeatingBack());

    // A dead monster is not pushed.
    slime->Health()->ProcessDeath(false);
    at = slime->transform().position();
    Frames(3);
    EXPECT_EQ(slime->transform().position(), at);
}

TEST_F(CharacterWorld, BeatBackCooldownComesFromTheConstants) {
    LoadTables();
    // Set before the first knock-back, so both waits below are measured against 0.5 s.
    constants->BEAT_BACK_COOLDOWN = 0.5f;
    HeroCharacter* slime = SpawnMonster(2, {1, 0});
    engine.Frame(kStep);
    slime->BeatBack({0, 0, 0}, 0);
    RunFor(0.3);
    // At 0.3 s this one is refused, and a refusal does not restart the cool-down. Otherwise the
    // call at 0.55 s would come only 0.25 s after it and be refused as well.
    slime->BeatBack({0, 0, 0}, 0);
    EXPECT_FALSE(slime->BeatingBack());
    RunFor(0.25);
    slime->BeatBack({0, 0, 0}, 0);
    // A strength of 0 still counts as a knock-back once it is accepted.
    EXPECT_TRUE(slime->BeatingBack());
}

// --- Flashes ----------------------------------------------------------------------------------------

class FlashTest : public CharacterWorld {
protected:
    void SetUp() override {
        LoadTables();
        hero = SpawnHero();
        sprite = hero->Model()->GetComponent<SpriteRenderer>();
    }
    // The hurt glow seen after each of `n` frames.
    std::vector<float> Run(int n, bool ready = false) {
        std::vector<float> seen;
        for (int i = 0; i < n; ++i) {
            // The frame runs before the reading, so element 0 is the glow after the first frame
            // and not the state at the call.
            engine.Frame(kStep);
            float v =
                ready ? hero->ModelMaterial().GlowIntensityReady : hero->ModelMaterial().GlowIntensityHurt;
            // The glow is held in two places, the character's material values and the sprite
            // renderer. They must agree after each frame, since only checking one would miss a
            // value that was not passed on.
            EXPECT_EQ(v, sprite->GetMaterialFloat(ready ? kGlowIntensityReady : kGlowIntensityHurt));
            seen.push_back(v);
        }
        return seen;
    }
    static int CountOn(const std::vector<float>& v) {
        int n = 0;
        for (float f : v) n += f != 0;
        return n;
    }
    HeroCharacter* hero = nullptr;
    SpriteRenderer* sprite = nullptr;
};

TEST_F(FlashTest, HurtFlashShowsTenFramesThenClears) {
    hero->ShareRed();
    std::vector<float> seen = Run(14);
    // The four frames after the ten of glow show that it stays off and does not blink again.
    std::vector<float> expected(14, 0);
    for (int i = 0; i < 10; ++i) expected[static_cast<size_t>(i)] = 10;
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(hero->ShareRedRunning());
}

TEST_F(FlashTest, RestartDuringTheGlowInvertsIt) {
    hero->ShareRed();
    Run(3);  // glow on
    // A restart toggles the glow instead of setting it. It is on at this moment, so the new run
    // begins with the dark phase.
    hero->ShareRed();
    std::vector<float> seen = Run(13);
    // Off for ten frames, on for one, then cleared.
    std::vector<float> expected(13, 0);
    expected[10] = 10;
    EXPECT_EQ(seen, expected);
}

TEST_F(FlashTest, FrameCountsComeFromTheConstants) {
    // The first constant counts the toggles and the second the frames between them. With 4 and 3
    // the toggles fall at frames 0, 3, 6 and 9, and the last of them ends the flash.
    constants->SHARE_RED_FRAME = 4;
    constants->SHARE_RED_CHANGE_FRAME = 3;
    hero->ShareRed();
    std::vector<float> seen = Run(14);
    // on 3, off 3, on 3, off (toggle 4) and done
    EXPECT_EQ(seen, (std::vector<float>{10, 10, 10, 0, 0, 0, 10, 10, 10, 0, 0, 0, 0, 0}));
}

TEST_F(FlashTest, ReadyGlowStartsWithTheSkillAndStopsAtOnce) {
    hero->SetShareYellow(true);
    EXPECT_TRUE(hero->ShareYellow());
    std::vector<float> seen = Run(5, true);
    EXPECT_EQ(CountOn(seen), 5);
    hero->SetShareYellow(false);
    // Read before another frame runs, so SetShareYellow itself must clear the value in both places
    // and not leave it to the next update.
    EXPECT_EQ(hero->ModelMaterial().GlowIntensityReady, 0);
    EXPECT_EQ(sprite->GetMaterialFloat(kGlowIntensityReady), 0);
    // Twelve more frames make sure that no pending toggle switches the glow on again.
    EXPECT_EQ(CountOn(Run(12, true)), 0);
    EXPECT_EQ(hero->ModelMaterial().GlowIntensityHurt, 0);
}

TEST_F(CharacterWorld, StateChangesReachTheAnimationAndTheWanderer) {
    LoadTables();
    HeroCharacter* puff = SpawnMonster(3);
    std::vector<HeroCharacterState> seen;
    // Bound after the spawn, so the list holds only the changes made below. The handler reads
    // c.State, so the new state must already be stored when the animation is told.
    CharacterLinks::Of(engine.world).presentation.AnimationExcute = [&](HeroCharacter& c) {
        seen.push_back(c.State);
    };
    int refreshed = 0;
    // Takes the place of the callback on the character, so the test can count the calls that
    // ChangeState makes.
    puff->RefreshRandomMove = [&] { ++refreshed; };
    puff->ChangeState(HeroCharacterState::IDLE);  // unchanged: nothing
    puff->ChangeState(HeroCharacterState::WALKING);
    puff->ChangeState(HeroCharacterState::IDLE);
    puff->ChangeState(HeroCharacterState::DEATH);
    EXPECT_EQ(seen, (std::vector<HeroCharacterState>{HeroCharacterState::WALKING, HeroCharacterState::IDLE,
                                                     HeroCharacterState::DEATH}));
    // The animation hears all three changes, the wanderer just one of them.
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
}  // namespace cb
