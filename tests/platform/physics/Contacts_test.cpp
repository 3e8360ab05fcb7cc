#include <algorithm>
#include <random>

#include "PhysicsFixture.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsSettings.h"
#include "support/TempDir.h"

namespace cb::test {
namespace {

using Contacts = PhysicsTest;

// A bullet flies through a target, 0.1 units per frame: Enter on the first frame the two touch,
// Stay on every frame after while they overlap, Exit on the first frame apart. Both objects hear
// each message, the lower id (the bullet, made first) first.
TEST_F(Contacts, EnterStayExitAsAShapeMovesThrough) {
    CircleCollider2D* bullet = Circle("Bullet", {-1.95f, 0}, 0.2f, true);
    CircleCollider2D* target = Circle("Target", {0, 0}, 0.5f, false);
    Lines all;
    int enterFrame = -1, exitFrame = -1, stays = 0;
    for (int k = 0; k <= 40; ++k) {
        bullet->transform().SetPosition({-1.95f + 0.1f * static_cast<float>(k), 0, 0});
        Lines lines = FrameLines();
        if (lines.empty()) continue;
        if (lines == Lines{"Bullet enter Target", "Target enter Bullet"}) {
            EXPECT_EQ(enterFrame, -1);
            enterFrame = k;
            EXPECT_TRUE(bullet->IsTouching(*target));
            EXPECT_EQ(physics.ContactCount(), 1u);
        } else if (lines == Lines{"Bullet stay Target", "Target stay Bullet"}) {
            ++stays;
        } else if (lines == Lines{"Bullet exit Target", "Target exit Bullet"}) {
            EXPECT_EQ(exitFrame, -1);
            exitFrame = k;
            EXPECT_FALSE(bullet->IsTouching(*target));
            EXPECT_EQ(physics.ContactCount(), 0u);
        } else {
            ADD_FAILURE() << "frame " << k << " unexpected: " << ::testing::PrintToString(lines);
        }
    }
    // The centres are 0.7 apart or less from x = -0.65 (frame 13) to x = 0.65 (frame 26).
    EXPECT_EQ(enterFrame, 13);
    EXPECT_EQ(stays, 13);
    EXPECT_EQ(exitFrame, 27);
}

TEST_F(Contacts, ShapesThatStartOverlappingEnterOnTheFirstStepAndStayWhileStill) {
    Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    EXPECT_TRUE(journal.lines.empty()) << "nothing is reported before a step";
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FrameLines(), (Lines{"A stay B", "B stay A"}));
    EXPECT_EQ(physics.lastStep().overlapTests, 0u) << "still shapes are not tested again";
}

TEST_F(Contacts, PausedTimeRunsNoPhysicsStep) {
    Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    engine.clock.SetTimeScale(0);
    EXPECT_TRUE(FrameLines().empty());
    engine.clock.SetTimeScale(1);
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A"}));
}

TEST_F(Contacts, EveryComponentOfBothObjectsHearsIncludingDisabledOnes) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.2f, 0}, 0.5f);
    ContactRecorder* second = Record(&a->gameObject());
    second->SetEnabled(false);
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "A enter B", "B enter A"}));
}

struct TriggerCase {
    bool aTrigger, bTrigger, reports;
};

