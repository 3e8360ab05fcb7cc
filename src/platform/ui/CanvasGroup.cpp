/*
 * Answers what the groups above a node add up to. The three queries share one walk from the node
 * to the root and fold the enabled groups into a product or a logical and. Nothing is cached, so a
 * changed flag counts at the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/anim/AnimProperties.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void CanvasGroup::Register() {
    ComponentRegistry::Instance()
        .Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    AnimProperties::Instance().Float<CanvasGroup>("CanvasGroup", "alpha", &CanvasGroup::alpha);
}

namespace {
// Includes the node's own groups and passes over disabled ones; with no group found, the callers
// keep their starting value, 1 or true.
template <typename F>
void ForEachGroup(const GameObject& node, F&& f) {
    for (const Transform* t = &node.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* g = ComponentCast<const CanvasGroup>(c.get()); g && g->enabled()) f(*g);
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& node) {
    float a = 1;
    // Clamped per group, so an alpha of 3 counts as 1 and cannot make up for a 0.5 elsewhere.
    ForEachGroup(node, [&](const CanvasGroup& g) { a *= Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject& node) {
    bool yes = true;
    ForEachGroup(node, [&](const CanvasGroup& g) { yes = yes && g.interactable; });
    return yes;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& node) {
    bool yes = true;
    ForEachGroup(node, [&](const CanvasGroup& g) { yes = yes && g.blocksRaycasts; });
    return yes;
}

}  // namespace cb
