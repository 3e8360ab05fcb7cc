/*
 * Lists the supports as tiles in two groups and sells upgrades through an info window. OnEnable
 * builds the tiles if there are none, then works out their states from table row, account level
 * and gold. A chosen tile reports through selectAction and becomes curItem, which the window and
 * the upgrade button work on. A tile's Lv decides its JsonData and that decides its State, so they
 * have to be refreshed in this order. After a purchase the tap mask and _upgrading hold off
 * further input until UpgradeEffect ends.
 */
#include "ui/home/Home_Support.h"

#include <limits>

#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/anim/UiAnimator.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "record/GameRecord.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"
#include "ui/home/Home_SupportItem.h"

namespace cb {

namespace {

using namespace ScreenNodes;
constexpr const char* kEffectState = "Upgrade";

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would give a
// negative number.
int32_t ToInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
// Null, after logging, when there is no engine or the template cannot be made; the callers test
// for it.
GameObject* NewUI(std::string_view name, Transform* parent) {
    Engine* engine = Engine::Current();
    GameObject* obj = engine ? engine->Instantiate(name, parent) : nullptr;
    if (!obj) {
        Log::Errorf("Support page: the template {} cannot be made", name);
        return nullptr;
    }
    obj->SetActive(true);
    return obj;
}
}  // namespace

void Home_Support::Awake() {
    Bind();
}

void Home_Support::Bind() {
    // The listeners below are added without clearing earlier ones, so a second run would make one
    // press call PressUpgrade twice.
    if (_bound) return;
    _bound = true;
    GameObject& self = gameObject();
    content = RefBelow<RectTransform>(self, "SupportItem/Content");
    infoWindow = NodeRefBelow(self, "InfoWindow");
    info_Name = RefBelow<SText>(self, "InfoWindow/Txt_Name");
    info_Lv = RefBelow<SText>(self, "InfoWindow/Txt_Lv");
    info_Desc = RefBelow<SText>(self, "InfoWindow/Txt_Desc");
    info_Price = RefBelow<Text>(self, "InfoWindow/Normal/Cost/Gold/Txt_Value");
    info_Icon = RefBelow<UiImage>(self, "InfoWindow/Img_Icon");
    info_btn = RefBelow<Button>(self, "InfoWindow/Normal/Btn_Upgrade/Btn_Medium");
    info_CloseBtn = RefBelow<Button>(self, kInfoClose);
    info_State_Normal = NodeRefBelow(self, "InfoWindow/Normal");
    info_State_LvMax = NodeRefBelow(self, "InfoWindow/LvMax");
    info_State_Locked = NodeRefBelow(self, "InfoWindow/Locked");
    info_ConditionLv = RefBelow<SText>(self, "InfoWindow/Locked/Txt_ConditionLv");
    info_EffectUpgrade = RefBelow<UiAnimator>(self, "InfoWindow/Effect_Upgrade");
    // The window waits for a tile to be chosen, and the effect for a purchase.
    SetShown(infoWindow, false);
    if (UiAnimator* effect = info_EffectUpgrade.Get()) effect->gameObject().SetActive(false);
    if (Button* b = info_btn.Get()) {
        Ref<Home_Support> me(this);
        b->onClick.AddListener([me] {
            if (Home_Support* page = me.Get()) page->PressUpgrade();
        });
    }
    if (Button* b = info_CloseBtn.Get()) {
        Ref<Home_Support> me(this);
        b->onClick.AddListener([me] {
            if (Home_Support* page = me.Get()) page->CloseInfoWindow();
        });
    }
}

// curItem stays set after closing, so when the same tile reports again SelectedFrameShow reopens
// the window without the decide sound.
void Home_Support::CloseInfoWindow() {
    if (Home_SupportItem* item = curItem.Get()) item->Unselect();
    SetShown(infoWindow, false);
}

void Home_Support::OnEnable() {
    Bind();
    // An empty list means the tiles are not built yet. If Init had to give up because the data was
    // not there, the next enable tries again.
    if (supportItemList.empty()) {
        Init();
        RefreshJsonData();
    }
    // Runs at each enable, not just the first, since gold and account level can change while the
    // page is off.
    RefreshItemInfo();
}

void Home_Support::OnDisable() {
    if (curItem.Get()) CloseInfoWindow();
}

void Home_Support::Init() {
    HeroDataManager* data = HeroDataManager::Instance();
    RectTransform* parent = content.Get();
    if (!data || !data->m_configLoader || !parent) return;
    // Points into the loader's table and copies nothing, so the table has to stay in place while
    // the page uses it.
    json = &data->m_configLoader->m_SupportData.Data;
    group_1 = Ref<GameObject>(NewUI(kGroupTemplate, &parent->gameObject().transform()));
    group_2 = Ref<GameObject>(NewUI(kGroupTemplate, &parent->gameObject().transform()));
    if (GameObject* g = group_1.Get()) g->name = "Group_1";
    if (GameObject* g = group_2.Get()) g->name = "Group_2";
    const Support* previous = nullptr;
    Ref<Home_Support> me(this);
    for (const Support& row : *json) {
        // The table has a row per level, and one tile is wanted per support. A row is compared
        // with the one just before it, so rows of a support must be adjacent: IDs 1, 1, 2, 2 make
        // two tiles, but 1, 2, 1 would make three.
        const bool sameSupport = previous && previous->SupportID == row.SupportID;
        previous = &row;
        if (sameSupport) continue;
        // Group 1 goes into the first group and any other value into the second. RefreshItemInfo
        // counts by the same rule; if the two differed, the group heights would not fit their
        // tiles.
        GameObject* group = (row.Group == 1 ? group_1 : group_2).Get();
        if (!group) continue;
        GameObject* tile = NewUI(kItemTemplate, &group->transform());
        Home_SupportItem* item = tile ? tile->GetComponent<Home_SupportItem>() : nullptr;
        if (!item) continue;
        tile->name = "Support_" + std::to_string(row.SupportID);
        item->selectAction = [me](Home_SupportItem* selected) {
            if (Home_Support* page = me.Get()) page->SelectedFrameShow(selected);
        };
        item->SupportID = row.SupportID;
        // The level comes from the record, not from `row`, which is merely the support's first
        // row. RefreshJsonData then looks up the row for that level.
        item->Lv = data->m_gameData.GetSupportLevel(ToInt32(row.SupportID));
        supportItemList.emplace_back(item);
    }
}

void Home_Support::RefreshJsonData() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    // Has to follow any change of a tile's Lv, or the tile keeps the price and limits of its old
    // level.
    for (const Ref<Home_SupportItem>& ref : supportItemList)
        if (Home_SupportItem* item = ref.Get())
            item->JsonData = data->GetSupport(ToInt32(item->SupportID), ToInt32(item->Lv));
}

