/*
 * Builds the wave break's preparation screen from the hero's weapon store and the battle shop:
 * slot rows, bag, passives and power lights. PrepareArea::Refresh throws rows and bag items away
 * and makes them anew, while a single row redraws itself when its slot raises OnDataChanged. Drags
 * pass from the platform's drag events through DragItem to callbacks set per row or item, which
 * recognise what was hit by the DragReciever's tag and then change the slot data. Slot data can
 * outlive the rows, so its hooks are cleared before the rows are dropped.
 */
#include "ui/battle/PrepareArea.h"

#include "ui/battle/PrepareCarry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponAddition.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "record/GameRecord.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;

// The button on `node` calls `action` (after the decide sound); listeners set before are dropped.
void OnPress(GameObject* node, std::function<void()> action) {
    Button* b = node ? node->GetComponent<Button>() : nullptr;
    if (!b) return;
    // The same buttons are bound again on later redraws; without this one tap would run the action
    // several times.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([action = std::move(action)] {
        PlayDecide();
        action();
    });
}

// Two decimals, trailing zeros and a trailing point dropped: 1.50 → "1.5", 2.00 → "2".
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // The point stops the stripping, so 10.00 becomes "10" and not "1". Text without a point, such
    // as "inf", is left as it is.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// Null outside a battle or before the hero exists. Looked up afresh on each use instead of being
// kept, so callers must test it, as they must test Store.
HeroCharacter* Hero() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    return level ? level->_character.Get() : nullptr;
}

HeroWeaponStore* Store() {
    HeroCharacter* hero = Hero();
    return hero ? hero->weapons.Get() : nullptr;
}

// Drops every child of `list`; they stop taking part (drop targets, layout) at once.
void ClearChildren(Transform& list) {
    // Collected first, because destroying a child while walking the list could change the list.
    std::vector<GameObject*> old;
    for (Transform* c : list.children()) old.push_back(&c->gameObject());
    for (GameObject* o : old) {
        o->SetActive(false);
        Destroy(o);
    }
}

// Gives the text id of a slot's error message. 0 means there is nothing to report, and the row
// then hides its error sign.
int32_t ErrorText(WeaponSlotState s) {
    switch (s) {
        case WeaponSlotState::ERROR_NOT_ENOUGH_SLOT:
            return 312;
        case WeaponSlotState::ERROR_NOT_ENOUGH_TOTAL_SLOT:
            return 311;
        case WeaponSlotState::ERROR_PRE_SLOT_INVALID:
            return 313;
        case WeaponSlotState::ERROR_NONE_EQUIP:
            return 314;
        case WeaponSlotState::ERROR_PRE_CAN_NOT_HANG_UP:
            return 315;
        default:
            return 0;
    }
}

// A light of a light list: a small coloured square.
void AddLight(Transform& list, SlotLightState state) {
    GameObject* light = CreateObject("Light", &list);
    light->AddComponent<RectTransform>();
    light->AddComponent<UiImage>()->color = Util::GetSlotColor(state);
}

}  // namespace

// --- GridLayoutHelper ---------------------------------------------------------------------------

void GridLayoutHelper::MoveItem(RectTransform& item, Vec2 src, Vec2 dst) {
    // src counts only for an item that is not gliding yet. For one already under way just the goal
    // changes, so it carries on from where it is without a jump.
    auto it = dic.find(&item);
    if (it == dic.end()) {
        item.anchoredPosition = src;
        dic[&item] = {src, dst, Ref<RectTransform>(&item)};
    } else {
        it->second.dstPos = dst;
    }
}

void GridLayoutHelper::Update() {
    const float step = GlideSpeed * Time::deltaTime();
    for (auto it = dic.begin(); it != dic.end(); ++it) {
        // The raw key is used here, so an item has to leave dic before its node is destroyed.
        RectTransform* rt = it->first;
        const Vec2 to = it->second.dstPos;
        const Vec2 d = to - rt->anchoredPosition;
        const float len = d.Magnitude();
        // Moves by at most one step: with 30 left and a step of 10, a third of the way is added.
        // The last piece lands exactly on the goal, which also keeps a distance of 0 out of the
        // division.
        rt->anchoredPosition = len <= step ? to : rt->anchoredPosition + d * (step / len);
        if ((rt->anchoredPosition - to).Magnitude() < 0.001f) {
            // Erasing invalidates the iterator the loop would advance, so the pass has to end
            // here.
            dic.erase(it);
            return;  // the rest move on the next frame
        }
    }
}

void GridLayoutHelper::OnDisable() {
    // Ends each glide at its goal, since no further updates would bring it there. The Ref is asked
    // because a node may be gone by now.
    for (auto& [rt, move] : dic)
        if (RectTransform* node = move.node.Get()) node->anchoredPosition = move.dstPos;
    dic.clear();
}

