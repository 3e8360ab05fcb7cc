// The stage select: a carousel of stage cards over the home page (the panel
// "Main Camera/Canvas/Home/Home_Main_StageSelect"). One card per stage of the table — its name,
// its mini map, and its face: normal (the clear tag when won), locked (the map greyed, a lock) —
// and one more card, "to be continued", for the stages still to come. The carousel snaps to a
// card after a drag; the select button shows under a settled, unlocked card and hands its index to
// the home page. The cards exist only while the panel is open.
//
// Besides dragging: the arrows beside the carousel and a tap on a card glide to the card before /
// after it or to that card, so the arrow keys and the gamepad reach every card through the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/home/Home_Main.h"

namespace cb {

class AutoAdsorbScroll;
class Button;
class RectTransform;

class Home_Main_StageSelect : public Component {
public:
    static constexpr const char* kCardTemplate = "Home_Main_StageCard";
    static constexpr const char* kCardPrefix = "Card_";
    static constexpr const char* kCloseButton = "BgBlack";
    // The panel's own close button (also Escape / gamepad B).
    static constexpr const char* kCloseCorner = "Panel/Btn_Close";
    static constexpr const char* kSelectButton = "Panel/Btn/Btn_Standard";
    static constexpr const char* kPrevButton = "Panel/Btn_Prev";
    static constexpr const char* kNextButton = "Panel/Btn_Next";
    static constexpr const char* kList = "Panel/StageList";
    static constexpr const char* kContent = "Panel/StageList/Content";
    // Each card takes this much of the content's width, plus the padding once: the scroll view is
    // the padding plus one card wide less one card, so every snap position centres a card.
    static constexpr float kCardSpacing = 480;
    static constexpr float kContentPadding = 300;

    static float ContentWidth(int cards) {
        return static_cast<float>(cards) * kCardSpacing + kContentPadding;
    }

    Ref<Button> closeBtn, closeCornerBtn;
    Ref<Button> selectBtn;
    Ref<Button> prevBtn, nextBtn;
    Ref<RectTransform> content;
    Ref<AutoAdsorbScroll> autoAdsorbScroll;
    std::function<int32_t()> maxStageCount;
    std::function<std::optional<StageShowInfo>(int32_t)> getStageInfo;
    std::function<void(int32_t)> selectedStage;
    Color miniMap_sprite_Normal{1, 1, 1, 1};
    Color miniMap_Locked{100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1};

    // Builds the cards for `list` (and the to-be-continued card), sizes the content and starts the
    // carousel on the game's selected stage.
    void Init(const std::vector<StageShowInfo>& list);
    // The carousel settled on card `index`: the select button shows when that is an unlocked stage.
    void BtnShow(int32_t index);
    void BtnHide();
    // Glides the carousel to card `index`; nothing for an index beyond the cards.
    void GlideTo(int32_t index);
    // Glides one card left (−1) or right (+1) of the selected card (of the nearest one while the
    // content moves).
    void Step(int32_t by);

    // The cards shown now (the template excluded), in order.
    std::vector<GameObject*> cards() const;

    void Awake() override;

    static void Register();

private:
    // Finds the nodes and hooks the buttons; once.
    void Bind();
    void PressClose();
    void PressSelect();
    void DestroyCards(bool now);
    void FillCard(GameObject& card, const StageShowInfo* stage, int32_t index);
    bool _bound = false;
};

}  // namespace cb
