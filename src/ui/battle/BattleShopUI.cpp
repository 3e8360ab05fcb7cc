/*
 * Draws the battle shop from HeroBattleShop's stock and turns taps and keys into calls on that
 * shop. Shop_Window handles the fly-in and fly-out between the panel's place and the shop button,
 * while BattleShopUI fills the cards and binds the buttons. Init must run before the first Show,
 * since it finds the card container and hooks OnShopChanged. From then on a change in the shop
 * comes back through that callback as Show(false), which redraws without animating. Cards are
 * matched to stock entries by index, so card i always stands for entry i of battleShopList.
 */
#include "ui/battle/BattleShopUI.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/anim/UiAnimator.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "presentation/HeroSoundManager.h"
#include "record/LevelRecord.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;

constexpr const char* kCardsPath = "EffectControl/RewardList/Content";

// value / 10000 with two decimals, trailing zeros and then a trailing point removed.
std::string TenThousandths(double value) {
    // 12500 gives "1.25" and 30000 gives "3.00", then "3". The point stops the stripping of zeros,
    // so 1000000 ends as "100" and not as "1".
    std::string s = fmt::format("{:.2f}", value / 10000.0);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// --- Shop_Window --------------------------------------------------------------------------------

void Shop_Window::Init() {
    // Measures once: a later call could find the panel away from its resting place and take that
    // for the origin. The window therefore has to be on screen at the first call.
    if (_animator) return;
    _animator = Ref<UiAnimator>(gameObject().GetComponent<UiAnimator>());
    GameObject* panel = Below(&gameObject(), kPanelPath);
    auto* rect = panel ? panel->GetComponent<RectTransform>() : nullptr;
    if (rect) _originAnchored = rect->anchoredPosition;
    // An assigned button wins; otherwise it is looked up by path below this window's parent.
    GameObject* btn = shopButton.Get();
    if (!btn) {
        Transform* parent = transform().parent();
        Transform* beside = parent ? parent->Find(kShopButtonPath) : nullptr;
        btn = beside ? &beside->gameObject() : nullptr;
    }
    if (!btn || !panel) return;
    auto from = UiDriver::ScreenCentre(*panel);
    auto to = UiDriver::ScreenCentre(*btn);
    auto scale = UiDriver::ScaleOf(*panel);
    // Dividing by the scale turns screen distances into the panel's own units and must not divide
    // by zero. With a scale of 1.5, a button 300 to the right and 150 below the panel gives the
    // offset (200, -100).
    if (!from || !to || !scale || *scale <= 0) return;
    // Screen y grows downwards, the canvas's anchored y upwards.
    _offsetX = (to->x - from->x) / *scale;
    _offsetY = -(to->y - from->y) / *scale;
}

// Rewrites the appear clip so that the panel travels from the shop button to its resting place,
// then raises the flag. Nothing plays here: Update passes the flag to the animator. Without the
// clip the flag stays as it was.
void Shop_Window::Open() {
    UiAnimator* animator = _animator.Get();
    if (!animator || !animator->FindClip(kAppearClip)) return;
    const Vec2 away{_originAnchored.x + _offsetX, _originAnchored.y + _offsetY};
    animator->SetAnchoredPositionCurves(kAppearClip, kPanelPath, away, _originAnchored);
    _isOpen = true;
}

// The way back: the same two points in reverse order, written to the disappear clip. The window
// object is not deactivated here, so the animation can still be seen.
void Shop_Window::Close() {
    UiAnimator* animator = _animator.Get();
    if (!animator || !animator->FindClip(kDisappearClip)) return;
    const Vec2 away{_originAnchored.x + _offsetX, _originAnchored.y + _offsetY};
    animator->SetAnchoredPositionCurves(kDisappearClip, kPanelPath, _originAnchored, away);
    _isOpen = false;
}

void Shop_Window::Update() {
    if (UiAnimator* animator = _animator.Get()) animator->SetBool(kOpenParameter, _isOpen);
}

void Shop_Window::Register() {
    ComponentRegistry::Instance().Register<Shop_Window>("Shop_Window");
}

// --- BattleShopUI -------------------------------------------------------------------------------

BattleShopUI::~BattleShopUI() {
    // The handler captures `this`, so it must not outlive this object. Comparing addresses leaves
    // the callback alone if the current shop is not the one Init bound to; _boundRedraw is only
    // compared, never read through.
    if (HeroBattleShop* shop = HeroBattleShop::Instance())
        if (&shop->OnShopChanged == _boundRedraw) shop->OnShopChanged = nullptr;
}

Shop_Window* BattleShopUI::window() const {
    GameObject* r = root.Get();
    return r ? r->GetComponent<Shop_Window>() : nullptr;
}

GameObject* BattleShopUI::Card(int32_t index) const {
    GameObject* content = _content.Get();
    // Stock indices can run past the cards the template has; callers get null for those.
    if (!content || index < 0 || static_cast<size_t>(index) >= content->transform().childCount())
        return nullptr;
    return &content->transform().GetChild(static_cast<size_t>(index))->gameObject();
}

GameObject* BattleShopUI::BuyButton(int32_t index) const {
    // The recommended card's button sits one level deeper, inside the ad-offer part that DrawCard
    // shows or hides as a whole.
    return Below(Card(index), index == HeroBattleShop::kRecommendedIndex
                                  ? "Btn_BuyAdFree/Btn_Medium_Icon_Blue"
                                  : "Btn_Buy");
}

void BattleShopUI::PlayDecide() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance()) sound->PlaySoundEffects("SE_UI_Decide");
}