void GridLayoutHelper::Register() {
    ComponentRegistry::Instance()
        .Register<GridLayoutHelper>("GridLayoutHelper")
        .Field("StartPosition", &GridLayoutHelper::StartPosition)
        .Field("CellSize", &GridLayoutHelper::CellSize)
        .Field("Spacing", &GridLayoutHelper::Spacing)
        .Field("GlideSpeed", &GridLayoutHelper::GlideSpeed);
}

// --- DragItem / DragReciever -------------------------------------------------------------------

DragItem& DragItem::On(GameObject& node) {
    // An item that already exists comes back with its callbacks untouched; otherwise the node is
    // made draggable first, as the item listens to its UiDraggable.
    if (auto* d = node.GetComponent<DragItem>()) return *d;
    if (!node.GetComponent<UiDraggable>()) node.AddComponent<UiDraggable>();
    return *node.AddComponent<DragItem>();
}

void DragItem::Awake() {
    UiDraggable* drag = gameObject().GetComponent<UiDraggable>();
    if (!drag) drag = gameObject().AddComponent<UiDraggable>();
    // The listeners capture a Ref instead of this, so an event that arrives after the item is gone
    // does nothing.
    Ref<DragItem> self(this);
    drag->onBeginDrag.AddListener([self] {
        DragItem* me = self.Get();
        if (!me) return;
        // The node has been lifted onto the canvas; its home is where it was before.
        me->EnterList.clear();
        me->_dropped.clear();
        me->isDraging = true;
        if (me->BeginDragFunc) me->BeginDragFunc(*me);
    });
    drag->onEnter.AddListener([self](UiDropTarget& t) {
        DragItem* me = self.Get();
        if (!me || !me->isDraging) return;
        Ref<UiDropTarget> r(&t);
        // A target already in the list is skipped, so DragingFunc runs once per entry; after an
        // exit the same target counts again.
        if (std::find(me->EnterList.begin(), me->EnterList.end(), r) != me->EnterList.end()) return;
        me->EnterList.push_back(r);
        if (me->DragingFunc) me->DragingFunc(*me, t);
    });
    drag->onExit.AddListener([self](UiDropTarget& t) {
        DragItem* me = self.Get();
        if (!me || !me->isDraging) return;  // the exits of the release do not count
        me->bMoveOut = true;
        Ref<UiDropTarget> r(&t);
        me->EnterList.erase(std::remove(me->EnterList.begin(), me->EnterList.end(), r), me->EnterList.end());
    });
    drag->onCancelDrag.AddListener([self] {
        if (DragItem* me = self.Get()) {
            // Nothing stays in the drop list after a cancel, so an end event that follows would
            // report no targets and change nothing by a drop.
            me->isDraging = false;
            me->EnterList.clear();
            me->_dropped.clear();
        }
    });
    drag->onDrop.AddListener([self](UiDropTarget& t) {
        if (DragItem* me = self.Get()) {
            // Switched off already at the drop, so that the exits caused by the release are
            // ignored. The targets are just gathered here; onEndDrag hands them over together.
            me->isDraging = false;
            me->_dropped.emplace_back(&t);
        }
    });
    drag->onEndDrag.AddListener([self] {
        DragItem* me = self.Get();
        if (!me) return;
        me->isDraging = false;
        // The targets are taken out and the state is reset before the callback runs, because the
        // callback may change weapons and redraw rows. The local list stays valid throughout.
        const std::vector<Ref<UiDropTarget>> list = std::move(me->_dropped);
        me->_dropped.clear();
        me->EnterList.clear();
        if (me->EndDragFunc) me->EndDragFunc(*me, list, me->bMoveOut);
    });
}

DragReciever& DragReciever::On(GameObject& node, std::string tag) {
    DragReciever* r = node.GetComponent<DragReciever>();
    if (!r) {
        if (!node.GetComponent<UiDropTarget>()) node.AddComponent<UiDropTarget>();
        r = node.AddComponent<DragReciever>();
    }
    // The tag is set on an existing receiver too, while its data and DragIn stay as they were.
    r->tag = std::move(tag);
    return *r;
}

// Null for a drop target that carries no receiver, so callers test the result before they read the
// tag.
DragReciever* DragReciever::Of(UiDropTarget& target) {
    return target.gameObject().GetComponent<DragReciever>();
}

// --- Slot ----------------------------------------------------------------------------------------

