// The broad phase through real physics steps: shapes of every size and at any coordinates meet
// exactly when their shapes touch, however they move between the grid's cells, and the queries
// find what a walk over every shape finds.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/BroadPhase.h"

namespace cb::test {
namespace {

using BroadPhaseSteps = PhysicsTest;
using physics_detail::BroadPhase;

constexpr float kCell = BroadPhase::kCellSize;

// Two shapes set down on the first step: they meet when they touch and part when one leaves.
TEST_F(BroadPhaseSteps, ShapesMeetWhateverTheirSizeAndWherever) {
    struct Case {
        const char* what;
        Vec2 a;
        float ra;
        Vec2 b;
        float rb;
        bool touch;
    };
    const float wrap = kCell * static_cast<float>(BroadPhase::kGridCells);
    const Case cases[] = {
        {"across a cell border", {kCell - 0.05f, 0.5f}, 0.1f, {kCell + 0.05f, 0.5f}, 0.1f, true},
        {"across the border at zero", {-0.05f, -0.05f}, 0.08f, {0.05f, 0.05f}, 0.08f, true},
        {"one cell apart", {kCell * 0.5f, 0.5f}, 0.1f, {kCell * 1.5f, 0.5f}, 0.1f, false},
        {"apart in one cell", {kCell * 0.2f, 0.5f}, 0.05f, {kCell * 0.8f, 0.5f}, 0.05f, false},
        {"in cells that share a bucket", {0.5f, 0.5f}, 0.3f, {0.5f + wrap, 0.5f}, 0.3f, false},
        {"a big one's rim", {0, 0}, 20.0f, {19.95f, 0}, 0.1f, true},
        {"just beyond a big one", {0, 0}, 20.0f, {20.5f, 0}, 0.1f, false},
        {"wider than the grid", {0, 0}, wrap, {wrap - 0.05f, 0}, 0.1f, true},
        {"a huge radius", {0, 0}, 1e6f, {-3e5f, 7e5f}, 0.1f, true},
        {"far out", {1e6f, -1e6f}, 0.5f, {1e6f + 0.5f, -1e6f}, 0.5f, true},
        {"beyond the cell numbers", {3e9f, 3e9f}, 1000.0f, {3e9f, 3e9f}, 1000.0f, true},
        {"at the far end of floats", {-1e30f, 1e30f}, 0.5f, {-1e30f, 1e30f}, 0.5f, true},
    };
    for (const Case& c : cases) {
        CircleCollider2D* a = Circle("A", c.a, c.ra);
        CircleCollider2D* b = Circle("B", c.b, c.rb);
        const Lines met{"A enter B", "B enter A"};
        EXPECT_EQ(FrameLines(), c.touch ? met : Lines{}) << c.what;
        EXPECT_EQ(physics.OverlapCircle(c.b, c.rb, Layers::Mask(0)), c.touch ? a : b) << c.what;
        if (!c.touch) {
            // Not even a candidate: the fat boxes do not overlap.
            EXPECT_EQ(physics.lastStep().newPairs, 0u) << c.what;
            EXPECT_EQ(physics.lastStep().candidatePairs, 0u) << c.what;
            b->transform().SetPosition({c.a, 0});
            EXPECT_EQ(FrameLines(), met) << c.what << ", moved onto it";
        }
        // One leaves for somewhere else altogether.
        const Vec2 away = std::fabs(c.a.x) > 1e7f ? Vec2{0, 0} : Vec2{c.a.x + 5e7f, c.a.y};
        b->transform().SetPosition({away, 0});
        EXPECT_EQ(FrameLines(), (Lines{"A exit B", "B exit A"})) << c.what;
        engine.world.DestroyImmediate(&a->gameObject());
        engine.world.DestroyImmediate(&b->gameObject());
    }
}

// Cell numbers are floored and kept within range however far out a coordinate lies.
TEST(BroadPhaseCells, CellNumbersFloorAndStayInRange) {
    const int32_t limit = BroadPhase::kCellLimit;
    struct Case {
        float at;
        int32_t cell;
    };
    const Case cases[] = {{0.0f, 0},          {kCell * 0.99f, 0}, {kCell, 1},       {-kCell * 0.01f, -1},
                          {-kCell, -1},       {1e30f, limit},     {-1e30f, -limit}, {INFINITY, limit},
                          {-INFINITY, -limit}};
    for (const Case& c : cases) EXPECT_EQ(BroadPhase::CellOf(c.at), c.cell) << c.at;
}

// Two shapes moving together across cell borders stay in contact without a break, and a third
// that grows over many cells and shrinks again keeps its contacts the whole time.
TEST_F(BroadPhaseSteps, ContactsHoldWhileShapesCrossCellsOrGrowBeyondThem) {
    CircleCollider2D* lead = Circle("Lead", {-3.3f, 0.2f}, 0.3f);
    CircleCollider2D* wing = Circle("Wing", {-3.3f, 0.6f}, 0.3f, false);
    CircleCollider2D* dome = Circle("Dome", {-3.3f, -0.6f}, 0.6f);
    EXPECT_EQ(FrameLines(),
              (Lines{"Lead enter Wing", "Wing enter Lead", "Lead enter Dome", "Dome enter Lead"}));
    for (int f = 0; f < 90; ++f) {
        // Over a third of a cell a step, turning now and then: a border crossed every few steps.
        const Vec3 step =
            f % 30 < 15 ? Vec3{0.37f * kCell, 0.11f * kCell, 0} : Vec3{-0.13f * kCell, 0.37f * kCell, 0};
        lead->transform().Translate(step);
        wing->transform().Translate(step);
        dome->transform().Translate(step);
        // Dome grows over Wing from the second step (and far beyond a few cells), and shrinks
        // back at step 45.
        dome->radius = f < 45 ? 0.65f + 0.3f * static_cast<float>(f) : 0.6f;
        Lines expected;
        if (f == 1) expected = {"Wing enter Dome", "Dome enter Wing"};
        if (f == 45) expected = {"Wing exit Dome", "Dome exit Wing"};
        for (const char* line : {"Lead stay Wing", "Wing stay Lead", "Lead stay Dome", "Dome stay Lead"})
            expected.push_back(line);
        if (f > 1 && f < 45) expected.insert(expected.end(), {"Wing stay Dome", "Dome stay Wing"});
        EXPECT_EQ(FrameLines(), expected) << "step " << f;
        EXPECT_TRUE(lead->IsTouching(*wing)) << "step " << f;
        EXPECT_TRUE(lead->IsTouching(*dome)) << "step " << f;
        EXPECT_EQ(dome->IsTouching(*wing), f >= 1 && f < 45) << "step " << f;
    }
}

// Queries find nothing in an empty cell beside full ones, and a ray through many cells takes the
// nearest hit, the lower id on a tie, wherever the shapes lie in the broad phase.
TEST_F(BroadPhaseSteps, QueriesOnEmptyCellsAndRaysThroughManyCells) {
    // A full cell at x 0–1; the cells beside it are empty.
    for (int i = 0; i < 4; ++i) Circle("Crowd", {0.3f + 0.1f * static_cast<float>(i), 0.5f}, 0.1f);
    Frame();
    EXPECT_EQ(physics.OverlapPoint({kCell * 1.5f, 0.5f}), nullptr);
    EXPECT_TRUE(physics.OverlapCircleAll({kCell * 1.7f, 0.5f}, 0.2f).empty());
    EXPECT_TRUE(physics.OverlapCircleAll({-0.5f, 0.5f}, 0.2f).empty());
    EXPECT_EQ(physics.OverlapCircleAll({0.45f, 0.5f}, 0.02f).size(), 2u);

    // Two boxes sharing an edge along the ray's line, many cells away; their proxies are made in
    // the other order of their ids (the first proxy freed is the first reused), on two layers.
    GameObject* spare1 = &Circle("Spare1", {50, 50}, 0.1f)->gameObject();
    GameObject* spare2 = &Circle("Spare2", {51, 50}, 0.1f)->gameObject();
    Frame();
    PolygonCollider2D* low = Polygon("Low", {30.5f, -0.5f}, Box(0.5f, 0.5f), true, 3);
    PolygonCollider2D* high = Polygon("High", {30.5f, 0.5f}, Box(0.5f, 0.5f), true, 2);
    low->SetEnabled(false);
    engine.world.DestroyImmediate(spare1);
    engine.world.DestroyImmediate(spare2);
    Frame();
    low->SetEnabled(true);
    Frame();
    const uint32_t both = Layers::Mask(2) | Layers::Mask(3);
    for (Vec2 origin : {Vec2{-4, 0}, Vec2{-40, 0}, Vec2{10, 0}}) {
        RaycastHit2D hit = physics.Raycast(origin, {1, 0}, 100.0f, both);
        ASSERT_TRUE(hit) << origin.x;
        EXPECT_EQ(hit.collider, low) << origin.x;
        EXPECT_NEAR(hit.point.x, 30.0f, 1e-4f);
        EXPECT_EQ(physics.Raycast(origin, {1, 0}, 100.0f, Layers::Mask(2)).collider, high) << origin.x;
        EXPECT_FALSE(physics.Raycast(origin, {1, 0}, 100.0f, Layers::Mask(4))) << origin.x;
    }
    // A nearer shape in a cell on the way wins over both.
    CircleCollider2D* nearer = Circle("Nearer", {20, 0.05f}, 0.2f, true, 2);
    EXPECT_EQ(physics.Raycast({-4, 0}, {1, 0}, 100.0f, both).collider, nearer);
    EXPECT_EQ(physics.Raycast({-4, 0}, {1, 0}, 100.0f, Layers::Mask(3)).collider, low);
    // An endless ray from far away along the edge.
    EXPECT_EQ(physics.Raycast({-4000, 0}, {1, 0}, INFINITY, Layers::Mask(3)).collider, low);
}

// A busy seeded scene of every kind of shape, with moves, jumps far out and back, layer and
// trigger changes, shapes switched off and on, made and destroyed, and some destroyed by a
// callback; after every step the reported contacts are exactly the touching pairs, and the
// queries return what a walk over every shape returns.
TEST_F(BroadPhaseSteps, ContactsAndQueriesMatchAWalkOverEveryPair) {
    physics.SetLayerCollision(1, 1, false);
    physics.SetLayerCollision(1, 3, false);
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> unit(0, 1), pos(-12, 12), vel(-0.6f, 0.6f);
    struct Body {
        Ref<Collider2D> ref;
        Collider2D* shape;
        Vec2 velocity;
    };
    std::vector<Body> bodies;
    auto make = [&] {
        const float kind = unit(rng);
        const int layer = static_cast<int>(unit(rng) * 4);
        const Vec2 at{pos(rng), pos(rng)};
        Collider2D* shape;
        if (kind < 0.55f) {
            shape = Circle("C", at, 0.05f + 0.4f * unit(rng), unit(rng) < 0.7f, layer);
        } else if (kind < 0.85f) {
            shape = Polygon("P", at, Box(0.05f + 0.6f * unit(rng), 0.05f + 0.3f * unit(rng)),
                            unit(rng) < 0.7f, layer);
        } else {
            // From 4 to 12 cells across: in the cells or in the big list.
            shape = Circle("Big", at, kCell * (2.0f + 4.0f * unit(rng)), unit(rng) < 0.5f, layer);
        }
        Vec2 v{vel(rng), vel(rng)};
        if (unit(rng) < 0.2f) v = v * 3.0f;  // fast ones, several cells a step
        bodies.push_back({Ref<Collider2D>(shape), shape, v});
        if (unit(rng) < 0.1f) {
            // A mine: destroys the first thing it meets at once.
            auto armed = std::make_shared<bool>(true);
            shape->gameObject().GetComponent<ContactRecorder>()->onEnter = [this, armed](Collider2D& other) {
                if (!*armed) return;
                *armed = false;
                engine.world.DestroyImmediate(&other.gameObject());
            };
        }
    };
    for (int i = 0; i < 160; ++i) make();

    GameObject* probeObject = engine.world.CreateObject("Probe");
    auto* probe = probeObject->AddComponent<CircleCollider2D>();
    probe->SetEnabled(false);  // a shape outside the world, for the walk's circle tests

    size_t contactsSeen = 0, bigMoves = 0;
    for (int step = 0; step < 150; ++step) {
        // Drop what a callback destroyed.
        bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [](const Body& b) { return !b.ref.Get(); }),
                     bodies.end());
        for (Body& b : bodies) {
            Transform& t = b.shape->transform();
            const float roll = unit(rng);
            if (roll < 0.01f) {
                t.SetPosition({unit(rng) < 0.5f ? 1e6f : -3e9f, 0.5f, 0});  // far out, together
            } else if (roll < 0.03f) {
                t.SetPosition({pos(rng), pos(rng), 0});  // a jump back in
            } else if (roll < 0.04f) {
                b.shape->gameObject().layer = static_cast<int>(unit(rng) * 4);
            } else if (roll < 0.05f) {
                b.shape->isTrigger = !b.shape->isTrigger;
            } else if (roll < 0.065f) {
                b.shape->SetEnabled(!b.shape->enabled());
            } else if (roll < 0.07f) {
                if (auto* circle = dynamic_cast<CircleCollider2D*>(b.shape)) {
                    // Into the big list (or wider than the whole grid) and out.
                    const float wide = 0.6f * kCell * static_cast<float>(BroadPhase::kGridCells);
                    circle->radius = circle->radius > 2 ? 0.3f : unit(rng) < 0.5f ? 6.0f * kCell : wide;
                    ++bigMoves;
                }
            } else {
                Vec3 p = t.position();
                if (std::fabs(p.x) > 14 || std::fabs(p.y) > 14) b.velocity = -b.velocity;
                t.Translate({b.velocity, 0});
            }
        }
        if (step % 10 == 5) {
            engine.world.DestroyImmediate(&bodies.front().shape->gameObject());
            bodies.erase(bodies.begin());
            make();
        }
        Frame();
        journal.Take();
        bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [](const Body& b) { return !b.ref.Get(); }),
                     bodies.end());

        // The contacts: every pair that may meet and touches, and no other.
        std::vector<Collider2D*> in;
        for (const Body& b : bodies)
            if (b.shape->isActiveAndEnabled()) in.push_back(b.shape);
        size_t touching = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            for (size_t j = i + 1; j < in.size(); ++j) {
                const bool expected =
                    physics.CanContact(*in[i], *in[j]) && PhysicsWorld::ShapesOverlap(*in[i], *in[j]);
                ASSERT_EQ(in[i]->IsTouching(*in[j]), expected)
                    << "step " << step << ", shapes " << in[i]->id() << " and " << in[j]->id();
                touching += expected;
            }
        }
        ASSERT_EQ(physics.ContactCount(), touching) << "step " << step;
        contactsSeen += touching;

        // The queries, by id.
        auto byId = [](std::vector<Collider2D*> v) {
            std::sort(v.begin(), v.end(), [](Collider2D* x, Collider2D* y) { return x->id() < y->id(); });
            return v;
        };
        for (int q = 0; q < 4; ++q) {
            const Vec2 at = q == 3 ? Vec2{1e6f, 0.5f} : Vec2{pos(rng), pos(rng)};
            const float radius = q == 0 ? 0.0f : q == 1 ? 0.5f : q == 2 ? 6.0f : 2.0f;
            const uint32_t mask = q == 2 ? (Layers::Mask(0) | Layers::Mask(2)) : LayerMask::kAll;
            probe->radius = std::max(radius, 1e-3f);
            probe->transform().SetPosition({at, 0});
            ASSERT_TRUE(probe->HasShape());
            std::vector<Collider2D*> points, circles;
            for (Collider2D* c : in) {
                if (!(mask & Layers::Mask(c->layer()))) continue;
                if (c->OverlapPoint(at)) points.push_back(c);
                if (PhysicsWorld::ShapesOverlap(*probe, *c)) circles.push_back(c);
            }
            EXPECT_EQ(physics.OverlapPointAll(at, mask), byId(points)) << "step " << step << ", query " << q;
            if (q > 0) {
                EXPECT_EQ(physics.OverlapCircleAll(at, radius, mask), byId(circles))
                    << "step " << step << ", query " << q;
            }
        }
    }
    EXPECT_GT(contactsSeen, 1000u) << "the scene should be busy";
    EXPECT_GT(bigMoves, 0u);
}

}  // namespace
}  // namespace cb::test
