// Base of the UI widgets that draw something (Image, Text): a colour and whether the widget stops
// pointers. A pointer hits a graphic where the node's rectangle holds the point and no RectMask
// above it clips the point away (see UiClipAllows in RectMask.h).
#pragma once

#include "platform/core/GameObject.h"  // UiElement.h uses it inline
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace cb {

class Graphic : public UiElement {
public:
    // Multiplies what is drawn; its alpha fades the widget (and the CanvasGroups above fade it more).
    Color color = Color::White();
    // Whether pointers stop at this widget (UiEventRouter then looks for handlers here and above).
    bool raycastTarget = true;

    bool IsRaycastTarget() const override { return raycastTarget && isActiveAndEnabled(); }
    bool HitsCanvasPoint(Vec2 canvasPoint) const override;
};

}  // namespace cb
