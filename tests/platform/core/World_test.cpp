#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "LifecycleRecorder.h"
#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "support/LayerTableGuard.h"

namespace cb {
namespace {

using test::Journal;
using test::LifecycleRecorder;
using Lines = std::vector<std::string>;

LifecycleRecorder* Record(GameObject* go, Journal& j) {
    return go->AddComponent<LifecycleRecorder>(&j);
}

TEST(World, LifecycleRunsInOrderAcrossFrames) {
    Journal j;
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    Record(a, j);
    EXPECT_EQ(j.lines, (Lines{"A:Awake", "A:OnEnable"}));
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:FixedUpdate", "A:Update", "A:LateUpdate"}));
    j.Clear();
    engine.world.Destroy(a);
    EXPECT_TRUE(j.lines.empty()) << "destroy waits for the end of the frame";
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:FixedUpdate", "A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_EQ(engine.world.ObjectCount(), 0u);
}

TEST(World, PausedClockSkipsFixedUpdateButNotUpdate) {
    Journal j;
    Engine engine;
    Record(engine.world.CreateObject("A"), j);
    engine.clock.SetTimeScale(0);
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:Start", "A:Update", "A:LateUpdate"}));
    EXPECT_EQ(engine.clock.time(), 0.0);
    EXPECT_GT(engine.clock.unscaledTime(), 0.0);
}

TEST(World, DeactivatingDisablesTheSubtreeAndActiveInHierarchyFollows) {
    Journal j;
    Engine engine;
    GameObject* parent = engine.world.CreateObject("P");
    GameObject* child = engine.world.CreateObject("C", &parent->transform());
    Record(parent, j);
    Record(child, j);
    engine.Frame(1.0 / 60);
    j.Clear();

    parent->SetActive(false);
    EXPECT_EQ(j.lines, (Lines{"P:OnDisable", "C:OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(j.lines.empty());

    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"P:OnEnable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    j.Clear();
    child->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"C:OnEnable"}));
}

TEST(World, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    Journal j;
    Engine engine;
    GameObject* go = engine.world.CreateObject("A");
    go->SetActive(false);
    Record(go, j);
    EXPECT_TRUE(j.lines.empty());
    go->SetActive(true);
    EXPECT_EQ(j.lines, (Lines{"A:Awake", "A:OnEnable"}));
}

TEST(World, DisabledComponentAwakesButGetsNoUpdates) {
    Journal j;
    Engine engine;
    GameObject* go = engine.world.CreateObject("A");
    go->SetActive(false);
    auto* r = Record(go, j);
    r->SetEnabled(false);
    go->SetActive(true);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:Awake"}));
    j.Clear();
    r->SetEnabled(true);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"A:OnEnable", "A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST(World, DelayedDestroyWaitsForGameTimeAndHoldsUnderPause) {
    Engine engine;
    GameObject* go = engine.world.CreateObject("A");
    Ref<GameObject> ref(go);
    engine.world.Destroy(go, 0.5f);
    for (int i = 0; i < 29; ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(ref) << "0.483 s passed";
    engine.clock.SetTimeScale(0);
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(ref) << "paused time does not count";
    engine.clock.SetTimeScale(1);
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(ref);
}

// Many destroys waiting at once, due at different times: each frame takes exactly the due ones,
// in the order they were asked for, and the others keep waiting in theirs.
TEST(World, DelayedDestroysGoWhenDueInTheOrderTheyWereAskedFor) {
    struct Note : Component {
        std::vector<std::string>* gone = nullptr;
        void OnDestroy() override { gone->push_back(gameObject().name); }
    };
    Engine engine;
    std::vector<std::string> gone;
    // Asked for in this order; due after the given number of frames (at 60 per second). G is due
    // later than A, C and F within the same frame, and still goes first, as it was asked for first.
    const std::pair<const char*, float> asked[] = {{"G", 2.8f}, {"A", 2.5f}, {"B", 0.5f}, {"C", 2.5f},
                                                   {"D", 1.5f}, {"E", 0.5f}, {"F", 2.5f}};
    for (auto [name, frames] : asked) {
        GameObject* go = engine.world.CreateObject(name);
        go->AddComponent<Note>()->gone = &gone;
        engine.world.Destroy(go, frames / 60.0f);
    }
    const std::vector<std::vector<std::string>> byFrame = {{"B", "E"}, {"D"}, {"G", "A", "C", "F"}, {}};
    for (const auto& expected : byFrame) {
        gone.clear();
        engine.Frame(1.0 / 60);
        EXPECT_EQ(gone, expected);
    }
}

TEST(World, DestroyTakesChildrenAndObjectsDestroyedDuringOnDestroyGoTheSameFrame) {
    struct Chain : Component {
        Ref<GameObject> next;
        void OnDestroy() override {
            if (next) gameObject().world().Destroy(next.Get());
        }
    };
    Engine engine;
    GameObject* root = engine.world.CreateObject("Root");
    GameObject* child = engine.world.CreateObject("Child", &root->transform());
    GameObject* other = engine.world.CreateObject("Other");
    root->AddComponent<Chain>()->next = other;
    Ref<GameObject> childRef(child), otherRef(other);
    engine.world.Destroy(root);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(engine.world.ObjectCount(), 0u);
}

TEST(World, ComponentCreatedDuringUpdateStartsNextFrameAndIsSafe) {
    struct Spawner : Component {
        Journal* j = nullptr;
        int spawned = 0;
        void Update() override {
            if (spawned++ < 3) {
                GameObject* go = gameObject().world().CreateObject("S" + std::to_string(spawned));
                Record(go, *j);
            }
        }
    };
    Journal j;
    Engine engine;
    engine.world.CreateObject("Spawner")->AddComponent<Spawner>()->j = &j;
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (Lines{"S1:Awake", "S1:OnEnable"}));
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines[0], "S1:Start");
}

TEST(World, DestroyedComponentLeavesObjectAtFrameEnd) {
    Journal j;
    Engine engine;
    GameObject* go = engine.world.CreateObject("A");
    auto* r = Record(go, j);
    Ref<LifecycleRecorder> ref(r);
    engine.world.Destroy(r);
    EXPECT_EQ(go->GetComponent<LifecycleRecorder>(), nullptr) << "hidden from lookups once asked to go";
    EXPECT_TRUE(ref);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(go->components().empty());
}

TEST(Ref, DestroyedTargetReadsEmptyAndSlotReuseDoesNotRevive) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    auto* r = a->AddComponent<LifecycleRecorder>();
    Ref<GameObject> objRef(a);
    Ref<LifecycleRecorder> compRef(r);
    Ref<Component> baseRef = compRef;
    EXPECT_EQ(objRef.Get(), a);
    EXPECT_EQ(baseRef.Get(), r);
    engine.world.DestroyImmediate(a);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(objRef, nullptr);
    // New objects reuse the freed slots; the old handles must stay empty (ASan would catch a
    // read through a dangling pointer).
    for (int i = 0; i < 8; ++i) engine.world.CreateObject("B")->AddComponent<LifecycleRecorder>();
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(compRef.operator->(), nullptr);
}

