/*
 * Shows one weapon or passive in a window over the battle, using the hero's current state.
 * AttachAttributeWindows creates both windows hidden and hands the preparation area and the shop
 * callbacks that lead to Show. Show turns its argument into an id, looks up the table data, brings
 * the window to the front and only then fills it. The shared base class handles closing and
 * remembers which button had the focus before the window opened.
 */
#include "ui/battle/WeaponAttributeUI.h"

#include <map>
#include <string_view>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "ui/battle/AttributeWindowNodes.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareArea.h"
#include "ui/framework/HeroUIManager.h"

namespace cb {

namespace {

// Null without a level manager or a hero; the windows then fall back to table data alone.
HeroCharacter* Hero() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    return level ? level->_character.Get() : nullptr;
}

// The hero holds a copy of the weapon: in a slot (row order first) or in the bag.
bool HeroHoldsWeapon(int64_t id, const HeroWeaponStore* store) {
    if (store)
        for (const auto& slot : store->slots)
            if (slot && slot->weapon && slot->weapon->_data.ID == id) return true;
    if (HeroBattleShop* shop = HeroBattleShop::Instance())
        for (const auto& wp : shop->weaponBag)
            if (wp && wp->_data.ID == id) return true;
    return false;
}

// OpenUI leaves the new node active, so the area is hidden again before it is returned. The result
// is null when the template cannot be opened, and AttachAttributeWindows then leaves that window's
// callbacks unset.
template <typename Area>
std::unique_ptr<Area> MakeWindow(HeroUIManager& ui, Transform& parent) {
    GameObject* node = ui.OpenUI(Area::kTemplate, &parent);
    if (!node) return nullptr;
    auto area = UIAreaBase::Create<Area>(node);
    area->Hide();
    return area;
}

}  // namespace

std::optional<int64_t> AttributeWindowId(const std::any& o) {
    // any_cast matches the exact type, so each accepted type needs its own branch. A null C string
    // is read as empty text.
    std::string_view text;
    if (const auto* s = std::any_cast<std::string>(&o))
        text = *s;
    else if (const auto* c = std::any_cast<const char*>(&o))
        text = *c ? *c : "";
    else if (const auto* i = std::any_cast<int64_t>(&o))
        return *i;
    else if (const auto* j = std::any_cast<int32_t>(&o))
        return *j;
    else
        return std::nullopt;
    // "10500,3" yields 10500. Without a comma, find returns npos and substr keeps the whole text,
    // so "10500" yields the same id.
    return ParseInt64(text.substr(0, text.find(',')));
}

// --- AttributeWindowArea -------------------------------------------------------------------------

void AttributeWindowArea::Init() {
    if (GameObject* r = root.Get()) AttributeWindowNodes::BindClose(*r, [this] { PressClose(); });
    // A wave that starts or a battle that ends takes the window away with the rest of the break.
    _events.Listen([this](const HeroGameEvents& e) {
        // This calls Hide and not PressClose, so the focus is not handed back to a button of the
        // break that is ending. The remembered button is replaced at the next opening.
        if (e.EventType == HeroGameEventTypes::GameStart || e.EventType == HeroGameEventTypes::GameWin ||
            e.EventType == HeroGameEventTypes::GameFailed)
            Hide();
    });
}

void AttributeWindowArea::PressClose() {
    Hide();
    // The keys go on from where they opened the window.
    AttributeWindowNodes::GiveFocusBack(_focusBefore);
    // Cleared so that a further close does not move the focus to a button remembered from an
    // earlier opening.
    _focusBefore = {};
}

bool AttributeWindowArea::isShown() const {
    const GameObject* r = root.Get();
    return r && r->activeInHierarchy();
}

void AttributeWindowArea::ShowOnTop(const std::any& o) {
    GameObject* r = root.Get();
    if (!r) return;
    // Has to be read before Show activates the root. When the window is already open and switches
    // to another id, the first opener's button stays remembered; otherwise the window's own close
    // button could take its place.
    const bool wasShown = isShown();
    const Ref<Button> had = AttributeWindowNodes::FocusedButton();
    if (!wasShown) _focusBefore = had;
    // Later siblings are drawn on top, and other screens may have been added to the canvas since
    // this window was made.
    r->transform().SetAsLastSibling();
    UIAreaBase::Show(o);
    AttributeWindowNodes::FocusCloseButton(*r, had);
}

// --- WeaponAttributeUI ---------------------------------------------------------------------------