// The order of the tests decides. Visibility comes first, and the level limit comes before account
// level and gold, so a finished support is not reported as locked or too dear. With account level
// 5, VisiblePlayerLv 3 and UnlockPlayerLv 8, a support at Lv 0 is locked and one at Lv 2 is not
// upgradable.
int32_t Home_Support::ItemState(const Support& row, int32_t accountLevel, int64_t gold) {
    if (accountLevel < row.VisiblePlayerLv) return Home_SupportItem::kHidden;
    if (row.Lv >= row.MaxLv) return Home_SupportItem::kLvMax;
    if (accountLevel < row.UnlockPlayerLv)
        return row.Lv == 0 ? Home_SupportItem::kLocked : Home_SupportItem::kNotUpgradable;
    // Gold equal to the price is enough.
    if (gold < row.Price) return Home_SupportItem::kGoldShort;
    return Home_SupportItem::kUpgradable;
}

int32_t Home_Support::UpdataItemState(const Support& row) const {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return Home_SupportItem::kHidden;
    return ItemState(row, data->m_gameData.GetCurrentAccountLevel(*data), data->m_gameData.gold);
}

float Home_Support::GroupHeight(int32_t visibleTiles) {
    // Integer division rounded up: were there four tiles per row, 5 tiles would give (5 + 3) / 4 =
    // 2 rows.
    const int32_t rows = (visibleTiles + kTilesPerRow - 1) / kTilesPerRow;
    // The gap lies between rows, so the last row's gap is taken off again.
    return static_cast<float>(rows) * kRowHeight - kRowGap;
}

