// Places the node's active children in a grid of equal cells, in child order, starting at
// `startCorner` and filling rows first (startAxis Horizontal) or columns first (Vertical). Each
// child is anchored at the grid's top-left corner and sized to `cellSize`. The grid is laid out from
// the padded top-left corner of the node's rectangle. How many cells fit across the main axis
// follows from the rectangle, unless `constraint` fixes the column or row count.
//
// The layout walk calls ArrangeChildren before the children are laid out, and so does a read of a
// child's place in between (see RectTransform); it writes nothing when neither the settings, the
// node's size nor the set of active children changed.
//
// In templates: { "type": "GridLayout", "cellSize": [200, 200], "spacing": [10, 10],
//                 "padding": [left, right, top, bottom], "startCorner": 0, "startAxis": 0,
//                 "constraint": 1, "constraintCount": 3 }
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/UiElement.h"

namespace cb {

class GridLayout : public UiElement {
public:
    static void Register();

    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    std::vector<float> padding{0, 0, 0, 0};  // left, right, top, bottom
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void ArrangeChildren() override;
    void OnEnable() override;
    void OnDisable() override;
    // How many times the children were actually placed (tests check idle frames place nothing).
    int arrangeCount() const { return _arranged; }

private:
    struct Seen {
        Vec2 cellSize, spacing, size;
        std::vector<float> padding;
        Corner corner{};
        Axis axis{};
        Constraint constraint{};
        int count = 0;
        std::vector<const void*> children;
        bool operator==(const Seen&) const = default;
    };
    Seen _seen;
    bool _hasSeen = false;
    int _arranged = 0;
};

}  // namespace cb
