/*
 * Places the active children of a node in equal cells. While enabled, the component is registered
 * as an arranger on its own RectTransform. ArrangeChildren() gathers the children and settings
 * into a snapshot, stops if it equals the last one, and otherwise settles the column and row
 * counts, gives each child a cell by its index and writes its anchors, size and position.
 */
#include "platform/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void GridLayout::Register() {
    ComponentRegistry::Instance()
        .Register<GridLayout>("GridLayout")
        .Field("cellSize", &GridLayout::cellSize)
        .Field("spacing", &GridLayout::spacing)
        .Field("padding", &GridLayout::padding)
        .Field("startCorner", &GridLayout::startCorner)
        .Field("startAxis", &GridLayout::startAxis)
        .Field("constraint", &GridLayout::constraint)
        .Field("constraintCount", &GridLayout::constraintCount);
}

void GridLayout::OnEnable() {
    if (RectTransform* own = rectTransform()) own->AddArranger(*this);
}

void GridLayout::OnDisable() {
    if (RectTransform* own = rectTransform()) own->RemoveArranger(*this);
}

void GridLayout::ArrangeChildren() {
    RectTransform* own = rectTransform();
    if (!own) return;
    std::vector<RectTransform*> kids;
    Seen now;
    for (Transform* t : transform().children()) {
        // Inactive children take no cell, so the ones after them close the gap.
        if (!t->gameObject().activeSelf()) continue;
        if (RectTransform* rt = RectTransform::Of(t->gameObject())) {
            kids.push_back(rt);
            now.children.push_back(rt);
        }
    }
    now.cellSize = cellSize;
    now.spacing = spacing;
    now.size = own->size();
    now.padding = padding;
    now.corner = startCorner;
    now.axis = startAxis;
    now.constraint = constraint;
    now.count = constraintCount;
    // Children are rewritten only after an input changes; a position set on a child from outside
    // stays until then.
    if (_hasSeen && now == _seen) return;
    _seen = std::move(now);
    _hasSeen = true;
    ++_arranged;
    if (kids.empty()) return;

    // A padding list may be short: missing sides count as 0.
    auto pad = [this](size_t i) { return i < padding.size() ? padding[i] : 0.0f; };
    const float left = pad(0), right = pad(1), top = pad(2), bottom = pad(3);
    const int n = static_cast<int>(kids.size());
    const Vec2 size = own->size();
    auto fit = [](float space, float cell, float gap) {
        const float step = cell + gap;
        // n cells need only n - 1 gaps, hence the extra gap: 320 units with cells of 100 and gaps
        // of 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a cell that just fits.
        return step > 0 ? std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / step))) : 1;
    };
    int columns = 1, rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = std::max(1, constraintCount);
        // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (n + columns - 1) / columns;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        columns = (n + rows - 1) / rows;
    } else {
        columns = fit(size.x - left - right, cellSize.x, spacing.x);
        rows = fit(size.y - top - bottom, cellSize.y, spacing.y);
    }
    // Cells along the fill direction before the next row / column starts.
    int perLine = startAxis == Axis::Horizontal ? columns : rows;
    if (constraint == Constraint::Flexible) {
        // Only the lines the children need.
        if (startAxis == Axis::Horizontal) {
            // Shrinks the count for mirroring while perLine keeps what fits: 3 children where 5
            // fit use 3 columns. The early return for no children guarantees n >= 1, which clamp
            // needs for a valid range.
            columns = std::clamp(columns, 1, n);
            rows = (n + perLine - 1) / perLine;
        } else {
            rows = std::clamp(rows, 1, n);
            columns = (n + perLine - 1) / perLine;
        }
    } else {
        perLine = startAxis == Axis::Horizontal ? columns : rows;
    }
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int cx, cy;
        if (startAxis == Axis::Horizontal) {
            cx = i % perLine;
            cy = i / perLine;
        } else {
            cx = i / perLine;
            cy = i % perLine;
        }
        // Mirrors within the used columns, so with 3 of them cell 0 becomes 2; the block of cells
        // still begins at the left padding.
        if (fromRight) cx = columns - 1 - cx;
        if (fromBottom) cy = rows - 1 - cy;
        RectTransform* rt = kids[i];
        const float x = left + cx * (cellSize.x + spacing.x);  // from the left edge
        const float y = top + cy * (cellSize.y + spacing.y);   // down from the top edge
        // Both anchors sit on the parent's top-left corner, so sizeDelta is the plain size and
        // positions count from that corner.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = cellSize;
        // The position is that of the pivot, with y up: for cells of 100, gaps of 10, no padding
        // and a centred pivot, the second cell in the top row lands at (160, -50).
        rt->anchoredPosition = {x + rt->pivot.x * cellSize.x, -(y + (1 - rt->pivot.y) * cellSize.y)};
    }
}

}  // namespace cb
