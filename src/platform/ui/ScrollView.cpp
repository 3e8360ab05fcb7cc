/*
 * Scrolls a content rectangle under a viewport by changing the content's anchored position, driven
 * by a drag, by the glide after it or by a requested normalized position. These paths meet in
 * SetContentPosition, which clamps through ClampOffset and then tells the listeners. Positions and
 * velocity are in the content's parent space while the ends are checked on canvas rectangles, so
 * offsets pass through the parent's canvas matrix and its inverse. OnBeginDrag must have stored
 * the start points before OnDrag can move anything, and Step measures the speed during the drag so
 * that it is ready on release.
 */
#include "platform/ui/ScrollView.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

void ScrollView::Register() {
    ComponentRegistry::Instance()
        .Register<ScrollView>("ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("horizontal", &ScrollView::horizontal)
        .Field("vertical", &ScrollView::vertical)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate);
}

RectTransform* ScrollView::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return rectTransform();
}

std::optional<Vec2> ScrollView::ParentLocal(Vec2 canvasPoint) const {
    RectTransform* c = content.Get();
    if (!c) return std::nullopt;
    RectTransform* parent = c->parentRect();
    // Without a parent rectangle, canvas units serve as the parent space, in line with the
    // identity matrix ClampOffset uses then.
    if (!parent) return canvasPoint;
    // The parent's local space has its pivot at the origin; anchored positions are measured from
    // the anchors, but only differences are used here.
    return parent->CanvasToLocal(canvasPoint);
}

Vec2 ScrollView::ClampOffset(Vec2 position) const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return {};
    // Both rectangles in canvas units, the content as it would be at `position`.
    RectTransform* parent = c->parentRect();
    const UiMatrix m = parent ? parent->canvasMatrix() : UiMatrix{};
    // The bounds are taken where the content stands now and shifted by the difference, so a
    // position can be tested without moving the content.
    const Vec2 shift = m.ApplyVector(position - c->anchoredPosition);
    UiRect cb = c->CanvasBounds();
    cb.x += shift.x;
    cb.y += shift.y;
    const UiRect vb = view->CanvasBounds();
    Vec2 off;  // canvas units
    // With a viewport from 0 to 100 and a content 300 wide, a left edge at 20 gives -20, and one
    // at -250 leaves the right edge at 50 and gives +50.
    if (cb.width <= vb.width)
        off.x = vb.x - cb.x;  // rests at the left edge
    else if (cb.x > vb.x)
        off.x = vb.x - cb.x;
    else if (cb.x + cb.width < vb.x + vb.width)
        off.x = vb.x + vb.width - (cb.x + cb.width);
    if (cb.height <= vb.height)
        off.y = vb.y + vb.height - (cb.y + cb.height);  // rests at the top edge
    else if (cb.y > vb.y)
        off.y = vb.y - cb.y;
    else if (cb.y + cb.height < vb.y + vb.height)
        off.y = vb.y + vb.height - (cb.y + cb.height);
    // A switched-off axis gets no correction, even if the content lies outside the ends there.
    if (!horizontal) off.x = 0;
    if (!vertical) off.y = 0;
    // A matrix without an inverse, such as that of a parent scaled to zero, cannot turn the offset
    // back, so no correction is returned.
    if (auto inv = m.Inverse()) return inv->ApplyVector(off);
    return {};
}

void ScrollView::SetContentPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    position = position + ClampOffset(position);
    // Compared after clamping, so pushing on against an end raises no event.
    if (position == c->anchoredPosition) return;
    c->anchoredPosition = position;
    onValueChanged.Invoke(normalizedPosition());
}

Vec2 ScrollView::normalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return {};
    const UiRect cb = c->CanvasBounds();
    const UiRect vb = view->CanvasBounds();
    Vec2 n;
    // An axis on which the content fits stays 0, which also avoids dividing by zero. A content 300
    // wide at x -50 in a viewport 100 wide at 0 gives 50 / 200 = 0.25.
    if (cb.width > vb.width) n.x = (vb.x - cb.x) / (cb.width - vb.width);
    if (cb.height > vb.height) n.y = (vb.y - cb.y) / (cb.height - vb.height);
    return n;
}

