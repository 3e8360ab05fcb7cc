/*
 * Builds object trees and scenes from JSON text held in memory and checks the result against the
 * document. The fixture registers the component types once, then points the engine's template and
 * scene sources at two maps, so a test adds a document under a name and asks the engine for it by
 * that name. Instantiating creates the nodes, sets the component fields, binds the "@" references
 * and only then wakes the components. Faulty documents are judged by what still gets built and by
 * the messages that LogCapture collects. Scene loads requested asynchronously take effect when a
 * frame is run.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {
namespace {

// The values are not consecutive, so the document's number 2 has to arrive as the enum value and
// not as a position in the list.
enum class Kind { None = 0, Slime = 2 };

// Has a field for each kind of value the documents use, from plain numbers to lists of references.
// The initial values matter too: a field that could not be read is expected to keep them.
struct Probe : Component {
    int count = 0;
    int64_t big = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Color tint;
    Vec3 offset;
    std::vector<int> ids;
    std::vector<std::string> names;
    Kind kind = Kind::None;
    Ref<Transform> anchor;
    Ref<GameObject> rootRef;
    std::vector<Ref<GameObject>> marks;
    // What Awake saw: references are bound before any Awake runs.
    bool anchorBoundAtAwake = false;
    // Shared by all Probes, and null means no recording. It points at a test's local vector, so
    // that test must reset it before the vector goes away.
    static inline std::vector<std::string>* journal = nullptr;
    void Awake() override {
        // Taken here because a check after Instantiate could not tell whether the reference was
        // bound before or after Awake.
        anchorBoundAtAwake = static_cast<bool>(anchor);
        if (journal) journal->push_back("Awake " + gameObject().name);
    }
    void OnEnable() override {
        if (journal) journal->push_back("OnEnable " + gameObject().name);
    }
};

struct Marker : Component {};

class Templates : public testing::Test {
protected:
    // Runs once for the suite, since the registry is reached through a shared Instance() and
    // outlasts the single tests. The strings are the keys used in the documents; a key that is not
    // registered is reported as an unknown field.
    static void SetUpTestSuite() {
        ComponentRegistry::Instance()
            .Register<Probe>("Probe")
            .Field("count", &Probe::count)
            .Field("big", &Probe::big)
            .Field("speed", &Probe::speed)
            .Field("flag", &Probe::flag)
            .Field("label", &Probe::label)
            .Field("tint", &Probe::tint)
            .Field("offset", &Probe::offset)
            .Field("ids", &Probe::ids)
            .Field("names", &Probe::names)
            .Field("kind", &Probe::kind)
            .Field("anchor", &Probe::anchor)
            .Field("rootRef", &Probe::rootRef)
            .Field("marks", &Probe::marks);
        ComponentRegistry::Instance().Register<Marker>("Marker");
    }
    void SetUp() override {
        // Gives the name "Enemy" the number 8, which is what the "layer" entry of kMonster must
        // turn into.
        Layers::Define(8, "Enemy");
        // Looks into the map when it is called, so documents added after SetUp are found. An empty
        // optional means there is no such template, which is a different failure from text that
        // does not parse.
        engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
            auto it = docs.find(name);
            if (it == docs.end()) return std::nullopt;
            return it->second;
        });
        engine.scenes.SetSource([this](const std::string& name) -> std::optional<std::string> {
            auto it = scenes.find(name);
            if (it == scenes.end()) return std::nullopt;
            return it->second;
        });
    }

    // Both maps are declared before the engine and so destroyed after it; the source functions
    // kept by the engine read them through `this`.
    std::map<std::string, std::string> docs;
    std::map<std::string, std::string> scenes;
    Engine engine;
};

// The references start with "@" and give a path from the template's root, with "@/" for the root
// itself. They name nodes that come later in the text than the component using them, so they
// cannot be resolved while that component is being read.
const char* kMonster = R"({
  "name": "Monster_Slime", "layer": "Enemy", "tag": "Monster",
  "transform": { "position": [1, 2, 0], "rotation": 30, "scale": [2, 2, 1] },
  "components": [ { "type": "Probe", "count": 7, "big": 9007199254740993, "speed": 1.5, "flag": true,
                    "label": "史莱姆 | slime", "tint": "#FF000080", "offset": [0.5, -1],
                    "ids": [3, 1, 2], "names": ["a", "b"], "kind": 2,
                    "anchor": "@Model/WeaponAttachment", "rootRef": "@/",
                    "marks": ["@Model", "@Model/WeaponAttachment"] } ],
  "children": [ { "name": "Model", "components": [ { "type": "Marker" } ],
                  "children": [ { "name": "WeaponAttachment", "transform": { "position": [0, 0.5, 0] } } ] },
                { "name": "Hidden", "active": false, "components": [ { "type": "Probe" } ] } ] })";

TEST_F(Templates, InstancingBuildsTheTreeSetsFieldsAndBindsReferencesBeforeAwake) {
    docs["Monster_Slime"] = kMonster;
    GameObject* parent = engine.world.CreateObject("Level");
    GameObject* m = engine.Instantiate("Monster_Slime", &parent->transform());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->transform().parent(), &parent->transform());
    EXPECT_EQ(m->layer, 8);
    EXPECT_EQ(m->tag, "Monster");
    EXPECT_FLOAT_EQ(m->transform().localRotation(), 30);
    auto* p = m->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    // This is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992.
    EXPECT_EQ(p->big, 9007199254740993LL);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "史莱姆 | slime");
    // The last two hex digits of the tint are the alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    // The document gives two numbers, and z stays 0.
    EXPECT_EQ(p->offset, (Vec3{0.5f, -1, 0}));
    EXPECT_EQ(p->ids, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->kind, Kind::Slime);
    ASSERT_TRUE(p->anchor);
    EXPECT_EQ(p->anchor->gameObject().name, "WeaponAttachment");
    EXPECT_TRUE(p->anchorBoundAtAwake);
    // "@/" stops at the root of this instance, although that root has a parent of its own here.
    EXPECT_EQ(p->rootRef.Get(), m);
    ASSERT_EQ(p->marks.size(), 2u);
    EXPECT_EQ(p->marks[1]->name, "WeaponAttachment");
    // World position of the attachment: parent scale 2, rotation 30.
    Vec3 w = p->anchor->position();
    // The local (0, 0.5) scaled by 2 is (0, 1); turned by 30 degrees it is (-0.5, 0.866); moved by
    // the root's (1, 2) it ends at about (0.5, 2.866).
    EXPECT_NEAR(w.x, 1 - std::sin(30 * kDeg2Rad), 1e-4);
    EXPECT_NEAR(w.y, 2 + std::cos(30 * kDeg2Rad), 1e-4);
    // An inactive node keeps its component asleep until activated.
    GameObject* hidden = &m->transform().Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_FALSE(hidden->GetComponent<Probe>()->isActiveAndEnabled());
}

TEST_F(Templates, AwakeRunsForTheWholeTreeBeforeAnyOnEnable) {
    std::vector<std::string> journal;
    Probe::journal = &journal;
    docs["T"] = R"({ "name": "Root", "components": [ { "type": "Probe" } ],
                     "children": [ { "name": "Kid", "components": [ { "type": "Probe" } ] } ] })";
    engine.Instantiate("T");
    // Reset before `journal` goes out of scope, or Probes of later tests would write through a
    // dangling pointer.
    Probe::journal = nullptr;
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Awake Root", "Awake Kid", "OnEnable Root", "OnEnable Kid"}));
}

TEST_F(Templates, MissingOrBrokenTemplatesAreLoggedAndGiveNone) {
    LogCapture log;
    EXPECT_EQ(engine.Instantiate("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Template not found: Nope"));
    docs["Broken"] = "{ not json";
    EXPECT_EQ(engine.Instantiate("Broken"), nullptr);
    EXPECT_TRUE(log.ContainsText("Broken"));
    // Neither failure may leave a half-built object behind in the world.
    EXPECT_EQ(engine.world.ObjectCount(), 0u);
}

TEST_F(Templates, DocumentFaultsAreReportedAndTheRestIsBuilt) {
    LogCapture log;
    docs["Faulty"] = R"({ "name": "F", "layer": "NoSuchLayer",
        "components": [ { "type": "Ghost" }, { "type": "Probe", "count": "seven", "nofield": 1,
                          "anchor": "@Missing/Node" } ] })";
    // Each fault costs only its own part: the unknown component is left out, while the bad layer,
    // count and anchor fall back to 0, 0 and an empty reference.
    GameObject* f = engine.Instantiate("Faulty");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->layer, 0);
    auto* p = f->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 0);
    EXPECT_FALSE(p->anchor);
    EXPECT_TRUE(log.ContainsText("unknown component type 'Ghost'"));
    EXPECT_TRUE(log.ContainsText("unknown layer 'NoSuchLayer'"));
    EXPECT_TRUE(log.ContainsText("field 'count' has a value of the wrong kind"));
    EXPECT_TRUE(log.ContainsText("has no field 'nofield'"));
    EXPECT_TRUE(log.ContainsText("@Missing/Node"));
    // The reference is bound after the tree is built: its message still names the template.
    EXPECT_TRUE(log.ContainsText("Reference 'anchor' of template 'Faulty' does not name a suitable node"));
}

TEST_F(Templates, NestedTemplatesAreBuiltInPlaceWithOverrides) {
    docs["Gun"] = R"({ "name": "Gun", "components": [ { "type": "Marker" } ],
                       "children": [ { "name": "Muzzle" } ] })";
    // "Hand" replaces the name of the Gun's root, and the anchor's path uses the new name. It can
    // only be bound after the nested template is in place and renamed.
    docs["Hero"] = R"({ "name": "Hero", "components": [ { "type": "Probe", "anchor": "@Hand/Muzzle" } ],
                        "children": [ { "template": "Gun", "name": "Hand",
                                        "transform": { "position": [0.3, 0, 0] } } ] })";
    GameObject* hero = engine.Instantiate("Hero");
    ASSERT_NE(hero, nullptr);
    Transform* hand = hero->transform().Find("Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand->gameObject().GetComponent<Marker>(), nullptr);
    EXPECT_FLOAT_EQ(hand->localPosition().x, 0.3f);
    EXPECT_EQ(hero->GetComponent<Probe>()->anchor.Get(), hand->Find("Muzzle"));

    LogCapture log;
    docs["Loop"] = R"({ "name": "L", "children": [ { "template": "Loop" } ] })";
    // The level that reaches the limit yields nothing and is logged as not found, while the levels
    // above it remain, so the caller still gets an object.
    EXPECT_NE(engine.Instantiate("Loop"), nullptr) << "a self-nesting template stops at a depth limit";
    EXPECT_TRUE(log.ContainsText("nested template 'Loop' not found"));
}

// `levels` nodes, each the only child of the one before.
std::string NestedChildren(int levels) {
    // The leaf comes on top of `levels`, so the tree has levels + 1 nodes: NestedChildren(2) is n,
    // n, leaf. The text is a single object and also fits into a scene's "objects" list.
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({ "name": "n", "children": [ )";
    text += R"({ "name": "leaf" })";
    for (int i = 0; i < levels; ++i) text += " ] }";
    return text;
}

TEST_F(Templates, DocumentsNestedTooDeeplyAreRefusedNamingThemWithoutOverflowingTheStack) {
    LogCapture log;
    docs["Deep"] = NestedChildren(10000);
    EXPECT_EQ(engine.Instantiate("Deep"), nullptr);
    EXPECT_TRUE(log.ContainsText("template 'Deep' nests deeper than")) << "the error names the template";
    EXPECT_EQ(engine.world.ObjectCount(), 0u);

    // A value nested as deeply inside a component's field.
    std::string value;
    // Only one object here, so a limit on object depth alone would let this through; the depth of
    // the JSON values has to be limited as well.
    for (int i = 0; i < 10000; ++i) value += "[";
    for (int i = 0; i < 10000; ++i) value += "]";
    docs["DeepValue"] = R"({ "name": "V", "components": [ { "type": "Probe", "ids": )" + value + " } ] }";
    EXPECT_EQ(engine.Instantiate("DeepValue"), nullptr);
    EXPECT_TRUE(log.ContainsText("template 'DeepValue' nests deeper than"));

    scenes["DeepScene"] = R"({ "objects": [ )" + NestedChildren(10000) + " ] }";
    bool loaded = false;
    engine.scenes.LoadSceneAsync("DeepScene", [&] { loaded = true; });
    // The load is only requested above; running a frame carries it out. A refused scene must not
    // call back.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.ContainsText("scene 'DeepScene' nests deeper than"));

    // The object limit: 64 levels build, 65 do not (far fewer JSON levels than the value limit).
    docs["AtLimit"] = NestedChildren(TemplateLibrary::kMaxObjectDepth - 1);
    EXPECT_NE(engine.Instantiate("AtLimit"), nullptr);
    docs["BeyondLimit"] = NestedChildren(TemplateLibrary::kMaxObjectDepth);
    EXPECT_EQ(engine.Instantiate("BeyondLimit"), nullptr);
    EXPECT_TRUE(log.ContainsText("template 'BeyondLimit' nests deeper than 64 levels of objects"));

    // Ordinary depths still build.
    docs["Fine"] = NestedChildren(40);
    GameObject* fine = engine.Instantiate("Fine");
    ASSERT_NE(fine, nullptr);
    int depth = 0;
    // Counts the steps from the root down to the leaf, one per wrapping node, so 40 and not the 41
    // nodes.
    for (Transform* t = &fine->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    EXPECT_EQ(depth, 40);
}

TEST_F(Templates, InstancesAreIndependent) {
    docs["Monster_Slime"] = kMonster;
    GameObject* a = engine.Instantiate("Monster_Slime");
    GameObject* b = engine.Instantiate("Monster_Slime");
    a->GetComponent<Probe>()->ids.push_back(99);
    EXPECT_EQ(b->GetComponent<Probe>()->ids.size(), 3u);
    // The path must be resolved anew for each instance. A binding shared between them would lead
    // to the root of `a`.
    EXPECT_EQ(b->GetComponent<Probe>()->anchor->gameObject().transform().root(), &b->transform());
}

TEST_F(Templates, SceneSwapAtFrameEndKeepsPersistentObjects) {
    scenes["StartScene"] = R"({ "name": "StartScene", "objects": [
        { "name": "Manager", "persistent": true, "components": [ { "type": "Marker" } ] },
        { "name": "Menu" } ] })";
    scenes["GameScene"] = R"({ "name": "GameScene", "objects": [
        { "name": "Level", "components": [ { "type": "Probe", "count": 3 } ] } ] })";
    ASSERT_TRUE(engine.scenes.LoadScene("StartScene"));
    // Held as Ref because the test asks after the swap whether the objects still exist; a raw
    // pointer could not tell.
    Ref<GameObject> manager(engine.world.Find("Manager"));
    Ref<GameObject> menu(engine.world.Find("Menu"));
    // Two objects made by code and not by the scene: the swap removes the plain one too, and only
    // DontDestroyOnLoad spares the other.
    GameObject* loose = engine.world.CreateObject("Loose");
    GameObject* kept = engine.world.CreateObject("Kept");
    engine.world.DontDestroyOnLoad(kept);
    Ref<GameObject> looseRef(loose), keptRef(kept);
    ASSERT_TRUE(manager && menu);

    bool called = false;
    bool levelAwakeAtCallback = false;
    engine.scenes.LoadSceneAsync("GameScene", [&] {
        called = true;
        GameObject* level = engine.world.Find("Level");
        // Shows that the callback comes after the new scene's components are awake, so it may use
        // them straight away.
        levelAwakeAtCallback = level && level->GetComponent<Probe>()->isActiveAndEnabled();
    });
    EXPECT_TRUE(engine.scenes.loading());
    EXPECT_TRUE(menu) << "nothing changes before the frame ends";
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(called);
    EXPECT_TRUE(levelAwakeAtCallback);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(looseRef);
    EXPECT_TRUE(manager);
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(engine.scenes.activeScene(), "GameScene");

    LogCapture log;
    bool calledMissing = false;
    // The missing scene is found out before the old one is torn down: no callback, and both the
    // active name and the Level object stay.
    engine.scenes.LoadSceneAsync("NoScene", [&] { calledMissing = true; });
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(calledMissing);
    EXPECT_TRUE(log.Contains("Scene not found: NoScene"));
    EXPECT_EQ(engine.scenes.activeScene(), "GameScene");
    EXPECT_NE(engine.world.Find("Level"), nullptr) << "a failed load keeps the current scene";
}

}  // namespace
}  // namespace cb