void Home_Support::RefreshItemInfo() {
    int32_t counts[2] = {0, 0};
    for (const Ref<Home_SupportItem>& ref : supportItemList) {
        Home_SupportItem* item = ref.Get();
        if (!item) continue;
        item->State = item->JsonData ? UpdataItemState(*item->JsonData) : Home_SupportItem::kHidden;
        // kHidden has to stay below 0: that keeps hidden tiles out of the height and keeps a null
        // JsonData from being read here.
        if (item->State >= 0) ++counts[item->JsonData->Group == 1 ? 0 : 1];
        item->RefreshInfo();
    }
    _groupHeights[0] = GroupHeight(counts[0]);
    _groupHeights[1] = GroupHeight(counts[1]);
    if (GameObject* g = group_1.Get())
        if (RectTransform* rt = RectTransform::Of(*g)) {
            rt->sizeDelta.y = _groupHeights[0];
            rt->anchoredPosition.y = -kContentTop;
        }
    if (GameObject* g = group_2.Get())
        if (RectTransform* rt = RectTransform::Of(*g)) {
            rt->sizeDelta.y = _groupHeights[1];
            // Moving down is negative y. The second group starts below the first one's height, so
            // that height must be worked out before this line.
            rt->anchoredPosition.y = -(kContentTop + _groupHeights[0] + kGroupGap);
        }
    if (RectTransform* c = content.Get())
        c->sizeDelta.y = _groupHeights[0] + _groupHeights[1] + kContentExtra;
}

void Home_Support::SelectedFrameShow(Home_SupportItem* item) {
    if (!item) return;
    if (item != curItem.Get()) {
        // The old tile loses its frame before curItem is overwritten, since afterwards nothing
        // here would lead back to it.
        if (Home_SupportItem* previous = curItem.Get()) previous->Unselect();
        curItem = Ref<Home_SupportItem>(item);
        PlayDecide();
    }
    // Also runs when the tile is unchanged, so the window opens again after having been closed.
    RefreshInfoWindow();
}

void Home_Support::RefreshInfoWindow() {
    Home_SupportItem* item = curItem.Get();
    const Support* row = item ? item->JsonData : nullptr;
    // Without a tile or its table row, the window is left as it is.
    if (!row) return;
    SetShown(infoWindow, true);
    if (SText* name = info_Name.Get()) name->SetText(static_cast<int32_t>(row->Name));
    wildcard = {std::to_string(item->Lv), std::to_string(row->MaxLv)};
    if (SText* lv = info_Lv.Get()) {
        lv->SetText(Home_SupportItem::kLevelText, wildcard);
        // At level 0 the support is not owned yet, so the level line is hidden.
        lv->gameObject().SetActive(item->Lv != 0);
    }
    if (SText* desc = info_Desc.Get()) desc->SetText(static_cast<int32_t>(row->Describe));
    if (UiImage* icon = info_Icon.Get()) icon->sprite = row->Icon;
    if (Text* price = info_Price.Get()) {
        price->text = std::to_string(row->Price);
        // Reset at every refresh; otherwise the short-of-gold colour from a previous support would
        // stay on an affordable one.
        price->color = gold_Normal;
    }
    // All three faces go off, then the switch turns one on. A state it does not name leaves all of
    // them off.
    SetShown(info_State_Normal, false);
    SetShown(info_State_LvMax, false);
    SetShown(info_State_Locked, false);
    switch (item->State) {
        // Both states wait for the account level, so they share the face that names the level
        // needed.
        case Home_SupportItem::kLocked:
        case Home_SupportItem::kNotUpgradable:
            SetShown(info_State_Locked, true);
            if (SText* t = info_ConditionLv.Get())
                t->SetText(Home_SupportItem::kConditionText, {std::to_string(row->UnlockPlayerLv)});
            break;
        case Home_SupportItem::kGoldShort:
            SetShown(info_State_Normal, true);
            if (Text* price = info_Price.Get()) price->color = gold_NotEnough;
            break;
        case Home_SupportItem::kUpgradable:
            SetShown(info_State_Normal, true);
            break;
        case Home_SupportItem::kLvMax:
            SetShown(info_State_LvMax, true);
            break;
        default:
            break;
    }
}