void PrepareArea::Slot::Add(Transform& list, std::shared_ptr<CharacterWeaponSlot> data,
                            GridLayoutHelper* helper, int index) {
    // The row must already be owned by a shared_ptr, since weak_from_this is used below, and data
    // must not be null. If the template is missing, the row keeps its data but has no node, and
    // Refresh then does nothing.
    _helper = helper;
    _index = index;
    _slotData = std::move(data);
    GameObject* row = Instantiate(kRowTemplate, &list);
    if (!row) {
        Log::Errorf("The slot row template {} is missing", kRowTemplate);
        return;
    }
    row->name = std::string(kRowTemplate) + std::to_string(index);
    row->transform().SetLocalScale({1, 1, 1});
    if (auto* rt = row->GetComponent<RectTransform>()) {
        const Vec2 start = helper ? helper->StartPosition : Vec2{};
        const float step = helper ? helper->Spacing.y + helper->CellSize.y : 0;
        // Rows are placed downwards by index and keep the template's x. With a start y of -10, a
        // cell height of 100 and a spacing of 5, row 2 lies at -10 - 105 * 2 = -220.
        rt->anchoredPosition = {rt->anchoredPosition.x, start.y - step * static_cast<float>(index)};
    }
    slot = Ref<GameObject>(row);
    // The contents' resting place inside the row; ExchangeRows lets them glide back to it.
    if (GameObject* ws = Below(row, "Weapon&Slot"))
        if (auto* rt = ws->GetComponent<RectTransform>()) _startPos = rt->anchoredPosition;
    std::weak_ptr<CharacterWeaponSlot> weak = _slotData;
    OnChangeWeapon = [weak](const std::shared_ptr<CharacterWeapon>& wp) {
        if (auto s = weak.lock()) s->ChangeWeapon(wp);
    };
    // The row owns a share of the slot data, so the hook stored in that data must hold the row
    // weakly, or the two would keep each other alive.
    std::weak_ptr<Slot> me = weak_from_this();
    _slotData->OnDataChanged = [me](CharacterWeaponSlot&) {
        if (auto row = me.lock()) row->Refresh();
    };
    row->SetActive(true);
    Refresh();
}

void PrepareArea::Slot::ChangeWeapon(const std::any& wp) {
    // The any must hold exactly a shared_ptr to a CharacterWeapon. Another type or a null weapon
    // is ignored, so a slot cannot be emptied this way.
    if (const auto* w = std::any_cast<std::shared_ptr<CharacterWeapon>>(&wp))
        if (*w && OnChangeWeapon) OnChangeWeapon(*w);
}