TEST(Transform, WorldValuesFollowParentRotationMirrorAndScale) {
    Engine engine;
    GameObject* p = engine.world.CreateObject("P");
    GameObject* c = engine.world.CreateObject("C", &p->transform());
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    c->transform().SetLocalPosition({1, 0, 0});
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(c->transform().rotation(), 90, 1e-4);

    p->transform().SetLocalRotation(0);
    p->transform().SetMirrorY(true);
    w = c->transform().position();
    EXPECT_NEAR(w.x, 8, 1e-4) << "a mirrored parent flips its children's x";
    c->transform().SetLocalRotation(30);
    EXPECT_NEAR(c->transform().rotation(), -30, 1e-4);
    EXPECT_TRUE(c->transform().worldMirrored());

    c->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform().localPosition().x, 5, 1e-4);
    EXPECT_NEAR(c->transform().position().x, 0, 1e-4);
}

TEST(Transform, SetParentKeepsWorldValuesOrLocalOnes) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    GameObject* b = engine.world.CreateObject("B");
    GameObject* c = engine.world.CreateObject("C");
    a->transform().SetLocalPosition({5, 5, 0});
    a->transform().SetLocalRotation(45);
    c->transform().SetLocalPosition({1, 2, 0});
    c->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(c->transform().position().y, 2, 1e-4);
    EXPECT_NEAR(c->transform().rotation(), 0, 1e-4);
    b->transform().SetLocalPosition({-3, 0, 0});
    Vec3 local = c->transform().localPosition();
    c->transform().SetParent(&b->transform(), false);
    EXPECT_EQ(c->transform().localPosition(), local);
    EXPECT_NEAR(c->transform().position().x, local.x - 3, 1e-4);
    // A cycle is refused.
    b->transform().SetParent(&c->transform());
    EXPECT_EQ(b->transform().parent(), nullptr);
}

