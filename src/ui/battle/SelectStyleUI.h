// The fight style choice of a wave break, on "FightingStyleWindow". One row per style below
// "StyleList/Content", named "Style_<id>": the chosen style shows its selected sign instead of its
// button, a locked style (its unlocking stage not cleared yet) its lock sign. Choosing a row makes
// it the battle's style (saved in the player record, the resolved layout rebuilt) and redraws the
// list; "BtnCancel" (also Escape) closes the dialog and redraws the preparation area.
#pragma once

#include <cstdint>

#include "ui/framework/UIAreaBase.h"

namespace cb {

class SelectStyleUI : public UIAreaBase {
public:
    static constexpr const char* kCancelButton = "BtnCancel";
    static constexpr const char* kRows = "StyleList/Content";
    static constexpr const char* kRowButton = "Btn/Btn_Medium";
    static constexpr const char* kSelected = "Sign_Selected";
    static constexpr const char* kLocked = "Sign_Locked";

    void Show(const std::any& o = {}) override;

    // The style id a row's name carries ("Style_3" → 3), 0 when it carries none.
    static int32_t RowStyleId(const std::string& rowName);
    // The row's button: the style becomes the battle's, the list is drawn again.
    void Choose(int32_t styleId);
};

}  // namespace cb
