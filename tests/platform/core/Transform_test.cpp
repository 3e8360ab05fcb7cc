#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/random/Random.h"

namespace cb {
namespace {

struct Placement {
    Vec3 position;
    float rotation;
    Vec2 scale;
    bool mirrored;
    Vec2 origin, ex, ey;
};

Placement Read(const Transform& t) {
    Placement p{t.position(), t.rotation(), t.lossyScale(), t.worldMirrored(), {}, {}, {}};
    t.WorldAxes(p.origin, p.ex, p.ey);
    return p;
}

// The same local values on a node made afresh under `parent`.
Transform& Copy(World& world, const Transform& of, Transform* parent) {
    Transform& t = world.CreateObject("Copy", parent)->transform();
    t.SetLocalPosition(of.localPosition());
    t.SetLocalRotation(of.localRotation());
    t.SetLocalScale(of.localScale());
    t.SetMirrorY(of.mirrorY());
    return t;
}

// A chain Top → Mid → Leaf (Mid moving between two tops) goes through a seeded run of moves,
// turns, scales, mirrors, re-parentings and reads. After every change each node's world values are
// the very floats a chain built afresh from the same local values gives, whichever nodes were
// read (and so worked out) in between: a node that only moved keeps its turn, mirror and scale part
// and works out its position alone. The axes version of the leaf stands exactly while nothing but
// moves happened above it.
TEST(Transform, WorldValuesAfterEveryChangeEqualThoseOfAChainBuiltAfresh) {
    Engine engine;
    World& world = engine.world;
    Transform* tops[2] = {&world.CreateObject("Top")->transform(), &world.CreateObject("Other")->transform()};
    tops[1]->SetLocalPosition({-3, 7, 0});
    tops[1]->SetLocalRotation(-30);
    Transform& mid = world.CreateObject("Mid", tops[0])->transform();
    Transform& leaf = world.CreateObject("Leaf", &mid)->transform();
    leaf.SetLocalPosition({0.75f, -1.5f, 0.25f});
    Transform* chain[3] = {tops[0], &mid, &leaf};

    Random random(15);
    auto value = [&] { return random.Range(-40.0f, 40.0f); };
    for (int step = 0; step < 600; ++step) {
        Transform& t = *chain[random.Range(0, 3)];
        const int what = random.Range(0, 9);
        const uint32_t axesBefore = leaf.axesVersion();
        std::string done;
        switch (what) {
            case 0:
            case 1:
                t.SetLocalPosition({value(), value(), value() * 0.1f});
                done = "moved";
                break;
            case 2:
                t.SetPosition({value(), value(), 0});  // through the parent's inverse
                done = "placed in the world";
                break;
            case 3:
                t.Translate({1e6f, -1e6f, 0});  // far away and back over two steps
                t.Translate({-1e6f, 1e6f, 0});
                done = "teleported";
                break;
            case 4:
                t.SetLocalRotation(value() * 9);
                done = "turned";
                break;
            case 5:
                t.SetLocalScale({random.Range(0.25f, 3.0f), random.Range(0.25f, 3.0f), 1});
                done = "scaled";
                break;
            case 6:
                t.SetMirrorY(!t.mirrorY());
                done = "mirrored";
                break;
            case 7:
                mid.SetParent(tops[mid.parent() == tops[0] ? 1 : 0], random.Range(0, 2) == 1);
                done = "re-parented";
                break;
            default:
                (void)chain[random.Range(0, 3)]->position();  // works a part of the chain out
                done = "read";
                break;
        }
        // Every other step reads a node too, so that steps start from partly worked-out chains.
        if (step % 2) (void)chain[random.Range(0, 3)]->rotation();
        const std::string at = "step " + std::to_string(step) + ": " + done + " " + t.gameObject().name;

        Transform& top = Copy(world, *mid.parent(), nullptr);
        Transform& freshMid = Copy(world, mid, &top);
        Transform& freshLeaf = Copy(world, leaf, &freshMid);
        const Transform* live[3] = {mid.parent(), &mid, &leaf};
        const Transform* fresh[3] = {&top, &freshMid, &freshLeaf};
        for (int i = 0; i < 3; ++i) {
            const Placement a = Read(*live[i]), b = Read(*fresh[i]);
            EXPECT_EQ(a.position, b.position) << at << ", node " << i;
            EXPECT_EQ(a.rotation, b.rotation) << at << ", node " << i;
            EXPECT_EQ(a.scale, b.scale) << at << ", node " << i;
            EXPECT_EQ(a.mirrored, b.mirrored) << at << ", node " << i;
            EXPECT_EQ(a.origin, b.origin) << at << ", node " << i;
            EXPECT_EQ(a.ex, b.ex) << at << ", node " << i;
            EXPECT_EQ(a.ey, b.ey) << at << ", node " << i;
        }
        world.DestroyImmediate(&top.gameObject());
        // Moves and reads keep it; a turn, scale or mirror at or above the leaf, or a re-parenting
        // above it, moves it on.
        const bool turnedAbove = what == 7 || (what >= 4 && what <= 6 && leaf.IsChildOf(&t));
        EXPECT_EQ(leaf.axesVersion() != axesBefore, turnedAbove) << at;
    }
}

// Marking stops at a node that is already stale; a turn still reaches the axes of children that
// had only moved, and a move of a child leaves its parent's versions alone.
TEST(Transform, MovesAndTurnsMarkWhatTheyReach) {
    Engine engine;
    Transform& parent = engine.world.CreateObject("P")->transform();
    Transform& child = engine.world.CreateObject("C", &parent)->transform();
    Transform& grandchild = engine.world.CreateObject("G", &child)->transform();
    grandchild.SetLocalPosition({1, 0, 0});
    (void)grandchild.position();

    struct Case {
        const char* what;
        void (*apply)(Transform& parent, Transform& child);
        bool parentMoves, parentTurns, childMoves, childTurns;
        Vec3 grandchildAt;  // where the grandchild lands after the change
    };
    const Case cases[] = {
        {"parent moved",
         [](Transform& p, Transform&) {
             p.SetLocalPosition({2, 0, 0});
         },
         true,
         false,
         true,
         false,
         {3, 0, 0}},
        {"child moved",
         [](Transform&, Transform& c) {
             c.SetLocalPosition({0, 1, 0});
         },
         false,
         false,
         true,
         false,
         {3, 1, 0}},
        // The child is stale already (moved, not read): the parent's turn must still reach its axes.
        {"parent moved, child moved, parent turned",
         [](Transform& p, Transform& c) {
             p.SetLocalPosition({0, 0, 0});
             c.SetLocalPosition({0, 2, 0});
             p.SetLocalRotation(90);
         },
         true,
         true,
         true,
         true,
         {-2, 1, 0}},
        {"parent scaled",
         [](Transform& p, Transform&) {
             p.SetLocalScale({2, 2, 1});
         },
         true,
         true,
         true,
         true,
         {-4, 2, 0}},
        {"child mirrored",
         [](Transform&, Transform& c) { c.SetMirrorY(true); },
         false,
         false,
         true,
         true,
         {-4, -2, 0}},
        {"the same values again",
         [](Transform& p, Transform& c) {
             p.SetLocalRotation(90);
             c.SetMirrorY(true);
             c.SetLocalPosition({0, 2, 0});
         },
         false,
         false,
         false,
         false,
         {-4, -2, 0}},
    };
    for (const Case& c : cases) {
        const uint32_t pw = parent.worldVersion(), pa = parent.axesVersion();
        const uint32_t cw = grandchild.worldVersion(), ca = grandchild.axesVersion();
        c.apply(parent, child);
        EXPECT_EQ(parent.worldVersion() != pw, c.parentMoves) << c.what;
        EXPECT_EQ(parent.axesVersion() != pa, c.parentTurns) << c.what;
        EXPECT_EQ(grandchild.worldVersion() != cw, c.childMoves) << c.what;
        EXPECT_EQ(grandchild.axesVersion() != ca, c.childTurns) << c.what;
        const Vec3 at = grandchild.position();
        EXPECT_NEAR(at.x, c.grandchildAt.x, 1e-5) << c.what;
        EXPECT_NEAR(at.y, c.grandchildAt.y, 1e-5) << c.what;
    }
}

}  // namespace
}  // namespace cb