void PrepareArea::Slot::Refresh() {
    // Redraws the whole row from its slot data: texts, lights and icons each time, while the drag
    // handlers are set up once and read the data when they run. Called by Add, by the slot's
    // OnDataChanged and for all rows after a row drag.
    GameObject* row = slot.Get();
    if (!row || !_slotData) return;
    HeroDataManager* dm = HeroDataManager::Instance();
    HeroWeaponStore* store = Store();
    const WeaponSlot& data = _slotData->_data;
    const std::shared_ptr<CharacterWeapon> weapon = _slotData->weapon;

    // Name, description and trigger line.
    SetTextId(Below(row, "TriggerInfo/Txt_SlotName"), static_cast<int32_t>(data.Name));
    SetTextId(Below(row, "TriggerInfo/Txt_Desc"), static_cast<int32_t>(data.Describe));
    {
        // Trigger values are kept in ten-thousandths, so 15000 is shown as 1.5. The store's value
        // is preferred to the configured one.
        const double v2 = store ? store->GetSlotTriggerValue2(_slotData.get()) : data.TriggerValue_2;
        std::string value = Number(v2 / 10000.0);
        std::vector<std::string> parts;
        // Splits at each '_' and keeps empty parts; the <= lets a trailing '_' yield a last empty
        // part. "1_2_30000" gives three parts and adds "/3" to the value, while any other number
        // of parts adds nothing.
        for (size_t at = 0, next; at <= data.TriggerValue_3.size(); at = next + 1) {
            next = data.TriggerValue_3.find('_', at);
            if (next == std::string::npos) next = data.TriggerValue_3.size();
            parts.push_back(data.TriggerValue_3.substr(at, next - at));
        }
        if (parts.size() == 3) value += "/" + Number(std::atof(parts[2].c_str()) / 10000.0);
        const std::string t = dm ? dm->GetCurText(Util::SLOT_TRIGGER_VALUE_TEXT, {value}) : value;
        GameObject* line = Below(row, "TriggerInfo/Txt_Value");
        // An empty slot shows just its trigger value; the time or chance below needs a weapon's
        // launcher.
        if (!weapon || !dm) {
            SetLiteral(line, t);
        } else {
            const Weapon_Launcher* launcher =
                dm->GetWeapon_LauncherData(static_cast<int32_t>(weapon->_data.Launcher));
            const WeaponAddition* add = store ? store->FindAddition(weapon->WeaponID()) : nullptr;
            const double cd = add ? add->cooldown : 0, trig = add ? add->trigger : 0;
            HeroCharacter* hero = Hero();
            const double realCd = hero && hero->attribute ? hero->attribute->RealCoolDown : 0;
            const int64_t type = data.TriggerType;
            // Divides the cooldown below, so 0 or less is replaced by 1.
            const double value2 = v2 > 0 ? v2 / 10000.0 : 1.0;
            // Types 0 and 5 show a time, types 1, 2 and 4 a chance. For another type the line is
            // blank while a weapon is held.
            if (type == 0 || type == 5) {
                const double sec =
                    launcher ? launcher->Weapon_Cooldown / ((realCd + cd) / 10000.0 + 1) / value2 / 1000.0
                             : 0;
                SetLiteral(line, dm->GetCurText(Util::SLOT_TRIGGER_COOLDOWN_TEXT, {Number(sec)}) + " " + t);
            } else if (type == 1 || type == 2 || type == 4) {
                const double rate =
                    launcher ? v2 * (launcher->Weapon_TriggerRate + trig) / 10000.0 / 100.0 : 0;
                SetLiteral(line, dm->GetCurText(Util::SLOT_TRIGGER_CHANCE_TEXT, {Number(rate)}) + " " + t);
            } else {
                SetLiteral(line, "");
            }
        }
    }

    // Drag set-up, once per row object.
    if (!_dragSetUp) {
        _dragSetUp = true;
        // Handlers hold the row weakly: a refresh may drop it while a drag is still being finished.
        std::weak_ptr<Slot> me = weak_from_this();
        if (GameObject* recv = Below(row, "Weapon&Slot/SlotRecver"))
            DragReciever::On(*recv, "Slot").RecieveItemData = me;
        if (GameObject* node = Below(row, "Weapon&Slot/DragNode")) {
            DragItem& item = DragItem::On(*node);
            item.DragItemData = me;
            Transform* home = row->transform().Find("Weapon&Slot");
            item.originParent = home ? Ref<GameObject>(&home->gameObject()) : Ref<GameObject>();
            item.DragingFunc = [me](DragItem& drag, UiDropTarget& target) {
                // Rows trade places while the drag is still going on, as soon as it enters another
                // row's receiver. Targets inside the row's own home are left out, so a row does
                // not trade with itself.
                std::shared_ptr<Slot> self = me.lock();
                DragReciever* r = DragReciever::Of(target);
                GameObject* home = drag.originParent.Get();
                if (!self || !r || r->tag != "Slot" ||
                    (home && target.transform().IsChildOf(&home->transform())))
                    return;
                // any_cast matches the exact type, so row receivers have to store a weak_ptr to
                // Slot; anything else gives null here and no exchange.
                const auto* other = std::any_cast<std::weak_ptr<Slot>>(&r->RecieveItemData);
                std::shared_ptr<Slot> that = other ? other->lock() : nullptr;
                if (that && that != self && self->UpdateSlotUI) self->UpdateSlotUI(*self, *that);
            };
            item.EndDragFunc = [me](DragItem&, const std::vector<Ref<UiDropTarget>>&, bool) {
                // Raised even when the row is gone by now. The redraw of all rows waits for the
                // end of the drag because the trades on the way may have changed what several rows
                // show.
                HeroGameEvents::Trigger(HeroGameEventTypes::HideGuideUI);
                if (auto self = me.lock())
                    if (self->ChangeSlotPosition) self->ChangeSlotPosition();
            };
        }
    }

    // Frame: main or auxiliary.
    GameObject* mainFrame = Below(row, "Weapon&Slot/DragNode/Slot_Main");
    GameObject* auxFrame = Below(row, "Weapon&Slot/DragNode/Slot_Aux");
    SetShown(mainFrame, _slotData->IsMain());
    SetShown(auxFrame, !_slotData->IsMain());
    // The lights, line, plug and type icon below go into the frame that is shown, so it is chosen
    // anew on each redraw.
    GameObject* frame = _slotData->IsMain() ? mainFrame : auxFrame;

    // Lights of the slot's own blocks.
    if (GameObject* lights = Below(frame, "LightList")) {
        ClearChildren(lights->transform());
        const int64_t n = data.SelfSlotBlock + data.HookSlotBlock;
        // One light per block, used ones first. A main slot with 2 own blocks, 1 hook block and a
        // totalUsed of 1 shows USED, SELF, UNUSE; an auxiliary slot shows UNUSE throughout.
        for (int64_t c = 0; c < n; ++c) {
            SlotLightState s = SlotLightState::UNUSE;
            if (c < _slotData->totalUsed && _slotData->IsMain())
                s = SlotLightState::USED;
            else if (c < data.SelfSlotBlock && _slotData->IsMain())
                s = SlotLightState::SELF;
            AddLight(lights->transform(), s);
        }
    }
    SetShown(Below(frame, "Img_Line"), _slotData->IsNormal());
    SetShown(Below(frame, "Img_Plug_Bottom"), data.Hookable == 1);

    // The weapon place.
    GameObject* place = Below(row, "Weapon&Slot/DragNode/Weapon_Equipped");
    GameObject* icon = Below(place, "Drag_Node");
    // Set up once, when the row first holds a weapon. The handler reads the weapon from the slot
    // at the moment of the drop, so it stays right after the weapon changes.
    if (icon && weapon && !icon->GetComponent<DragItem>()) {
        DragItem& item = DragItem::On(*icon);
        std::weak_ptr<CharacterWeaponSlot> held = _slotData;
        item.DragItemData = held;
        item.EndDragFunc = [held](DragItem&, const std::vector<Ref<UiDropTarget>>& list, bool moveOut) {
            std::shared_ptr<CharacterWeaponSlot> data = held.lock();
            if (!data || !data->weapon) return;
            for (const auto& ref : list) {
                UiDropTarget* t = ref.Get();
                DragReciever* r = t ? DragReciever::Of(*t) : nullptr;
                if (r && r->tag == "WeaponSlot") {
                    // The first weapon place hit takes the weapon, and the return skips the
                    // unequip below, which is meant for a drop outside any weapon place.
                    if (r->DragIn) r->DragIn(data->weapon);
                    return;
                }
            }
            if (moveOut) data->UnEquip();
        };
    }
    // The DragItem stays on the icon after the weapon has gone, so an empty slot has its dragging
    // switched off instead.
    if (auto* d = icon ? icon->GetComponent<UiDraggable>() : nullptr) d->draggable = weapon != nullptr;
    if (place && !place->GetComponent<DragReciever>()) {
        DragReciever& r = DragReciever::On(*place, "WeaponSlot");
        r.RecieveItemData = weak_from_this();
        std::weak_ptr<CharacterWeaponSlot> held = _slotData;
        // Bag items and other rows' weapons both arrive through this callback. It goes straight to
        // the slot data, whose OnDataChanged then redraws the row.
        r.DragIn = [held](const std::any& wp) {
            const auto* w = std::any_cast<std::shared_ptr<CharacterWeapon>>(&wp);
            if (auto data = held.lock(); data && w && *w) data->ChangeWeapon(*w);
        };
    }
    if (icon) {
        GameObject* img = Below(icon, "Img_Icon");
        SetShown(img, weapon != nullptr);
        SetShown(Below(icon, "Btn_Weapon"), weapon != nullptr);
        if (weapon) {
            SetSprite(img, weapon->_data.Icon);
            SetLiteral(Below(icon, "Img_Icon/Txt_Lv"),
                       store ? store->WeaponLevelString(weapon->WeaponID()) : "");
            // The attribute callback takes its argument as text, so weapon 1001 is passed as
            // "1001,0".
            const std::string arg = std::to_string(weapon->WeaponID()) + ",0";
            OnPress(Below(icon, "Btn_Weapon"), [open = OnClickWeaponAttribute, arg] {
                if (open) open(arg);
            });
        }
    }

    SetSprite(Below(frame, "Img_TypeIcon"), data.Icon);

    // Error sign.
    const int32_t error = ErrorText(_slotData->_state);
    SetShown(Below(row, "Txt_PlugError"), error != 0);
    SetShown(Below(row, "Sign_ErrorBg"), error != 0);
    if (error) SetTextId(Below(row, "Txt_PlugError"), error);

    // A change in one row can alter the total power in use, so the shared lights are redrawn after
    // each row.
    if (RefreshTotalSlot) RefreshTotalSlot();
}