// The turn, scale and mirror of a node are taken up by the points it maps once its world values
// have been read before: each change alone, and a re-parenting that keeps the world values.
TEST(Transform, ATurnScaleOrMirrorAfterAReadMovesTheMappedPoints) {
    struct Case {
        const char* change;
        void (*apply)(Transform& t, Transform& other);
        Vec2 mapped;  // where the local point (1, 0) lands
    };
    const Case cases[] = {
        {"turn", [](Transform& t, Transform&) { t.SetLocalRotation(90); }, {2, 3}},
        {"scale",
         [](Transform& t, Transform&) {
             t.SetLocalScale({3, 1, 1});
         },
         {5, 2}},
        {"mirror", [](Transform& t, Transform&) { t.SetMirrorY(true); }, {1, 2}},
        {"parent turned", [](Transform& t, Transform& other) { t.SetParent(&other, true); }, {2, 3}},
    };
    for (const Case& c : cases) {
        Engine engine;
        Transform& t = engine.world.CreateObject("T")->transform();
        Transform& other = engine.world.CreateObject("Other")->transform();
        other.SetLocalRotation(-90);
        t.SetLocalPosition({2, 2, 0});
        Vec3 before = t.TransformPoint({1, 0, 0});
        EXPECT_NEAR(before.x, 3, 1e-4) << c.change;
        if (std::string(c.change) == "parent turned") t.SetLocalRotation(90);  // kept by the move
        before = t.TransformPoint({1, 0, 0});
        c.apply(t, other);
        Vec3 after = t.TransformPoint({1, 0, 0});
        EXPECT_NEAR(after.x, c.mapped.x, 1e-4) << c.change;
        EXPECT_NEAR(after.y, c.mapped.y, 1e-4) << c.change;
        if (std::string(c.change) == "parent turned") {
            EXPECT_NEAR(after.x, before.x, 1e-4);
            EXPECT_NEAR(after.y, before.y, 1e-4);
            EXPECT_NEAR(t.localRotation(), 180, 1e-4);
        }
    }
}

TEST(Transform, FindByPathAndChildOrder) {
    Engine engine;
    GameObject* root = engine.world.CreateObject("Root");
    GameObject* a = engine.world.CreateObject("A", &root->transform());
    GameObject* b1 = engine.world.CreateObject("B", &a->transform());
    GameObject* b2 = engine.world.CreateObject("B", &a->transform());
    engine.world.CreateObject("C", &b1->transform());
    GameObject* c2 = engine.world.CreateObject("C", &b2->transform());
    EXPECT_EQ(root->transform().Find("A/B/C")->gameObject().name, "C");
    EXPECT_EQ(&root->transform().Find("A/B")->gameObject(), b1) << "first of a name in child order";
    b2->transform().SetAsFirstSibling();
    EXPECT_EQ(&root->transform().Find("A/B/C")->gameObject(), c2);
    EXPECT_EQ(root->transform().Find("A/X"), nullptr);
    EXPECT_EQ(&b2->transform().Find("../B")->gameObject(), b2);
    EXPECT_EQ(engine.world.Find("Root/A/B/C"), c2);
    EXPECT_EQ(c2->transform().Path(), "Root/A/B/C");
    a->SetActive(false);
    EXPECT_EQ(engine.world.Find("Root")->transform().Find("A/B/C"), &c2->transform())
        << "path search includes inactive nodes";
}

