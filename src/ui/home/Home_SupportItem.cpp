#include "ui/home/Home_SupportItem.h"

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/framework/SText.h"

namespace cb {

namespace {
template <class T>
Ref<T> Find(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return Ref<T>(t ? t->gameObject().GetComponent<T>() : nullptr);
}
Ref<GameObject> Node(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return Ref<GameObject>(t ? &t->gameObject() : nullptr);
}
void SetActive(const Ref<GameObject>& node, bool on) {
    if (GameObject* g = node.Get()) g->SetActive(on);
}
}  // namespace

void Home_SupportItem::Awake() {
    Bind();
}

void Home_SupportItem::Bind() {
    if (_bound) return;
    _bound = true;
    GameObject& self = gameObject();
    c_name = Find<SText>(self, "Txt_Name");
    c_lv = Find<SText>(self, "Lv_Normal/Txt_Lv");
    c_icon = Find<UiImage>(self, "Img_Icon");
    c_btn = Ref<Button>(self.GetComponent<Button>());
    if (!c_btn) c_btn = Find<Button>(self, "Btn");
    c_sign_Upgrade = Node(self, "Lv_Normal/Sign_Upgrade");
    c_sign_selectedFrame = Node(self, "Sign_SelectedFrame");
    c_state_Normal = Node(self, "Lv_Normal");
    c_state_LvMax = Node(self, "Lv_Max");
    c_state_Locked = Node(self, "Lv_Locked");
    c_state_NotUpgradable = Node(self, "Lv_NotUpgradable");
    c_conditionLv_Locked = Find<SText>(self, "Lv_Locked/Condition/Txt_ConditionLv");
    c_conditionLv_NotUpgradable = Find<SText>(self, "Lv_NotUpgradable/Condition/Txt_ConditionLv");
    SetActive(c_sign_selectedFrame, false);
    if (Button* b = c_btn.Get()) {
        Ref<Home_SupportItem> me(this);
        b->onClick.AddListener([me] {
            if (Home_SupportItem* tile = me.Get()) tile->Tap();
        });
    }
}

void Home_SupportItem::Tap() {
    Bind();
    SetActive(c_sign_selectedFrame, true);
    if (selectAction) selectAction(this);
}

void Home_SupportItem::Unselect() {
    SetActive(c_sign_selectedFrame, false);
}

bool Home_SupportItem::selected() const {
    const GameObject* frame = c_sign_selectedFrame.Get();
    return frame && frame->activeSelf();
}

void Home_SupportItem::RefreshInfo() {
    // A tile made while its page is being shown wakes later than its first redraw.
    Bind();
    const Support* row = JsonData;
    if (!row) {
        gameObject().SetActive(false);
        return;
    }
    if (SText* name = c_name.Get()) name->SetText(static_cast<int32_t>(row->Name));
    wildcard = {std::to_string(row->Lv), std::to_string(row->MaxLv)};
    if (SText* lv = c_lv.Get()) lv->SetText(kLevelText, wildcard);
    if (UiImage* icon = c_icon.Get()) icon->sprite = row->Icon;

    gameObject().SetActive(State != kHidden);
    for (const Ref<GameObject>* face :
         {&c_state_Normal, &c_state_LvMax, &c_state_Locked, &c_state_NotUpgradable})
        SetActive(*face, false);
    SetActive(c_sign_Upgrade, false);
    if (SText* lv = c_lv.Get()) lv->gameObject().SetActive(Lv != 0);
    const std::vector<std::string> condition{std::to_string(row->UnlockPlayerLv)};
    switch (State) {
        case kLvMax:
            SetActive(c_state_LvMax, true);
            break;
        case kLocked:
            SetActive(c_state_Locked, true);
            if (SText* t = c_conditionLv_Locked.Get()) t->SetText(kConditionText, condition);
            break;
        case kNotUpgradable:
            SetActive(c_state_Normal, true);
            SetActive(c_state_NotUpgradable, true);
            if (SText* t = c_conditionLv_NotUpgradable.Get()) t->SetText(kConditionText, condition);
            break;
        case kGoldShort:
            SetActive(c_state_Normal, true);
            break;
        case kUpgradable:
            SetActive(c_state_Normal, true);
            SetActive(c_sign_Upgrade, true);
            break;
        default:
            break;
    }
}

void Home_SupportItem::Register() {
    ComponentRegistry::Instance().Register<Home_SupportItem>("Home_SupportItem");
}

}  // namespace cb
