/*
 * Tests a canvas point against the masks from a node up to its root, stopping at the first that
 * excludes it.
 */
#include "platform/ui/RectMask.h"

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace cb {

void RectMask::Register() {
    ComponentRegistry::Instance().Register<RectMask>("RectMask");
}

bool UiClipAllows(const RectTransform& node, Vec2 canvasPoint) {
    for (const Transform* t = &node.transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        const RectMask* mask = go.GetComponent<RectMask>();
        if (!mask || !mask->enabled()) continue;
        const RectTransform* rt = RectTransform::Of(go);
        // A mask on a node without a RectTransform has no rectangle and blocks nothing.
        if (rt && !rt->ContainsCanvasPoint(canvasPoint)) return false;
    }
    return true;
}

}  // namespace cb
