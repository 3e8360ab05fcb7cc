#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace cb {

void Transform::SetLocalPosition(Vec3 p) {
    if (_localPosition == p) return;  // nothing moves
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
    if (_localRotation == degrees) return;  // nothing moves
    _localRotation = degrees;
    _linearDirty = true;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    if (_localScale == s) return;  // nothing moves
    _localScale = s;
    _linearDirty = true;
    MarkDirty();
}

void Transform::SetMirrorY(bool mirrored) {
    if (_mirrorY == mirrored) return;  // nothing moves
    _mirrorY = mirrored;
    _linearDirty = true;
    MarkDirty();
}

void Transform::MarkDirty() {
    if (_dirty) return;  // descendants are dirty already
    _dirty = true;
    ++_worldVersion;
    for (Transform* c : _children) c->MarkDirty();
}

const Transform::Affine& Transform::World() const {
    if (!_dirty) return _world;
    // local = T * R * M * S, where M mirrors x (a turn about the y axis).
    if (_linearDirty) {
        float r = _localRotation * kDeg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        float mx = _mirrorY ? -_localScale.x : _localScale.x;
        float my = _localScale.y;
        _la = cs * mx;
        _lb = -sn * my;
        _lc = sn * mx;
        _ld = cs * my;
        _linearDirty = false;
    }
    Affine local;
    local.a = _la;
    local.b = _lb;
    local.c = _lc;
    local.d = _ld;
    local.tx = _localPosition.x;
    local.ty = _localPosition.y;
    local.z = _localPosition.z;
    if (!_parent) {
        local.rotation = _localRotation;
        local.sx = _localScale.x;
        local.sy = _localScale.y;
        local.mirrored = _mirrorY;
        _world = local;
    } else {
        const Affine& p = _parent->World();
        Affine w;
        w.a = p.a * local.a + p.b * local.c;
        w.b = p.a * local.b + p.b * local.d;
        w.c = p.c * local.a + p.d * local.c;
        w.d = p.c * local.b + p.d * local.d;
        w.tx = p.a * local.tx + p.b * local.ty + p.tx;
        w.ty = p.c * local.tx + p.d * local.ty + p.ty;
        w.z = p.z + local.z;
        w.rotation = p.rotation + (p.mirrored ? -_localRotation : _localRotation);
        w.sx = p.sx * _localScale.x;
        w.sy = p.sy * _localScale.y;
        w.mirrored = p.mirrored != _mirrorY;
        _world = w;
    }
    _dirty = false;
    return _world;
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

void Transform::WorldAxes(Vec2& origin, Vec2& ex, Vec2& ey) const {
    const Affine& w = World();
    origin = {w.tx, w.ty};
    ex = {w.a, w.c};
    ey = {w.b, w.d};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Affine& w = World();
    float det = w.a * w.d - w.b * w.c;
    if (std::fabs(det) < 1e-12f) return {0, 0, world.z - w.z};
    float x = world.x - w.tx, y = world.y - w.ty;
    return {(w.d * x - w.b * y) / det, (-w.c * x + w.a * y) / det, world.z - w.z};
}

Vec2 Transform::TransformDirection(Vec2 localDir) const {
    const Affine& w = World();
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
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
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
    _dirty = false;
    MarkDirty();

    if (worldPositionStays) {
        if (_parent) {
            const Affine& p = _parent->World();
            _mirrorY = worldMirror != p.mirrored;
            float local = worldRot - p.rotation;
            _localRotation = p.mirrored ? -local : local;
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
        _dirty = false;
        MarkDirty();
    }
    _gameObject->OnHierarchyChanged(wasActive);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            node = node->_parent;
            if (!node) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : node->_children) {
            if (c->_gameObject->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
    return const_cast<Transform*>(node);
}

std::string Transform::Path() const {
    if (!_parent) return _gameObject->name;
    return _parent->Path() + "/" + _gameObject->name;
}

}  // namespace cb
