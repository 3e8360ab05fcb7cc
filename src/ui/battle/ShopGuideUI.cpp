/*
 * Shows one step of the shop tutorial at a time. Show takes the step from its argument, hides all
 * the step panels and opens the matching one. The two purchase steps wait for a tap, let the shop
 * carry out the purchase and call Show with the step that follows: equipping after the weapon,
 * swapping slots after the slot. Those two place an arrow over the live bag and slot lists, so
 * weaponList and slotList have to be set before they can point at anything.
 */
#include "ui/battle/ShopGuideUI.h"

#include <cmath>
#include <numbers>

#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;
void SetShown(GameObject* root, const char* path, bool shown) {
    if (GameObject* n = Below(root, path)) n->SetActive(shown);
}
void Done(GuideEnum step) {
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    if (!record) return;
    record->QueryGuideComplated(step);  // a step is marked done once it has been seen
    record->GuideComplated(step);
}
// The canvas point of a node's pivot.
Vec2 CanvasPoint(const RectTransform& rt) {
    return rt.LocalToCanvas({0, 0});
}
// Moves `rt` so that its pivot lands on the canvas point `p`.
void PlaceAt(RectTransform& rt, Vec2 p) {
    RectTransform* parent = rt.parentRect();
    if (!parent) return;
    const std::optional<Vec2> local = parent->CanvasToLocal(p);
    if (!local) return;
    // anchoredPosition is measured from the anchor, not from the parent's pivot. For a parent rect
    // from -200 to 200 and anchorMin.x of 0, the anchor is at -200, so a local x of 30 becomes
    // 230. This holds for nodes whose two anchors coincide.
    const UiRect& r = parent->rect();
    const Vec2 anchor{r.x + rt.anchorMin.x * r.width, r.y + rt.anchorMin.y * r.height};
    rt.anchoredPosition = *local - anchor;
}
}  // namespace

// Counts from 1 and over active children only, so the result is the nth item the player sees.
// Gives null when there are fewer.
GameObject* ShopGuideUI::Item(GameObject* list, int n) {
    if (!list || n < 1) return nullptr;
    int seen = 0;
    for (Transform* c : list->transform().children()) {
        if (!c->gameObject().activeSelf()) continue;  // a template or a row on its way out
        if (++seen == n) return &c->gameObject();
    }
    return nullptr;
}

void ShopGuideUI::Show(const std::any& o) {
    UIAreaBase::Show(o);
    GameObject* node = root.Get();
    if (!node) return;
    // The pointer form of any_cast yields null for an empty argument or any other type instead of
    // throwing, so a plain Show() ends in the error branch.
    const GuideEnum* step = std::any_cast<GuideEnum>(&o);
    if (!step) {
        Log::Error("The guide was shown without a step");
        Hide();
        return;
    }
    shown = *step;
    // Show is called again from the tap handlers while the previous step's panel is still open, so
    // all of them are closed first.
    for (const char* path : {kShop, kBuyWeapon, kBuySlot, kPutOnTheWeapon, kSwapSlot})
        SetShown(node, path, false);
    switch (*step) {
        case GuideEnum::BUY_WEAPON:
            ShowBuyWeapon(*node);
            break;
        case GuideEnum::BUY_SLOT:
            ShowBuySlot(*node);
            break;
        case GuideEnum::EQUIP:
            ShowEquip(*node);
            break;
        case GuideEnum::CHANGE_SLOT:
            ShowChangeSlot(*node);
            break;
    }
}

void ShopGuideUI::ShowBuyWeapon(GameObject& node) {
    SetShown(&node, kShop, true);
    SetShown(&node, kBuyWeapon, true);
    GameObject* gifts = Below(&node, kBuyWeapon);
    if (!gifts) return;
    HeroDataManager* dm = HeroDataManager::Instance();
    for (int i = 0; i < 3; ++i) {
        const int32_t weaponId = HeroBattleShop::kGuideWeapons[i];
        const std::string card = "Reward" + std::to_string(i);
        // Without config data the card keeps the icon and name it has, and its button still works.
        if (const Weapon* w = dm ? dm->GetWeaponBaseData(weaponId) : nullptr) {
            if (GameObject* icon = Below(gifts, (card + "/Img_Icon").c_str()))
                if (UiImage* img = icon->GetComponent<UiImage>()) img->sprite = w->Icon;
            if (GameObject* name = Below(gifts, (card + "/Txt_Name").c_str()))
                if (SText* t = name->GetComponent<SText>()) t->SetText(static_cast<int32_t>(w->Name));
        }
        // The index is captured by value, since the loop variable is gone by the time of the tap.
        BattleDialogs::SetTap(*gifts, kBuyWeaponButtons[i], [this, i] {
            BattleDialogs::PlayDecide();
            // Bag, step done, the preparation area redrawn; then the weapon is to be put on.
            if (HeroBattleShop* shop = HeroBattleShop::Instance()) shop->GuideBuyWeapon(i);
            Show(GuideEnum::EQUIP);
        });
    }
}

