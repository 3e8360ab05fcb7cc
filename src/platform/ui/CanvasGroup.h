// Settings for a whole subtree of UI nodes: `alpha` multiplies the drawing of this node and every
// node below it (groups inside groups multiply); `interactable` false makes the buttons below
// ignore input (drawn as disabled by their own rules); `blocksRaycasts` false lets pointers pass
// through every graphic below as if none were a raycast target.
//
//   { "type": "CanvasGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true }
//
// A disabled CanvasGroup component has no effect.
#pragma once

#include "platform/core/Component.h"

namespace cb {

class GameObject;

class CanvasGroup : public Component {
public:
    static void Register();

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Over `node` and its ancestors, the enabled groups only:
    // the product of their alphas,
    static float AlphaOf(const GameObject& node);
    // false when any of them is not interactable,
    static bool InteractableAt(const GameObject& node);
    // false when any of them does not block raycasts.
    static bool BlocksRaycastsAt(const GameObject& node);
};

}  // namespace cb