// Adds to the handlers the button already has instead of replacing them, so running Init twice on
// one root would run each action twice per tap.
void BattleShopUI::BindButton(const char* path, std::function<void()> action) {
    GameObject* node = Below(root.Get(), path);
    auto* button = node ? node->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::Warningf("shop window: no button {}", path);
        return;
    }
    button->onClick.AddListener(std::move(action));
}

void BattleShopUI::Init() {
    GameObject* r = root.Get();
    if (!r) return;
    if (!r->GetComponent<Shop_Window>()) r->AddComponent<Shop_Window>();
    // Has to be set before the loop below, because Card and BuyButton look their nodes up through
    // it.
    _content = Ref<GameObject>(Below(r, kCardsPath));
    BindButton("BgBlack", [this] { PressClose(); });
    // The panel covers the backdrop's centre; this one is the back button Escape reaches.
    BindButton("EffectControl/Btn_Close", [this] { PressClose(); });
    BindButton("EffectControl/Refresh/Btn_Refresh/Btn_Medium", [this] { PressRefresh(); });
    BindButton("EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue", [this] { PressLock(); });
    for (int32_t i = 0; i < kCardCount; ++i) {
        GameObject* card = Card(i);
        if (!card) continue;
        // The handler keeps the card's index, not the item, so it still fits after the stock is
        // rolled again.
        if (auto* b = BuyButton(i) ? BuyButton(i)->GetComponent<Button>() : nullptr)
            b->onClick.AddListener([this, i] { PressBuy(i); });
        if (GameObject* icon = Below(card, "Weapon&Passive/RewardIcon/Btn"))
            if (auto* b = icon->GetComponent<Button>())
                b->onClick.AddListener([this, i] {
                    HeroBattleShop* shop = HeroBattleShop::Instance();
                    if (!shop || static_cast<size_t>(i) >= shop->Stock().battleShopList.size()) return;
                    // Read at the moment of the tap, which gives the entry the card stands for
                    // now.
                    const ShopItemInfo& item = shop->Stock().battleShopList[static_cast<size_t>(i)];
                    PlayDecide();
                    // Item 12 offered as upgrade entry 305 gives "12,305"; offered as a new item
                    // it gives "12,0".
                    const std::string arg = fmt::format("{},{}", item.id, item.isUpgrade ? item.entryId : 0);
                    // Everything but a passive goes to ShowWeapon. Slot cards do not get here by a
                    // tap, because DrawCard hides the part that holds this icon.
                    auto& show = item.eType == ShopItemEnum::PASSIVE ? ShowPassive : ShowWeapon;
                    if (show) show(arg);
                });
    }
    if (HeroBattleShop* shop = HeroBattleShop::Instance()) {
        // Assigning replaces any handler set before. The false makes Show skip the fly-in, and the
        // address is kept for the destructor to compare.
        shop->OnShopChanged = [this] { Show(std::any(false)); };
        _boundRedraw = &shop->OnShopChanged;
    }
}

