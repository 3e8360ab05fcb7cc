// Small helpers shared by the battle screen's dialogs: finding a dialog's nodes, replacing a
// button's tap handler, the decide sound, and putting a dialog's template on the scene's canvas.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;

namespace BattleDialogs {

// The node at `path` below `root` (null, logged, when missing).
GameObject* Find(GameObject& root, std::string_view path);
// The button on the node at `path` below `root` gets `tap` as its only tap handler. False (logged)
// when there is no such button.
bool SetTap(GameObject& root, std::string_view path, std::function<void()> tap);
// The UI's decide sound.
void PlayDecide();
// The dialog's root on the scene's canvas: `placeholder` when it is a UI node already, otherwise
// a new hidden instance of the template `name` on the canvas (the placeholder is removed).
Ref<GameObject> PlaceOnCanvas(const Ref<GameObject>& placeholder, std::string_view name);

}  // namespace BattleDialogs
}  // namespace cb