TEST_F(Contacts, AtLeastOneOfThePairMustBeATrigger) {
    const TriggerCase cases[] = {
        {true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    float y = 0;
    std::vector<std::pair<TriggerCase, CircleCollider2D*>> made;
    for (const auto& tc : cases) {
        CircleCollider2D* a = Circle("A", {0, y}, 0.5f, tc.aTrigger);
        CircleCollider2D* b = Circle("B", {0.5f, y}, 0.5f, tc.bTrigger);
        made.emplace_back(tc, a);
        (void)b;
        y += 10;
    }
    Frame();
    for (auto& [tc, a] : made)
        EXPECT_EQ(a->ContactCount(), tc.reports ? 1u : 0u)
            << "triggers " << tc.aTrigger << "/" << tc.bTrigger;

    // Two plain shapes start reporting once one of them becomes a trigger, and stop when it stops.
    CircleCollider2D* plain = made.back().second;
    journal.Take();
    plain->isTrigger = true;
    Frame();
    EXPECT_EQ(plain->ContactCount(), 1u);
    plain->isTrigger = false;
    Frame();
    EXPECT_EQ(plain->ContactCount(), 0u);
}

TEST_F(Contacts, ShapesOnOneObjectOrOneBodyNeverMeet) {
    // Two shapes on one object.
    GameObject* one = Object("One", {0, 0});
    one->AddComponent<CircleCollider2D>()->isTrigger = true;
    one->AddComponent<CircleCollider2D>()->isTrigger = true;
    Record(one);
    // Two child objects of one body.
    GameObject* body = Object("Body", {10, 0});
    body->AddComponent<Rigidbody2D>();
    for (const char* name : {"Left", "Right"}) {
        GameObject* child = engine.world.CreateObject(name, &body->transform());
        child->AddComponent<CircleCollider2D>()->isTrigger = true;
        Record(child);
    }
    // The same two children without a body do meet.
    GameObject* loose = Object("Loose", {20, 0});
    for (const char* name : {"L", "R"}) {
        GameObject* child = engine.world.CreateObject(name, &loose->transform());
        child->AddComponent<CircleCollider2D>()->isTrigger = true;
        Record(child);
    }
    EXPECT_EQ(FrameLines(), (Lines{"L enter R", "R enter L"}));
}

// A body holds the shapes of its whole subtree, at any depth; a shape of another tree that sits
// on them meets both.
TEST_F(Contacts, ShapesAtDifferentDepthsUnderOneBodyNeverMeetButAnotherTreeMeetsThem) {
    GameObject* body = Object("Body", {0, 0});
    body->AddComponent<Rigidbody2D>();
    GameObject* near = engine.world.CreateObject("Near", &body->transform());
    GameObject* mid = engine.world.CreateObject("Mid", &body->transform());
    GameObject* deep = engine.world.CreateObject("Deep", &mid->transform());
    GameObject* other = Object("Other", {0.2f, 0});
    for (GameObject* go : {near, deep, other}) {
        go->AddComponent<CircleCollider2D>()->isTrigger = true;
        Record(go);
    }
    EXPECT_EQ(FrameLines(),
              (Lines{"Near enter Other", "Other enter Near", "Deep enter Other", "Other enter Deep"}));
}

// The shipped layer matrix decides which layers meet.
TEST_F(Contacts, TheShippedLayerMatrixFiltersPairs) {
    PhysicsSettings settings;
    std::string error;
    ASSERT_TRUE(PhysicsSettings::Parse(ReadFile(std::string(CB_SOURCE_DIR) + "/content/settings.json"),
                                       settings, error))
        << error;
    settings.Apply(physics);
    struct Case {
        const char* a;
        const char* b;
        bool meet;
    };
    const Case cases[] = {
        {"Player", "Enemy", true},
        {"Enemy", "PlayerProjectile", true},
        {"Player", "EnemyProjectile", true},
        {"Player", "PlayerProjectile", true},  // a hero bullet may heal the hero
        {"Item", "Player", true},
        {"Item", "Sensor", true},
        {"UI", "UI", true},
        {"Enemy", "Enemy", false},
        {"Enemy", "EnemyProjectile", false},
        {"PlayerProjectile", "PlayerProjectile", false},
        {"PlayerProjectile", "EnemyProjectile", false},
        {"Enemy", "Item", false},
        {"Sensor", "Player", false},
        {"Sensor", "Enemy", false},
        {"UI", "Player", false},
    };
    std::vector<std::pair<const Case*, CircleCollider2D*>> made;
    float y = 0;
    for (const Case& c : cases) {
        int la = Layers::NameToLayer(c.a), lb = Layers::NameToLayer(c.b);
        ASSERT_GE(la, 0) << c.a;
        ASSERT_GE(lb, 0) << c.b;
        made.emplace_back(&c, Circle(c.a, {0, y}, 0.5f, true, la));
        Circle(c.b, {0.3f, y}, 0.5f, true, lb);
        y += 5;
    }
    Frame();
    for (auto& [c, shape] : made)
        EXPECT_EQ(shape->ContactCount(), c->meet ? 1u : 0u) << c->a << " / " << c->b;
}

TEST_F(Contacts, ChangingALayerMidContactEndsAndRestartsIt) {
    physics.SetCollisionMatrix(CollisionMatrix::None());
    physics.SetLayerCollision(8, 9, true);
    CircleCollider2D* hero = Circle("Hero", {0, 0}, 0.5f, true, 8);
    Circle("Monster", {0.5f, 0}, 0.5f, true, 9);
    EXPECT_EQ(FrameLines(), (Lines{"Hero enter Monster", "Monster enter Hero"}));
    hero->gameObject().layer = 9;
    EXPECT_EQ(FrameLines(), (Lines{"Hero exit Monster", "Monster exit Hero"}));
    EXPECT_TRUE(FrameLines().empty());
    hero->gameObject().layer = 8;
    EXPECT_EQ(FrameLines(), (Lines{"Hero enter Monster", "Monster enter Hero"}));
    // A matrix change is picked up as well.
    physics.SetLayerCollision(8, 9, false);
    EXPECT_EQ(FrameLines(), (Lines{"Hero exit Monster", "Monster exit Hero"}));
}

// ---------------------------------------------------------------------------------------------
// Shapes leaving mid-contact

TEST_F(Contacts, DisablingAShapeSendsExitAtOnceAndEnablingItEntersAgain) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    Frame();
    journal.Take();
    a->SetEnabled(false);
    EXPECT_EQ(journal.Take(), (Lines{"A exit B", "B exit A"})) << "exit goes out when the shape is disabled";
    EXPECT_TRUE(FrameLines().empty());
    a->SetEnabled(true);
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A"}));
}

TEST_F(Contacts, DeactivatingAnObjectSendsExitAtOnce) {
    GameObject* parent = Object("Parent", {0, 0});
    GameObject* child = engine.world.CreateObject("Child", &parent->transform());
    child->AddComponent<CircleCollider2D>()->isTrigger = true;
    Record(child);
    Circle("Other", {0.5f, 0}, 0.5f);
    Frame();
    journal.Take();
    parent->SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"Child exit Other", "Other exit Child"}));
    EXPECT_EQ(physics.ColliderCount(), 1u);
    parent->SetActive(true);
    EXPECT_EQ(FrameLines(), (Lines{"Child enter Other", "Other enter Child"}));
}