void ShopGuideUI::ShowBuySlot(GameObject& node) {
    SetShown(&node, kShop, true);
    SetShown(&node, kBuySlot, true);
    GameObject* gift = Below(&node, kBuySlot);
    if (!gift) return;
    BattleDialogs::SetTap(*gift, kBuySlotButton, [this] {
        BattleDialogs::PlayDecide();
        if (HeroBattleShop* shop = HeroBattleShop::Instance()) shop->GuideBuySlot();
        Show(GuideEnum::CHANGE_SLOT);
    });
}

void ShopGuideUI::ShowEquip(GameObject& node) {
    // Recorded before the arrow is worked out, so the step counts as seen even if it hides again
    // below for lack of an item or a target.
    Done(GuideEnum::EQUIP);
    SetShown(&node, kPutOnTheWeapon, true);
    GameObject* step = Below(&node, kPutOnTheWeapon);
    GameObject* item = Item(weaponList.Get(), 1);
    // The second visible row is the target, so with a single row the step closes itself.
    GameObject* row = Item(slotList.Get(), 2);
    GameObject* target = Below(row, kTarget);
    if (!step || !item || !target) {
        Hide();
        return;
    }
    // The bag's places first, so that the item's position is the one on screen.
    if (GridLayout* grid = weaponList->GetComponent<GridLayout>()) grid->ArrangeChildren();
    RectTransform* itemRt = RectTransform::Of(*item);
    RectTransform* targetRt = RectTransform::Of(*target);
    GameObject* arrowNode = Below(step, kArrowNode);
    GameObject* arrow = Below(step, kArrow);
    RectTransform* nodeRt = arrowNode ? RectTransform::Of(*arrowNode) : nullptr;
    RectTransform* arrowRt = arrow ? RectTransform::Of(*arrow) : nullptr;
    const Canvas* canvas = itemRt ? itemRt->canvas() : nullptr;
    if (!itemRt || !targetRt || !nodeRt || !arrowRt || !canvas) {
        Hide();
        return;
    }
    const Vec2 from = CanvasPoint(*itemRt);
    const Vec2 to = CanvasPoint(*targetRt);
    PlaceAt(*nodeRt, from);
    // Both ends as screen points: the arrow's height covers their distance in canvas units.
    const Vec2 a = canvas->CanvasToScreen(from);
    const Vec2 b = canvas->CanvasToScreen(to);
    const float dx = std::fabs(a.x - b.x);
    const float dy = std::fabs(a.y - b.y);
    const float scaleY = arrow->transform().localScale().y;
    const float screenWidth = canvas->screenSize().x;
    if (scaleY != 0 && screenWidth > 0)
        arrowRt->sizeDelta.y = std::sqrt(dx * dx + dy * dy) / scaleY * (canvas->referenceWidth / screenWidth);
    // The angle from the vertical, between 0 and 90 degrees: 300 across and 400 up or down give
    // about 37. Points level with each other would divide by zero, so they get 90 directly.
    const float degrees = dy == 0 ? 90.f : static_cast<float>(std::atan(dx / dy) * 180 / std::numbers::pi);
    arrow->transform().SetLocalRotation(degrees);
    // The angle leans the arrow to the left; a target to the right mirrors the arrow's node.
    Vec3 s = arrowNode->transform().localScale();
    // Built from the absolute value, so showing the step again does not flip an arrow that is
    // already mirrored.
    s.x = to.x > from.x ? -std::fabs(s.x) : std::fabs(s.x);
    arrowNode->transform().SetLocalScale(s);
}

void ShopGuideUI::ShowChangeSlot(GameObject& node) {
    Done(GuideEnum::CHANGE_SLOT);
    SetShown(&node, kSwapSlot, true);
    GameObject* step = Below(&node, kSwapSlot);
    GameObject* arrowNode = Below(step, kArrowNode);
    RectTransform* nodeRt = arrowNode ? RectTransform::Of(*arrowNode) : nullptr;
    GameObject* row = Item(slotList.Get(), 4);
    RectTransform* rowRt = row ? RectTransform::Of(*row) : nullptr;
    // Fewer than four rows: the hint alone, no arrow pointing at nothing.
    if (arrowNode) arrowNode->SetActive(rowRt != nullptr);
    if (!nodeRt || !rowRt) return;
    PlaceAt(*nodeRt, CanvasPoint(*rowRt));
    // Only the height follows the row. PlaceAt writes both coordinates, so the fixed x has to be
    // set after it.
    nodeRt->anchoredPosition.x = kSwapArrowX;
}

}  // namespace cb
