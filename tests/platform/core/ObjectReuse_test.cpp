// Objects and components made and destroyed in numbers, as bullets are: from a template, through
// real frames. Their memory is handed on from a destroyed object to the next one made (from the
// object block pool in the game's build; plain new and delete under the sanitizer).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/core/BlockPool.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {
namespace {

using Lines = std::vector<std::string>;

struct ShotProbe : Component {
    ShotProbe() = default;
    explicit ShotProbe(std::string l) : label(std::move(l)) {}
    int count = 0;
    std::string label;
    static inline Lines* journal = nullptr;
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) {
        if (journal) journal->push_back(label + ":" + what);
    }
};
struct ShotMarker : Component {
    float radius = 0;
};

const char* kShot = R"({ "name": "Shot",
  "components": [ { "type": "ShotProbe", "count": 7, "label": "shot" } ],
  "children": [ { "name": "Model", "components": [ { "type": "ShotMarker", "radius": 0.25 } ] } ] })";

class ObjectReuse : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ComponentRegistry::Instance()
            .Register<ShotProbe>("ShotProbe")
            .Field("count", &ShotProbe::count)
            .Field("label", &ShotProbe::label);
        ComponentRegistry::Instance().Register<ShotMarker>("ShotMarker").Field("radius", &ShotMarker::radius);
    }
    void SetUp() override {
        ShotProbe::journal = &journal;
        engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
            if (name == "Shot") return std::string(kShot);
            return std::nullopt;
        });
    }
    void TearDown() override { ShotProbe::journal = nullptr; }

    GameObject* Shot() { return engine.templates.Instantiate(engine.world, "Shot"); }
    void Frame() { engine.Frame(1.0 / 60); }

    Lines journal;
    Engine engine;
};

// A shot as the template makes it: its probe, and a "Model" child with its marker.
void ExpectFreshShot(GameObject* shot) {
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->components().size(), 1u);
    auto* probe = shot->GetComponent<ShotProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->typeNumber(), Component::TypeNumberOf(typeid(ShotProbe)));
    EXPECT_EQ(probe->count, 7);
    EXPECT_EQ(probe->label, "shot");
    Transform* model = shot->transform().Find("Model");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->gameObject().components().size(), 1u);
    auto* marker = model->gameObject().GetComponent<ShotMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->radius, 0.25f);
    EXPECT_EQ(shot->GetComponent<ShotMarker>(), nullptr);
}

TEST_F(ObjectReuse, AnObjectDestroyedAndAnotherMadeInTheSameFrameAreTwoUntilTheFrameEnds) {
    GameObject* first = Shot();
    Frame();
    Ref<GameObject> firstRef(first);
    Ref<ShotProbe> firstProbe(first->GetComponent<ShotProbe>());
    const uint64_t firstId = first->InstanceId();
    journal.clear();

    engine.world.Destroy(first);
    GameObject* second = Shot();
    ExpectFreshShot(second);
    EXPECT_NE(second, first);
    EXPECT_GT(second->InstanceId(), firstId);
    EXPECT_TRUE(firstRef) << "the destroyed one lasts to the end of the frame";
    EXPECT_EQ(engine.world.ObjectCount(), 4u);
    Frame();
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(firstProbe);
    EXPECT_EQ(engine.world.ObjectCount(), 2u);
    EXPECT_EQ(journal, (Lines{"shot:Awake", "shot:Start", "shot:OnDestroy"}));
    ExpectFreshShot(second);
}

TEST_F(ObjectReuse, AHandleToADestroyedObjectStaysDeadWhenItsMemoryGoesToANewOne) {
    GameObject* old = Shot();
    auto* oldProbe = old->GetComponent<ShotProbe>();
    oldProbe->count = 99;  // the new one must not see this
    oldProbe->label = "old";
    Ref<GameObject> oldRef(old);
    Ref<ShotProbe> probeRef(oldProbe);
    Ref<Transform> modelRef(old->transform().Find("Model"));
    const uint64_t oldId = old->InstanceId();
    const void* oldAddress = old;
    const void* oldProbeAddress = oldProbe;
    engine.world.Destroy(old);
    Frame();

    GameObject* made = Shot();
    if (BlockPool::UseForObjects()) {
        // The pool hands the last freed blocks of each size out again.
        EXPECT_EQ(static_cast<const void*>(made), oldAddress);
        EXPECT_EQ(static_cast<const void*>(made->GetComponent<ShotProbe>()), oldProbeAddress);
    }
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(modelRef);
    EXPECT_GT(made->InstanceId(), oldId);
    ExpectFreshShot(made);
    Ref<GameObject> madeRef(made);
    EXPECT_EQ(madeRef.Get(), made);
    EXPECT_FALSE(oldRef == madeRef);
    Frame();
    EXPECT_FALSE(oldRef);
    EXPECT_TRUE(madeRef);
}