TEST_F(Contacts, DestroyingAnObjectSendsExitOnlyToTheOtherSide) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    Frame();
    journal.Take();
    engine.world.Destroy(&a->gameObject());
    EXPECT_EQ(FrameLines(), (Lines{"A stay B", "B stay A", "B exit A"}))
        << "the object lives to the end of the frame; then only B hears the exit";
    EXPECT_TRUE(FrameLines().empty());
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

TEST_F(Contacts, DestroyingOnlyTheShapeComponentSendsExitToBothObjects) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    Frame();
    Frame();
    journal.Take();
    engine.world.Destroy(a);
    EXPECT_EQ(FrameLines(), (Lines{"A stay B", "B stay A", "A exit B", "B exit A"}));
    EXPECT_TRUE(FrameLines().empty());
}

TEST_F(Contacts, ACallbackThatDestroysTheOtherObjectAtTheEndOfTheFrame) {
    CircleCollider2D* bullet = Circle("Bullet", {0, 0}, 0.2f);
    Circle("Victim", {0.3f, 0}, 0.5f);
    bullet->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D& other) {
        engine.world.Destroy(&other.gameObject());
    };
    EXPECT_EQ(FrameLines(), (Lines{"Bullet enter Victim", "Victim enter Bullet", "Bullet exit Victim"}));
    EXPECT_EQ(engine.world.Find("Victim"), nullptr);
    EXPECT_TRUE(FrameLines().empty());
}

