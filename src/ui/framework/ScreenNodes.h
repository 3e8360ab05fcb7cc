// The small lookups and setters every screen makes on its nodes: a node or component by path below
// a root, showing or hiding a node that may be missing, a text set as it stands or from the
// language table, a sprite, a colour, and the UI's decide sound. Missing nodes and components are
// answered with null and ignored by the setters; nothing is logged (a screen that needs a node says
// so itself, as BattleDialogs::Find does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb::ScreenNodes {

GameObject* Below(GameObject* root, std::string_view path);
inline GameObject* Below(GameObject& root, std::string_view path) {
    return Below(&root, path);
}

template <class T>
T* ComponentBelow(GameObject* root, std::string_view path) {
    GameObject* node = Below(root, path);
    return node ? node->GetComponent<T>() : nullptr;
}
template <class T>
T* ComponentBelow(GameObject& root, std::string_view path) {
    return ComponentBelow<T>(&root, path);
}

// The same, held as references for a screen's fields.
template <class T>
Ref<T> RefBelow(GameObject& root, std::string_view path) {
    return Ref<T>(ComponentBelow<T>(root, path));
}
inline Ref<GameObject> NodeRefBelow(GameObject& root, std::string_view path) {
    return Ref<GameObject>(Below(root, path));
}

void SetShown(GameObject* node, bool shown);
inline void SetShown(const Ref<GameObject>& node, bool shown) {
    SetShown(node.Get(), shown);
}

// The node's localised text (SText) or plain text shows `s` as it stands.
void SetLiteral(GameObject* node, const std::string& s);
// The node shows language text `id`, its "%s" markers filled from `substitutions`.
void SetTextId(GameObject* node, int64_t id, const std::vector<std::string>& substitutions = {});
void SetSprite(GameObject* node, const std::string& sprite);
void SetColor(GameObject* node, Color c);

void PlayDecide();

}  // namespace cb::ScreenNodes
