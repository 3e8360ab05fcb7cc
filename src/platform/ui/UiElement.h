// Base of everything a UI node shows or takes pointer input with: images, texts, buttons, scroll
// views... It makes sure its node has a RectTransform (one is added at Awake when the template has
// none) and gives the UI's frame walk two hooks: drawing, and whether a pointer at a canvas point
// hits it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace cb {

class UiDrawContext;

class UiElement : public Component {
public:
    // The node's layout; never null after Awake.
    RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }

    // Draws this element in the UI's frame walk (hierarchy order, parents before children).
    virtual void Draw(UiDrawContext& /*ctx*/) {}
    // Called in the UI's layout walk before the node's children are laid out: layout groups place
    // their children here.
    virtual void ArrangeChildren() {}
    // Whether the element stops pointers (raycast target) and where: by default, anywhere inside
    // the node's rectangle.
    virtual bool IsRaycastTarget() const { return false; }
    virtual bool HitsCanvasPoint(Vec2 canvasPoint) const {
        const RectTransform* rt = rectTransform();
        return rt && rt->ContainsCanvasPoint(canvasPoint);
    }

    void Awake() override {
        if (!RectTransform::Of(gameObject())) gameObject().AddComponent<RectTransform>();
    }
};

}  // namespace cb
