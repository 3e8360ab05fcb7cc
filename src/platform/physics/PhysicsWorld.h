// The trigger-contact world of one engine. The game makes one per engine (it registers itself for
// the engine's physics stage) and every enabled Collider2D of that engine's objects joins it.
//
// Each step:
//   1. every shape is brought up to date with its transform and fields; a shape that moved updates
//      its box in the broad phase, a grid of cells per layer (fat boxes, so small moves cost
//      nothing; see BroadPhase.h);
//   2. shapes whose broad-phase box changed look for new neighbours in the layers they meet;
//      a neighbour becomes a candidate pair when at least one of the two shapes is a trigger and
//      the two are not on one object or one Rigidbody2D;
//   3. every candidate pair whose shapes changed is confirmed with Box2D's exact overlap test;
//   4. the result is diffed against the last step and delivered: first every OnTriggerExit2D, then
//      every OnTriggerEnter2D, then every OnTriggerStay2D, each group in the order of the pair's
//      two collider ids (lower first), and within a pair to the lower id's object first. Every
//      component of the object hears it (enabled or not), so seeded runs repeat exactly.
// Callbacks may move, disable, destroy or create objects and shapes: a pair ended by a callback
// gets its Exit right then and nothing more this step; new shapes take part from the next step.
// Touching edges count as overlapping.
//
// Queries see the shapes as they are at the time of the call and include triggers.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/CollisionMatrix.h"

struct b2AABB;
struct b2Vec2;

namespace cb {

class Collider2D;
class Engine;
class World;

struct RaycastHit2D {
    Collider2D* collider = nullptr;  // valid for the calling code only; hold a Ref to keep it
    Vec2 point{};
    Vec2 normal{};
    float distance = 0;
    float fraction = 0;  // distance as a share of the ray's length (0 for an endless ray)
    explicit operator bool() const { return collider != nullptr; }
};

// What the last step did, for diagnostics and benchmarks.
struct PhysicsStepStats {
    size_t colliders = 0;
    size_t treeMoves = 0;       // shapes whose broad-phase box was re-made or created
    size_t candidatePairs = 0;  // pairs kept by the broad phase after the step
    size_t newPairs = 0;
    size_t overlapTests = 0;
    size_t enters = 0, stays = 0, exits = 0;
};

class PhysicsWorld {
public:
    // Steps in the engine's physics stage (after FixedUpdate) until destroyed. The engine must
    // outlive it.
    explicit PhysicsWorld(Engine& engine);
    // Stepped by the caller; for tools.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of a scene world, or null. A second physics world for the same scene world
    // logs an error and stays empty.
    static PhysicsWorld* Of(const World& world);

    void Step();
    // Brings every shape up to date with its transform now (steps and queries do this themselves).
    void SyncTransforms();

    void SetCollisionMatrix(const CollisionMatrix& matrix);
    const CollisionMatrix& collisionMatrix() const { return _matrix; }
    void SetLayerCollision(int layerA, int layerB, bool collide);

    // Whether two shapes may report a contact: layers that collide, at least one trigger, not one
    // object, not one body.
    bool CanContact(const Collider2D& a, const Collider2D& b) const;
    // Box2D's overlap test on the two shapes as of their last update (step, query or
    // SyncTransforms); false when either has no shape.
    static bool ShapesOverlap(const Collider2D& a, const Collider2D& b);

    // The shape with the lowest id that contains the point (edges count), or null.
    Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = LayerMask::kAll);
    std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = LayerMask::kAll);  // by id
    // The shape with the lowest id that overlaps the circle, or null.
    Collider2D* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = LayerMask::kAll);
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                              uint32_t layerMask = LayerMask::kAll);
    // The nearest shape along the ray (ties: the lowest id). A ray that starts inside a shape hits
    // it at distance 0 with the normal facing back along the ray. No hit for a zero direction or a
    // negative distance.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity(),
                         uint32_t layerMask = LayerMask::kAll);

    size_t ColliderCount() const;
    // Reported contacts (Enter sent, Exit not yet).
    size_t ContactCount() const;
    const PhysicsStepStats& lastStep() const { return _stats; }

private:
    friend class Collider2D;
    struct Impl;

    void Init();
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);  // delivers the Exits of its contacts
    void Forget(Collider2D& collider);  // silently
    void Detach(Collider2D& collider, bool deliver);
    void SyncCollider(Collider2D& collider);
    // The rarer parts of a sync, kept out of the common path: joining, leaving or changing layer
    // in the broad phase, a new trigger flag (SyncMembership); a moved box (MoveInBroadPhase) that
    // outgrew the box the broad phase holds (Reinsert).
    [[gnu::noinline]] void SyncMembership(Collider2D& collider);
    void MoveInBroadPhase(Collider2D& collider);
    [[gnu::noinline]] void Reinsert(Collider2D& collider, b2Vec2 displacement);
    void FindNewPairs();
    // The box around every shape in the broad phase, as of their last sync; false when there is none.
    bool ShapeBounds(b2AABB& box) const;
    bool InWorld(const Collider2D& a, const Collider2D& b) const;

    std::unique_ptr<Impl> _impl;
    World* _world = nullptr;
    Engine* _engine = nullptr;
    int _hookId = 0;
    bool _active = false;
    bool _stepping = false;
    uint64_t _removals = 0;
    uint32_t _matrixSerial = 0;
    CollisionMatrix _matrix = CollisionMatrix::All();
    PhysicsStepStats _stats;
};

}  // namespace cb