// The home page's parent, so that the notice is not tied to this page's own place in the tree;
// this page's parent serves when the home page cannot be reached.
Transform* Home_Support::NoticeParent() {
    HeroUIManager* ui = HeroUIManager::Instance();
    if (ui)
        if (GameObject* main = ui->_Home_Main.Get())
            if (Transform* parent = main->transform().parent()) return parent;
    return transform().parent();
}

void Home_Support::PressUpgrade() {
    PlayDecide();
    Home_SupportItem* item = curItem.Get();
    // Refuses a second press while the effect of the last purchase is still playing.
    if (!item || _upgrading) return;
    if (item->State == Home_SupportItem::kGoldShort) {
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenNoticeBar(kGoldShortText, NoticeParent());
        return;
    }
    // Locked, not upgradable and finished supports end here without a notice; the window already
    // shows why.
    if (item->State != Home_SupportItem::kUpgradable) return;
    ItemUpgrade();
}

void Home_Support::ItemUpgrade() {
    Home_SupportItem* item = curItem.Get();
    HeroDataManager* data = HeroDataManager::Instance();
    if (!item || !data || _upgrading) return;
    // The price and the new level go into the record together, in one save.
    GameRecord& record = data->m_gameData;
    // The record has the last word, since the tile's State may be out of date by now. On refusal
    // the tiles and window are brought up to date and no mask is laid.
    if (!record.BuySupport(ToInt32(item->SupportID), *data)) {
        Log::Warningf("Support {}: the upgrade could not be bought", item->SupportID);
        RefreshItemInfo();
        RefreshInfoWindow();
        return;
    }
    // Set once the purchase has gone through, and undone together with the mask at the end of
    // UpgradeEffect. A return added between here and StartRoutine would leave the page blocked.
    _upgrading = true;
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOn();
    if (UiAnimator* effect = info_EffectUpgrade.Get()) {
        effect->gameObject().SetActive(true);
        effect->SetBool(kEffectState, true);
    }
    // Read back from the record, not counted up here. Going from Lv 2 to 3, the tile gets the row
    // of level 3, then a state from that row's price and limits, and the window shows both; if
    // MaxLv is 3, the state becomes kLvMax.
    item->Lv = record.GetSupportLevel(ToInt32(item->SupportID));
    RefreshJsonData();
    RefreshItemInfo();
    RefreshInfoWindow();
    StartRoutine(UpgradeEffect());
}

Routine Home_Support::UpgradeEffect() {
    // Gives the animator a frame to act on the bool set in ItemUpgrade before its state is read.
    co_await NextFrame();
    while (true) {
        // Fetched again on each turn, because the effect may be gone after a frame's wait.
        UiAnimator* effect = info_EffectUpgrade.Get();
        // Without an effect or a controller there is nothing to wait for. Leaving the loop still
        // reaches the code below, so the mask comes off.
        if (!effect || !effect->controllerAsset()) break;
        // Both tests are needed: finished() by itself could speak of the state the animator was in
        // before the upgrade one.
        if (effect->IsInState(kEffectState) && effect->finished()) break;
        co_await NextFrame();
    }
    if (UiAnimator* effect = info_EffectUpgrade.Get()) {
        // The bool goes back to false and the node off, so the next purchase can start the effect
        // afresh.
        effect->SetBool(kEffectState, false);
        effect->gameObject().SetActive(false);
    }
    // Pairs with TapMaskOn in ItemUpgrade; the loop's exits all lead here.
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOff();
    _upgrading = false;
}

void Home_Support::Register() {
    ComponentRegistry::Instance().Register<Home_Support>("Home_Support");
}

}  // namespace cb