// Destroying at once from inside a callback: the victim's own pending messages are dropped, the
// bullet hears the exit, and a later pair in the same step still goes out.
TEST_F(Contacts, ACallbackThatDestroysTheOtherObjectAtOnce) {
    CircleCollider2D* bullet = Circle("Bullet", {0, 0}, 0.2f);
    Circle("Victim", {0.3f, 0}, 0.5f);
    Circle("Bystander", {-0.3f, 0}, 0.3f);
    bullet->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D& other) {
        if (other.gameObject().name == "Victim") engine.world.DestroyImmediate(&other.gameObject());
    };
    EXPECT_EQ(FrameLines(), (Lines{"Bullet enter Victim", "Bullet exit Victim", "Bullet enter Bystander",
                                   "Bystander enter Bullet"}));
    EXPECT_EQ(FrameLines(), (Lines{"Bullet stay Bystander", "Bystander stay Bullet"}));
}

// An object with two listeners: the first destroys the other side at once, so the second hears
// only the Exit, never a message about an object that is gone; the same when the first destroys
// its own object, whose second listener then hears nothing more.
TEST_F(Contacts, AListenerThatDestroysAnObjectAtOnceSilencesTheRestAboutIt) {
    CircleCollider2D* bullet = Circle("Bullet", {0, 0}, 0.2f);
    Record(&bullet->gameObject());
    Circle("Victim", {0.3f, 0}, 0.5f);
    bullet->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D& other) {
        engine.world.DestroyImmediate(&other.gameObject());
    };
    EXPECT_EQ(FrameLines(), (Lines{"Bullet enter Victim", "Bullet exit Victim", "Bullet exit Victim"}));

    CircleCollider2D* mine = Circle("Mine", {10, 0}, 0.2f);
    Record(&mine->gameObject());
    Circle("Walker", {10.3f, 0}, 0.5f);
    mine->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D&) {
        engine.world.DestroyImmediate(&mine->gameObject());
    };
    EXPECT_EQ(FrameLines(), (Lines{"Mine enter Walker"}));  // Walker never heard the Enter
    EXPECT_TRUE(FrameLines().empty());
}

TEST_F(Contacts, ACallbackThatDisablesItsOwnShapeStopsTheRestOfItsMessages) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    Circle("C", {-0.6f, 0}, 0.5f);
    Frame();
    journal.Take();
    a->gameObject().GetComponent<ContactRecorder>()->onStay = [&](Collider2D&) { a->SetEnabled(false); };
    // A hears its first stay (with B), switches its shape off: both pairs end at once, and the
    // stays still due for those pairs are dropped.
    EXPECT_EQ(FrameLines(), (Lines{"A stay B", "A exit B", "B exit A", "A exit C", "C exit A"}));
    EXPECT_TRUE(FrameLines().empty());
}

// A ends the pair while hearing its Enter: B, which never heard the Enter, hears no Exit either.
TEST_F(Contacts, ASideThatNeverHeardTheEnterHearsNoExit) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    CircleCollider2D* b = Circle("B", {0.5f, 0}, 0.5f);
    a->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D&) { b->SetEnabled(false); };
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "A exit B"}));
    EXPECT_TRUE(FrameLines().empty());
    EXPECT_EQ(a->ContactCount(), 0u);
}

TEST_F(Contacts, AShapeAddedByACallbackJoinsFromTheNextStep) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    Circle("B", {0.5f, 0}, 0.5f);
    bool made = false;
    a->gameObject().GetComponent<ContactRecorder>()->onEnter = [&](Collider2D&) {
        if (made) return;
        made = true;
        Circle("New", {0.2f, 0}, 0.5f);
    };
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A"}));
    EXPECT_EQ(FrameLines(),
              (Lines{"A enter New", "New enter A", "B enter New", "New enter B", "A stay B", "B stay A"}));
}