TEST_F(ObjectReuse, DestroyedFromItsOwnCallbacksWhileTheyMakeAndDestroyOthers) {
    // Destroys its own object in Update and makes a shot in its place; in OnDestroy it makes one
    // more object and destroys it at once, which is carried out in the same end of frame.
    struct Replacer : Component {
        std::function<GameObject*()> make;
        Ref<GameObject> made, passing;
        void Update() override {
            gameObject().world().Destroy(&gameObject());
            made = make();
        }
        void OnDestroy() override {
            GameObject* p = gameObject().world().CreateObject("Passing");
            p->AddComponent<ShotProbe>("passing");
            passing = p;
            gameObject().world().Destroy(p);
        }
    };
    GameObject* host = engine.world.CreateObject("Host");
    auto* replacer = host->AddComponent<Replacer>();
    replacer->make = [this] { return Shot(); };
    Ref<Replacer> replacerRef(replacer);
    Frame();
    EXPECT_FALSE(replacerRef);
    EXPECT_EQ(engine.world.ObjectCount(), 2u) << "the shot made in Update and its child";
    EXPECT_EQ(journal, (Lines{"shot:Awake", "passing:Awake", "passing:OnDestroy"}));
    ASSERT_EQ(engine.world.Roots().size(), 1u);
    ExpectFreshShot(engine.world.Roots()[0]);
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Lines{"shot:Start"}));
}

TEST_F(ObjectReuse, DestroysCarriedOutFromInsideTheEndOfFrameLeaveTheOuterOnesWhole) {
    // While the end of the frame destroys A, A's OnDestroy asks for B to go and carries that out
    // at once; B's own OnDestroy asks for four more, which go in that inner pass too. C, asked for
    // after A in the same frame, still goes in the outer pass.
    struct Eager : Component {
        std::vector<Ref<GameObject>> others;
        bool carryOut = false;
        void OnDestroy() override {
            World& world = gameObject().world();
            for (auto& o : others) world.Destroy(o.Get());
            if (carryOut) world.ProcessDestroys(0);
        }
    };
    auto make = [this](const char* name) {
        GameObject* go = engine.world.CreateObject(name);
        go->AddComponent<ShotProbe>(name);
        return go;
    };
    GameObject* a = make("a");
    GameObject* b = make("b");
    GameObject* c = make("c");
    auto* first = a->AddComponent<Eager>();
    first->others = {b};
    first->carryOut = true;
    auto* second = b->AddComponent<Eager>();
    for (const char* name : {"d1", "d2", "d3", "d4"}) second->others.emplace_back(make(name));
    Frame();
    journal.clear();
    engine.world.Destroy(a);
    engine.world.Destroy(c);
    Frame();
    EXPECT_EQ(journal, (Lines{"a:OnDestroy", "b:OnDestroy", "d1:OnDestroy", "d2:OnDestroy", "d3:OnDestroy",
                              "d4:OnDestroy", "c:OnDestroy"}));
    EXPECT_EQ(engine.world.ObjectCount(), 0u);
}

TEST_F(ObjectReuse, ManyAtOnceKeepTheirCreationOrderAcrossRoundsOfDestroyAndMake) {
    constexpr int kShots = 2000;
    uint64_t lastId = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<Ref<GameObject>> refs;
        std::vector<GameObject*> shots;
        for (int i = 0; i < kShots; ++i) {
            GameObject* s = Shot();
            ASSERT_NE(s, nullptr);
            // Ids grow in the order things are made, round after round; the child comes after its root.
            ASSERT_GT(s->InstanceId(), lastId);
            const uint64_t childId = s->transform().GetChild(0)->gameObject().InstanceId();
            ASSERT_GT(childId, s->InstanceId());
            lastId = childId;
            s->GetComponent<ShotProbe>()->count = i;
            shots.push_back(s);
            refs.emplace_back(s);
        }
        Frame();
        EXPECT_EQ(engine.world.ObjectCount(), 2u * kShots);
        EXPECT_EQ(engine.world.LiveComponentCount(), 2u * kShots);
        // Every shot is whole and keeps its own values.
        for (int i = 0; i < kShots; ++i) {
            ASSERT_EQ(refs[i].Get(), shots[i]);
            ASSERT_EQ(shots[i]->GetComponent<ShotProbe>()->count, i);
            ASSERT_NE(shots[i]->transform().GetChild(0)->gameObject().GetComponent<ShotMarker>(), nullptr);
        }
        // The roots listed in creation order.
        std::vector<GameObject*> roots = engine.world.Roots();
        ASSERT_EQ(roots, shots);
        for (GameObject* s : shots) engine.world.Destroy(s);
        Frame();
        EXPECT_EQ(engine.world.ObjectCount(), 0u);
        for (const Ref<GameObject>& r : refs) ASSERT_FALSE(r);
    }
}

}  // namespace
}  // namespace cb
