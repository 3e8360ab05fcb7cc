#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"

namespace cb {
namespace {

// A small family of component types: plain, derived twice, one whose Component part does not sit
// at the start of the object (another polymorphic base comes first), and an interface reached only
// by a cross-cast.
struct Plain : Component {};
struct Shape : Component {
    int sides = 0;
};
struct Square : Shape {};
struct Tagged {
    virtual ~Tagged() = default;
    std::string tag = "tagged";
};
struct TaggedCircle : Tagged, Shape {};
struct Clickable {
    virtual ~Clickable() = default;
    virtual int Click() const = 0;
};
struct Knob : Shape, Clickable {
    int Click() const override { return sides * 10; }
};

TEST(ComponentCast, AnswersWhatDynamicCastAnswersForEveryTypeAndEveryObject) {
    Engine engine;
    std::vector<Component*> parts;
    // Two objects of each type, so that a cast remembered from the first must still land inside the
    // second (the remembered value is a distance, not an address).
    for (int copy = 0; copy < 2; ++copy) {
        GameObject* go = engine.world.CreateObject("Parts" + std::to_string(copy));
        parts.push_back(go->AddComponent<Plain>());
        parts.push_back(go->AddComponent<Shape>());
        parts.push_back(go->AddComponent<Square>());
        parts.push_back(go->AddComponent<TaggedCircle>());
        parts.push_back(go->AddComponent<Knob>());
    }
    for (int round = 0; round < 2; ++round) {  // the first round works the answers out, the second reads them
        for (Component* c : parts) {
            SCOPED_TRACE(std::string(typeid(*c).name()) + " round " + std::to_string(round));
            EXPECT_EQ(ComponentCast<Plain>(c), dynamic_cast<Plain*>(c));
            EXPECT_EQ(ComponentCast<Shape>(c), dynamic_cast<Shape*>(c));
            EXPECT_EQ(ComponentCast<Square>(c), dynamic_cast<Square*>(c));
            EXPECT_EQ(ComponentCast<Tagged>(c), dynamic_cast<Tagged*>(c));
            EXPECT_EQ(ComponentCast<TaggedCircle>(c), dynamic_cast<TaggedCircle*>(c));
            EXPECT_EQ(ComponentCast<Clickable>(c), dynamic_cast<Clickable*>(c));
            EXPECT_EQ(ComponentCast<Knob>(c), dynamic_cast<Knob*>(c));
            EXPECT_EQ(ComponentCast<Component>(c), c);
            const Component* k = c;
            EXPECT_EQ(ComponentCast<const Shape>(k), dynamic_cast<const Shape*>(k));
            EXPECT_EQ(ComponentCast<const Tagged>(k), dynamic_cast<const Tagged*>(k));
        }
    }
    // What the cast gives is the object itself, usable through the target type.
    auto* tagged = static_cast<TaggedCircle*>(parts[3]);
    tagged->tag = "second";
    EXPECT_EQ(ComponentCast<Tagged>(parts[3])->tag, "second");
    static_cast<Knob*>(parts[9])->sides = 4;
    EXPECT_EQ(ComponentCast<Clickable>(parts[9])->Click(), 40);
    EXPECT_EQ(ComponentCast<Shape>(nullptr), nullptr);
}

TEST(ComponentCast, GetComponentFindsTheFirstMatchInOrderAndSkipsOnesAskedToGo) {
    Engine engine;
    GameObject* go = engine.world.CreateObject("Lookups");
    Plain* plain = go->AddComponent<Plain>();
    TaggedCircle* circle = go->AddComponent<TaggedCircle>();
    Knob* knob = go->AddComponent<Knob>();
    Square* square = go->AddComponent<Square>();

    struct Case {
        const char* what;
        void* found;
        void* expected;
    };
    const Case cases[] = {
        {"Component", go->GetComponent<Component>(), plain},
        {"Shape", go->GetComponent<Shape>(), static_cast<Shape*>(circle)},
        {"Tagged", go->GetComponent<Tagged>(), static_cast<Tagged*>(circle)},
        {"Clickable", go->GetComponent<Clickable>(), static_cast<Clickable*>(knob)},
        {"Square", go->GetComponent<Square>(), square},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
    EXPECT_EQ(go->GetComponents<Shape>(),
              (std::vector<Shape*>{static_cast<Shape*>(circle), static_cast<Shape*>(knob), square}));

    engine.world.Destroy(circle);  // hidden from look-ups at once, gone at the end of the frame
    EXPECT_EQ(go->GetComponent<Shape>(), static_cast<Shape*>(knob));
    EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(go->GetComponents<Shape>(), (std::vector<Shape*>{static_cast<Shape*>(knob), square}));
    // A new component of a type met before is found through the same remembered answer.
    TaggedCircle* again = go->AddComponent<TaggedCircle>();
    EXPECT_EQ(again->typeNumber(), Component::TypeNumberOf(typeid(TaggedCircle)));
    EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(again));
}

TEST(ComponentCast, EachTypeHasOneNumberAndComponentsGetItWhenTheyJoinTheirObject) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    GameObject* b = engine.world.CreateObject("B");
    Square* s1 = a->AddComponent<Square>();
    Knob* k1 = a->AddComponent<Knob>();
    Square* s2 = b->AddComponent<Square>();
    EXPECT_NE(s1->typeNumber(), Component::kNoTypeNumber);
    EXPECT_EQ(s1->typeNumber(), s2->typeNumber());
    EXPECT_NE(s1->typeNumber(), k1->typeNumber());
    EXPECT_EQ(s1->typeNumber(), Component::TypeNumberOf(typeid(Square)));
    Plain loose;  // never joined an object: cast the slow way, with the same answers
    EXPECT_EQ(loose.typeNumber(), Component::kNoTypeNumber);
    EXPECT_EQ(ComponentCast<Plain>(&loose), &loose);
    EXPECT_EQ(ComponentCast<Shape>(&loose), nullptr);
}

}  // namespace
}  // namespace cb
