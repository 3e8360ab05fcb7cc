// The support page: the permanent supports in two groups of tiles (Home_SupportItem, three a row),
// and the info window of the selected tile with its description, its gold price and the upgrade
// button. An upgrade takes the price from the record's gold, raises the support by one level and
// plays a burst on the icon while the tap mask holds the whole screen.
//
// Tiles are built from the templates "Home_Support_Group" and "Home_SupportItem" the first time
// the page is shown, one per support of the support table, and kept while the home scene lives;
// each showing works the states and the group heights out again (gold, account level and levels
// may have changed meanwhile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigRows.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace cb {

class Button;
class RectTransform;
class SText;
class Text;
class UiAnimator;
class UiImage;
class Home_SupportItem;

class Home_Support : public Component {
public:
    static constexpr const char* kGroupTemplate = "Home_Support_Group";
    static constexpr const char* kItemTemplate = "Home_SupportItem";
    static constexpr int32_t kGoldShortText = 990116;
    // Three tiles a row, 260 units a row less the last gap; the content adds 140 around the groups
    // (40 above, 60 between, 40 below).
    static constexpr int32_t kTilesPerRow = 3;
    static constexpr float kRowHeight = 260;
    static constexpr float kRowGap = 40;
    static constexpr float kContentTop = 40;
    static constexpr float kGroupGap = 60;
    static constexpr float kContentExtra = 140;
    static constexpr Color gold_Normal{1.0f, 0.99215686f, 0.9607843f, 1};
    static constexpr Color gold_NotEnough{0.9411765f, 0.2509804f, 0.2509804f, 1};
    // The info window's close button (also Escape / gamepad B): hides the window and the tile's
    // selection frame; the tile stays the selected one.
    static constexpr const char* kInfoClose = "InfoWindow/Btn_Close";

    Ref<RectTransform> content;
    Ref<GameObject> group_1, group_2;
    const std::vector<Support>* json = nullptr;
    Ref<Home_SupportItem> curItem;
    std::vector<Ref<Home_SupportItem>> supportItemList;
    Ref<GameObject> infoWindow;
    Ref<SText> info_Name, info_Lv, info_Desc;
    Ref<Text> info_Price;
    Ref<UiImage> info_Icon;
    Ref<Button> info_btn;
    Ref<Button> info_CloseBtn;
    Ref<GameObject> info_State_Normal, info_State_LvMax, info_State_Locked;
    Ref<SText> info_ConditionLv;
    Ref<UiAnimator> info_EffectUpgrade;
    std::vector<std::string> wildcard;

    // Builds the two groups and one tile per support.
    void Init();
    // Points every tile at the table row of its current level.
    void RefreshJsonData();
    // Works out every tile's state, redraws the tiles and sizes the groups and the content.
    void RefreshItemInfo();
    // The state of a tile showing `row`, for the record as it stands.
    int32_t UpdataItemState(const Support& row) const;
    // The same from the account level and gold given: hidden below VisiblePlayerLv, at maximum from
    // MaxLv on, locked (level 0) or not upgradable (bought) below UnlockPlayerLv, else gold short
    // or upgradable by the Price.
    static int32_t ItemState(const Support& row, int32_t accountLevel, int64_t gold);
    // The height of a group of `visibleTiles`: rows of three, 260 a row, less 40 (−40 when empty).
    static float GroupHeight(int32_t visibleTiles);
    // The selection handler every tile is given.
    void SelectedFrameShow(Home_SupportItem* item);
    void RefreshInfoWindow();
    // The info window's upgrade button.
    void PressUpgrade();
    void CloseInfoWindow();
    // Buys the selected support's next level and plays the effect under the tap mask.
    void ItemUpgrade();

    // The tiles' heights last laid out, for the page's tests.
    float group1Height() const { return _groupHeights[0]; }
    float group2Height() const { return _groupHeights[1]; }
    bool upgrading() const { return _upgrading; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    // Finds the page's nodes and hooks the upgrade button, once.
    void Bind();
    Routine UpgradeEffect();
    Transform* NoticeParent();

    float _groupHeights[2] = {0, 0};
    bool _upgrading = false;
    bool _bound = false;
};

}  // namespace cb
