#include "platform/ui/UiEventRouter.h"

#include <algorithm>
#include <typeinfo>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiSystem.h"

namespace cb {

namespace {

// What one node's components say about raycasts through it.
struct NodeRaycast {
    bool skipSubtree = false;  // a group letting raycasts through, or a point outside its mask
    bool nestedCanvas = false;
    bool target = false;  // one of its elements is hit
};

// What a component is to the raycast. Found once per component type: the walk meets every
// component of every node, and a type comparison is much cheaper than a dynamic_cast.
enum class Kind : uint8_t { Other, Element, Group, Mask, Canvas };

struct KnownKind {
    const std::type_info* type;
    Kind kind;
};
// The component types met so far (a handful: layout, images, texts, buttons, groups, masks …).
std::vector<KnownKind> s_known;
const std::type_info* s_lastType = nullptr;  // nodes repeat the same few types: try the last first
Kind s_lastKind = Kind::Other;

Kind KindOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    if (type == s_lastType) return s_lastKind;
    Kind kind = Kind::Other;
    bool found = false;
    for (const KnownKind& k : s_known)
        if (k.type == type) {
            kind = k.kind;
            found = true;
            break;
        }
    if (!found) {
        if (dynamic_cast<const UiElement*>(&c))
            kind = Kind::Element;
        else if (dynamic_cast<const CanvasGroup*>(&c))
            kind = Kind::Group;
        else if (dynamic_cast<const RectMask*>(&c))
            kind = Kind::Mask;
        else if (dynamic_cast<const Canvas*>(&c))
            kind = Kind::Canvas;
        s_known.push_back({type, kind});
    }
    s_lastType = type;
    s_lastKind = kind;
    return kind;
}

NodeRaycast Inspect(const GameObject& node, Vec2 p) {
    NodeRaycast r;
    for (const auto& c : node.components()) {
        switch (KindOf(*c)) {
            case Kind::Element: {
                const auto* e = static_cast<const UiElement*>(c.get());
                if (!r.target && e->isActiveAndEnabled() && e->IsRaycastTarget() && e->HitsCanvasPoint(p))
                    r.target = true;
                break;
            }
            case Kind::Group:
                // A group that lets raycasts through: nothing below it is hit.
                if (c->enabled() && !static_cast<const CanvasGroup*>(c.get())->blocksRaycasts)
                    return {true, false, false};
                break;
            case Kind::Mask: {
                // A point outside a mask hits nothing the mask clips.
                const RectTransform* rt = RectTransform::Of(node);
                if (c->enabled() && rt && !rt->ContainsCanvasPoint(p)) return {true, false, false};
                break;
            }
            case Kind::Canvas:
                r.nestedCanvas = true;
                break;
            case Kind::Other:
                break;
        }
    }
    return r;
}

// The top-most hit in `node`'s subtree: children above their parent, later siblings above earlier.
GameObject* HitInSubtree(GameObject& node, Vec2 p, bool isRoot) {
    if (!node.activeInHierarchy()) return nullptr;
    NodeRaycast r = Inspect(node, p);
    if (r.skipSubtree || (r.nestedCanvas && !isRoot)) return nullptr;
    const auto& kids = node.transform().children();
    for (size_t i = kids.size(); i-- > 0;)
        if (GameObject* hit = HitInSubtree(kids[i]->gameObject(), p, false)) return hit;
    return r.target ? &node : nullptr;
}

template <typename H>
bool HasHandler(const GameObject& node) {
    for (const auto& c : node.components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The hit node or its nearest parent with an enabled handler of kind H.
template <typename H>
GameObject* HandlerNode(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (HasHandler<H>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Every enabled handler of kind H on `node` hears the event. Handlers may change the tree (close a
// panel, destroy the node): each one is looked up alive before it is called.
template <typename H, typename F>
void Send(GameObject* node, F&& call) {
    if (!node) return;
    std::vector<Ref<Component>> targets;
    for (const auto& c : node->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (const Ref<Component>& r : targets)
        if (Component* c = r.Get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
}

}  // namespace

UiEventRouter::UiEventRouter(UiSystem& ui) : _ui(ui), _focus(std::make_unique<FocusNavigator>()) {
    // The stick repeats focus moves while it is held, between its events.
    _hook = _ui.engine().AddStageHook(FrameStage::Input, [this] { _focus->Tick(Time::unscaledDeltaTime()); });
}

UiEventRouter::~UiEventRouter() {
    _ui.engine().RemoveStageHook(_hook);
}

UiRaycastHit UiEventRouter::Raycast(Vec2 screenPixel) {
    const std::vector<Canvas*> canvases = Canvas::Sorted();
    for (size_t i = canvases.size(); i-- > 0;) {
        Canvas* canvas = canvases[i];
        const Vec2 p = canvas->ScreenToCanvas(screenPixel);
        if (GameObject* node = HitInSubtree(canvas->gameObject(), p, true)) return {node, canvas, p};
    }
    return {};
}

UiEventRouter::Pointer* UiEventRouter::Find(int64_t id) {
    for (Pointer& p : _pointers)
        if (p.id == id) return &p;
    return nullptr;
}

PointerEventData UiEventRouter::DataOf(const Pointer& p) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.kind = p.kind;
    d.screenPosition = p.screen;
    d.position = p.lastPosition;
    d.pressPosition = p.pressPosition;
    d.canvas = p.canvas.Get();
    d.hit = p.hit.Get();
    d.pressNode = p.press.Get();
    d.dragging = p.dragging;
    return d;
}

bool UiEventRouter::Handle(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::PointerDown:
            return Down(e);
        case InputEventType::PointerMove:
            return Move(e);
        case InputEventType::PointerUp:
            return Up(e);
        case InputEventType::FocusLost:
            ReleaseAll();
            _focus->Handle(e);
            return false;
        default:
            return _focus->Handle(e);
    }
}

bool UiEventRouter::Down(const InputEvent& e) {
    // Only the left mouse button presses; the others fall through to whatever is under them.
    if (e.pointerKind == PointerKind::Mouse && e.button != 1) return false;
    if (Pointer* old = Find(e.pointerId)) Release(*old, false, nullptr);  // its release never came
    const Vec2 screen{e.x, e.y};
    const UiRaycastHit hit = Raycast(screen);
    if (!hit) return false;

    _pointers.push_back({});
    const size_t index = _pointers.size() - 1;
    {
        Pointer& p = _pointers[index];
        p.id = e.pointerId;
        p.kind = e.pointerKind;
        p.canvas = hit.canvas;
        p.hit = hit.node;
        p.pressPosition = p.lastPosition = hit.canvasPoint;
        p.screen = screen;
        p.press = HandlerNode<IPointerDownHandler>(hit.node);
        p.click = HandlerNode<IPointerClickHandler>(hit.node);
        p.drag = HandlerNode<IDragHandler>(hit.node);
    }
    // Copies: a handler may press another pointer's state vector through re-entry.
    const PointerEventData data = DataOf(_pointers[index]);
    GameObject* drag = _pointers[index].drag.Get();
    GameObject* press = _pointers[index].press.Get();
    Send<IInitializeDragHandler>(drag, [&](IInitializeDragHandler& h) { h.OnInitializeDrag(data); });
    Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    return true;
}

bool UiEventRouter::Move(const InputEvent& e) {
    Pointer* p = Find(e.pointerId);
    if (!p) return false;  // hovering, or a pointer the world holds
    Canvas* canvas = p->canvas.Get();
    if (!canvas) {
        ReleaseAll();
        return true;
    }
    p->screen = {e.x, e.y};
    const Vec2 at = canvas->ScreenToCanvas(p->screen);
    const Vec2 delta = at - p->lastPosition;
    p->lastPosition = at;
    const int64_t id = p->id;
    if (!p->dragging && p->drag && Vec2::Distance(at, p->pressPosition) >= dragThreshold) {
        p->dragging = true;
        // The drag takes the pointer from the press (a button inside a scroll view lets go).
        GameObject* press = p->press.Get();
        GameObject* drag = p->drag.Get();
        if (press && press != drag) {
            PointerEventData up = DataOf(*p);
            p->press = nullptr;
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
            if (!(p = Find(id))) return true;
        }
        PointerEventData begin = DataOf(*p);
        begin.delta = delta;
        Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
        if (!(p = Find(id))) return true;
    }
    if (p->dragging) {
        PointerEventData data = DataOf(*p);
        data.delta = delta;
        Send<IDragHandler>(p->drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
    }
    return true;
}

bool UiEventRouter::Up(const InputEvent& e) {
    if (e.pointerKind == PointerKind::Mouse && e.button != 1) return Find(e.pointerId) != nullptr;
    Pointer* p = Find(e.pointerId);
    if (!p) return false;
    p->screen = {e.x, e.y};
    if (Canvas* canvas = p->canvas.Get()) p->lastPosition = canvas->ScreenToCanvas(p->screen);
    const UiRaycastHit hit = Raycast(p->screen);
    Release(*p, true, &hit);
    return true;
}

void UiEventRouter::Release(Pointer& pointer, bool allowClick, const UiRaycastHit* upHit) {
    // Off the list first, so that whatever the handlers do the pointer is gone exactly once.
    Pointer p = pointer;
    _pointers.erase(
        std::find_if(_pointers.begin(), _pointers.end(), [&](const Pointer& q) { return q.id == p.id; }));
    const PointerEventData data = DataOf(p);
    Send<IPointerUpHandler>(p.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (p.dragging)
        Send<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    else if (allowClick && upHit && p.click &&
             HandlerNode<IPointerClickHandler>(upHit->node) == p.click.Get())
        Send<IPointerClickHandler>(p.click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

void UiEventRouter::ReleaseAll() {
    while (!_pointers.empty()) Release(_pointers.front(), false, nullptr);
}

}  // namespace cb