void BattleShopUI::Show(const std::any& o) {
    const bool* flag = std::any_cast<bool>(&o);
    // Only a bool of false turns the animation off; an empty argument or one of another type
    // counts as an opening.
    const bool animate = !flag || *flag;
    if (animate) {
        if (Shop_Window* w = window()) {
            UIAreaBase::Show(o);  // the window must be on screen to measure the fly-in
            // Init comes before Open, which builds its curves from the offsets measured there.
            w->Init();
            w->Open();
        }
        SetBackdrop(true);
    }
    UIAreaBase::Show(o);
    // Sent on an opening only, so that redraws after a purchase, refresh or lock do not repeat it.
    if (animate) HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
    Draw();
}

void BattleShopUI::OnUpdate() {
    // Rewarded offers are always ready in this game.
    for (const char* path : {"EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue"}) {
        SetShown(Below(Below(root.Get(), path), "Complete"), true);
        SetShown(Below(Below(root.Get(), path), "Loading"), false);
    }
    if (GameObject* ad = BuyButton(HeroBattleShop::kRecommendedIndex)) {
        SetShown(Below(ad, "Complete"), true);
        SetShown(Below(ad, "Loading"), false);
    }
}

void BattleShopUI::PressBuy(int32_t index) {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    GameObject* button = BuyButton(index);
    // DrawCard hides the button of a sold-out card, so this check also stops a second purchase of
    // the same entry.
    if (!shop || !button || !button->activeInHierarchy()) return;
    PlayDecide();
    // The shop redraws the window through OnShopChanged after a purchase.
    shop->BuyBattleShopItem(index);
}

void BattleShopUI::PressRefresh() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    if (!shop || !root || !root->activeInHierarchy()) return;
    PlayDecide();
    // Too little gold: notice 990112 and nothing changes; else paid, rolled and redrawn.
    shop->BuyRefresh();
}

void BattleShopUI::PressLock() {
    HeroBattleShop* shop = HeroBattleShop::Instance();
    GameObject* button = Below(root.Get(), "EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue");
    // A locked shop ignores the press, without even the sound.
    if (!shop || shop->Stock().ShopLock || !button || !button->activeInHierarchy()) return;
    PlayDecide();
    shop->LockShop();
}

void BattleShopUI::PressClose() {
    if (Shop_Window* w = window()) w->Close();
    // The root stays active during the fly-out, so the backdrop has to stop catching taps right
    // away.
    SetBackdrop(false);
}

// Keys press the same buttons as taps do, so the handlers' own checks hold for both.
void BattleShopUI::HandleKeys(const InputSystem& input) {
    if (!isOpen()) return;
    // A key presses its button only where a tap could: not while a window lies over it.
    auto press = [](GameObject* node) {
        Button* b = node ? node->GetComponent<Button>() : nullptr;
        if (b && FocusNavigator::Reachable(*b)) b->Press();
    };
    GameObject* r = root.Get();
    // Keys count from 1 and cards from 0: "1" buys card 0.
    for (int32_t card = 0; card < kCardCount; ++card)
        if (input.WasKeyPressed(std::to_string(card + 1))) press(BuyButton(card));
    if (input.WasKeyPressed("R")) press(Below(r, "EffectControl/Refresh/Btn_Refresh/Btn_Medium"));
    if (input.WasKeyPressed("L")) press(Below(r, "EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue"));
}

bool BattleShopUI::isOpen() const {
    const Shop_Window* w = window();
    // An active root is not enough, as it is still active after PressClose; the window's own flag
    // tells the two states apart.
    return w && w->isOpen() && root && root->activeInHierarchy();
}

void BattleShopUI::SetBackdrop(bool on) {
    GameObject* bg = Below(root.Get(), "BgBlack");
    if (!bg) return;
    if (auto* b = bg->GetComponent<Button>()) b->interactable = on;
    // Turning off the button alone would leave the image catching taps meant for what lies
    // beneath.
    if (auto* img = bg->GetComponent<UiImage>()) img->raycastTarget = on;
}

