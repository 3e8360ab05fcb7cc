/*
 * Fills the list of fight styles and applies the one tapped. Show reads the current style from the
 * game record and the unlocked ones from the shop, then sets the signs and tap handler of each
 * row. A tap leads to Choose, which changes the style in the shop and calls Show again, so the
 * rows are redrawn from the stored state rather than patched.
 */
#include "ui/battle/SelectStyleUI.h"

#include <charconv>
#include <string>

#include "app/HeroGameEvents.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"
#include "ui/battle/BattleDialogs.h"

namespace cb {

namespace {
void SetShown(GameObject* node, bool shown) {
    if (node) node->SetActive(shown);
}
GameObject* Child(GameObject& row, const char* path) {
    Transform* t = row.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

int32_t SelectStyleUI::RowStyleId(const std::string& rowName) {
    // The second "_"-separated part of the name.
    const size_t us = rowName.find('_');
    if (us == std::string::npos) return 0;
    const size_t end = rowName.find('_', us + 1);
    // "Style_12_x" has its underscores at 5 and 8, so two characters from 6 give "12". With no
    // second underscore, npos takes the rest of the name.
    const std::string part = rowName.substr(us + 1, end == std::string::npos ? end : end - us - 1);
    int32_t id = 0;
    const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
    // The whole part must be a number: "3a" stops before its end and gives 0, as does an overflow.
    if (ec != std::errc() || p != part.data() + part.size()) return 0;
    return id;
}

void SelectStyleUI::Show(const std::any& o) {
    UIAreaBase::Show(o);
    GameObject* node = root.Get();
    if (!node) return;
    BattleDialogs::SetTap(*node, kCancelButton, [this] {
        BattleDialogs::PlayDecide();
        HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
        Hide();
    });
    GameObject* rows = BattleDialogs::Find(*node, kRows);
    if (!rows) return;
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroBattleShop* shop = HeroBattleShop::Instance();
    // Without a record this is 0, which matches no row because rows with id 0 are skipped.
    const int32_t chosen = record ? record->styleId : 0;
    for (Transform* t : rows->transform().children()) {
        GameObject& row = t->gameObject();
        const int32_t id = RowStyleId(row.name);
        if (id == 0) {
            Log::Warningf("The style row {} names no style", row.name);
            continue;
        }
        SetShown(Child(row, "Btn"), true);
        GameObject* btn = Child(row, kRowButton);
        SetShown(btn, id != chosen);
        // Without a shop every style counts as locked.
        const bool unlocked = shop && shop->IsFightStyleUnlocked(id);
        SetShown(Child(row, kSelected), unlocked && id == chosen);
        // The lock sign covers the row: neither a tap nor the keyboard's focus reaches its button.
        SetShown(Child(row, kLocked), !unlocked);
        BattleDialogs::SetTap(row, kRowButton, [this, id] {
            BattleDialogs::PlayDecide();
            Choose(id);
        });
    }
}

void SelectStyleUI::Choose(int32_t styleId) {
    if (HeroBattleShop* shop = HeroBattleShop::Instance()) shop->SelectFightStyle(styleId);
    Show();
}

}  // namespace cb