TEST_F(Contacts, GrowingARadiusOrMovingAnOffsetIsPickedUp) {
    CircleCollider2D* range = Circle("Range", {0, 0}, 1.0f);
    Circle("Item", {2.5f, 0}, 0.2f);
    EXPECT_TRUE(FrameLines().empty());
    range->radius = 2.5f;
    EXPECT_EQ(FrameLines(), (Lines{"Range enter Item", "Item enter Range"}));
    range->radius = 1.0f;
    EXPECT_EQ(FrameLines(), (Lines{"Range exit Item", "Item exit Range"}));
    range->offset = {1.5f, 0};
    EXPECT_EQ(FrameLines(), (Lines{"Range enter Item", "Item enter Range"}));
}

// The broad phase stays local: a shape flying steadily across a field of others keeps only its
// neighbours as candidates, and its tree box absorbs most small moves.
TEST_F(Contacts, ASteadilyMovingShapeKeepsOnlyNearbyCandidates) {
    for (int x = 0; x < 25; ++x)
        for (int y = -2; y <= 2; ++y)
            Circle("Post", {2.0f * static_cast<float>(x), 2.0f * static_cast<float>(y)}, 0.3f);
    CircleCollider2D* bullet = Circle("Bullet", {-1, 0.5f}, 0.2f);
    size_t maxCandidates = 0, moves = 0;
    const int frames = 360;
    for (int f = 0; f < frames; ++f) {
        bullet->transform().Translate({0.13f, 0, 0});
        Frame();
        if (f == 0) continue;  // every shape enters the tree on the first step
        maxCandidates = std::max(maxCandidates, physics.lastStep().candidatePairs);
        moves += physics.lastStep().treeMoves;
    }
    journal.Take();
    EXPECT_LE(maxCandidates, 4u);
    EXPECT_LT(moves, static_cast<size_t>(frames) / 2);
    EXPECT_GT(moves, 0u);
}

// A fast shape's tree box reaches several of its steps ahead, so it is re-inserted only every so
// many steps; one that jumps far still meets what is where it lands, on that very step.
TEST_F(Contacts, AFastShapeOutrunsItsTreeBoxSeldomAndAJumpStillMeetsItsNewNeighbours) {
    Circle("Far", {40, 0}, 0.5f);
    CircleCollider2D* bullet = Circle("Bullet", {0, 0}, 0.1f);
    Frame();
    size_t moves = 0;
    const int frames = 120;
    for (int f = 0; f < frames; ++f) {
        bullet->transform().Translate({0.15f, 0, 0});
        Frame();
        moves += physics.lastStep().treeMoves;
    }
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_GT(moves, 0u);
    EXPECT_LE(moves, static_cast<size_t>(frames) / 8)
        << "a box re-inserted every " << frames / moves << " steps";
    bullet->transform().SetPosition({40.3f, 0.1f, 0});
    EXPECT_EQ(FrameLines(), (Lines{"Far enter Bullet", "Bullet enter Far"}));
}

// Tree boxes stay tight sideways: a slow shape moving steadily, and a fast one however it turns,
// gain no candidates from neighbours just beyond their reach.
TEST_F(Contacts, SteadyOrFastShapesKeepTheirTightBoxes) {
    struct Case {
        const char* what;
        float step;
        int turnEvery;  // steps between reversals, 0: never
    };
    const Case cases[] = {{"slow and steady", 0.02f, 0}, {"fast and turning", 0.15f, 3}};
    for (const Case& c : cases) {
        // Posts 0.25 beyond the mover's edge: within reach of a roomier box, not of the tight one.
        std::vector<GameObject*> made;
        for (int x = 0; x < 8; ++x)
            made.push_back(&Circle("Post", {static_cast<float>(x), 0.65f}, 0.2f, false)->gameObject());
        CircleCollider2D* mover = Circle("Mover", {2, 0}, 0.2f);
        made.push_back(&mover->gameObject());
        Frame();
        size_t moves = 0, maxCandidates = 0;
        float way = 1;
        for (int f = 0; f < 200; ++f) {
            if (c.turnEvery && f % c.turnEvery == 0) way = -way;
            mover->transform().Translate({c.step * way, 0, 0});
            if (!c.turnEvery && mover->transform().position().x > 6) way = -1;
            Frame();
            moves += physics.lastStep().treeMoves;
            maxCandidates = std::max(maxCandidates, physics.lastStep().candidatePairs);
        }
        EXPECT_GT(moves, 0u) << c.what;
        EXPECT_EQ(maxCandidates, 0u) << c.what;
        EXPECT_TRUE(journal.Take().empty()) << c.what;
        for (GameObject* go : made) engine.world.DestroyImmediate(go);
    }
}