// --- PrepareArea ---------------------------------------------------------------------------------

std::unique_ptr<PrepareArea> PrepareArea::Open(Transform* canvas) {
    // Makes the area from its template below the canvas and leaves it switched off until it is
    // shown. Gives null when the template is missing, so the caller must test the result.
    GameObject* root = Instantiate(kTemplate, canvas);
    if (!root) {
        Log::Errorf("The preparation area template {} is missing", kTemplate);
        return nullptr;
    }
    root->SetActive(false);
    return UIAreaBase::Create<PrepareArea>(root);
}

PrepareArea::~PrepareArea() {
    // The carry works on this area by reference, so it goes first, while the rows and the root are
    // still there. The hooks follow, because the store may keep the slots and call them after the
    // area is gone.
    carry.reset();
    for (auto& s : slotList)
        if (s->_slotData) s->_slotData->OnDataChanged = nullptr;
}

GameObject* PrepareArea::Find(const char* path) const {
    return Below(root.Get(), path);
}

void PrepareArea::Init() {
    GameObject* list = Find(kSlotList);
    _slotRoot = Ref<GameObject>(list);
    // A plain pointer into the list's node, so it is good for as long as that node lives. Without
    // a list it is null and Refresh builds no rows.
    _helper = list ? list->GetComponent<GridLayoutHelper>() : nullptr;
    BindButtons();
    // Made once; a repeated Init keeps the existing carry and whatever it holds.
    if (!carry) carry = std::make_unique<PrepareCarry>(*this);
}