// Redraws everything from the shop's current state, so it can run at any time and needs no record
// of what changed.
void BattleShopUI::Draw() {
    GameObject* r = root.Get();
    HeroBattleShop* shop = HeroBattleShop::Instance();
    if (!r || !shop) return;
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    // Without a level record the gold counts as 0, which puts every price above 0 in the
    // not-enough colour.
    const int32_t gold = record ? record->gold : 0;
    SetLiteral(Below(r, "EffectControl/CurCrystal/Txt_Value"), std::to_string(gold));
    SetLiteral(Below(r, "EffectControl/PriceIndex/Txt_IndexValue"),
               fmt::format("{}", shop->Stock().wavePriceIndex));
    SetLiteral(Below(r, "EffectControl/Refresh/Cost/Txt_Value"),
               std::to_string(shop->Stock().battleShopPrice));
    SetShown(Below(r, "EffectControl/Lock/Sign_Locked"), shop->Stock().ShopLock);
    SetShown(Below(r, "EffectControl/Lock/Btn_Lock"), !shop->Stock().ShopLock);

    GameObject* content = _content.Get();
    if (!content) return;
    // All cards are hidden first, so a shorter stock leaves no card of the previous one behind.
    for (size_t c = 0; c < content->transform().childCount(); ++c)
        SetShown(&content->transform().GetChild(c)->gameObject(), false);
    shownCards = 0;
    for (size_t a = 0; a < shop->Stock().battleShopList.size(); ++a) {
        GameObject* card = Card(static_cast<int32_t>(a));
        // Entries without a card are skipped and not counted in shownCards.
        if (!card) continue;
        SetShown(card, true);
        DrawCard(*card, static_cast<int32_t>(a), shop->Stock().battleShopList[a], *shop);
        ++shownCards;
    }
}

