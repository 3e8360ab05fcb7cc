// The nodes the attribute windows share, and how each is filled. Battle and home windows have the
// same layout (templates "Battle_WeaponAttribute", "Battle_PassiveAttribute",
// "Window_WeaponAttribute", "Window_PassiveAttribute", "Window_Slot"); paths are below the window's
// root. "BgBlack" (the backdrop) and "Btn_Close" (the close button, also the window's back button
// for Escape / gamepad B) close the window.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Ref.h"

#include "ui/battle/AttributeRows.h"

namespace cb {

class Button;
class GameObject;
struct Passive;
struct Weapon;
struct WeaponSlot;

namespace AttributeWindowNodes {

inline constexpr const char* kBackdrop = "BgBlack";
inline constexpr const char* kCloseButton = "Btn_Close";
inline constexpr const char* kName = "Txt_Name";
inline constexpr const char* kDesc = "Txt_Desc";
inline constexpr const char* kWeaponIcon = "WeaponIcon/Img_Icon";
inline constexpr const char* kWeaponLevel = "WeaponIcon/Img_Icon/Txt_Lv";
inline constexpr const char* kPassiveIcon = "PassiveIcon/Img_Icon";
inline constexpr const char* kPassiveLevel = "PassiveIcon/Img_Icon/Txt_Lv";
inline constexpr const char* kDamageType = "WeaponType/Type/Txt_TypeName";
inline constexpr const char* kRangeType = "WeaponType/Type1/Txt_TypeName";
inline constexpr const char* kAttributes = "AttributeGroup";
inline constexpr const char* kUpgradeScroll = "UpgradeEffect/InfoArea";
inline constexpr const char* kUpgradeContent = "UpgradeEffect/InfoArea/Content";
inline constexpr const char* kUpgradeText = "UpgradeEffect/InfoArea/Content/Txt_Effect";
inline constexpr const char* kSlotValue = "Txt_Value";
inline constexpr const char* kSlotMain = "SlotIcon/BattleElement_Slot_Main";
inline constexpr const char* kSlotAux = "SlotIcon/BattleElement_Slot_Aux";

// The node at `path` below `root` (null when missing).
GameObject* Find(GameObject& root, const char* path);

// Name, icon, level text, damage types, description, the attribute rows and the upgrade list.
void FillWeapon(GameObject& root, const Weapon& weapon, const WeaponAttributeRows& rows,
                const std::string& level, const UpgradeList& list);
// Name, icon, level text, description and the upgrade list.
void FillPassive(GameObject& root, const Passive& passive, const std::string& level, const UpgradeList& list);
// Name, description, trigger value and the slot's frame (main or auxiliary, plug, type icon).
void FillSlot(GameObject& root, const WeaponSlot& slot);

// The upgrade list's text, its content's height, scrolled back to the first line.
void FillUpgradeList(GameObject& root, const UpgradeList& list);

// The backdrop and the close button run `close` (the close button after the decide sound); the
// handlers they had are dropped.
void BindClose(GameObject& root, std::function<void()> close);

// The button that has the keys' focus now, if any: call before the window is shown.
Ref<Button> FocusedButton();
// Once the window is on screen its close button takes the focus from `had` (when the keys were
// steering it), so Return closes the window instead of reaching what lies under it.
void FocusCloseButton(GameObject& root, const Ref<Button>& had);
// Hands the focus back to `previous` when it can take it again.
void GiveFocusBack(const Ref<Button>& previous);

}  // namespace AttributeWindowNodes

}  // namespace cb
