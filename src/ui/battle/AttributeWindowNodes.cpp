/*
 * Fills the nodes of the weapon, passive and slot attribute windows from table rows and ready-made
 * text, and looks after closing and key focus. The fill functions look nodes up by path below the
 * window's root on each call and keep nothing between calls. FillWeapon and FillPassive both end
 * in FillUpgradeList, while FillSlot has no list. For the focus, FocusedButton is read before the
 * window shows, its result goes to FocusCloseButton once the window is up, and to GiveFocusBack
 * when it is gone.
 */
#include "ui/battle/AttributeWindowNodes.h"

#include <cstdlib>
#include <utility>

#include "app/Util.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb::AttributeWindowNodes {

namespace {

using namespace ScreenNodes;

// Null while there is no current UiSystem, so each caller checks the result before using it.
FocusNavigator* Focus() {
    UiSystem* ui = UiSystem::Current();
    return ui ? &ui->router().focus() : nullptr;
}

}  // namespace

GameObject* Find(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void FillUpgradeList(GameObject& root, const UpgradeList& list) {
    SetLiteral(Find(root, kUpgradeText), list.text);
    // Axis 1 is the vertical one. Three lines give 64 + 31 * 3 = 157. The height is set before the
    // scroll position below, because a normalized position is relative to the content's size.
    if (GameObject* content = Find(root, kUpgradeContent))
        if (auto* rt = content->GetComponent<RectTransform>())
            rt->SetSizeWithCurrentAnchors(1, list.ContentHeight());
    if (GameObject* area = Find(root, kUpgradeScroll))
        if (auto* scroll = area->GetComponent<ScrollView>()) {
            // Movement left over from an earlier drag would otherwise carry the list away from the
            // top again; position 1 is the top.
            scroll->StopMovement();
            scroll->SetVerticalNormalizedPosition(1);
        }
}

void FillWeapon(GameObject& root, const Weapon& weapon, const WeaponAttributeRows& rows,
                const std::string& level, const UpgradeList& list) {
    SetTextId(Find(root, kName), weapon.Name);
    SetSprite(Find(root, kWeaponIcon), weapon.Icon);
    SetLiteral(Find(root, kWeaponLevel), level);
    int64_t damageText = 0, rangeText = 0;
    // One call fills both ids from the damage type; they start at 0 in case it leaves one unset.
    Util::GetWeaponDamageTypeTextID(weapon.DamageType, damageText, rangeText);
    SetTextId(Find(root, kDamageType), damageText);
    SetTextId(Find(root, kRangeType), rangeText);
    SetTextId(Find(root, kDesc), weapon.Describe);
    GameObject* group = Find(root, kAttributes);
    // Rows find their nodes by name, not by position, so the order of the array does not have to
    // match the order of the nodes.
    for (const AttributeRow& row : rows) {
        GameObject* node = Below(group, row.name);
        SetTextId(Below(node, "Txt_Name"), row.label);
        GameObject* value = Below(node, "Txt_Value");
        SetLiteral(value, row.value);
        // The row is the value's parent.
        if (value && value->transform().parent())
            SetShown(&value->transform().parent()->gameObject(), row.shown);
    }
    FillUpgradeList(root, list);
}

void FillPassive(GameObject& root, const Passive& passive, const std::string& level,
                 const UpgradeList& list) {
    SetTextId(Find(root, kName), passive.Name);
    SetSprite(Find(root, kPassiveIcon), passive.Icon);
    SetLiteral(Find(root, kPassiveLevel), level);
    SetTextId(Find(root, kDesc), passive.Describe);
    FillUpgradeList(root, list);
}

void FillSlot(GameObject& root, const WeaponSlot& slot) {
    SetTextId(Find(root, kName), slot.Name);
    SetTextId(Find(root, kDesc), slot.Describe);
    // Table values are in ten-thousandths: 5000 becomes "0.5".
    std::string value = AttributeText::Trimmed(static_cast<double>(slot.TriggerValue_2) / 10000.0);
    // Only a value of exactly three pieces adds a second number, taken from the last piece: with
    // 5000 above, "1_2_20000" gives "0.5/2". Any other shape leaves the first number alone.
    const std::vector<std::string> parts = ReadPieces(slot.TriggerValue_3, '_');
    if (parts.size() == 3) value += "/" + AttributeText::Trimmed(std::atof(parts[2].c_str()) / 10000.0);
    // Without the data manager the bare number is shown instead of the formatted text.
    HeroDataManager* data = HeroDataManager::Instance();
    SetLiteral(Find(root, kSlotValue),
               data ? data->GetCurText(Util::SLOT_TRIGGER_VALUE_TEXT, {value}) : value);
    const bool main = slot.SlotType == 0;
    // Only the frame that stays visible gets its plug and icon; the other is just hidden.
    GameObject* shown = Find(root, main ? kSlotMain : kSlotAux);
    SetShown(Find(root, kSlotMain), main);
    SetShown(Find(root, kSlotAux), !main);
    SetShown(Below(shown, "Img_Plug_Bottom"), slot.Hookable == 1);
    SetSprite(Below(shown, "Img_TypeIcon"), slot.Icon);
}

Ref<Button> FocusedButton() {
    FocusNavigator* focus = Focus();
    return Ref<Button>(focus ? focus->focused() : nullptr);
}

void FocusCloseButton(GameObject& root, const Ref<Button>& had) {
    FocusNavigator* focus = Focus();
    GameObject* close = Find(root, kCloseButton);
    // An empty `had` means no button was focused before, so the close button does not take the
    // focus unasked.
    if (!focus || !had || !close) return;
    if (Button* b = close->GetComponent<Button>()) focus->SetFocus(b);
}

void GiveFocusBack(const Ref<Button>& previous) {
    FocusNavigator* focus = Focus();
    Button* b = previous.Get();
    // The earlier button may have been hidden or disabled while the window was open; the focus
    // then stays where it is.
    if (focus && b && b->isActiveAndEnabled()) focus->SetFocus(b);
}

void BindClose(GameObject& root, std::function<void()> close) {
    // Both handlers share one copy of the function, which lives as long as either of them holds
    // it. `close` must hold a callable, since the handlers call it without checking.
    auto shared = std::make_shared<std::function<void()>>(std::move(close));
    if (GameObject* bg = Find(root, kBackdrop))
        if (auto* b = bg->GetComponent<Button>()) {
            // Dropping the old handlers lets a window be bound again on each opening without
            // closing twice per tap.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([shared] { (*shared)(); });
        }
    if (GameObject* btn = Find(root, kCloseButton))
        if (auto* b = btn->GetComponent<Button>()) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([shared] {
                if (HeroSoundManager* sound = HeroSoundManager::Instance())
                    sound->PlaySoundEffects(HeroUIManager::kDecideSound);
                (*shared)();
            });
        }
}

}  // namespace cb::AttributeWindowNodes
