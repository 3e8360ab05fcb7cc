/*
 * Checks the geometry of circle and polygon colliders: overlap, the effect of transforms, the
 * splitting of outlines into convex pieces, and the point, circle and ray queries. Most tests
 * place shapes through the fixture, then either call SyncTransforms and ask about a pair directly,
 * or run a frame and read contacts or journal lines. Queries are also asked right after a change
 * with no frame between, because they must see the current placement, layer and enabled state. The
 * splitting tests need no engine and call PolygonPieces directly.
 */
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonPieces.h"

namespace cb::test {
namespace {

using Shapes = PhysicsTest;

// The circle's position is relative to the centre of the box, since the test shifts both along x
// for each case.
struct OverlapCase {
    const char* what;
    Vec2 circleAt;
    float radius;
    bool overlaps;
};

// A 2 × 2 box at the origin against circles around its edges and corners. Near a corner the
// boxes of the two shapes overlap while the shapes do not: only the exact test tells.
TEST_F(Shapes, CircleAgainstBoxEdgesAndCorners) {
    // Touching counts as overlap: a circle at 1.5 with radius 0.5 reaches exactly x = 1, the box's
    // edge. At (1.4, 1.4) its bounding box starts at 0.9 on both axes and so cuts into the box,
    // yet the corner is out of reach.
    const OverlapCase cases[] = {
        {"inside", {0.2f, 0.1f}, 0.1f, true},
        {"just over the right edge", {1.49f, 0}, 0.5f, true},
        {"touching the right edge", {1.5f, 0}, 0.5f, true},
        {"just off the right edge", {1.51f, 0}, 0.5f, false},
        {"just over the top edge", {0.3f, 1.45f}, 0.5f, true},
        {"just off the bottom edge", {-0.3f, -1.52f}, 0.5f, false},
        {"near the corner, inside the reach", {1.3f, 1.3f}, 0.5f, true},     // 0.42 from the corner
        {"near the corner, boxes overlap only", {1.4f, 1.4f}, 0.5f, false},  // 0.57 from the corner
        {"bigger than the box", {0, 0}, 5.0f, true},
    };
    // Earlier pairs stay in the world, so each case moves 20 further along x, beyond the reach of
    // even the radius 5 circle.
    float x = 0;
    for (const auto& c : cases) {
        PolygonCollider2D* box = Polygon("Box", {x, 0}, Box(1, 1));
        CircleCollider2D* circle = Circle("Circle", {x + c.circleAt.x, c.circleAt.y}, c.radius);
        // Brings the new shapes up to date without a step, so the direct test can be asked before
        // the frame below checks the same answer through contacts.
        physics.SyncTransforms();
        EXPECT_EQ(PhysicsWorld::ShapesOverlap(*box, *circle), c.overlaps) << c.what;
        Frame();
        EXPECT_EQ(box->IsTouching(*circle), c.overlaps) << c.what;
        x += 20;
    }
}

// Two circles around the point where they touch, near the origin and far out (where positions
// round more coarsely), along the axes and aslant: touching counts, any visible gap does not.
// Exact touching is asked where the rounding stays far below Box2D's tolerance: along the axes
// where every figure is exact in binary, aslant near the origin.
TEST_F(Shapes, CirclesTouchExactlyAtTheSumOfTheirRadii) {
    struct CircleCase {
        const char* what;
        float gap;  // distance between the two outlines (negative: they overlap)
        float r1, r2;
        bool overlaps;
    };
    const CircleCase cases[] = {
        {"far apart", 1.0f, 0.3f, 0.2f, false},           {"a visible gap", 1e-3f, 0.3f, 0.2f, false},
        {"a hair apart", 1e-4f, 0.24f, 0.31f, false},     {"touching", 0, 0.25f, 0.125f, true},
        {"touching, other radii", 0, 0.375f, 0.5f, true}, {"a hair over", -1e-4f, 0.24f, 0.31f, true},
        {"overlapping", -0.1f, 0.3f, 0.2f, true},         {"one inside the other", -0.6f, 0.5f, 0.1f, true},
        {"one on the other", -0.5f, 0.25f, 0.25f, true},
    };
    struct Place {
        Vec2 at;
        bool exact;
    };
    // The flag marks coordinates that binary floats hold exactly. The directions have length 1
    // (0.6² + 0.8² = 1, 0.28² + 0.96² = 1), so multiplying one by a distance gives an offset of
    // that length.
    const Place places[] = {{{0.25f, 0.5f}, true}, {{-4.0f, 12.0f}, true}, {{1000.3f, -2000.7f}, false}};
    const Place ways[] = {{{1, 0}, true}, {{0, -1}, true}, {{0.6f, 0.8f}, false}, {{-0.28f, 0.96f}, false}};
    for (const auto& c : cases)
        for (const Place& at : places)
            for (const Place& way : ways) {
                // A gap of -0.6 with radii 0.5 and 0.1 gives 0: both centres coincide, up to
                // rounding, and the direction no longer matters.
                const float apart = c.r1 + c.r2 + c.gap;
                CircleCollider2D* a = Circle("A", at.at, c.r1);
                CircleCollider2D* b = Circle("B", at.at + way.at * apart, c.r2);
                physics.SyncTransforms();
                // Cases with a real gap or overlap are asked everywhere. Exact touching is asked
                // along an axis at the two exact places, and aslant just at the first place, where
                // |x| + |y| is 0.75. That leaves 6 of the 12 combinations for each touching case.
                const bool asked = c.gap != 0 || (at.exact && way.exact) ||
                                   (!way.exact && std::fabs(at.at.x) + std::fabs(at.at.y) < 1);
                if (asked) {
                    EXPECT_EQ(PhysicsWorld::ShapesOverlap(*a, *b), c.overlaps)
                        << c.what << " at " << at.at.x << "," << at.at.y << " towards " << way.at.x << ","
                        << way.at.y;
                }
                engine.world.DestroyImmediate(&a->gameObject());
                engine.world.DestroyImmediate(&b->gameObject());
            }
}

TEST_F(Shapes, TheTransformTurnsScalesMirrorsAndOffsetsTheShapes) {
    // A box turned 45°: its corner reaches 1.414 along the x axis.
    PolygonCollider2D* turned = Polygon("Turned", {0, 0}, Box(1, 1));
    turned->transform().SetRotation(45);
    // The circle's left rim is at 1.7 - 0.35 = 1.35, inside the corner at 1.414. Moved up to y =
    // 0.5 it lies about 0.56 from the slanted edge x + y = 1.414, more than its radius, although
    // an unturned reading of the corner's reach along x would still suggest contact.
    CircleCollider2D* probe = Circle("Probe", {1.7f, 0}, 0.35f);
    physics.SyncTransforms();
    EXPECT_TRUE(PhysicsWorld::ShapesOverlap(*turned, *probe));
    probe->transform().SetPosition({1.7f, 0.5f, 0});
    physics.SyncTransforms();
    EXPECT_FALSE(PhysicsWorld::ShapesOverlap(*turned, *probe));

    // A circle's radius follows the larger scale factor; its offset is scaled too.
    CircleCollider2D* scaled = Circle("Scaled", {20, 0}, 0.5f);
    // The larger factor wins: 0.5 × 3 = 1.5. No sync or frame comes between, so the getter itself
    // must notice the new scale.
    scaled->transform().SetLocalScale({1, 3, 1});
    EXPECT_FLOAT_EQ(scaled->worldRadius(), 1.5f);
    scaled->offset = {1, 0};
    // The offset of 1 becomes 2 along x, so the centre is 20 + 2 = 22, and the radius is 0.5 × 2 =
    // 1.
    scaled->transform().SetLocalScale({2, 1, 1});
    EXPECT_EQ(scaled->worldCenter(), (Vec2{22, 0}));
    EXPECT_FLOAT_EQ(scaled->worldRadius(), 1.0f);

    // A mirrored, scaled child polygon under a moved parent.
    GameObject* parent = Object("Parent", {40, 0});
    parent->transform().SetMirrorY(true);
    GameObject* child = engine.world.CreateObject("Child", &parent->transform());
    child->transform().SetLocalScale({2, 2, 1});
    auto* wedge = child->AddComponent<PolygonCollider2D>();
    // The corner (1, 0) is doubled by the child's scale, flipped by the parent's mirror and moved
    // by 40: 40 - 2 = 38. The corner (0, 1) keeps its side and lands at (40, 2).
    wedge->points = {{0, 0}, {1, 0}, {0, 1}};
    std::vector<Vec2> world = wedge->worldPoints();
    ASSERT_EQ(world.size(), 3u);
    EXPECT_EQ(world[0], (Vec2{40, 0}));
    EXPECT_EQ(world[1], (Vec2{38, 0})) << "mirrored about the y axis";
    EXPECT_EQ(world[2], (Vec2{40, 2}));
    // The slanted edge is at y = 0.6 above x = 38.6, so 0.5 is just inside. The point at x = 41
    // would be inside if the mirror were ignored.
    EXPECT_TRUE(wedge->OverlapPoint({38.6f, 0.5f}));
    EXPECT_FALSE(wedge->OverlapPoint({41.0f, 0.5f}));
}

// A circle keeps the scale it worked out while its object only moves: every change of the turn,
// mirror or scale above it, alone or together with a move, must still reach the radius and the
// contacts, frame after frame.
TEST_F(Shapes, ACircleOnAMovingChildFollowsEveryScaleChangeAboveIt) {
    GameObject* parent = Object("Parent", {0, 0});
    GameObject* child = engine.world.CreateObject("Child", &parent->transform());
    // One unit from the parent, so the parent's turn, scale and mirror move the circle's centre as
    // well as changing its size.
    child->transform().SetLocalPosition({1, 0, 0});
    auto* circle = child->AddComponent<CircleCollider2D>();
    circle->radius = 0.5f;
    circle->isTrigger = true;
    Record(child);
    Circle("Probe", {0, 3}, 0.5f, false);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 parentPosition;
        float parentTurn;
        Vec3 parentScale;
        bool parentMirror;
        float radius;
        bool touching;
    };
    // In "moved and scaled up" the centre is x = -3 + 1 × 3 = 0, y = 2 and the radius 0.5 × 3 =
    // 1.5; the probe at (0, 3) is 1 away, within 1.5 + 0.5. In "turned only" the arm of 3 points
    // up, putting the centre at (-3, 4.5), about 3.35 away, so contact ends with no change of
    // radius. The order matters: cases build on the state left by the one before.
    const Case cases[] = {
        {"at rest", {0, 0, 0}, 0, {1, 1, 1}, false, 0.5f, false},
        {"moved", {0.25f, 0, 0}, 0, {1, 1, 1}, false, 0.5f, false},
        {"moved and scaled up", {-3, 2, 0}, 0, {3, 2, 1}, false, 1.5f, true},
        {"moved again at that scale", {-3, 1.5f, 0}, 0, {3, 2, 1}, false, 1.5f, true},
        {"turned only", {-3, 1.5f, 0}, 90, {3, 2, 1}, false, 1.5f, false},
        {"mirrored while moving", {-2, 1.5f, 0}, 90, {3, 2, 1}, true, 1.5f, false},
        {"scaled down while moving", {-1, 1.5f, 0}, 0, {0.5f, 1, 1}, false, 0.5f, false},
        {"scaled to nothing", {-1, 1.5f, 0}, 0, {0, 0, 1}, false, 0.0f, false},
        {"scaled back while moving", {-4, 2, 0}, 0, {4, 1, 1}, false, 2.0f, true},
        // A placement that is not finite leaves no shape, whichever part of it is broken.
        {"moved to infinity", {kInf, 2, 0}, 0, {4, 1, 1}, false, 0.0f, false},
        {"back in place", {-4, 2, 0}, 0, {4, 1, 1}, false, 2.0f, true},
        {"moved to no number", {-4, kNan, 0}, 0, {4, 1, 1}, false, 0.0f, false},
        {"scaled without end", {-4, 2, 0}, 0, {kInf, 1, 1}, false, 0.0f, false},
        {"scaled to no number", {-4, 2, 0}, 0, {4, kNan, 1}, false, 0.0f, false},
        {"back again", {-4, 2, 0}, 0, {4, 1, 1}, false, 2.0f, true},
    };
    // All four values are set before a single frame, so a case may combine several changes in one
    // step.
    for (const Case& c : cases) {
        Transform& t = parent->transform();
        t.SetPosition(c.parentPosition);
        t.SetLocalRotation(c.parentTurn);
        t.SetLocalScale(c.parentScale);
        t.SetMirrorY(c.parentMirror);
        Frame();
        EXPECT_FLOAT_EQ(circle->worldRadius(), c.radius) << c.what;
        // The probe is the one other shape in the world, so the count can be just 0 or 1.
        EXPECT_EQ(circle->ContactCount(), c.touching ? 1u : 0u) << c.what;
    }
}

// An L outline: its notch lies inside its box but outside the shape.
TEST_F(Shapes, ConcaveOutlinesAreTestedAsTheirTrueShape) {
    std::vector<Vec2> ell = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    PolygonCollider2D* shape = Polygon("L", {0, 0}, ell);
    ASSERT_TRUE(shape->HasShape());
    // Lies within the outline's 3 × 3 box, but 1.2 from both inner edges of the notch, more than
    // its radius of 0.5. The next two circles reach the real edges, with centres 0.3 and 0.4 away.
    CircleCollider2D* inNotch = Circle("Notch", {2.2f, 2.2f}, 0.5f);
    CircleCollider2D* onArm = Circle("Arm", {2.5f, 1.3f}, 0.5f);
    CircleCollider2D* onTop = Circle("Top", {0.5f, 3.4f}, 0.5f);
    Frame();
    EXPECT_FALSE(shape->IsTouching(*inNotch));
    EXPECT_TRUE(shape->IsTouching(*onArm));
    EXPECT_TRUE(shape->IsTouching(*onTop));
    EXPECT_TRUE(shape->OverlapPoint({0.5f, 2.5f}));
    EXPECT_FALSE(shape->OverlapPoint({2.0f, 2.0f}));
    Bounds2D b = shape->bounds();
    EXPECT_EQ(b.min, (Vec2{0, 0}));
    EXPECT_EQ(b.max, (Vec2{3, 3}));
}

// Twice the area of all pieces, to check that a split covers the outline exactly.
float PiecesArea(const std::vector<std::vector<Vec2>>& pieces) {
    float sum = 0;
    // The areas are signed, so a piece wound clockwise would subtract and show up as a mismatch.
    for (auto& p : pieces) sum += PolygonPieces::TwiceSignedArea(p);
    return sum;
}

TEST(PolygonPieces, SplitsIntoConvexPiecesOfAtMostEightCorners) {
    struct Case {
        const char* what;
        std::vector<Vec2> outline;
        size_t pieces;
    };
    std::vector<Vec2> twelve;
    // Twelve points on a circle of radius 2, 30° apart. Being convex, it is split just for having
    // too many corners; one diagonal makes two pieces with 14 corners between them.
    for (int i = 0; i < 12; ++i) twelve.push_back(Vec2{2, 0}.Rotated(30.0f * static_cast<float>(i)));
    // Six corners make 6 - 2 = 4 triangles. The clockwise winding also checks that the split turns
    // the pieces counter-clockwise.
    std::vector<Vec2> clockwiseL = {{0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}, {0, 0}};
    // Holds a doubled corner, a corner in the middle of the bottom edge, and a last point that
    // repeats the first. Four real corners remain, which fit in one piece.
    std::vector<Vec2> squareWithExtras = {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    const Case cases[] = {
        {"a convex quad stays whole", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 1},
        {"repeated and in-line corners are dropped", squareWithExtras, 1},
        {"a 12-gon becomes fans", twelve, 2},
        {"a clockwise L becomes triangles", clockwiseL, 4},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<Vec2>> pieces;
        std::string error;
        ASSERT_TRUE(PolygonPieces::Split(c.outline, pieces, error)) << c.what << ": " << error;
        EXPECT_EQ(pieces.size(), c.pieces) << c.what;
        for (auto& p : pieces) {
            EXPECT_LE(p.size(), PolygonPieces::kMaxPieceCorners) << c.what;
            EXPECT_GT(PolygonPieces::TwiceSignedArea(p), 0) << c.what << ": pieces wind counter-clockwise";
        }
        // A clockwise outline has a negative signed area: the L gives -10, its pieces sum to +10,
        // hence the absolute value.
        EXPECT_NEAR(PiecesArea(pieces), std::fabs(PolygonPieces::TwiceSignedArea(c.outline)), 1e-4f)
            << c.what;
    }
}

TEST(PolygonPieces, RejectsOutlinesWithoutAProperInside) {
    struct Case {
        const char* what;
        std::vector<Vec2> outline;
        const char* error;
    };
    // All 300 points are equal, yet the expected complaint is the count, so the limit has to be
    // checked before repeats are dropped.
    std::vector<Vec2> tooMany(300, Vec2{0, 0});
    // The two bow ties fail for different reasons. The first has lobes of unequal size, so its
    // signed area is not zero and the crossing itself must be found; in the second the lobes
    // cancel to zero. The points in line fall under the corner count because in-line corners are
    // dropped first.
    const Case cases[] = {
        {"two corners", {{0, 0}, {1, 0}}, "fewer than three distinct corners"},
        {"one corner three times", {{1, 1}, {1, 1}, {1, 1}}, "fewer than three distinct corners"},
        {"all in line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "fewer than three distinct corners"},
        {"a bow tie", {{0, 0}, {4, 4}, {4, 0}, {0, 1}}, "crosses itself"},
        {"a bow tie with equal lobes", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, "encloses no area"},
        {"not a number", {{0, 0}, {1, 0}, {NAN, 1}}, "not a finite number"},
        {"too many corners", tooMany, "at most 256"},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<Vec2>> pieces;
        std::string error;
        EXPECT_FALSE(PolygonPieces::Split(c.outline, pieces, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // A failed split must leave no partial pieces behind for a caller to use.
        EXPECT_TRUE(pieces.empty()) << c.what;
    }
}

TEST_F(Shapes, ABadOutlineTakesNoPartUntilItIsFixed) {
    // Must come before the polygon is made, so that no message about its outline is missed.
    LogCapture log;
    PolygonCollider2D* bad = Polygon("Bad", {0, 0}, {{0, 0}, {4, 4}, {4, 0}, {0, 1}});
    CircleCollider2D* probe = Circle("Probe", {1, 1}, 0.5f);
    EXPECT_TRUE(FrameLines().empty());
    EXPECT_FALSE(bad->HasShape());
    EXPECT_EQ(bad->shapeError(), "the outline crosses itself");
    EXPECT_TRUE(
        log.Contains("PolygonCollider2D on 'Bad': the outline crosses itself; it takes no part in contacts"));
    // Bad was made first and has the lower id, so it would win this query if it counted as a
    // shape.
    EXPECT_EQ(physics.OverlapPoint({1, 1}), probe) << "queries do not see it either";
    FrameLines();
    EXPECT_EQ(
        log.Count("PolygonCollider2D on 'Bad': the outline crosses itself; it takes no part in contacts"), 1u)
        << "logged once per outline, not once per step";

    // The points are assigned directly, with no call to announce it: the next frame has to notice
    // the new outline. The probe's centre is in the middle of this square, and both objects carry
    // recorders, so one contact writes two lines.
    bad->points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(FrameLines(), (Lines{"Bad enter Probe", "Probe enter Bad"}));
    EXPECT_TRUE(bad->shapeError().empty());

    // Scaled to nothing it leaves; scaled back it returns.
    bad->transform().SetLocalScale({0, 1, 1});
    // Flattened to zero width the square has no area, and losing its shape must end the contact
    // with proper exit messages for both sides.
    EXPECT_EQ(FrameLines(), (Lines{"Bad exit Probe", "Probe exit Bad"}));
    bad->transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(FrameLines(), (Lines{"Bad enter Probe", "Probe enter Bad"}));

    // A circle with no radius has no shape either.
    CircleCollider2D* dot = Circle("Dot", {1, 1}, 0);
    EXPECT_FALSE(dot->HasShape());
    FrameLines();
    EXPECT_EQ(dot->ContactCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(Shapes, OverlapPointFindsTheLowestIdUnderThePointWithinTheMask) {
    CircleCollider2D* low = Circle("Low", {0, 0}, 1.0f, true, 8);
    PolygonCollider2D* high = Polygon("High", {0.5f, 0}, Box(1, 1), false, 9);
    EXPECT_EQ(physics.OverlapPoint({0.2f, 0}), low);
    // Both shapes cover the point, since High spans x from -0.5 to 1.5; the list comes in id
    // order.
    EXPECT_EQ(physics.OverlapPointAll({0.2f, 0}), (std::vector<Collider2D*>{low, high}));
    EXPECT_EQ(physics.OverlapPoint({0.2f, 0}, Layers::Mask(9)), high);
    EXPECT_EQ(physics.OverlapPoint({1.5f, 1.0f}), high) << "a corner counts";
    EXPECT_EQ(physics.OverlapPoint({1.0f, 0}, Layers::Mask(8)), low) << "the rim counts";
    EXPECT_EQ(physics.OverlapPoint({1.6f, 0}), nullptr);
    EXPECT_EQ(physics.OverlapPoint({0.2f, 0}, Layers::Mask(3)), nullptr);
    // The query sees a move made since the last step, and skips disabled shapes.
    low->transform().SetPosition({10, 0, 0});
    // No frame has run since the move, so the query itself must bring the shape's placement up to
    // date.
    EXPECT_EQ(physics.OverlapPoint({10.5f, 0}), low);
    // ... and a layer change.
    low->gameObject().layer = 9;
    EXPECT_EQ(physics.OverlapPoint({10.5f, 0}, Layers::Mask(8)), nullptr);
    EXPECT_EQ(physics.OverlapPoint({10.5f, 0}, Layers::Mask(9)), low);
    EXPECT_EQ(physics.Raycast({12, 0}, {-1, 0}, 5, Layers::Mask(9)).collider, low);
    EXPECT_FALSE(physics.Raycast({12, 0}, {-1, 0}, 5, Layers::Mask(8)));
    low->SetEnabled(false);
    EXPECT_EQ(physics.OverlapPoint({10.5f, 0}), nullptr);
}

TEST_F(Shapes, OverlapCircleUsesTheExactShapes) {
    PolygonCollider2D* box = Polygon("Box", {0, 0}, Box(1, 1));
    CircleCollider2D* ring = Circle("Ring", {5, 0}, 1.0f, true, 8);
    EXPECT_EQ(physics.OverlapCircle({1.3f, 1.3f}, 0.5f), box);
    EXPECT_EQ(physics.OverlapCircle({1.4f, 1.4f}, 0.5f), nullptr) << "near the corner but apart";
    // The circle spans x from 1 to 5: it just touches the box's right edge and cuts into the ring,
    // which starts at 4.
    EXPECT_EQ(physics.OverlapCircleAll({3, 0}, 2.0f), (std::vector<Collider2D*>{box, ring}));
    // The box was made on the default layer 0, so removing that layer from the mask leaves the
    // ring.
    EXPECT_EQ(physics.OverlapCircleAll({3, 0}, 2.0f, LayerMask::kAll & ~Layers::Mask(0)),
              (std::vector<Collider2D*>{ring}));
    EXPECT_EQ(physics.OverlapCircle({3, 0}, -1.0f), nullptr);
}

TEST_F(Shapes, RaycastReturnsTheNearestHitWithinTheMaskAndDistance) {
    CircleCollider2D* nearCircle = Circle("Near", {3, 0}, 0.5f, true, 8);
    PolygonCollider2D* farBox = Polygon("Far", {6, 0}, Box(1, 1), false, 9);

    RaycastHit2D hit = physics.Raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, nearCircle);
    // The ray meets the rim at 3 - 0.5 = 2.5, and the normal there points back along the ray.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_EQ(hit.fraction, 0.0f) << "an endless ray has no fraction";

    // The direction has length 2, but distances stay in world units: the box's left face is at 6 -
    // 1 = 5, and the fraction is 5 of the 10 allowed, 0.5.
    hit = physics.Raycast({0, 0}, {2, 0}, 10.0f, Layers::Mask(9));
    ASSERT_TRUE(hit) << "the mask skips the nearer shape";
    EXPECT_EQ(hit.collider, farBox);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 0.0f, 1e-4f);

    // The nearest rim is at 2.5, so a limit of 2.4 just misses and 2.6 just reaches.
    EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}, 2.4f)) << "too short";
    EXPECT_TRUE(physics.Raycast({0, 0}, {1, 0}, 2.6f));
    EXPECT_FALSE(physics.Raycast({0, 0}, {0, 1})) << "pointing away";
    EXPECT_FALSE(physics.Raycast({0, 0}, {0, 0})) << "no direction";
    EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}, -1.0f)) << "negative distance";

    // Diagonal onto the box's top face.
    hit = physics.Raycast({6, 5}, {0, -1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, farBox);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // Starting inside a shape hits it at once.
    hit = physics.Raycast({6.2f, 0.1f}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, farBox);
    // With no surface crossed, the hit is reported at the ray's own start, with distance 0 and a
    // normal opposite to its direction.
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, (Vec2{6.2f, 0.1f}));
    EXPECT_EQ(hit.normal, (Vec2{-1, 0}));

    // Two shapes the same distance away: the lower id.
    CircleCollider2D* twinA = Circle("TwinA", {0, 10}, 0.5f);
    Circle("TwinB", {0, 10}, 0.5f);
    hit = physics.Raycast({0, 7}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, twinA);
}

// With no shapes there is no surrounding box at which to cut an endless ray, and the queries must
// still return an empty result. A start that is not a number must give no hit either.
TEST_F(Shapes, QueriesInAnEmptyWorldFindNothing) {
    EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);
    EXPECT_TRUE(physics.OverlapCircleAll({0, 0}, 100).empty());
    EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}));
    EXPECT_FALSE(physics.Raycast({NAN, 0}, {1, 0}));
}

}  // namespace
}  // namespace cb::test