// Components that override only some of the frame passes, one that inherits its overrides and
// one made through the template registry's factory path.
struct OnlyLate : Component {
    Journal* j = nullptr;
    void LateUpdate() override { j->Add(gameObject().name + ":LateUpdate"); }
};
struct OnlyUpdate : Component {
    Journal* j = nullptr;
    void Update() override { j->Add(gameObject().name + ":Update"); }
};
struct InheritsUpdate : OnlyUpdate {};
struct NoPasses : Component {};
struct OnlyEnter : Component {
    void OnTriggerEnter2D(Collider2D&) override {}
};

TEST(World, PassesVisitWhatEachTypeOverridesInEnableOrder) {
    EXPECT_EQ(UpdatePassesOf<NoPasses>(), 0);
    EXPECT_EQ(UpdatePassesOf<OnlyLate>(), kLateUpdatePass);
    EXPECT_EQ(UpdatePassesOf<InheritsUpdate>(), kUpdatePass);
    EXPECT_EQ(UpdatePassesOf<OnlyEnter>(), kTriggerEnterMessage);
    EXPECT_EQ(UpdatePassesOf<LifecycleRecorder>(), kAllUpdatePasses);  // and no trigger message

    Journal j;
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    GameObject* b = engine.world.CreateObject("B");
    a->AddComponent<OnlyLate>()->j = &j;
    b->AddComponent<InheritsUpdate>()->j = &j;
    b->AddComponent<NoPasses>();
    Record(a, j);
    a->AddComponent<OnlyUpdate>()->j = &j;
    engine.Frame(1.0 / 60);
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines,
              (Lines{"A:FixedUpdate", "B:Update", "A:Update", "A:Update", "A:LateUpdate", "A:LateUpdate"}));
    // Leaving and joining again puts a component at the end of each pass it takes part in.
    b->SetActive(false);
    b->SetActive(true);
    j.Clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines,
              (Lines{"A:FixedUpdate", "A:Update", "A:Update", "B:Update", "A:LateUpdate", "A:LateUpdate"}));
    // Every live component counts, whichever passes it takes part in.
    EXPECT_EQ(engine.world.LiveComponentCount(), 5u);
    b->SetActive(false);
    EXPECT_EQ(engine.world.LiveComponentCount(), 3u);
}

// A crowd loses members a few at a time: the pass skips the gaps they leave, closes the list up
// once the gaps are many, and a member that leaves after the close-up still leaves its own place.
TEST(World, PassListWithGapsKeepsOrderAcrossCloseUps) {
    Journal j;
    Engine engine;
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 10; ++i) {
        crowd.push_back(engine.world.CreateObject(std::to_string(i)));
        crowd.back()->AddComponent<OnlyUpdate>()->j = &j;
    }
    auto frame = [&] {
        j.Clear();
        engine.Frame(1.0 / 60);
        std::string order;
        for (const std::string& line : j.lines) order += line.substr(0, line.find(':'));
        return order;
    };
    EXPECT_EQ(frame(), "0123456789");
    crowd[2]->SetActive(false);  // one gap: left in place
    EXPECT_EQ(frame(), "013456789");
    crowd[5]->SetActive(false);
    crowd[7]->SetActive(false);  // three gaps in ten: closed up
    EXPECT_EQ(frame(), "0134689");
    crowd[9]->SetActive(false);  // moved forward by the close-up
    crowd[2]->SetActive(true);   // back at the end
    EXPECT_EQ(frame(), "0134682");
    crowd[8]->SetActive(false);
    crowd[0]->SetActive(false);
    EXPECT_EQ(frame(), "13462");
    EXPECT_EQ(engine.world.LiveComponentCount(), 5u);
}
TEST(Transform, WorldVersionGrowsWhenThePlacementChangesAndChildrenVersionWithTheChildren) {
    Engine engine;
    GameObject* parent = engine.world.CreateObject("P");
    GameObject* child = engine.world.CreateObject("C", &parent->transform());
    Transform& p = parent->transform();
    Transform& c = child->transform();
    (void)c.position();
    uint32_t v = c.worldVersion();
    c.SetLocalPosition(c.localPosition());  // the same place: nothing moved
    p.SetLocalRotation(p.localRotation());
    EXPECT_EQ(c.worldVersion(), v);
    p.SetLocalPosition({1, 2, 0});  // the parent moves: so does the child
    EXPECT_NE(c.worldVersion(), v);
    EXPECT_EQ(c.position(), Vec3(1, 2, 0));
    v = c.worldVersion();
    p.SetMirrorY(true);
    EXPECT_NE(c.worldVersion(), v);

    uint32_t kids = p.childrenVersion();
    GameObject* second = engine.world.CreateObject("D", &p);
    EXPECT_NE(p.childrenVersion(), kids);
    kids = p.childrenVersion();
    second->transform().SetAsFirstSibling();
    EXPECT_NE(p.childrenVersion(), kids);
    kids = p.childrenVersion();
    engine.world.DestroyImmediate(second);
    EXPECT_NE(p.childrenVersion(), kids);
}

