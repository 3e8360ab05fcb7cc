// Where a UI node sits inside its parent's rectangle. The node's rectangle follows from its anchors
// (a share of the parent's rectangle, per corner), its pivot (the point of its own rectangle that
// the anchored position places), its anchored position and its size delta (the size beyond the
// anchors' span). Local scale and z-rotation are the node's Transform's and turn about the pivot.
//
//   anchors together (min == max): a fixed-size box placed relative to that point of the parent;
//   anchors apart: the box stretches with the parent, offsetMin / offsetMax are its edge margins.
//
// Everything is in canvas units (see Canvas): origin at the canvas's bottom-left, y up. The fields
// are plain public values like every component's; the computed rectangle and matrix are refreshed
// lazily when read, and only when this node's inputs or an ancestor's result changed. A read also
// lets the layout groups above the node place their children first, so a node made a moment ago
// (a grid's new tile) has its place at once, before the UI's next frame pass. The node's
// world Transform position is not used by the UI: a canvas lays its tree out in its own space.
//
// In templates: { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
//                 "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0],
//                 "offsets": [left, bottom, -right, -top] }   // offsets: optional, = offsetMin, offsetMax
// or the shorthand "rect": { …the same fields… } on the node, which adds it as the first component.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiGeometry.h"

namespace cb {

class Canvas;
class UiElement;

class RectTransform : public Component {
public:
    static void Register();

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    // Template only: [offsetMin.x, offsetMin.y, offsetMax.x, offsetMax.y], applied at Awake.
    std::vector<float> offsets;

    // Edge margins from the anchors: lower-left corner and upper-right corner.
    Vec2 offsetMin() const { return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
    Vec2 offsetMax() const {
        return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
    }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors: sizeDelta absorbs the rest.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Moves the pivot keeping the rectangle where it is.
    void SetPivotKeepingPlace(Vec2 newPivot);

    // --- the computed layout (refreshed on demand) ---
    // The node's own rectangle in its local space (the pivot at the origin).
    const UiRect& rect() const;
    Vec2 size() const { return rect().size(); }
    // Local space → canvas units.
    const UiMatrix& canvasMatrix() const;
    // Corners in canvas units: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> CanvasCorners() const;
    // The upright box around the corners, in canvas units.
    UiRect CanvasBounds() const;
    bool ContainsCanvasPoint(Vec2 canvasPoint) const;
    // A canvas point in this node's local space (pivot at the origin); empty when scaled to 0.
    std::optional<Vec2> CanvasToLocal(Vec2 canvasPoint) const;
    Vec2 LocalToCanvas(Vec2 local) const { return canvasMatrix().Apply(local); }

    // The canvas this node is laid out on (the nearest ancestor canvas, itself included), or null.
    Canvas* canvas() const;
    // The nearest ancestor node with a RectTransform, or null at a canvas / outside any canvas.
    RectTransform* parentRect() const;

    // Counts the times the computed rectangle or matrix changed.
    uint64_t layoutVersion() const;
    // How many times this node's layout was computed (tests check that nothing is recomputed
    // when nothing changed).
    uint64_t computeCount() const { return _computeCount; }

    // Refreshes the computed layout if its inputs changed. `parentFresh` tells that the parent was
    // refreshed a moment ago in the same top-down walk (the UI's frame pass), which spares the walk
    // up the chain.
    void Refresh(bool parentFresh = false) const;

    // Layout groups on this node (they place its children): a read of a child's place lets them
    // arrange first. A group adds itself while enabled.
    void AddArranger(UiElement& group);
    void RemoveArranger(const UiElement& group);

    // The RectTransform of `node`, or null.
    static RectTransform* Of(const GameObject& node);

    void Awake() override;

private:
    friend class Canvas;
    struct Inputs {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vec2 scale{1, 1};
        float rotation = 0;
        const void* parentKey = nullptr;  // identity of the parent rect (or canvas) laid out against
        uint64_t parentVersion = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs(const RectTransform* parent, const Canvas* rootCanvas) const;
    void Compute(const Inputs& in, const RectTransform* parent, const Canvas* rootCanvas) const;
    void Arrange() const;

    mutable Inputs _seen;
    mutable bool _computed = false;
    mutable UiRect _rect;
    mutable UiMatrix _matrix;
    mutable uint64_t _version = 0;
    mutable uint64_t _computeCount = 0;
    mutable Ref<Canvas> _ownCanvas;  // set when this node carries a canvas
    std::vector<Ref<UiElement>> _arrangers;
};

}  // namespace cb
