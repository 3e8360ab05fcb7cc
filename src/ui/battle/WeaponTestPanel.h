// The battle screen's weapon test panel: while the weapon test runs, one row per tested weapon
// below "WeaponDataList" of the top display (its slot and weapon icons, the weapon's share of the
// damage as a bar "Bar_DpsRate" and a text "Txt_Rate" such as "37.50%"), the damage figure
// "Txt_DpsData" of the lower display, and the exit button "TestModeExitBtn". The list's first
// child is a hidden place holder; the rows are made from the template "Battle_TestMode_Row".
//
// The test itself (state, targets, sampling) belongs to WeaponTestMode; the panel draws its
// samples each time one is taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class WeaponTestMode;

class WeaponTestPanel {
public:
    static constexpr const char* kTopTemplate = "TestModeTop";
    static constexpr const char* kDpsTemplate = "TestModeDps";
    static constexpr const char* kRowTemplate = "Battle_TestMode_Row";
    static constexpr const char* kList = "WeaponDataList";
    static constexpr const char* kExitButton = "TestModeExitBtn";
    static constexpr const char* kDpsText = "Txt_DpsData";
    // Below the last row, in canvas units.
    static constexpr float kBottomMargin = 24;

    Ref<GameObject> top;  // TestModeTop
    Ref<GameObject> dps;  // TestModeDps

    // Builds one row per entry of the test's infos (the panel grows to hold them) and draws them.
    void Open(WeaponTestMode& mode);
    // Draws the test's samples: the exit button's handler (`onExit`), the rows and the figure.
    void Draw(const WeaponTestMode& mode);
    // Removes the rows (the place holder stays).
    void Close();
    // The rows below the list's place holder, in order.
    std::vector<GameObject*> Rows() const;

    // What the exit button does (after the decide sound).
    std::function<void()> onExit;

    // "0.3333…" → "33.33%" (two decimals, as a percentage).
    static std::string RateText(double share);
};

}  // namespace cb