void PrepareArea::Show(const std::any& o) {
    UIAreaBase::Show(o);
}

void PrepareArea::BindButtons() {
    // The buttons' nodes can outlive this object and the handlers capture this directly, so each
    // one that uses the area first checks the weak _alive token.
    OnPress(Find(kAutoSetButton), [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        if (HeroWeaponStore* store = Store()) store->AutoSet();
        // The rows are rebuilt after the store has rearranged the weapons, and also when there is
        // no store.
        Refresh();
    });
    OnPress(Find(kMasterButton), [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        if (OpenSelectStyleUI) OpenSelectStyleUI({});
    });
    OnPress(Find(kShopButton), [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        if (OpenBattleShopUI) OpenBattleShopUI({});
    });
    // Needs nothing from the area, so it has no check of _alive.
    OnPress(Find(kTestModeButton), [] { HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode); });
    OnPress(Find(kStartButton), [this, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.expired()) PressStart();
    });
}

void PrepareArea::PressStart() {
    HeroWeaponStore* store = Store();
    // A missing store counts as a row that cannot fight: the notice opens and no event is raised.
    if (!store || !store->CanBattle()) {
        if (HeroUIManager* ui = HeroUIManager::Instance())
            ui->OpenNoticeBar(kInvalidRowNotice, ui->canvasRoot());
        return;
    }
    // The guide is told to hide before the next wave is asked for. The area raises events only;
    // their listeners start the wave.
    HeroGameEvents::Trigger(HeroGameEventTypes::HideGuideUI);
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
}

void PrepareArea::OnUpdate() {
    GameObject* r = root.Get();
    // Comes before the visibility test, so the carry is also updated while the area is hidden.
    if (carry) carry->Update();
    if (!r || !r->activeInHierarchy()) return;
    HeroBattleShop* shop = HeroBattleShop::Instance();
    // Asked each frame, so the button follows CanSetStyle without needing an event for it.
    SetShown(Find(kAutoSet), shop && shop->Styles().CanSetStyle);
}

void PrepareArea::ExchangeRows(Slot& a, Slot& b) {
    GameObject* ra = a.slot.Get();
    GameObject* rb = b.slot.Get();
    // Everything is checked before the first change, so the nodes and the slot data are not left
    // half exchanged.
    if (!ra || !rb || !a._slotData || !b._slotData) return;
    auto* ta = ra->GetComponent<RectTransform>();
    auto* tb = rb->GetComponent<RectTransform>();
    if (!ta || !tb) return;
    const Vec2 pa = ta->anchoredPosition, pb = tb->anchoredPosition;
    ta->anchoredPosition = pb;
    tb->anchoredPosition = pa;
    // The other row's contents glide from where they were drawn to their place in the new row spot.
    if (GameObject* ws = Below(rb, "Weapon&Slot"))
        if (auto* rt = ws->GetComponent<RectTransform>()) {
            // Offsets the contents by the row's own move, so they start where they were drawn.
            // With a at 0 and b at -100, row b goes to 0 and its resting contents start at -100,
            // then glide back to _startPos.
            const Vec2 from = rt->anchoredPosition + (pb - pa);
            if (_helper)
                _helper->MoveItem(*rt, from, b._startPos);
            else
                rt->anchoredPosition = b._startPos;
        }
    // slotList is not reordered here, so until the next full Refresh a row's place is told by
    // _index and its position, not by its position in slotList.
    std::swap(a._index, b._index);
    // Comes last, when nodes and indexes already agree, and passes the dragged slot first and the
    // one it met second.
    if (a._slotData->ChangeSlotPositon) a._slotData->ChangeSlotPositon(*a._slotData, *b._slotData);
}

