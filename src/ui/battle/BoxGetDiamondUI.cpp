/*
 * Puts the current battle record's gold store into the crystal box dialog each time it is shown
 * and wires its two taps. Collecting goes through the host's rewarded offer if one is installed;
 * its callback, or an offer that is absent or refused, ends in Grant. Grant raises GetBoxDiamond
 * and hides the dialog; the gold is moved by the event's handler, not here.
 */
#include "ui/battle/BoxGetDiamondUI.h"

#include <string>

#include "app/HeroGameEvents.h"
#include "battle/level/BattleHost.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"
#include "record/LevelRecord.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/framework/SText.h"

namespace cb {

namespace {
GameObject* Below(GameObject* root, const char* path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

void BoxGetDiamondUI::Show(const std::any& o) {
    UIAreaBase::Show(o);
    GameObject* node = root.Get();
    if (!node) return;
    // Set apart from the others: the backdrop closes without a sound.
    BattleDialogs::SetTap(*node, kBackdrop, [this] { Hide(); });
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    // Without a battle record the value reads 0.
    if (GameObject* value = BattleDialogs::Find(*node, kValue))
        if (Text* t = value->GetComponent<Text>()) t->text = std::to_string(record ? record->goldStore : 0);
    if (GameObject* max = BattleDialogs::Find(*node, kMaxValue))
        if (SText* t = max->GetComponent<SText>()) t->SetText(kMaxValueText);
    BattleDialogs::SetTap(*node, kCollectButton, [this] {
        BattleDialogs::PlayDecide();
        const auto& offer = BattleHost::Installed().PlayRewardedOffer;
        // An offer that returns false must not also run its callback, or one tap would grant
        // twice.
        if (!offer || !offer([this] { Grant(); }, kOffer)) Grant();  // nobody to show it: granted at once
    });
    OnUpdate();  // the marks are right from the first frame it is shown
}

void BoxGetDiamondUI::Grant() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GetBoxDiamond);
    Hide();
}

void BoxGetDiamondUI::OnUpdate() {
    GameObject* node = root.Get();
    if (!node) return;
    if (GameObject* ready = Below(node, kReady)) ready->SetActive(true);
    if (GameObject* loading = Below(node, kLoading)) loading->SetActive(false);
}

}  // namespace cb
