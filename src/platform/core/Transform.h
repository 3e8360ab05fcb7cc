// Where a scene object sits: local position, z-rotation in degrees, a mirror about the y axis (for
// sprite facing) and scale, relative to its parent. Children are kept in order and can be found by
// path ("A/B/C"). World values are derived from the parent chain and cached until something moves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace cb {

class GameObject;

class Transform : public Object {
public:
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    ~Transform() override = default;

    GameObject& gameObject() const { return *_gameObject; }

    // Local values.
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    float localRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees);
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);
    bool mirrorY() const { return _mirrorY; }
    void SetMirrorY(bool mirrored);

    // World values.
    Vec3 position() const {
        // Read for every character many times a frame: an up-to-date one is read in place.
        if (!_dirty) return {_world.tx, _world.ty, _world.z};
        return WorkedOutPosition();
    }
    void SetPosition(Vec3 worldPosition);
    float rotation() const;  // degrees
    void SetRotation(float worldDegrees);
    Vec2 lossyScale() const;
    bool worldMirrored() const;
    void Translate(Vec3 delta) { SetPosition(position() + delta); }

    // Grows whenever the world placement may have changed (this node or one above it moved, turned,
    // scaled, mirrored or was re-parented), so a holder of derived values knows to work them out
    // again. Read it after the world values to pair it with them.
    uint32_t worldVersion() const { return _worldVersion; }
    // Grows whenever the turn, mirror or scale part of the world placement may have changed (a
    // turn, mirror, scale or re-parenting of this node or one above it); moves alone keep it. While
    // it stands, the axes WorldAxes reads are the very values it read before.
    uint32_t axesVersion() const { return _axesVersion; }
    // Grows whenever the list of children changes (added, removed or reordered).
    uint32_t childrenVersion() const { return _childrenVersion; }

    // Converts between this transform's local space and world space.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec2 TransformDirection(Vec2 localDir) const;  // rotation and mirror only
    // The image of the local origin and the images of the local unit axes as directions (the
    // columns of the world mapping), read in one go.
    void WorldAxes(Vec2& origin, Vec2& ex, Vec2& ey) const {
        const Affine& w = World();
        origin = {w.tx, w.ty};
        ex = {w.a, w.c};
        ey = {w.b, w.d};
    }

    // Hierarchy.
    Transform* parent() const { return _parent; }
    Transform* root();
    const std::vector<Transform*>& children() const { return _children; }
    size_t childCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Keeps the world position, rotation and scale by default, like the editor does.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* other) const;  // true for itself too
    // Finds a descendant by a "/"-separated path of names; the first child of each name in order.
    Transform* Find(std::string_view path) const;
    // The path from the root down to this node.
    std::string Path() const;

private:
    friend class World;
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1;  // columns (a,c) and (b,d): x' = a*x + b*y + tx
        float tx = 0, ty = 0;
        float z = 0;
        float rotation = 0;
        float sx = 1, sy = 1;
        bool mirrored = false;
    };
    const Affine& World() const {
        if (!_dirty) return _world;
        return WorkOutWorld();
    }
    const Affine& WorkOutWorld() const;
    Vec3 WorkedOutPosition() const;
    // A move makes the world position of this node and all below it stale; a turn, mirror, scale
    // or re-parenting makes the rest of their world mapping stale as well.
    void MarkMoved();
    void MarkTurned();
    void Detach();

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{};
    float _localRotation = 0;
    Vec3 _localScale{1, 1, 1};
    bool _mirrorY = false;
    mutable Affine _world;
    // `_dirty`: the world position is stale; `_axesDirty`: the world turn, mirror and scale too
    // (never without `_dirty`). A stale node's descendants are all stale at least as much, so
    // marking stops at a node that already is.
    mutable bool _dirty = true;
    mutable bool _axesDirty = true;
    // The turn, mirror and scale part of the local mapping, worked out again only when one of
    // them changes (a move alone keeps it).
    mutable float _la = 1, _lb = 0, _lc = 0, _ld = 1;
    mutable bool _linearDirty = true;
    uint32_t _worldVersion = 0;
    uint32_t _axesVersion = 0;
    uint32_t _childrenVersion = 0;
};

}  // namespace cb
