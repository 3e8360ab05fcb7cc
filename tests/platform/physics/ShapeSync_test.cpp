#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace cb::test {
namespace {

using ShapeSync = PhysicsTest;

// A node made afresh with the same local values as `of`, under a fresh copy of its ancestors;
// `top` receives the copy of the root.
Transform& CopyChain(World& world, const Transform& of, GameObject*& top) {
    Transform* parent = of.parent() ? &CopyChain(world, *of.parent(), top) : nullptr;
    GameObject* go = world.CreateObject("Copy", parent);
    if (!parent) top = go;
    Transform& t = go->transform();
    t.SetLocalPosition(of.localPosition());
    t.SetLocalRotation(of.localRotation());
    t.SetLocalScale(of.localScale());
    t.SetMirrorY(of.mirrorY());
    return t;
}

// A circle on a child object goes through a run of changes, each followed by a real frame: its
// centre, radius and contact with a fixed probe follow every one of them, and its box, centre and
// radius are the very floats of a circle built afresh at the same placement (a shape that only
// moved keeps the scale it worked out, but nothing else of its last build).
TEST_F(ShapeSync, AShapeFollowsEveryChangeOfItsPlacementAndFieldsFrameByFrame) {
    struct Scene {
        Transform* parent;
        Transform* child;
        Transform* other;  // a second root to move the child under
        Transform* spare;  // another child of `parent`, with no shape until the last step
        CircleCollider2D* circle;
        CircleCollider2D* subject;  // the shape checked
    };
    Scene s{};
    s.parent = &Object("Parent", {0, 0})->transform();
    s.other = &Object("Other", {10, 0})->transform();
    s.child = &engine.world.CreateObject("Child", s.parent)->transform();
    s.child->SetLocalPosition({1, 0, 0});
    s.spare = &engine.world.CreateObject("Spare", s.parent)->transform();
    s.spare->SetLocalPosition({1, -1, 0});
    s.circle = s.child->gameObject().AddComponent<CircleCollider2D>();
    s.circle->radius = 0.5f;
    Record(&s.child->gameObject());
    s.subject = s.circle;
    CircleCollider2D* probe = Circle("Probe", {4, 0}, 1.0f);

    struct Step {
        const char* what;
        std::function<void(Scene&)> apply;
        Vec2 center;
        float radius;
        bool touching;
    };
    const Step steps[] = {
        {"at rest", [](Scene&) {}, {1, 0}, 0.5f, false},
        {"parent moved",
         [](Scene& s) {
             s.parent->SetPosition({2, 0, 0});
         },
         {3, 0},
         0.5f,
         true},
        {"child moved",
         [](Scene& s) {
             s.child->SetLocalPosition({1, 4, 0});
         },
         {3, 4},
         0.5f,
         false},
        {"parent moved after the child was read",
         [](Scene& s) {
             (void)s.child->position();
             s.parent->SetPosition({3, -4, 0});
         },
         {4, 0},
         0.5f,
         true},
        {"teleported far away",
         [](Scene& s) {
             s.parent->SetPosition({5000, -5000, 0});
         },
         {5001, -4996},
         0.5f,
         false},
        {"teleported back",
         [](Scene& s) {
             s.parent->SetPosition({3, -4, 0});
         },
         {4, 0},
         0.5f,
         true},
        {"parent scaled",
         [](Scene& s) {
             s.parent->SetLocalScale({2, 1, 1});
         },
         {5, 0},
         1.0f,
         true},
        {"moved at that scale",
         [](Scene& s) {
             s.parent->SetPosition({8, -2, 0});
         },
         {10, 2},
         1.0f,
         false},
        {"parent turned", [](Scene& s) { s.parent->SetLocalRotation(90); }, {4, 0}, 1.0f, true},
        {"parent mirrored", [](Scene& s) { s.parent->SetMirrorY(true); }, {4, -4}, 1.0f, false},
        {"radius changed without a move", [](Scene& s) { s.circle->radius = 2; }, {4, -4}, 4.0f, true},
        {"offset changed without a move",
         [](Scene& s) {
             s.circle->offset = {0, 4};
         },
         {0, -4},
         4.0f,
         false},
        {"child turned", [](Scene& s) { s.child->SetLocalRotation(90); }, {4, 4}, 4.0f, true},
        // The turn, mirror and lossy scale stay: under a plain parent the turned, unevenly scaled
        // axes become plain ones, and the offset lands elsewhere.
        {"re-parented keeping its world placement",
         [](Scene& s) { s.child->SetParent(s.other, true); },
         {4, 0},
         4.0f,
         true},
        {"new parent moved",
         [](Scene& s) {
             s.other->SetPosition({10, 20, 0});
         },
         {4, 20},
         4.0f,
         false},
        {"re-parented keeping its local values, then placed plainly",
         [](Scene& s) {
             s.child->SetParent(s.parent, false);
             s.parent->SetLocalRotation(0);
             s.parent->SetLocalScale({1, 1, 1});
             s.parent->SetMirrorY(false);
             s.parent->SetPosition({3, 0, 0});
             s.child->SetLocalRotation(0);
             s.child->SetLocalScale({1, 1, 1});
             s.child->SetLocalPosition({1, 0, 0});
             s.circle->offset = {0, 0};
         },
         {4, 0},
         2.0f,
         true},
        {"disabled and moved",
         [](Scene& s) {
             s.circle->SetEnabled(false);
             s.parent->SetPosition({20, 0, 0});
         },
         {21, 0},
         2.0f,
         false},
        {"moved back while disabled, then enabled",
         [](Scene& s) {
             s.parent->SetPosition({3, 0, 0});
             s.circle->SetEnabled(true);
         },
         {4, 0},
         2.0f,
         true},
        {"a shape added to an object that had moved with its parent all along",
         [](Scene& s) {
             s.subject = s.spare->gameObject().AddComponent<CircleCollider2D>();
             s.subject->radius = 0.5f;
         },
         {4, -1},
         0.5f,
         true},
    };
    for (const Step& step : steps) {
        step.apply(s);
        Frame();
        CircleCollider2D& c = *s.subject;
        EXPECT_NEAR(c.worldCenter().x, step.center.x, 1e-3) << step.what;
        EXPECT_NEAR(c.worldCenter().y, step.center.y, 1e-3) << step.what;
        EXPECT_NEAR(c.worldRadius(), step.radius, 1e-4) << step.what;
        EXPECT_EQ(c.IsTouching(*probe), step.touching) << step.what;
        EXPECT_EQ(probe->IsTouching(c), step.touching) << step.what;

        GameObject* top = nullptr;
        Transform& copy = CopyChain(engine.world, c.transform(), top);
        auto* fresh = copy.gameObject().AddComponent<CircleCollider2D>();
        fresh->radius = c.radius;
        fresh->offset = c.offset;
        const Bounds2D a = c.bounds(), b = fresh->bounds();
        EXPECT_EQ(a.min, b.min) << step.what;
        EXPECT_EQ(a.max, b.max) << step.what;
        EXPECT_EQ(c.worldCenter(), fresh->worldCenter()) << step.what;
        EXPECT_EQ(c.worldRadius(), fresh->worldRadius()) << step.what;
        engine.world.DestroyImmediate(top);
    }
}

// An endless ray is cut where it leaves the box around every shape: that box holds every shape
// in the world as of the query, the first made and the last moved alike.
TEST_F(ShapeSync, AnEndlessRayReachesTheFarthestShapeWhereverTheShapesMoved) {
    CircleCollider2D* far = Circle("Far", {200, 0}, 0.5f);
    for (int i = 0; i < 3; ++i) Circle("Near" + std::to_string(i), {0, 5.0f + i}, 0.5f);
    RaycastHit2D hit = physics.Raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.distance, 199.5f, 1e-2f);

    far->transform().SetPosition({400, 0, 0});
    Frame();
    hit = physics.Raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit) << "moved further out";
    EXPECT_NEAR(hit.distance, 399.5f, 1e-2f);
    hit = physics.Raycast({0, 0}, {-1, 0});
    EXPECT_FALSE(hit) << "nothing the other way";
}

}  // namespace
}  // namespace cb::test