TEST(World, EachWorldHasItsOwnContextEvenWhenANewOneTakesTheAddressOfAGoneOne) {
    struct Counter {
        int value = 0;
    };
    World a, b;
    a.Context<Counter>().value = 1;
    b.Context<Counter>().value = 2;
    // Asked in turns, each world keeps answering with its own.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.Context<Counter>().value, 1);
        EXPECT_EQ(b.Context<Counter>().value, 2);
    }
    // A world made where the last one was (same storage, same address) starts with a fresh one.
    alignas(World) unsigned char storage[sizeof(World)];
    World* first = new (storage) World();
    first->Context<Counter>().value = 7;
    EXPECT_EQ(first->Context<Counter>().value, 7);
    first->~World();
    World* second = new (storage) World();
    EXPECT_EQ(second->Context<Counter>().value, 0);
    second->~World();
}

// Building a tree and destroying one walk the whole tree first; a callback inside that walk may
// build or destroy another tree at once, and the outer walk still reaches every node it took.
TEST(World, ATreeBuiltOrDestroyedInsideAnotherWalkLeavesTheOuterWalkWhole) {
    struct Intruder : Component {
        std::function<void()> atAwake, atDestroy;
        void Awake() override {
            if (atAwake) atAwake();
        }
        void OnDestroy() override {
            if (atDestroy) atDestroy();
        }
    };
    enum class Outer { Build, Destroy };
    enum class Inner { Build, Destroy };
    struct Case {
        const char* what;
        Outer outer;
        Inner inner;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"a tree built while a tree is built",
         Outer::Build,
         Inner::Build,
         {"R:Awake", "A:Awake", "X:Awake", "X1:Awake", "X:OnEnable", "X1:OnEnable", "B:Awake", "R:OnEnable",
          "A:OnEnable", "B:OnEnable"}},
        {"a tree destroyed while a tree is built",
         Outer::Build,
         Inner::Destroy,
         {"R:Awake", "A:Awake", "Y:OnDisable", "Y1:OnDisable", "Y:OnDestroy", "Y1:OnDestroy", "B:Awake",
          "R:OnEnable", "A:OnEnable", "B:OnEnable"}},
        {"a tree destroyed while a tree is destroyed",
         Outer::Destroy,
         Inner::Destroy,
         {"R:OnDisable", "A:OnDisable", "B:OnDisable", "R:OnDestroy", "A:OnDestroy", "Y:OnDisable",
          "Y1:OnDisable", "Y:OnDestroy", "Y1:OnDestroy", "B:OnDestroy"}},
        {"a tree built while a tree is destroyed",
         Outer::Destroy,
         Inner::Build,
         {"R:OnDisable", "A:OnDisable", "B:OnDisable", "R:OnDestroy", "A:OnDestroy", "X:Awake", "X1:Awake",
          "X:OnEnable", "X1:OnEnable", "B:OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal j;  // outlives the engine, whose objects still write to it as they go
        Engine engine;
        World& world = engine.world;
        // Y { Y1 }: the tree the callback destroys, live from the start.
        GameObject* y = world.CreateObject("Y");
        Record(y, j);
        Record(world.CreateObject("Y1", &y->transform()), j);
        Ref<GameObject> yRef(y);
        // R { A, B }: the outer tree; A's intruder acts between A's and B's calls.
        const bool building = c.outer == Outer::Build;
        auto make = [&](const char* name, Transform* parent) {
            return building ? world.CreateBuildingObject(name, parent) : world.CreateObject(name, parent);
        };
        GameObject* r = make("R", nullptr);
        Record(r, j);
        GameObject* a = make("A", &r->transform());
        Record(a, j);
        auto* intruder = a->AddComponent<Intruder>();
        Record(make("B", &r->transform()), j);
        std::function<void()> act = [&] {
            if (c.inner == Inner::Destroy) {
                world.DestroyImmediate(yRef.Get());
            } else {
                GameObject* x = world.CreateBuildingObject("X");
                Record(x, j);
                Record(world.CreateBuildingObject("X1", &x->transform()), j);
                world.FinishBuilding(x);
            }
        };
        (building ? intruder->atAwake : intruder->atDestroy) = act;
        j.Clear();
        if (building)
            world.FinishBuilding(r);
        else
            world.DestroyImmediate(r);
        EXPECT_EQ(j.lines, c.expected);
        EXPECT_EQ(yRef.IsEmpty(), c.inner == Inner::Destroy);
    }
}

TEST(Layers, NamesMapToIndices) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Enemy"), -1);
    EXPECT_TRUE(Layers::Define(9, "Enemy"));
    EXPECT_EQ(Layers::NameToLayer("Enemy"), 9);
    EXPECT_EQ(Layers::LayerToName(9), "Enemy");
    EXPECT_EQ(Layers::Mask(9), 1u << 9);
    EXPECT_FALSE(Layers::Define(32, "X"));
    Layers::Reset();
    EXPECT_EQ(Layers::NameToLayer("Enemy"), -1) << "a reset forgets every name but the first";
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
}

