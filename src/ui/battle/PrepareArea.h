// The preparation area of the battle screen: shown before the first wave and in every wave break,
// it draws the hero's row of weapon slots (lights, trigger line, error sign, weapon), the passives
// and the weapon bag, and lets the player rearrange the row by dragging:
//   a slot row onto another row   exchanges the two slots (the other row glides into place);
//   a weapon onto a slot          equips it there (exchanging with what the slot held);
//   a weapon out of its slot      puts it back into the bag.
// The rules behind each move are the weapon store's and the bag's; this area only reads them and
// hands the moves over. Its buttons apply the fight style, open the shop and the style selection,
// and start the next wave.
//
// Without a pointer the same moves are made by keys or a gamepad (PrepareCarry): the item is picked
// up, carried over a place and put down there through the same drop handlers.
//
// The area's nodes come from the template "Battle_Prepare"; one slot row is an instance of
// "Battle_Prepare_SlotRow" and one bag weapon of "Battle_Prepare_BagItem".
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiDragDrop.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class CharacterWeapon;
class CharacterWeaponSlot;
class PrepareCarry;
class RectTransform;
class Transform;

// Moves nodes of a list smoothly to their places (a row that was exchanged glides into its new
// place instead of jumping). Lives on the slot list; StartPosition / CellSize / Spacing describe
// the list's rows (canvas units, y down from the list's top edge).
class GridLayoutHelper : public Component {
public:
    struct MoveStruct {
        Vec2 srcPos, dstPos;
        Ref<RectTransform> node;  // the key, as a handle that knows when it is gone
    };
    Vec2 StartPosition;
    Vec2 CellSize;
    Vec2 Spacing;
    // Canvas units a moving node covers per second.
    float GlideSpeed = 2400;
    std::map<RectTransform*, MoveStruct> dic;

    // Records (or replaces) the move of `item` towards the anchored position `dst`; an item that was
    // not moving yet is first placed at `src`.
    void MoveItem(RectTransform& item, Vec2 src, Vec2 dst);
    bool moving() const { return !dic.empty(); }

    void Update() override;
    // Hidden mid-glide, every node is put where it was going: it would stand still halfway otherwise.
    void OnDisable() override;
    static void Register();
};

// The drag side of a node the player can pick up: collects the drop targets it touches during one
// drag and reports them when it is let go.
class DragItem : public Component {
public:
    using EndDrag = std::function<void(DragItem&, const std::vector<Ref<UiDropTarget>>& enter, bool moveOut)>;
    using Dragging = std::function<void(DragItem&, UiDropTarget&)>;
    EndDrag EndDragFunc;
    std::function<void(DragItem&)> BeginDragFunc;
    Dragging DragingFunc;
    std::vector<Ref<UiDropTarget>> EnterList;  // touched during the current drag, in order
    Ref<GameObject> originParent;
    std::any DragItemData;
    bool bMoveOut = false;  // it has left a target since it was made
    bool isDraging = false;

    // Adds the item (and the toolkit's draggable) to `node`, or answers the one it has.
    static DragItem& On(GameObject& node);
    void Awake() override;

private:
    std::vector<Ref<UiDropTarget>> _dropped;
};

// The receiving side: a drop target with a tag ("Slot" for a row, "WeaponSlot" for a weapon place)
// and the row it belongs to.
class DragReciever : public Component {
public:
    std::string tag;
    std::function<void(const std::any&)> DragIn;
    std::any RecieveItemData;
    static DragReciever& On(GameObject& node, std::string tag);
    static DragReciever* Of(UiDropTarget& target);
};

class PrepareArea : public UIAreaBase {
public:
    static constexpr const char* kTemplate = "Battle_Prepare";
    static constexpr const char* kRowTemplate = "Battle_Prepare_SlotRow";
    static constexpr const char* kBagItemTemplate = "Battle_Prepare_BagItem";
    static constexpr int32_t kInvalidRowNotice = 305;

    // Opens the area's template under `canvas` and creates the area on it (hidden).
    static std::unique_ptr<PrepareArea> Open(Transform* canvas);
    ~PrepareArea() override;
    // Makes the area's component types known to templates.
    static void RegisterTypes();

    using Open1 = std::function<void(const std::any&)>;
    Open1 OpenUnLockSlotUI, OpenWeaponAttributeUI, OpenPassiveAttributeUI, OpenBattleShopUI,
        OpenSelectStyleUI;

    // One row of the slot list.
    class Slot : public std::enable_shared_from_this<Slot> {
    public:
        Ref<GameObject> slot;
        GridLayoutHelper* _helper = nullptr;
        Vec2 _startPos;  // anchored position of the row's "Weapon&Slot"
        int _index = 0;
        std::shared_ptr<CharacterWeaponSlot> _slotData;
        Open1 OnClickWeaponAttribute;
        std::function<void(const std::shared_ptr<CharacterWeapon>&)> OnChangeWeapon;
        std::function<void()> RefreshTotalSlot, ChangeSlotPosition;
        std::function<void(Slot&, Slot&)> UpdateSlotUI;

        void Add(Transform& list, std::shared_ptr<CharacterWeaponSlot> data, GridLayoutHelper* helper,
                 int index);
        void Refresh();
        void ChangeWeapon(const std::any& wp);

    private:
        bool _dragSetUp = false;
    };

    std::vector<std::shared_ptr<Slot>> slotList;
    GridLayoutHelper* _helper = nullptr;
    Ref<GameObject> _slotRoot;

    // The weapon test panel is on the screen: only then is the test mode button shown.
    bool testModeAvailable = false;

    // Picking up and putting down by keys and gamepad.
    std::unique_ptr<PrepareCarry> carry;

    void Refresh() override;
    void OnUpdate() override;
    void Show(const std::any& o = {}) override;

    // The start button: notice 305 while the row cannot fight, else the next wave starts.
    void PressStart();
    // Row exchange of a drag (row `a` dragged over row `b`).
    void ExchangeRows(Slot& a, Slot& b);

    // Paths below the root.
    static constexpr const char* kAutoSet = "Scroll/Content/BtnAutoSet";
    static constexpr const char* kAutoSetButton = "Scroll/Content/BtnAutoSet/Btn";
    static constexpr const char* kTestModeButton = "TestModeBtn";
    static constexpr const char* kMaster = "Scroll/Content/Master";
    static constexpr const char* kMasterButton = "Scroll/Content/Master/Btn";
    static constexpr const char* kShopButton = "ShopBtn";
    static constexpr const char* kStartButton = "BottomArea/StartBtn/Btn_Standard";
    static constexpr const char* kLights = "Scroll/Content/WeaponSlot/SlotAreaTitle/LightList";
    static constexpr const char* kSlotList = "Scroll/Content/WeaponSlot/SlotList";
    static constexpr const char* kListBg = "Scroll/Content/WeaponSlot/ListBg";
    static constexpr const char* kContent = "Scroll/Content";
    static constexpr const char* kPassives = "Scroll/Content/AttributeWindow/Passive/List";
    static constexpr const char* kBag = "BottomArea/WeaponBag/List";

protected:
    void Init() override;

private:
    void BindButtons();
    void RefreshTotalSlot();
    void RefreshPassives();
    void RefreshBag();
    void RefreshHeight();
    GameObject* Find(const char* path) const;
    bool _buttonsBound = false;
    // The buttons' handlers outlive nothing: they check this token first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace cb
