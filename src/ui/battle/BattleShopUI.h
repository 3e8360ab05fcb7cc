// The wave-break shop window: up to four offer cards of the battle shop's stock (slot, new weapon
// or passive, upgrade) with their prices, marks and buy buttons, the battle gold, the wave's price
// index, the refresh button with its cost and the lock button. The window flies out of the
// preparation area's shop button when it opens and back into it when it closes (Shop_Window).
//
// Built from the template "Battle_Shop" by the battle screen:
//   auto shop = UIAreaBase::Create<BattleShopUI>(ui->OpenUI("Battle_Shop", parent));
// It binds itself as the shop's redraw (HeroBattleShop::OnShopChanged) while it lives, so every
// purchase, refresh and lock redraws the cards in place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class UiAnimator;
class InputSystem;
class HeroBattleShop;
struct ShopItemInfo;

// The fly-in and fly-out of the shop window's "EffectControl" from and to the shop button.
class Shop_Window : public Component {
public:
    static constexpr const char* kAppearClip = "Battle_Main_Shop_Appear";
    static constexpr const char* kDisappearClip = "Battle_Main_Shop_Disappear";
    static constexpr const char* kOpenParameter = "open_shop";
    static constexpr const char* kPanelPath = "EffectControl";
    static constexpr const char* kShopButtonPath = "Preparation/ShopBtn";

    // The button the window flies out of and back into: set by the battle screen to the
    // preparation area's shop button; when unset, the node at kShopButtonPath beside the window.
    Ref<GameObject> shopButton;
    Ref<UiAnimator> _animator;
    Vec2 _originAnchored;
    bool _isOpen = false;
    float _offsetX = 0, _offsetY = 0;

    // Once: takes the window's animator, the panel's resting place and the canvas offset from the
    // panel to the shop button (no offset when the button is not on screen).
    void Init();
    // Aims the appear clip from the shop button to the resting place and opens.
    void Open();
    // Aims the disappear clip from the resting place to the shop button and closes.
    void Close();
    bool isOpen() const { return _isOpen; }

    void Update() override;
    static void Register();
};

class BattleShopUI : public UIAreaBase {
public:
    static constexpr const char* kTemplate = "Battle_Shop";
    static constexpr int32_t kCardCount = 4;
    // Card colours.
    static constexpr Color kNewItemColor{38 / 255.f, 187 / 255.f, 233 / 255.f, 100 / 255.f};
    static constexpr Color kUpgradeColor{1.f, 227 / 255.f, 191 / 255.f, 1.f};
    static constexpr Color kDescColor{125 / 255.f, 111 / 255.f, 92 / 255.f, 1.f};
    static constexpr Color kDescQuality5Color{175 / 255.f, 107 / 255.f, 190 / 255.f, 1.f};
    static constexpr Color kDescQuality4Color{38 / 255.f, 187 / 255.f, 233 / 255.f, 1.f};
    // Prices the player can pay and cannot pay.
    static constexpr Color currency_Normal{1.f, 1.f, 1.f, 1.f};
    static constexpr Color currency_NotEnough{1.f, 0.35f, 0.3f, 1.f};
    // Type texts: weapon, passive, main slot, other slot.
    static constexpr int32_t kWeaponText = 990003, kPassiveText = 990004, kMainSlotText = 990005,
                             kAuxSlotText = 990006;

    ~BattleShopUI() override;

    // Open the attribute window of a passive / weapon: "<id>,<entryId>".
    std::function<void(const std::string&)> ShowPassive;
    std::function<void(const std::string&)> ShowWeapon;

    // Absent or true: opens with the fly-in; false: redraws in place.
    void Show(const std::any& o = {}) override;
    void OnUpdate() override;

    // What the window's buttons do (also reached from the keyboard).
    void PressBuy(int32_t index);
    void PressRefresh();
    void PressLock();
    // The backdrop: the window flies back into the shop button.
    void PressClose();
    // The keyboard while the window is open: 1–4 buy the cards, R refreshes, L locks (Escape
    // presses the backdrop, the window's back button, through the focus navigator).
    void HandleKeys(const InputSystem& input);

    // The window is shown and not flown back into the shop button.
    bool isOpen() const;
    Shop_Window* window() const;
    // The card node at `index` (null when the template has none).
    GameObject* Card(int32_t index) const;
    // The buy button of a card: "Btn_BuyAdFree/Btn_Medium_Icon_Blue" on the fourth, "Btn_Buy" else.
    GameObject* BuyButton(int32_t index) const;
    // Cards on show after the last draw.
    int32_t shownCards = 0;

protected:
    void Init() override;

private:
    void Draw();
    void DrawCard(GameObject& card, int32_t index, const ShopItemInfo& item, HeroBattleShop& shop);
    void BindButton(const char* path, std::function<void()> action);
    static void PlayDecide();
    // The backdrop takes taps and Escape only while the window is open.
    void SetBackdrop(bool on);

    Ref<GameObject> _content;
    std::function<void()>* _boundRedraw = nullptr;
};

}  // namespace cb