// ---------------------------------------------------------------------------------------------
// Order

TEST_F(Contacts, MessagesGoOutExitsFirstThenEntersThenStaysEachInIdOrder) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    CircleCollider2D* b = Circle("B", {0.6f, 0}, 0.5f);
    Circle("C", {-0.6f, 0}, 0.5f);
    Circle("D", {0, 0.6f}, 0.5f);
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A", "A enter C", "C enter A", "A enter D",
                                   "D enter A", "B enter D", "D enter B", "C enter D", "D enter C"}));
    // B leaves everything, A moves onto... nothing new; then B comes back next to C only.
    b->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(FrameLines(), (Lines{"A exit B", "B exit A", "B exit D", "D exit B", "A stay C", "C stay A",
                                   "A stay D", "D stay A", "C stay D", "D stay C"}));
    a->transform().SetPosition({20, 0, 0});
    b->transform().SetPosition({-1.2f, 0, 0});
    EXPECT_EQ(FrameLines(), (Lines{"A exit C", "C exit A", "A exit D", "D exit A", "B enter C", "C enter B",
                                   "C stay D", "D stay C"}));
}

// The same seeded scene, built twice in fresh engines, sends exactly the same messages: nothing in
// the order depends on memory addresses or tree layout.
// A pair found this step takes its place by id among the pairs known from earlier steps: A and
// B meet for the first time while C and D, already near (their boxes overlapped), come to touch.
TEST_F(Contacts, PairsFoundThisStepGoOutInIdOrderAmongTheKnownOnes) {
    CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
    CircleCollider2D* b = Circle("B", {10, 0}, 0.5f);
    CircleCollider2D* c = Circle("C", {20, 0}, 0.5f);
    Circle("D", {21.05f, 0}, 0.5f);
    EXPECT_TRUE(FrameLines().empty());
    EXPECT_EQ(physics.lastStep().candidatePairs, 1u);  // C and D
    b->transform().SetPosition({0.5f, 0, 0});
    c->transform().SetPosition({20.1f, 0, 0});
    EXPECT_EQ(FrameLines(), (Lines{"A enter B", "B enter A", "C enter D", "D enter C"}));
    EXPECT_TRUE(a->IsTouching(*b));
}

TEST(ContactsDeterminism, ASeededRunRepeatsMessageForMessage) {
    auto run = [](int extraObjects) {
        // Unrelated allocations shift every address between the two runs.
        std::vector<std::unique_ptr<char[]>> noise;
        for (int i = 0; i < extraObjects; ++i) noise.emplace_back(new char[static_cast<size_t>(64 + i * 13)]);
        Engine engine;
        PhysicsWorld physics(engine);
        ContactJournal journal;
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> pos(-6, 6), vel(-3, 3), rad(0.1f, 0.6f);
        struct Mover : Component {
            Vec2 v;
            void FixedUpdate() override { transform().Translate({v * Time::deltaTime(), 0}); }
        };
        for (int i = 0; i < 120; ++i) {
            GameObject* go = engine.world.CreateObject("O" + std::to_string(i));
            go->transform().SetPosition({pos(rng), pos(rng), 0});
            auto* c = go->AddComponent<CircleCollider2D>();
            c->radius = rad(rng);
            c->isTrigger = i % 3 != 0;
            go->AddComponent<Mover>()->v = {vel(rng), vel(rng)};
            go->AddComponent<ContactRecorder>(&journal);
        }
        for (int f = 0; f < 90; ++f) engine.Frame(1.0 / 60);
        return journal.lines;
    };
    Lines first = run(3);
    Lines second = run(250);
    ASSERT_GT(first.size(), 500u) << "the scene should be busy";
    EXPECT_EQ(first, second);
}

// ---------------------------------------------------------------------------------------------
// The world itself

