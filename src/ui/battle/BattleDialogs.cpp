/*
 * Finds nodes, binds taps and places templates for the battle dialogs. Failed lookups are logged
 * and reported through the return value, so a caller can carry on without the node.
 */
#include "ui/battle/BattleDialogs.h"

#include <string>

#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"

namespace cb::BattleDialogs {

GameObject* Find(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    if (!t) {
        Log::Errorf("{} has no node {}", root.name, path);
        return nullptr;
    }
    return &t->gameObject();
}

bool SetTap(GameObject& root, std::string_view path, std::function<void()> tap) {
    GameObject* node = Find(root, path);
    Button* button = node ? node->GetComponent<Button>() : nullptr;
    if (!button) {
        // A missing node was already logged by Find, so only a node without a Button is reported
        // here.
        if (node) Log::Errorf("{}/{} is not a button", root.name, path);
        return false;
    }
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(tap));
    return true;
}

void PlayDecide() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
}

Ref<GameObject> PlaceOnCanvas(const Ref<GameObject>& placeholder, std::string_view name) {
    GameObject* old = placeholder.Get();
    // Having a RectTransform is what marks the placeholder as a UI node that can be used as it is.
    if (old && old->GetComponent<RectTransform>()) return placeholder;
    HeroUIManager* ui = HeroUIManager::Instance();
    Transform* canvas = ui ? ui->canvasRoot() : nullptr;
    if (!canvas) {
        Log::Errorf("There is no canvas for {}", name);
        return placeholder;
    }
    GameObject* made = ui->OpenUI(name, canvas);
    if (!made) return placeholder;
    made->SetActive(false);
    // The placeholder goes only once its replacement exists; on the failures above the caller gets
    // back the reference it passed in, which may be empty.
    if (old) Destroy(old);
    return Ref<GameObject>(made);
}

}  // namespace cb::BattleDialogs
