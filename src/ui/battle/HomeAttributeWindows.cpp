/*
 * Opens a home screen attribute window and fills it from the configuration tables.
 * OpenHomeAttributeWindow makes the window from its template, places it, and calls Show on
 * whichever of the three components the template carries. Each Show binds the close handlers
 * before it looks up its row, so a window for an unknown id stays unfilled but can still be
 * closed. The components must be registered before a template that uses them is opened.
 */
#include "ui/battle/HomeAttributeWindows.h"

#include <map>

#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "ui/battle/AttributeRows.h"
#include "ui/battle/AttributeWindowNodes.h"
#include "ui/framework/HeroUIManager.h"

namespace cb {

namespace {

// Binds closing to destroying the window's own node. The handler holds the node by Ref, so a
// second close after the node is gone does nothing.
void BindDestroy(Component& window) {
    Ref<GameObject> self(&window.gameObject());
    AttributeWindowNodes::BindClose(window.gameObject(), [self] {
        if (GameObject* o = self.Get()) {
            o->SetActive(false);  // gone for taps and keys at once
            Destroy(o);
        }
    });
}

}  // namespace

void Window_WeaponAttribute::Show(int64_t weaponid) {
    BindDestroy(*this);
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon* weapon = data ? data->GetWeaponBaseData(static_cast<int32_t>(weaponid)) : nullptr;
    // A weapon can only have come from data, so data is not null wherever weapon is set.
    const Weapon_Launcher* launcher =
        weapon ? data->GetWeapon_LauncherData(static_cast<int32_t>(weapon->Launcher)) : nullptr;
    const Weapon_Bullet* bullet =
        weapon ? data->GetWeapon_BulletData(static_cast<int32_t>(weapon->Bullet)) : nullptr;
    // All three rows are needed: a weapon whose launcher or bullet is missing is treated like an
    // unknown id.
    if (!launcher || !bullet) {
        Log::Warningf("weapon attribute window: no weapon, launcher or bullet for {}", weaponid);
        return;
    }
    // The upgrade list takes the upgrades held so far; the home screen has no hero, so it gets an
    // empty map.
    static const std::map<int32_t, int32_t> kNone;
    AttributeWindowNodes::FillWeapon(gameObject(), *weapon, HomeWeaponRows(*launcher, *bullet), "",
                                     BuildUpgradeList(weapon->Upgrade, kNone, *data));
}

void Window_PassiveAttribute::Show(int64_t id) {
    BindDestroy(*this);
    HeroDataManager* data = HeroDataManager::Instance();
    const Passive* passive = data ? data->GetPassiveData(static_cast<int32_t>(id)) : nullptr;
    if (!passive) {
        Log::Warningf("passive attribute window: no passive {}", id);
        return;
    }
    static const std::map<int32_t, int32_t> kNone;
    AttributeWindowNodes::FillPassive(gameObject(), *passive, "",
                                      BuildUpgradeList(passive->Upgrade, kNone, *data));
}

void Window_Slot::Show(int64_t id) {
    BindDestroy(*this);
    HeroDataManager* data = HeroDataManager::Instance();
    const WeaponSlot* slot = data ? data->GetWeaponSlotData(static_cast<int32_t>(id)) : nullptr;
    if (!slot) return;
    AttributeWindowNodes::FillSlot(gameObject(), *slot);
}

void Window_WeaponAttribute::Register() {
    ComponentRegistry::Instance().Register<Window_WeaponAttribute>("Window_WeaponAttribute");
}

void Window_PassiveAttribute::Register() {
    ComponentRegistry::Instance().Register<Window_PassiveAttribute>("Window_PassiveAttribute");
}

void Window_Slot::Register() {
    ComponentRegistry::Instance().Register<Window_Slot>("Window_Slot");
}

void RegisterHomeAttributeWindows() {
    Window_WeaponAttribute::Register();
    Window_PassiveAttribute::Register();
    Window_Slot::Register();
}

GameObject* OpenHomeAttributeWindow(const char* name, Transform& parent, int64_t id) {
    HeroUIManager* ui = HeroUIManager::Instance();
    // Read before the window opens, while the focus is still on the button that led here;
    // FocusCloseButton gets it along with the new window.
    const Ref<Button> had = AttributeWindowNodes::FocusedButton();
    GameObject* window = ui ? ui->OpenUI(name, &parent) : nullptr;
    if (!window) return nullptr;
    window->transform().SetAsLastSibling();
    AttributeWindowNodes::FocusCloseButton(*window, had);
    window->transform().SetLocalScale({1, 1, 1});
    if (auto* rt = window->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
    // The first component found takes the id. A template with none of the three is still returned,
    // but unfilled and without close handlers from here.
    if (auto* w = window->GetComponent<Window_WeaponAttribute>())
        w->Show(id);
    else if (auto* p = window->GetComponent<Window_PassiveAttribute>())
        p->Show(id);
    else if (auto* s = window->GetComponent<Window_Slot>())
        s->Show(id);
    return window;
}

}  // namespace cb