void PrepareArea::Refresh() {
    GameObject* r = root.Get();
    if (!r) return;
    // The first Refresh binds the buttons again even after Init; OnPress replaces the old
    // listeners, so a tap still runs one action.
    if (!_buttonsBound) {
        _buttonsBound = true;
        BindButtons();
    }
    // What is carried by keys goes back first: the rows are made anew.
    if (carry) carry->Cancel();
    HeroWeaponStore* store = Store();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    // The style choice is offered only while no style is taken (styleId 0), once the EQUIP guide
    // is completed and when a callback to open it is set.
    SetShown(Find(kMaster), static_cast<bool>(OpenSelectStyleUI) && record && record->styleId == 0 &&
                                record->QueryGuideComplated(GuideEnum::EQUIP));
    SetShown(Find(kShopButton), static_cast<bool>(OpenBattleShopUI));
    // The test mode button only where the screen has the weapon test panel.
    SetShown(Find(kTestModeButton), testModeAvailable);

    // Slot rows.
    for (auto& s : slotList)
        if (s->_slotData) s->_slotData->OnDataChanged = nullptr;
    slotList.clear();
    if (GameObject* list = _slotRoot.Get()) {
        // The glides are keyed by node pointers, and those nodes are destroyed on the next line.
        if (_helper) _helper->dic.clear();
        ClearChildren(list->transform());
        if (store) {
            for (size_t i = 0; i < store->slots.size(); ++i) {
                // The callbacks must be set before Add, because Add draws the row at once: that
                // copies OnClickWeaponAttribute into the weapon button and calls RefreshTotalSlot.
                auto s = std::make_shared<Slot>();
                s->OnClickWeaponAttribute = [this](const std::any& o) {
                    if (OpenWeaponAttributeUI) OpenWeaponAttributeUI(o);
                };
                s->RefreshTotalSlot = [this] { RefreshTotalSlot(); };
                s->ChangeSlotPosition = [this] {
                    // All rows are redrawn, not just the two that traded places.
                    for (auto& row : slotList) row->Refresh();
                };
                s->UpdateSlotUI = [this](Slot& a, Slot& b) { ExchangeRows(a, b); };
                slotList.push_back(s);
                s->Add(list->transform(), store->slots[i], _helper, static_cast<int>(i));
                // The row's grip picks it up to be carried by keys.
                if (GameObject* row = s->slot.Get()) {
                    Button* grip = ComponentBelow<Button>(row, PrepareCarry::kRowGrip);
                    if (grip) {
                        grip->onClick.RemoveAllListeners();
                        // The grip is held by Ref because a rebuild destroys it, and the carry is
                        // looked up at the press because the area may have dropped it.
                        grip->onClick.AddListener(
                            [this, alive = std::weak_ptr<bool>(_alive), ref = Ref<Button>(grip)] {
                                if (!alive.expired() && carry && ref) carry->PickUp(*ref.Get());
                            });
                    }
                }
            }
        }
    }
    // Drawn here as well because without any rows nothing has drawn the lights yet. The height
    // comes last, as it depends on the number of rows.
    RefreshTotalSlot();
    RefreshPassives();
    RefreshBag();
    RefreshHeight();
}

void PrepareArea::RefreshTotalSlot() {
    GameObject* lights = Find(kLights);
    if (!lights) return;
    ClearChildren(lights->transform());
    HeroCharacter* hero = Hero();
    HeroDataManager* dm = HeroDataManager::Instance();
    const Player* player = hero && dm ? dm->GetPlayerBaseData(hero->RoleID) : nullptr;
    HeroWeaponStore* store = Store();
    // Shows one light per unit of the player's MaxWeaponSlot, used ones first: 4 used of 6 gives
    // four USED and two TOTAL_UNUSE. Use beyond the maximum just lights them all, and without a
    // hero there are none.
    const int64_t used = store ? store->TotalUsedPower() : 0;
    const int64_t max = player ? player->MaxWeaponSlot : 0;
    for (int64_t i = 0; i < max; ++i)
        AddLight(lights->transform(), i < used ? SlotLightState::USED : SlotLightState::TOTAL_UNUSE);
}

void PrepareArea::RefreshPassives() {
    GameObject* list = Find(kPassives);
    if (!list) return;
    HeroCharacter* hero = Hero();
    HeroDataManager* dm = HeroDataManager::Instance();
    std::vector<std::pair<int32_t, int32_t>> held;  // passive id, distinct upgrades
    if (hero)
        for (const auto& [pid, entries] : hero->GetPassiveList())
            held.emplace_back(pid, static_cast<int32_t>(entries.size()));
    // The places are the list's own children and are not made here: passive i goes into child i,
    // spare places show as empty, and passives beyond the last place are not shown.
    size_t i = 0;
    for (Transform* place : list->transform().children()) {
        GameObject* p = &place->gameObject();
        GameObject* none = Below(p, "Passive_None");
        GameObject* equipped = Below(p, "Passive_Equipped");
        GameObject* btn = Below(p, "Btn");
        SetShown(none, i >= held.size());
        SetShown(equipped, i < held.size());
        SetShown(btn, i < held.size());
        if (i < held.size()) {
            const auto [pid, upgrades] = held[i];
            const Passive* row = dm ? dm->GetPassiveData(pid) : nullptr;
            SetSprite(Below(equipped, "Img_Icon"), row ? row->Icon : "");
            GameObject* lv = Below(equipped, "Img_Icon/Txt_Lv");
            // The level mark counts distinct upgrades, "+2" for two of them, and is hidden at 0.
            SetShown(lv, upgrades > 0);
            if (upgrades > 0) SetLiteral(lv, "+" + std::to_string(upgrades));
            const std::string arg = std::to_string(pid) + ",0";
            OnPress(btn, [this, alive = std::weak_ptr<bool>(_alive), arg] {
                if (alive.expired()) return;
                if (OpenPassiveAttributeUI) OpenPassiveAttributeUI(arg);
            });
        }
        ++i;
    }
}

