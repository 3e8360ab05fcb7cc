// The crystal box dialog, on "AdGetDiamondWindow": the gold picked up during the battle and kept in
// the box (the battle record's gold store) over its limit (text 308), and the collect button that
// moves it into the battle gold — the battle screen pays it out on GetBoxDiamond. The backdrop
// "BgBlack" (also Escape) closes the dialog.
#pragma once

#include "ui/framework/UIAreaBase.h"

namespace cb {

class BoxGetDiamondUI : public UIAreaBase {
public:
    static constexpr const char* kBackdrop = "BgBlack";
    static constexpr const char* kValue = "Currency/Txt_Value";
    static constexpr const char* kMaxValue = "Currency/Txt_MaxValue";
    static constexpr const char* kCollectButton = "ADBtn/Btn_Standard_Icon_Blue";
    static constexpr const char* kReady = "ADBtn/Btn_Standard_Icon_Blue/Complete";
    static constexpr const char* kLoading = "ADBtn/Btn_Standard_Icon_Blue/Loading";
    static constexpr const char* kOffer = "Collect Box";
    static constexpr int32_t kMaxValueText = 308;

    void Show(const std::any& o = {}) override;
    // The collect offer is always ready: its ready mark shows, its loading mark does not.
    void OnUpdate() override;

private:
    void Grant();
};

}  // namespace cb
