// The home screen's attribute windows: a weapon, passive or slot as configured (no hero state), on
// the roots of the templates "Window_WeaponAttribute", "Window_PassiveAttribute" and "Window_Slot".
// The home main page opens one under itself when an unlock entry is tapped:
//
//   GameObject* w = ui->OpenUI("Window_Slot", &homeMain);
//   w->GetComponent<Window_Slot>()->Show(slotId);
//
// The backdrop, the close button, Escape and gamepad B destroy the window.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace cb {

class GameObject;
class Transform;

class Window_WeaponAttribute : public Component {
public:
    static constexpr const char* kTemplate = "Window_WeaponAttribute";
    // Fills the window with the weapon of `weaponid` (nothing but the close handlers without one).
    void Show(int64_t weaponid);
    static void Register();
};

class Window_PassiveAttribute : public Component {
public:
    static constexpr const char* kTemplate = "Window_PassiveAttribute";
    void Show(int64_t id);
    static void Register();
};

class Window_Slot : public Component {
public:
    static constexpr const char* kTemplate = "Window_Slot";
    void Show(int64_t id);
    static void Register();
};

// Makes the three window components known to templates.
void RegisterHomeAttributeWindows();

// Opens the window template `name` under `parent` as the last child, at scale 1 and anchored at 0,
// and shows `id` in it. Null when the template is missing.
GameObject* OpenHomeAttributeWindow(const char* name, Transform& parent, int64_t id);

}  // namespace cb