void ScrollView::SetNormalizedPosition(Vec2 value) {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view) return;
    const UiRect cb = c->CanvasBounds();
    const UiRect vb = view->CanvasBounds();
    Vec2 off;  // canvas units
    // The reverse of normalizedPosition: 0.25 with those sizes puts the left edge at -50, and the
    // offset is the way there from the present edge.
    if (horizontal && cb.width > vb.width) off.x = (vb.x - Clamp01(value.x) * (cb.width - vb.width)) - cb.x;
    if (vertical && cb.height > vb.height) off.y = (vb.y - Clamp01(value.y) * (cb.height - vb.height)) - cb.y;
    RectTransform* parent = c->parentRect();
    const UiMatrix m = parent ? parent->canvasMatrix() : UiMatrix{};
    if (auto inv = m.Inverse()) SetContentPosition(c->anchoredPosition + inv->ApplyVector(off));
}

void ScrollView::OnInitializeDrag(const PointerEventData&) {
    // Halts a running glide without starting a drag, since _dragging is left alone.
    velocity = {};
}

void ScrollView::OnBeginDrag(const PointerEventData& data) {
    RectTransform* c = content.Get();
    // From where the finger went down, so the content keeps under it (the threshold included).
    auto at = ParentLocal(data.pressPosition);
    if (!c || !at) return;
    _dragging = true;
    velocity = {};
    _pointerStart = *at;
    _contentStart = c->anchoredPosition;
}

void ScrollView::OnDrag(const PointerEventData& data) {
    RectTransform* c = content.Get();
    auto at = ParentLocal(data.position);
    if (!_dragging || !c || !at) return;
    // Measured from the drag's start, not from the last event, so a pointer that went 50 units
    // past an end must come back those 50 before the content leaves the end.
    Vec2 target = _contentStart + (*at - _pointerStart);
    if (!horizontal) target.x = c->anchoredPosition.x;
    if (!vertical) target.y = c->anchoredPosition.y;
    SetContentPosition(target);
}

void ScrollView::OnEndDrag(const PointerEventData&) {
    // The velocity is kept, as Step glides on with it.
    _dragging = false;
}

void ScrollView::OnDisable() {
    _dragging = false;
    velocity = {};
    _hasPrev = false;
}

void ScrollView::LateUpdate() {
    Step(Time::unscaledDeltaTime());
}

void ScrollView::Step(float dt) {
    RectTransform* c = content.Get();
    // Written as a negation so that NaN is turned away too; the drag's speed below is divided by
    // dt.
    if (!c || !(dt > 0)) return;
    if (!_dragging && velocity != Vec2{}) {
        if (!inertia) {
            velocity = {};
        } else {
            Vec2 position = c->anchoredPosition;
            // The power makes the decay independent of the frame rate: at 0.135, two steps of half
            // a second each multiply by about 0.367, together 0.135 again.
            const float decay = std::pow(decelerationRate, dt);
            float* v[2] = {&velocity.x, &velocity.y};
            float* p[2] = {&position.x, &position.y};
            for (int axis = 0; axis < 2; ++axis) {
                *v[axis] *= decay;
                if (std::fabs(*v[axis]) < 1) *v[axis] = 0;
                *p[axis] += *v[axis] * dt;
            }
            // Running into an end stops the glide along that axis.
            const Vec2 off = ClampOffset(position);
            if (off.x != 0) velocity.x = 0;
            if (off.y != 0) velocity.y = 0;
            SetContentPosition(position + off);
        }
    }
    if (_dragging && inertia && _hasPrev) {
        // The drag's speed, smoothed over the last frames.
        const Vec2 now = (c->anchoredPosition - _prevPosition) / dt;
        // A step of 0.016 s moves the speed 16 % of the way to the measured one, and from 0.1 s on
        // it is taken whole. Holding the pointer still pulls the speed towards zero, so a release
        // after a pause hardly glides.
        const float t = Clamp01(dt * 10);
        velocity = velocity + (now - velocity) * t;
    }
    // Recorded outside drags as well, so the first measurement of a new drag spans a single step.
    _prevPosition = c->anchoredPosition;
    _hasPrev = true;
}

}  // namespace cb
