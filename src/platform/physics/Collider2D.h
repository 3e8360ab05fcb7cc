// A trigger shape on a scene object: the base of CircleCollider2D and PolygonCollider2D. While the
// component is enabled and its object active, the object's PhysicsWorld tracks the shape; each
// physics step every component of both objects of a touching pair hears OnTriggerEnter2D once,
// OnTriggerStay2D on every later step, and OnTriggerExit2D when they part. A pair reports only when
// the two objects' layers collide in the world's matrix and at least one of the two shapes is a
// trigger (two plain shapes report nothing). Shapes on one object, or on one Rigidbody2D, never
// meet each other.
//
// The shape follows its object's transform (position, rotation, mirror and scale), its layer and
// its own fields; the world picks up changes at the next step or query. A shape without area, or
// whose object's layer number is outside 0–31, takes no part. When a shape stops taking part
// (component disabled or destroyed, object deactivated or destroyed) its contacts end at once and
// OnTriggerExit2D goes out right then to both sides, except that an object that is being
// destroyed hears nothing more itself, and a side that never heard the Enter hears no Exit.
// Destroy() takes effect at the end of the frame: until then the object still takes part.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace cb {

class PhysicsWorld;
class Rigidbody2D;

namespace physics_detail {
struct ShapeCache;
struct Contact;
}  // namespace physics_detail

// An axis-aligned box in world space.
struct Bounds2D {
    Vec2 min{}, max{};
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    // Triggers report contacts; a pair of two non-trigger shapes reports nothing.
    bool isTrigger = false;
    // Centre of the shape in the object's local space.
    Vec2 offset{};

    // The layer and tag are those of the object.
    int layer() const { return gameObject().layer; }
    bool CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }
    // The Rigidbody2D on this object or the nearest one above it, or null.
    Rigidbody2D* attachedRigidbody() const;
    // Unique for the run and growing with creation order; contacts are delivered in this order.
    uint64_t id() const { return InstanceId(); }

    // These bring the shape up to date with the transform first.
    // The world box around the shape; a zero box at the object when the shape has no area.
    Bounds2D bounds();
    // Whether the world point lies inside the shape or on its edge.
    bool OverlapPoint(Vec2 worldPoint);
    // Whether the shape has any area (a positive radius, a proper polygon).
    bool HasShape();

    // Whether this shape is in contact with `other` as reported: Enter sent and Exit not yet.
    bool IsTouching(const Collider2D& other) const;
    // Number of reported contacts of this shape.
    size_t ContactCount() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The object's local → world mapping, as the images of the local origin and unit axes.
    struct Frame {
        Vec2 origin{}, ex{1, 0}, ey{0, 1};
        Vec2 Apply(Vec2 local) const { return origin + ex * local.x + ey * local.y; }
        bool operator==(const Frame&) const = default;
    };
    // True when the shape's own fields differ from those the last build used.
    virtual bool ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const = 0;
    // Rebuilds the world shape in `cache` for `frame` and records the fields used; false when the
    // shape has no area.
    virtual bool BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) = 0;
    // The cached shape, brought up to date first.
    const physics_detail::ShapeCache& UpdatedShape();
    bool _isCircle = false;  // a CircleCollider2D

private:
    friend class PhysicsWorld;
    // Brings the cached world shape up to date; true when it changed.
    bool RefreshShape();
    void Refresh();  // through the world when registered, so its broad phase sees the change

    std::unique_ptr<physics_detail::ShapeCache> _cache;
    PhysicsWorld* _physics = nullptr;
    size_t _worldIndex = 0;
    int _proxy = -1;
    int _proxyLayer = 0;  // the layer the broad phase holds the proxy on
    uint32_t _proxyVersion = 0;
    Vec2 _proxyCenter{};  // centre of the shape's box when the broad phase last saw it
    int _filterLayer = -1;
    bool _filterTrigger = false;
    bool _needsPairSearch = false;
    uint32_t _boxStamp = 0;  // grows when the broad-phase box, the layer or the trigger flag changes
    std::vector<physics_detail::Contact*> _contacts;
};

}  // namespace cb
