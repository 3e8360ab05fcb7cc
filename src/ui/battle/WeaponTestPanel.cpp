/*
 * Draws the weapon test's samples as rows of damage shares and one total figure. Open discards old
 * rows, instantiates one per tested weapon, fits the panel's height and ends with Draw. Draw can
 * be repeated for each new sample, since it only rewrites the existing rows. Rows and infos are
 * matched by position, so their order must stay the same.
 */
#include "ui/battle/WeaponTestPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "battle/weapons/WeaponTestMode.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/battle/BattleDialogs.h"

namespace cb {

namespace {
// Null when the node or its component is absent; Draw then leaves out just that element.
template <typename C>
C* At(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<C>() : nullptr;
}

// Summed in 64 bits, because several large 32-bit samples could overflow a 32-bit total.
int64_t QueuedSum(const WeaponTestInfo& info) {
    int64_t sum = 0;
    for (int32_t v : info.totalDpsQue) sum += v;
    return sum;
}
}  // namespace

std::string WeaponTestPanel::RateText(double share) {
    return fmt::format("{:.2f}%", share * 100.0);
}

void WeaponTestPanel::Open(WeaponTestMode& mode) {
    // Without this, opening the panel twice would stack a second set of rows below the first.
    Close();
    GameObject* panel = top.Get();
    Transform* list = panel ? panel->transform().Find(kList) : nullptr;
    if (!list) {
        Log::Errorf("The weapon test panel has no {}", kList);
    } else {
        // A null info still gets its row, which keeps row i lined up with info i in Draw.
        for (size_t i = 0; i < mode.weaponTestInfos.size(); ++i) {
            GameObject* row = Instantiate(kRowTemplate, list);
            if (!row) {
                Log::Errorf("The weapon test row template {} is missing", kRowTemplate);
                // The remaining rows use the same template, so the loop gives up here. Draw copes
                // with fewer rows than infos.
                break;
            }
            row->transform().SetLocalScale({1, 1, 1});
            row->SetActive(true);
        }
        // The panel is as tall as its rows.
        auto* grid = list->gameObject().GetComponent<GridLayout>();
        auto* listRect = list->gameObject().GetComponent<RectTransform>();
        auto* panelRect = panel->GetComponent<RectTransform>();
        if (grid && listRect && panelRect) {
            const float rows = static_cast<float>(mode.weaponTestInfos.size());
            // An empty test is sized as one row. With cells 60 high, spacing 10 and the list at y
            // -80, three rows give 210 and the panel becomes 80 + 210 + 24 = 314 high.
            const float height = std::max(1.0f, rows) * (grid->cellSize.y + grid->spacing.y);
            panelRect->sizeDelta.y = -listRect->anchoredPosition.y + height + kBottomMargin;
        }
    }
    Draw(mode);
}

void WeaponTestPanel::Draw(const WeaponTestMode& mode) {
    GameObject* panel = top.Get();
    // The handler holds a copy of onExit taken now, so a changed onExit takes effect at the next
    // Draw.
    if (panel)
        BattleDialogs::SetTap(*panel, kExitButton, [exit = onExit] {
            BattleDialogs::PlayDecide();
            if (exit) exit();
        });
    Text* figure = dps ? At<Text>(*dps.Get(), kDpsText) : nullptr;
    if (figure) figure->text = std::string(1, '0');
    // The total has to be complete before the first row is drawn, since each share is measured
    // against it.
    int64_t total = 0;
    for (const auto& info : mode.weaponTestInfos)
        if (info) total += QueuedSum(*info);
    const std::vector<GameObject*> rows = Rows();
    for (size_t i = 0; i < rows.size() && i < mode.weaponTestInfos.size(); ++i) {
        const WeaponTestInfo* info = mode.weaponTestInfos[i].get();
        GameObject& row = *rows[i];
        if (!info) continue;
        if (auto* icon = At<UiImage>(row, "Icon_Slot")) icon->sprite = info->slot_icon;
        if (auto* icon = At<UiImage>(row, "Icon_Weapon")) icon->sprite = info->weapon_icon;
        auto* bar = At<UiImage>(row, "Bar_DpsRate");
        auto* rate = At<Text>(row, "Txt_Rate");
        // Before any damage is sampled the total is 0 and must not be divided by. Otherwise sums
        // of 300 and 500 give the first row 0.375, shown as "37.50%".
        if (total > 0) {
            const double share = static_cast<double>(QueuedSum(*info)) / static_cast<double>(total);
            if (bar) bar->fillAmount = static_cast<float>(share);
            if (rate) rate->text = RateText(share);
        } else {
            if (bar) bar->fillAmount = 0;
            if (rate) rate->text = std::string(1, '0');
        }
    }
    // Integer division drops the remainder: a total of 805 is shown as 80.
    if (figure) figure->text = std::to_string(total / 10);
}

std::vector<GameObject*> WeaponTestPanel::Rows() const {
    std::vector<GameObject*> rows;
    GameObject* panel = top.Get();
    Transform* list = panel ? panel->transform().Find(kList) : nullptr;
    if (!list) return rows;
    // Index 0 is the place holder. Closed rows remain children until the frame ends, so they are
    // filtered out; otherwise a Close and Open in one frame would make Draw fill the dying rows
    // and leave new ones blank.
    for (size_t i = 1; i < list->childCount(); ++i) {
        GameObject& row = list->GetChild(i)->gameObject();
        if (!row.destroyRequested()) rows.push_back(&row);
    }
    return rows;
}

void WeaponTestPanel::Close() {
    for (GameObject* row : Rows()) {
        row->SetActive(false);  // gone from the layout at once; the object goes at the frame's end
        Destroy(row);
    }
}

}  // namespace cb
