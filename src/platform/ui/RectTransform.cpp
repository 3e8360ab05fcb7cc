/*
 * Computes a node's rectangle and matrix from its anchors, pivot and parent, and caches both.
 * Reads go through Refresh, which brings the ancestors up to date, lets the parent's layout groups
 * place their children, and recomputes if the collected inputs differ from the last ones. A
 * version number carries changes downwards: a child compares its parent's version instead of being
 * notified. The parent must therefore be refreshed before a child's inputs are collected.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiElement.h"

namespace cb {

void RectTransform::Register() {
    ComponentRegistry::Instance()
        .Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("offsets", &RectTransform::offsets);
}

RectTransform* RectTransform::Of(const GameObject& node) {
    return node.GetComponent<RectTransform>();
}

void RectTransform::Awake() {
    if (offsets.size() == 4) {
        // Each setter keeps the opposite edge, so the two calls together fix both corners.
        SetOffsetMin({offsets[0], offsets[1]});
        SetOffsetMax({offsets[2], offsets[3]});
    } else if (!offsets.empty()) {
        Log::Warningf("RectTransform of '{}': offsets need 4 numbers, got {}", transform().Path(),
                      offsets.size());
    }
    // Clearing the list keeps the margins from being applied again over later changes.
    offsets.clear();
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // The opposite corner must be read before sizeDelta changes, as it is derived from it. With
    // pivot 0.5, position 0 and size 100 the edges are -50 and 50; moving the lower one to -30
    // gives size 80 and position 10, and the upper edge stays at 50.
    const Vec2 max = offsetMax();
    sizeDelta = max - v;
    anchoredPosition = v + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 min = offsetMin();
    sizeDelta = v - min;
    anchoredPosition = min + Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* parent = parentRect();
    Vec2 parentSize;
    if (parent)
        parentSize = parent->size();
    else if (const Canvas* c = canvas())
        parentSize = c->size();
    // In a parent 800 wide with anchors 0 and 1, a wanted size of 300 stores -500. With anchors
    // together the span is 0 and sizeDelta is the size itself.
    if (axis == 0)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetPivotKeepingPlace(Vec2 newPivot) {
    const Vec2 s = size();
    const Vec2 delta = newPivot - pivot;
    const Vec3 scale = transform().localScale();
    anchoredPosition += Vec2{delta.x * s.x * scale.x, delta.y * s.y * scale.y};
    pivot = newPivot;
}

RectTransform* RectTransform::parentRect() const {
    // A node carrying a canvas starts its own layout space, so the search does not go past it.
    // Ancestors without a RectTransform are stepped over.
    if (_ownCanvas) return nullptr;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (RectTransform* rt = Of(t->gameObject())) return rt;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    for (const RectTransform* rt = this; rt; rt = rt->parentRect())
        if (Canvas* c = rt->_ownCanvas.Get()) return c;
    return nullptr;
}

RectTransform::Inputs RectTransform::CurrentInputs(const RectTransform* parent,
                                                   const Canvas* rootCanvas) const {
    Inputs in;
    in.anchorMin = anchorMin;
    in.anchorMax = anchorMax;
    in.pivot = pivot;
    in.anchoredPosition = anchoredPosition;
    in.sizeDelta = sizeDelta;
    const Transform& t = transform();
    in.scale = t.localScale().xy();
    in.rotation = t.localRotation();
    if (rootCanvas) {
        // The key tells a new parent apart even when its version number equals the old one's.
        in.parentKey = rootCanvas;
        in.parentVersion = rootCanvas->sizeVersion();
    } else if (parent) {
        in.parentKey = parent;
        in.parentVersion = parent->_version;
    }
    return in;
}

void RectTransform::Compute(const Inputs& in, const RectTransform* parent, const Canvas* rootCanvas) const {
    ++_computeCount;
    UiRect rect;
    UiMatrix matrix;
    if (rootCanvas) {
        // The canvas spans the screen: its rectangle starts at the canvas origin.
        rect = {0, 0, rootCanvas->size().x, rootCanvas->size().y};
    } else {
        // Outside any canvas a node lays out against an empty rectangle at the origin.
        UiRect pr = parent ? parent->_rect : UiRect{};
        // With a parent rectangle from -400 to 400, anchors 0.25 and 0.75 give -200 and 200, a
        // span of 400. A sizeDelta of -20 makes the node 380 wide; with pivot 0.5 and position 0
        // its own rectangle starts at -190.
        const Vec2 aMin{pr.x + pr.width * in.anchorMin.x, pr.y + pr.height * in.anchorMin.y};
        const Vec2 aMax{pr.x + pr.width * in.anchorMax.x, pr.y + pr.height * in.anchorMax.y};
        const Vec2 span = aMax - aMin;
        const Vec2 size{span.x + in.sizeDelta.x, span.y + in.sizeDelta.y};
        const Vec2 pivotAt = aMin + Vec2{span.x * in.pivot.x, span.y * in.pivot.y} + in.anchoredPosition;
        rect = {-in.pivot.x * size.x, -in.pivot.y * size.y, size.x, size.y};
        const UiMatrix local = UiMatrix::TRS(pivotAt, in.rotation, in.scale);
        matrix = parent ? parent->_matrix * local : local;
    }
    // The version moves only when the result differs, so changed inputs that give the same place
    // don't make the children recompute. The first computation always counts.
    if (!_computed || !(rect == _rect) || !(matrix == _matrix)) ++_version;
    _rect = rect;
    _matrix = matrix;
    _seen = in;
    _computed = true;
}

void RectTransform::AddArranger(UiElement& group) {
    for (const Ref<UiElement>& g : _arrangers)
        if (g.Get() == &group) return;
    _arrangers.emplace_back(&group);
}

void RectTransform::RemoveArranger(const UiElement& group) {
    // References whose group no longer exists are dropped along the way.
    std::erase_if(_arrangers, [&](const Ref<UiElement>& g) { return !g || g.Get() == &group; });
}

void RectTransform::Arrange() const {
    for (size_t i = 0; i < _arrangers.size(); ++i)
        if (UiElement* g = _arrangers[i].Get(); g && g->isActiveAndEnabled()) g->ArrangeChildren();
}

// With `parentFresh` set, neither the parent nor its groups are brought up to date here; the
// caller must have done both, or the node is laid out against old values.
void RectTransform::Refresh(bool parentFresh) const {
    const Canvas* rootCanvas = _ownCanvas.Get();
    const RectTransform* parent = rootCanvas ? nullptr : parentRect();
    if (parent && !parentFresh) {
        // Read on demand: the parent's place first, then its layout groups may move this node.
        parent->Refresh(false);
        // The groups run after the parent's refresh because they may need its size, and before the
        // inputs below are collected because they may write this node's fields.
        if (!parent->_arrangers.empty()) parent->Arrange();
    }
    const Inputs in = CurrentInputs(parent, rootCanvas);
    if (_computed && in == _seen) return;
    Compute(in, parent, rootCanvas);
}

// The reference points at the cached value, which a later refresh can overwrite; copy it to keep
// an old rectangle.
const UiRect& RectTransform::rect() const {
    Refresh();
    return _rect;
}

const UiMatrix& RectTransform::canvasMatrix() const {
    Refresh();
    return _matrix;
}

uint64_t RectTransform::layoutVersion() const {
    Refresh();
    return _version;
}

std::array<Vec2, 4> RectTransform::CanvasCorners() const {
    Refresh();
    return Corners(_matrix, _rect);
}

UiRect RectTransform::CanvasBounds() const {
    return BoundsOf(CanvasCorners());
}

std::optional<Vec2> RectTransform::CanvasToLocal(Vec2 canvasPoint) const {
    Refresh();
    // A scale of 0 on the node or an ancestor leaves no inverse, so such a node contains no point.
    auto inv = _matrix.Inverse();
    if (!inv) return std::nullopt;
    return inv->Apply(canvasPoint);
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const {
    auto local = CanvasToLocal(canvasPoint);
    // CanvasToLocal has just refreshed the node, so the cached rectangle can be read directly.
    return local && _rect.Contains(*local);
}

}  // namespace cb
