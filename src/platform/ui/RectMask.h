// Clips a subtree of UI nodes to this node's rectangle: nothing of the node or its descendants is
// drawn outside it (masks inside masks intersect), and pointers outside it do not hit what it
// clips. A turned mask clips to the upright box around its rectangle when drawing and to the exact
// turned rectangle when hit testing.
//
//   { "type": "RectMask" }
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class RectTransform;

class RectMask : public Component {
public:
    static void Register();
};

// Whether the RectMasks on `node` and its ancestors let a pointer at `canvasPoint` through to it:
// true when every enabled mask among them holds the point (true when there is none). The router
// asks this for every candidate; Graphic::HitsCanvasPoint already includes it.
bool UiClipAllows(const RectTransform& node, Vec2 canvasPoint);

}  // namespace cb