TEST(PhysicsWorldSetUp, ShapesMadeBeforeTheWorldJoinIt) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    a->AddComponent<CircleCollider2D>()->isTrigger = true;
    GameObject* b = engine.world.CreateObject("B");
    b->AddComponent<CircleCollider2D>();
    GameObject* off = engine.world.CreateObject("Off");
    off->AddComponent<CircleCollider2D>()->SetEnabled(false);
    PhysicsWorld physics(engine);
    EXPECT_EQ(physics.ColliderCount(), 2u);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(physics.ContactCount(), 1u);
}

TEST(PhysicsWorldSetUp, ASecondWorldForTheSameSceneIsRefused) {
    Engine engine;
    PhysicsWorld first(engine);
    LogCapture log;
    {
        PhysicsWorld second(engine);
        EXPECT_TRUE(log.Contains("A second physics world for the same scene world is ignored"));
        EXPECT_EQ(PhysicsWorld::Of(engine.world), &first);
        engine.world.CreateObject("A")->AddComponent<CircleCollider2D>();
        EXPECT_EQ(first.ColliderCount(), 1u);
        EXPECT_EQ(second.ColliderCount(), 0u);
    }
    EXPECT_EQ(PhysicsWorld::Of(engine.world), &first);
}

TEST(PhysicsWorldSetUp, AWorldDestroyedBeforeItsShapesLeavesThemSafe) {
    Engine engine;
    CircleCollider2D* a;
    {
        PhysicsWorld physics(engine);
        a = engine.world.CreateObject("A")->AddComponent<CircleCollider2D>();
        a->isTrigger = true;
        engine.world.CreateObject("B")->AddComponent<CircleCollider2D>();
        engine.Frame(1.0 / 60);
        EXPECT_EQ(a->ContactCount(), 1u);
    }
    EXPECT_EQ(PhysicsWorld::Of(engine.world), nullptr);
    EXPECT_EQ(a->ContactCount(), 0u);
    engine.Frame(1.0 / 60);
    a->SetEnabled(false);  // no world to leave
    engine.world.DestroyAll();
}

TEST(PhysicsWorldSetUp, TemplatesBuildShapesAndBodiesFromTheirFields) {
    CircleCollider2D::Register();
    PolygonCollider2D::Register();
    Rigidbody2D::Register();
    Layers::Define(8, "Player");
    Engine engine;
    PhysicsWorld physics(engine);
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "Hero") return std::nullopt;
        return R"({ "name": "Hero", "layer": "Player",
                    "components": [ { "type": "Rigidbody2D", "bodyType": 1 } ],
                    "children": [
                      { "name": "Model", "layer": "Player", "components": [
                          { "type": "CircleCollider2D", "radius": 0.35, "offset": [0, 0.1], "isTrigger": true } ] },
                      { "name": "Zone", "components": [
                          { "type": "PolygonCollider2D", "points": [[0, 0], [2, 0], [2, 1]], "isTrigger": false,
                            "offset": [1, 1] } ] } ] })";
    });
    GameObject* hero = engine.Instantiate("Hero");
    ASSERT_NE(hero, nullptr);
    auto* circle = hero->transform().Find("Model")->gameObject().GetComponent<CircleCollider2D>();
    auto* poly = hero->transform().Find("Zone")->gameObject().GetComponent<PolygonCollider2D>();
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(poly, nullptr);
    EXPECT_FLOAT_EQ(circle->radius, 0.35f);
    EXPECT_EQ(circle->offset, (Vec2{0, 0.1f}));
    EXPECT_TRUE(circle->isTrigger);
    EXPECT_EQ(circle->layer(), 8);
    EXPECT_EQ(poly->points.size(), 3u);
    EXPECT_FALSE(poly->isTrigger);
    EXPECT_EQ(poly->offset, (Vec2{1, 1}));
    ASSERT_NE(circle->attachedRigidbody(), nullptr);
    EXPECT_TRUE(circle->attachedRigidbody()->isKinematic());
    EXPECT_EQ(physics.ColliderCount(), 2u);
}

}  // namespace
}  // namespace cb::test
