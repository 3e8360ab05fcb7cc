/*
 * Works out world placement lazily from local values. A setter stores the local value and marks
 * this node and its descendants stale; the next world read runs WorkOutWorld, which asks the
 * parent for its world mapping first, so the chain is brought up to date from the top down. A
 * plain move keeps the cached turn, mirror and scale, while changing one of those makes them stale
 * along with the position. SetPosition and SetRotation convert to local values through the parent
 * and then use the local setters.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace cb {

void Transform::SetLocalPosition(Vec3 p) {
    if (_localPosition == p) return;  // nothing moves
    _localPosition = p;
    MarkMoved();
}

void Transform::SetLocalRotation(float degrees) {
    if (_localRotation == degrees) return;  // nothing moves
    _localRotation = degrees;
    _linearDirty = true;
    MarkTurned();
}

void Transform::SetLocalScale(Vec3 s) {
    if (_localScale == s) return;  // nothing moves
    _localScale = s;
    _linearDirty = true;
    MarkTurned();
}

void Transform::SetMirrorY(bool mirrored) {
    if (_mirrorY == mirrored) return;  // nothing moves
    _mirrorY = mirrored;
    _linearDirty = true;
    MarkTurned();
}

void Transform::MarkMoved() {
    // Two moves with no world read in between raise the version once. That is why a holder reads
    // the world values first and the version after: the read clears the flag, and the next move
    // counts again.
    if (_dirty) return;  // descendants are stale already
    _dirty = true;
    ++_worldVersion;
    for (Transform* c : _children) c->MarkMoved();
}

void Transform::MarkTurned() {
    if (_axesDirty) return;  // descendants' axes are stale already
    _axesDirty = true;
    ++_axesVersion;
    // A node that has moved since its last read is already `_dirty` and its version already
    // raised; only the axes are news. The walk still goes on below, where the axes may be fresh.
    if (!_dirty) {
        _dirty = true;
        ++_worldVersion;
    }
    for (Transform* c : _children) c->MarkTurned();
}

const Transform::Affine& Transform::WorkOutWorld() const {
    Affine& w = _world;
    // A node that only moved (itself or above) keeps its turn, mirror and scale part and works
    // out its position alone; the rest, rarer, is kept out of this path.
    if (_axesDirty) [[unlikely]] {
        [ this, &w ]() __attribute__((noinline)) {
            // local = T * R * M * S, where M mirrors x (a turn about the y axis).
            if (_linearDirty) {
                float r = _localRotation * kDeg2Rad;
                float cs = std::cos(r), sn = std::sin(r);
                // Turned by 90 with scale (2, 3) and mirrored, mx is -2 and my is 3: the x axis
                // maps to (0, -2) and the y axis to (-3, 0).
                float mx = _mirrorY ? -_localScale.x : _localScale.x;
                float my = _localScale.y;
                _la = cs * mx;
                _lb = -sn * my;
                _lc = sn * mx;
                _ld = cs * my;
                _linearDirty = false;
            }
            if (!_parent) {
                w.a = _la;
                w.b = _lb;
                w.c = _lc;
                w.d = _ld;
                w.rotation = _localRotation;
                w.sx = _localScale.x;
                w.sy = _localScale.y;
                w.mirrored = _mirrorY;
            } else {
                const Affine& p = _parent->World();
                w.a = p.a * _la + p.b * _lc;
                w.b = p.a * _lb + p.b * _ld;
                w.c = p.c * _la + p.d * _lc;
                w.d = p.c * _lb + p.d * _ld;
                // A mirrored parent reverses the sense of the child's turn: a parent at 30 degrees
                // with a child at 20 gives 50, or 10 when the parent is mirrored.
                w.rotation = p.rotation + (p.mirrored ? -_localRotation : _localRotation);
                w.sx = p.sx * _localScale.x;
                w.sy = p.sy * _localScale.y;
                // Two mirrors cancel out.
                w.mirrored = p.mirrored != _mirrorY;
            }
            _axesDirty = false;
        }
        ();
    }
    if (!_parent) {
        w.tx = _localPosition.x;
        w.ty = _localPosition.y;
        w.z = _localPosition.z;
    } else {
        // The parent's full mapping is applied to the local position. Under an unscaled parent at
        // (10, 0) turned by 90, a local (2, 0) lands at (10, 2).
        const Affine& p = _parent->World();
        w.tx = p.a * _localPosition.x + p.b * _localPosition.y + p.tx;
        w.ty = p.c * _localPosition.x + p.d * _localPosition.y + p.ty;
        w.z = p.z + _localPosition.z;
    }
    // The parent was brought up to date above, so a fresh node never sits below a stale one.
    // MarkMoved and MarkTurned rely on that when they stop early.
    _dirty = false;
    return w;
}

Vec3 Transform::WorkedOutPosition() const {
    const Affine& w = World();
    return {w.tx, w.ty, w.z};
}

void Transform::SetPosition(Vec3 worldPosition) {
    if (!_parent) {
        SetLocalPosition(worldPosition);
    } else {
        SetLocalPosition(_parent->InverseTransformPoint(worldPosition));
    }
}

float Transform::rotation() const {
    return World().rotation;
}

void Transform::SetRotation(float worldDegrees) {
    if (!_parent) {
        SetLocalRotation(worldDegrees);
        return;
    }
    const Affine& p = _parent->World();
    float local = worldDegrees - p.rotation;
    // Undoes the rule in WorkOutWorld: under a mirrored parent at 30, a world angle of 10 gives
    // -20, negated to a local 20.
    SetLocalRotation(p.mirrored ? -local : local);
}

Vec2 Transform::lossyScale() const {
    const Affine& w = World();
    return {w.sx, w.sy};
}

bool Transform::worldMirrored() const {
    return World().mirrored;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const Affine& w = World();
    return {w.a * local.x + w.b * local.y + w.tx, w.c * local.x + w.d * local.y + w.ty, w.z + local.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Affine& w = World();
    float det = w.a * w.d - w.b * w.c;
    // A mapping flattened by a zero scale has no inverse. x and y fall back to the local origin
    // instead of dividing by zero; z is a plain offset and still converts.
    if (std::fabs(det) < 1e-12f) return {0, 0, world.z - w.z};
    float x = world.x - w.tx, y = world.y - w.ty;
    return {(w.d * x - w.b * y) / det, (-w.c * x + w.a * y) / det, world.z - w.z};
}

Vec2 Transform::TransformDirection(Vec2 localDir) const {
    const Affine& w = World();
    // The mirror comes before the turn, as in the local mapping. Scale is left out, so the length
    // is kept.
    Vec2 d = w.mirrored ? Vec2{-localDir.x, localDir.y} : localDir;
    return d.Rotated(w.rotation);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

size_t Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    // Taken out first, so the index counts positions among the other children: moving A to 1 in A,
    // B, C gives B, A, C. An index past the end means last.
    s.erase(std::find(s.begin(), s.end(), this));
    if (index > s.size()) index = s.size();
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
    ++_parent->_childrenVersion;
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(_parent->_children.size());
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

void Transform::Detach() {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
    ++_parent->_childrenVersion;
    _parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // IsChildOf is true for the node itself, so parenting it to itself is refused here too.
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // These depend on the old parent and must be read before Detach.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec2 worldScale = lossyScale();
    bool worldMirror = worldMirrored();
    bool wasActive = _gameObject->activeInHierarchy();

    Detach();
    if (newParent) {
        _parent = newParent;
        newParent->_children.push_back(this);
        ++newParent->_childrenVersion;
    }
    // MarkTurned stops at a stale node, so the flags are cleared to make sure both versions rise.
    _dirty = false;
    _axesDirty = false;
    MarkTurned();

    if (worldPositionStays) {
        if (_parent) {
            const Affine& p = _parent->World();
            _mirrorY = worldMirror != p.mirrored;
            float local = worldRot - p.rotation;
            _localRotation = p.mirrored ? -local : local;
            // Divides the parent's scale back out: a world scale of 6 under a parent of 2 becomes
            // 3. Where the parent's scale is 0 the world value is taken as it is.
            _localScale = {p.sx != 0 ? worldScale.x / p.sx : worldScale.x,
                           p.sy != 0 ? worldScale.y / p.sy : worldScale.y, _localScale.z};
            _localPosition = _parent->InverseTransformPoint(worldPos);
        } else {
            _mirrorY = worldMirror;
            _localRotation = worldRot;
            _localScale = {worldScale.x, worldScale.y, _localScale.z};
            _localPosition = worldPos;
        }
        _linearDirty = true;
        // The marking above left this node stale; without clearing the flags again, the second
        // marking would do nothing. The children are still stale and are not walked twice.
        _dirty = false;
        _axesDirty = false;
        MarkTurned();
    }
    // Comes last, when parent and placement are final, with the active state from before the
    // change.
    _gameObject->OnHierarchyChanged(wasActive);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B/" finds the same node as "A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            node = node->_parent;
            if (!node) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        // The first match is final. If the first child named A has no B, "A/B" fails even when a
        // later A has one.
        for (Transform* c : node->_children) {
            if (c->_gameObject->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
    // An empty path gives this node itself.
    return const_cast<Transform*>(node);
}

std::string Transform::Path() const {
    if (!_parent) return _gameObject->name;
    return _parent->Path() + "/" + _gameObject->name;
}

}  // namespace cb