// A layer looked up by name keeps its index until the table changes: a name moved, removed or
// given back is found where it is now, whichever call changed the table.
TEST(Layers, ALayerLookedUpByNameFollowsEveryChangeOfTheTable) {
    LayerByName enemy("Enemy");
    EXPECT_EQ(enemy.Get(), -1) << "not named yet";
    ASSERT_TRUE(Layers::Define(9, "Enemy"));
    EXPECT_EQ(enemy.Get(), 9);
    EXPECT_EQ(enemy.Get(), 9) << "asked again with no change";

    struct Step {
        const char* change;
        std::function<void()> apply;
        int expected;
    } steps[] = {
        {"moved to 12",
         [] {
             Layers::Define(12, "Enemy");
             Layers::Define(9, "");
         },
         12},
        {"an earlier index takes the name", [] { Layers::Define(3, "Enemy"); }, 3},
        {"another layer renamed", [] { Layers::Define(3, "Other"); }, 12},
        {"the table reset", [] { Layers::Reset(); }, -1},
        {"named again", [] { Layers::Define(20, "Enemy"); }, 20},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(enemy.Get(), step.expected) << step.change;
        EXPECT_EQ(enemy.Get(), Layers::NameToLayer("Enemy")) << step.change;
    }
    Layers::Reset();
}

// Every test runs under a guard that puts the layer names back as it found them, so a test that
// names layers leaves nothing behind for the next one.
TEST(Layers, TheTestGuardPutsTheNamesBack) {
    ASSERT_TRUE(Layers::Define(8, "Player"));
    {
        test::LayerTableGuard guard;
        Layers::Define(8, "Renamed");
        Layers::Define(20, "Extra");
        EXPECT_EQ(Layers::NameToLayer("Extra"), 20);
    }
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(Layers::NameToLayer("Renamed"), -1);
    EXPECT_EQ(Layers::NameToLayer("Extra"), -1);
}

}  // namespace
}  // namespace cb
