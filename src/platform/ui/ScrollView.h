// A scrolling area: dragging inside it moves its `content` inside its `viewport` (its own
// rectangle unless set), horizontally and/or vertically. Released during a drag, the content glides
// on with the drag's speed, which decays by `decelerationRate` per second (0.135: to 13.5 % after one
// second; below 1 unit/s it stops). The ends are hard: the content never shows empty space beyond
// its edges (a content smaller than the viewport stays at the viewport's top / left edge), and a
// glide that runs into an end stops there.
//
// normalizedPosition: (0, 0) shows the content's bottom-left end, (1, 1) its top-right end (x runs
// left → right, y bottom → top); onValueChanged hears it whenever the content moved.
//
// Drag begin / end also reach every other begin / end handler on the scroll view's node (the
// router sends them to all of them), so a snapping carousel next to it can take over at the end.
//
// In templates: { "type": "ScrollView", "content": "@Viewport/Content", "viewport": "@Viewport",
//                 "horizontal": false, "vertical": true, "inertia": true, "decelerationRate": 0.135 }
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class ScrollView : public UiElement,
                   public IInitializeDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    static void Register();

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;

    // Content speed in its parent's units per second (the glide after a drag).
    Vec2 velocity;
    bool dragging() const { return _dragging; }

    UiEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
    void StopMovement() { velocity = {}; }

    // Moves the content's anchored position to `position` held inside the ends; tells the listeners
    // when it moved.
    void SetContentPosition(Vec2 position);

    void OnInitializeDrag(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

    // The glide and the drag's speed; one step of `dt` seconds (LateUpdate uses the frame's
    // unscaled time, so a paused game still scrolls).
    void Step(float dt);
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* View() const;
    // The change of the content's anchored position that keeps it inside the ends at `position`.
    Vec2 ClampOffset(Vec2 position) const;
    // A canvas point in the content's parent's space.
    std::optional<Vec2> ParentLocal(Vec2 canvasPoint) const;

    bool _dragging = false;
    Vec2 _pointerStart;  // content's parent space
    Vec2 _contentStart;
    Vec2 _prevPosition;
    bool _hasPrev = false;
};

}  // namespace cb
