/*
 * Tests the rectangle first, then the masks; a node without a RectTransform is never hit.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectMask.h"

namespace cb {

bool Graphic::HitsCanvasPoint(Vec2 canvasPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsCanvasPoint(canvasPoint) && UiClipAllows(*rt, canvasPoint);
}

}  // namespace cb