// Cards are reused from one stock to the next, so each branch sets the nodes it needs and also
// hides those of the other kinds. A colour or sign set in one branch only would linger on the next
// item.
void BattleShopUI::DrawCard(GameObject& card, int32_t index, const ShopItemInfo& item, HeroBattleShop& shop) {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    const int32_t gold = record ? record->gold : 0;
    int32_t price = 0;
    bool recommend = false;
    GameObject* slotPart = Below(&card, "Slot");
    GameObject* itemPart = Below(&card, "Weapon&Passive");
    GameObject* bg = Below(&card, "Bg");
    if (item.eType == ShopItemEnum::SLOT) {
        SetShown(slotPart, true);
        SetShown(itemPart, false);
        const WeaponSlot* row = data->GetWeaponSlotData(item.id);
        if (row) {
            SetTextId(Below(slotPart, "Txt_Name"), row->Name);
            SetTextId(Below(slotPart, "Txt_RewardType"), row->SlotType != 0 ? kAuxSlotText : kMainSlotText);
            SetTextId(Below(slotPart, "Txt_Desc"), row->Describe);
            std::string value = TenThousandths(static_cast<double>(row->TriggerValue_2));
            // The cap is in ten-thousandths too: 5000 with a cap of 20000 reads "0.5/2".
            if (std::optional<TriggerBonus> bonus = ReadTriggerValue3(row->TriggerValue_3))
                value += "/" + TenThousandths(bonus->cap);
            SetLiteral(Below(slotPart, "Txt_Value"),
                       data->GetCurText(Util::SLOT_TRIGGER_VALUE_TEXT, {value}));
            const bool aux = row->SlotType != 0;
            GameObject* shown = Below(slotPart, aux ? "Slot_Aux" : "Slot_Main");
            SetShown(Below(slotPart, "Slot_Aux"), aux);
            SetShown(Below(slotPart, "Slot_Main"), !aux);
            SetShown(Below(shown, "Img_Plug_Bottom"), row->Hookable == 1);
            SetSprite(Below(shown, "Img_TypeIcon"), row->Icon);
            // One light per block; the first child is the hidden template.
            if (GameObject* lights = Below(shown, "LightList")) {
                // Own blocks come first, hook blocks after them. With 2 own and 1 hook block,
                // count is 3 and the list needs four children, the template included.
                const int64_t count = row->SelfSlotBlock + row->HookSlotBlock;
                Transform& lt = lights->transform();
                if (lt.childCount() > 0) SetShown(&lt.GetChild(0)->gameObject(), false);
                // A shortage is only logged; the lights that exist are still drawn.
                if (count + 1 > static_cast<int64_t>(lt.childCount()))
                    Log::Warningf("shop window: {} slot lights asked, {} in the card", count,
                                  lt.childCount() - 1);
                for (size_t i = 1; i < lt.childCount(); ++i) {
                    GameObject* light = &lt.GetChild(i)->gameObject();
                    // Shifted by one for the template, so child 1 is block 0. Lights from `count`
                    // on are hidden.
                    const int64_t n = static_cast<int64_t>(i) - 1;
                    SetShown(light, n < count);
                    // In a main slot with 2 own and 1 hook block, lights 0 and 1 are USED and
                    // light 2 is TOTAL_UNUSE; in an auxiliary slot all are TOTAL_UNUSE.
                    const bool state3 = n >= row->SelfSlotBlock || aux;
                    SetColor(light,
                             Util::GetSlotColor(state3 ? SlotLightState::TOTAL_UNUSE : SlotLightState::USED));
                }
            }
        }
        SetShown(Below(&card, "Sign_New"), true);
        SetColor(bg, kNewItemColor);
        price = shop.GetItemPrice(item);
        recommend = shop.CheckSlotStyleRecommend(item.id);
    } else {
        SetShown(slotPart, false);
        SetShown(itemPart, true);
        const bool passive = item.eType == ShopItemEnum::PASSIVE;
        // These stay 0 and empty when the table has no row for the item.
        int64_t name = 0, describe = 0;
        std::string icon, styleAndBase;
        if (passive) {
            if (const Passive* row = data->GetPassiveData(item.id)) {
                name = row->Name;
                describe = row->Describe;
                icon = row->Icon;
            }
        } else if (const Weapon* row = data->GetWeaponBaseData(item.id)) {
            name = row->Name;
            describe = row->Describe;
            icon = row->Icon;
            styleAndBase = row->StyleAndBase;
        }
        GameObject* nameText = Below(itemPart, "Txt_Name");
        SetTextId(nameText, name);
        SetSprite(Below(itemPart, "RewardIcon/Img_Icon"), icon);
        SetTextId(Below(itemPart, "Txt_RewardType"), passive ? kPassiveText : kWeaponText);
        GameObject* desc = Below(itemPart, "Txt_Desc");
        // Put back to the default before the quality is looked at, because only qualities 5 and 4
        // set a colour of their own below.
        SetColor(desc, kDescColor);
        GameObject* lvUp = Below(itemPart, "LvUp");
        // An upgrade shows the entry's description and the level step in place of the item's name
        // and description.
        if (item.isUpgrade) {
            SetShown(lvUp, true);
            SetShown(Below(&card, "Sign_New"), false);
            SetShown(nameText, false);
            SetColor(bg, kUpgradeColor);
            price = shop.GetItemPrice(item);
            if (const Weapon_Passive_Upgrade* entry = data->GetWeapon_Passive_Upgrade(item.entryId)) {
                if (entry->Quality == 5)
                    SetColor(desc, kDescQuality5Color);
                else if (entry->Quality == 4)
                    SetColor(desc, kDescQuality4Color);
                SetTextId(desc, entry->Describe);
                // Passives are never marked as recommended, neither as an upgrade here nor as a
                // new item below.
                if (!passive)
                    recommend =
                        shop.CheckPassiveStyleRecommend(item.id, entry->StyleAndAddition, item.entryId);
            }
            // Passive levels come from the hero and weapon levels from the weapon store; without
            // either the level counts as 0. Level 2 is shown as "+2" and "+3".
            int32_t level = 0;
            if (passive) {
                if (HeroCharacter* hero = shop.Hero()) level = hero->PassiveLevel(item.id);
            } else if (HeroWeaponStore* store = shop.HeroWeapons()) {
                level = store->WeaponLevel(item.id);
            }
            SetLiteral(Below(lvUp, "Txt_LvOld"), "+" + std::to_string(level));
            SetLiteral(Below(lvUp, "Txt_LvNew"), "+" + std::to_string(level + 1));
        } else {
            SetShown(lvUp, false);
            SetShown(Below(&card, "Sign_New"), true);
            SetShown(nameText, true);
            SetColor(bg, kNewItemColor);
            SetTextId(desc, describe);
            price = shop.GetItemPrice(item);
            if (!passive) recommend = shop.CheckWeaponStyleRecommend(item.id, styleAndBase);
        }
    }
    SetShown(Below(&card, "Sign_Recommend"), recommend);
    GameObject* buy = BuyButton(index);
    SetShown(Below(&card, "Btn_SoldOut"), item.sellout);
    // The fourth card's button is its whole ad-offer part.
    SetShown(index == HeroBattleShop::kRecommendedIndex ? Below(&card, "Btn_BuyAdFree") : buy, !item.sellout);
    // Only the cards before the recommended one have a gold cost to fill in.
    if (index < HeroBattleShop::kRecommendedIndex) {
        GameObject* cost = Below(buy, "Cost/Txt_Value");
        SetLiteral(cost, std::to_string(price));
        // Having exactly the price is enough: with 30 gold, a price of 30 is normal and 31 is not
        // enough.
        SetColor(cost, gold < price ? currency_NotEnough : currency_Normal);
    }
}

}  // namespace cb
