/*
 * Draws one support tile from the table row and state the page hands it, and passes taps back to
 * the page. The page sets JsonData, Lv, State and selectAction; RefreshInfo then turns them into
 * texts, an icon and the visible face nodes. Bind looks up the child nodes and must have run
 * before they are used, so Awake, Tap and RefreshInfo each call it first. The selection frame is
 * kept apart from the state: a redraw leaves it as it is.
 */
#include "ui/home/Home_SupportItem.h"

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;
}  // namespace

void Home_SupportItem::Awake() {
    Bind();
}

void Home_SupportItem::Bind() {
    // Bind is reached from several places, and a second pass would add a second click listener, so
    // one tap would call Tap twice.
    if (_bound) return;
    _bound = true;
    GameObject& self = gameObject();
    c_name = RefBelow<SText>(self, "Txt_Name");
    c_lv = RefBelow<SText>(self, "Lv_Normal/Txt_Lv");
    c_icon = RefBelow<UiImage>(self, "Img_Icon");
    // A button on the tile's own object wins; the child "Btn" is used only when there is none.
    c_btn = Ref<Button>(self.GetComponent<Button>());
    if (!c_btn) c_btn = RefBelow<Button>(self, "Btn");
    c_sign_Upgrade = NodeRefBelow(self, "Lv_Normal/Sign_Upgrade");
    c_sign_selectedFrame = NodeRefBelow(self, "Sign_SelectedFrame");
    c_state_Normal = NodeRefBelow(self, "Lv_Normal");
    c_state_LvMax = NodeRefBelow(self, "Lv_Max");
    c_state_Locked = NodeRefBelow(self, "Lv_Locked");
    c_state_NotUpgradable = NodeRefBelow(self, "Lv_NotUpgradable");
    c_conditionLv_Locked = RefBelow<SText>(self, "Lv_Locked/Condition/Txt_ConditionLv");
    c_conditionLv_NotUpgradable = RefBelow<SText>(self, "Lv_NotUpgradable/Condition/Txt_ConditionLv");
    SetShown(c_sign_selectedFrame, false);
    if (Button* b = c_btn.Get()) {
        // The listener holds a Ref and checks it at each click instead of keeping a bare `this`.
        Ref<Home_SupportItem> me(this);
        b->onClick.AddListener([me] {
            if (Home_SupportItem* tile = me.Get()) tile->Tap();
        });
    }
}

void Home_SupportItem::Tap() {
    Bind();
    SetShown(c_sign_selectedFrame, true);
    if (selectAction) selectAction(this);
}

void Home_SupportItem::Unselect() {
    SetShown(c_sign_selectedFrame, false);
}

bool Home_SupportItem::selected() const {
    const GameObject* frame = c_sign_selectedFrame.Get();
    return frame && frame->activeSelf();
}

void Home_SupportItem::RefreshInfo() {
    // A tile made while its page is being shown wakes later than its first redraw.
    Bind();
    const Support* row = JsonData;
    // Without a row there is nothing to draw, so the tile is hidden and its texts stay as they
    // were; the next redraw with a row can show it again.
    if (!row) {
        gameObject().SetActive(false);
        return;
    }
    if (SText* name = c_name.Get()) name->SetText(static_cast<int32_t>(row->Name));
    wildcard = {std::to_string(row->Lv), std::to_string(row->MaxLv)};
    if (SText* lv = c_lv.Get()) lv->SetText(kLevelText, wildcard);
    if (UiImage* icon = c_icon.Get()) icon->sprite = row->Icon;

    gameObject().SetActive(State != kHidden);
    // All faces go off first, so each case below only switches on what its state needs and nothing
    // is left over from the previous state.
    for (const Ref<GameObject>* face :
         {&c_state_Normal, &c_state_LvMax, &c_state_Locked, &c_state_NotUpgradable})
        SetShown(*face, false);
    SetShown(c_sign_Upgrade, false);
    // This tests the tile's own Lv, not the row's: a support at level 0 shows no level label even
    // though the text was set above.
    if (SText* lv = c_lv.Get()) lv->gameObject().SetActive(Lv != 0);
    const std::vector<std::string> condition{std::to_string(row->UnlockPlayerLv)};
    switch (State) {
        case kLvMax:
            SetShown(c_state_LvMax, true);
            break;
        case kLocked:
            SetShown(c_state_Locked, true);
            if (SText* t = c_conditionLv_Locked.Get()) t->SetText(kConditionText, condition);
            break;
        case kNotUpgradable:
            // Two faces together: the normal one carries the level label, the other adds the
            // account level still needed.
            SetShown(c_state_Normal, true);
            SetShown(c_state_NotUpgradable, true);
            if (SText* t = c_conditionLv_NotUpgradable.Get()) t->SetText(kConditionText, condition);
            break;
        case kGoldShort:
            SetShown(c_state_Normal, true);
            break;
        case kUpgradable:
            // The arrow is a child of Lv_Normal, so it can only be seen while that face is on.
            SetShown(c_state_Normal, true);
            SetShown(c_sign_Upgrade, true);
            break;
        default:
            break;
    }
}

void Home_SupportItem::Register() {
    ComponentRegistry::Instance().Register<Home_SupportItem>("Home_SupportItem");
}

}  // namespace cb