void PrepareArea::RefreshBag() {
    GameObject* list = Find(kBag);
    if (!list) return;
    // Cleared before the shop is looked up, so without a shop the bag is shown empty and not with
    // stale items.
    ClearChildren(list->transform());
    HeroBattleShop* shop = HeroBattleShop::Instance();
    HeroWeaponStore* store = Store();
    if (!shop) return;
    int n = 0;
    for (const std::shared_ptr<CharacterWeapon>& wp : shop->weaponBag) {
        // Null entries are skipped without using up a number, so the item names stay consecutive.
        if (!wp) continue;
        GameObject* item = Instantiate(kBagItemTemplate, &list->transform());
        if (!item) {
            Log::Errorf("The bag item template {} is missing", kBagItemTemplate);
            return;
        }
        item->name = std::string(kBagItemTemplate) + std::to_string(n++);
        item->SetActive(true);
        item->transform().SetLocalScale({1, 1, 1});
        SetSprite(Below(item, "Img_Icon"), wp->_data.Icon);
        SetLiteral(Below(item, "Img_Icon/Txt_Lv"), store ? store->WeaponLevelString(wp->WeaponID()) : "");
        const std::string arg = std::to_string(wp->WeaponID()) + ",0";
        OnPress(Below(item, "Btn_Use"), [this, alive = std::weak_ptr<bool>(_alive), arg] {
            if (alive.expired()) return;
            if (OpenWeaponAttributeUI) OpenWeaponAttributeUI(arg);
        });
        DragItem& drag = DragItem::On(*item);
        // Held weakly: a weapon that no longer exists when the drag ends is not equipped, and the
        // item does not keep it alive.
        std::weak_ptr<CharacterWeapon> weak = wp;
        drag.EndDragFunc = [weak](DragItem&, const std::vector<Ref<UiDropTarget>>& list, bool) {
            for (const auto& ref : list) {
                UiDropTarget* t = ref.Get();
                DragReciever* r = t ? DragReciever::Of(*t) : nullptr;
                std::shared_ptr<CharacterWeapon> w = weak.lock();
                // Row receivers tagged "Slot" are passed over here, as a weapon can only go into a
                // weapon place. A drop elsewhere changes nothing.
                if (!r || r->tag != "WeaponSlot" || !w) continue;
                HeroGameEvents::Trigger(HeroGameEventTypes::HideGuideUI);
                // The receiver's callback does the equipping, so the bag need not know which slot
                // lies behind the place.
                if (r->DragIn) r->DragIn(w);
            }
        };
    }
}

void PrepareArea::RefreshHeight() {
    const Const& c = GameConst();
    const int64_t n = static_cast<int64_t>(slotList.size());
    const float row = _helper ? _helper->CellSize.y + _helper->Spacing.y : 0;
    // Rows beyond the configured number make the window taller: with StartAddSlotListHeight 3, a
    // row step of 100 and 5 rows, extra is 200. With 3 rows or fewer it is 0.
    const float extra = static_cast<float>(std::max<int64_t>(0, n - c.StartAddSlotListHeight)) * row;
    if (GameObject* bg = Find(kListBg))
        if (auto* rt = bg->GetComponent<RectTransform>()) {
            const Vec2 min = rt->offsetMin();
            // Set from the base value each time instead of added to the current one, so repeated
            // refreshes do not make it grow. With an extra of 200 the lower edge lies at -232.
            rt->SetOffsetMin({min.x, -(32 + extra)});
        }
    if (GameObject* content = Find(kContent))
        if (auto* rt = content->GetComponent<RectTransform>())
            rt->SetSizeWithCurrentAnchors(1, static_cast<float>(c.PrepareWindowOriginHeight) + extra);
}

// Makes the drag and grid components known to templates. Of the two drag components just the
// receiver's tag can come from template data; the callbacks are set in code.
void PrepareArea::RegisterTypes() {
    GridLayoutHelper::Register();
    ComponentRegistry::Instance().Register<DragItem>("DragItem");
    ComponentRegistry::Instance().Register<DragReciever>("DragReciever").Field("tag", &DragReciever::tag);
}

}  // namespace cb