void WeaponAttributeUI::Show(const std::any& o) {
    GameObject* r = root.Get();
    HeroDataManager* data = HeroDataManager::Instance();
    const std::optional<int64_t> id = AttributeWindowId(o);
    // The lookups all come before ShowOnTop, so a bad id or a missing launcher or bullet returns
    // with the window's earlier contents and visibility untouched.
    const Weapon* weapon = data && id ? data->GetWeaponBaseData(static_cast<int32_t>(*id)) : nullptr;
    if (!r || !weapon) {
        Log::Warningf("weapon attribute window: no weapon for {}", id.value_or(0));
        return;
    }
    const Weapon_Launcher* launcher = data->GetWeapon_LauncherData(static_cast<int32_t>(weapon->Launcher));
    const Weapon_Bullet* bullet = data->GetWeapon_BulletData(static_cast<int32_t>(weapon->Bullet));
    if (!launcher || !bullet) {
        Log::Errorf("weapon {}: launcher {} or bullet {} missing", weapon->WeaponID, weapon->Launcher,
                    weapon->Bullet);
        return;
    }
    ShowOnTop(o);
    shownId = *id;
    HeroCharacter* hero = Hero();
    HeroWeaponStore* store = hero ? hero->weapons.Get() : nullptr;
    const CharacterAttribute* attr = hero ? hero->attribute.Get() : nullptr;
    const int32_t wid = static_cast<int32_t>(weapon->WeaponID);
    const std::string level = HeroHoldsWeapon(*id, store) ? store->WeaponLevelString(wid) : std::string();
    // Used when the hero has taken no upgrades of this weapon, so that BuildUpgradeList can be
    // given a map either way.
    static const std::map<int32_t, int32_t> kNone;
    const auto* taken = store ? store->GetWeaponPassives(wid) : nullptr;
    // With a hero the rows are computed from the hero's attributes; without one they come from the
    // launcher and bullet data only.
    const WeaponAttributeRows rows =
        attr ? BattleWeaponRows(*launcher, *bullet, *attr) : HomeWeaponRows(*launcher, *bullet);
    AttributeWindowNodes::FillWeapon(*r, *weapon, rows, level,
                                     BuildUpgradeList(weapon->Upgrade, taken ? *taken : kNone, *data));
}

// --- PassiveAttributeUI --------------------------------------------------------------------------

void PassiveAttributeUI::Show(const std::any& o) {
    GameObject* r = root.Get();
    HeroDataManager* data = HeroDataManager::Instance();
    const std::optional<int64_t> id = AttributeWindowId(o);
    const Passive* passive = data && id ? data->GetPassiveData(static_cast<int32_t>(*id)) : nullptr;
    if (!r || !passive) {
        Log::Warningf("passive attribute window: no passive for {}", id.value_or(0));
        return;
    }
    ShowOnTop(o);
    shownId = *id;
    HeroCharacter* hero = Hero();
    const int32_t pid = static_cast<int32_t>(passive->PassiveID);
    const int32_t lv = hero ? hero->PassiveLevel(pid) : 0;
    static const std::map<int32_t, int32_t> kNone;
    const auto* taken = hero ? hero->GetPassives(pid) : nullptr;
    // A passive at level 2 shows "+2"; one the hero does not have is at level 0 and gets an empty
    // level text.
    AttributeWindowNodes::FillPassive(*r, *passive, lv >= 1 ? "+" + std::to_string(lv) : std::string(),
                                      BuildUpgradeList(passive->Upgrade, taken ? *taken : kNone, *data));
}

// --- Wiring --------------------------------------------------------------------------------------

void AttachAttributeWindows(Battle_Main& screen) {
    HeroUIManager* ui = HeroUIManager::Instance();
    if (!ui) return;
    // canvasRoot is null when the manager found no tap mask; the windows then hang below the
    // battle screen itself.
    Transform* parent = ui->canvasRoot() ? ui->canvasRoot() : &screen.transform();
    // Windows that exist already are kept, so calling this again only renews the callbacks.
    if (!screen.weaponAttributeUI) screen.weaponAttributeUI = MakeWindow<WeaponAttributeUI>(*ui, *parent);
    if (!screen.passiveAttributeUI) screen.passiveAttributeUI = MakeWindow<PassiveAttributeUI>(*ui, *parent);
    // The callbacks below capture these raw pointers while the screen owns the windows. A window
    // must therefore not be destroyed or replaced as long as the preparation area or the shop can
    // still call it.
    WeaponAttributeUI* weapon = screen.weaponAttributeUI.get();
    PassiveAttributeUI* passive = screen.passiveAttributeUI.get();
    if (PrepareArea* prepare = screen.prepareArea.get()) {
        if (weapon) prepare->OpenWeaponAttributeUI = [weapon](const std::any& o) { weapon->Show(o); };
        if (passive) prepare->OpenPassiveAttributeUI = [passive](const std::any& o) { passive->Show(o); };
    }
    if (BattleShopUI* shop = screen.shopArea.get()) {
        // The shop passes a plain string; wrapping it in std::any lets it reach the std::string
        // branch of AttributeWindowId.
        if (weapon) shop->ShowWeapon = [weapon](const std::string& s) { weapon->Show(std::any(s)); };
        if (passive) shop->ShowPassive = [passive](const std::string& s) { passive->Show(std::any(s)); };
    }
}

}  // namespace cb
