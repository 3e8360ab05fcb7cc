/*
 * Drives the canvases from two hooks that Attach installs: an overlay pass on the render system
 * and the event filter of the input system. The pass takes the output size, lays out and draws;
 * the filter lays out once per frame count and then hands events to the router. Both lambdas hold
 * a bare `this`, so Detach has to remove them before the object goes, which the destructor sees
 * to.
 */
#include "platform/ui/UiSystem.h"

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiRenderer.h"

namespace cb {

namespace {

// Top-down: a node's layout groups arrange its children, then the children are laid out.
void LayoutSubtree(GameObject& node, bool parentFresh) {
    // An inactive node ends the walk for its whole subtree, so nothing below it is refreshed or
    // arranged.
    if (!node.activeInHierarchy()) return;
    bool fresh = parentFresh;
    for (const auto& c : node.components()) {
        if (auto* rt = ComponentCast<RectTransform>(c.get())) {
            // `fresh` tells the children that a rectangle above them was refreshed in this pass. A
            // node without a RectTransform hands on the value it was given.
            rt->Refresh(parentFresh);
            fresh = true;
        } else if (auto* e = ComponentCast<UiElement>(c.get()); e && e->isActiveAndEnabled()) {
            e->ArrangeChildren();
        }
    }
    // Recursing after the component loop matters: rectangles that ArrangeChildren has just moved
    // are refreshed in this same pass.
    for (Transform* child : node.transform().children()) LayoutSubtree(child->gameObject(), fresh);
}

}  // namespace

UiSystem::UiSystem(Engine& engine)
    : _engine(engine),
      _drawing(std::make_unique<UiRenderer>(*this)),
      _router(std::make_unique<UiEventRouter>(*this)),
      _previous(s_current) {
    s_current = this;
}

UiSystem::~UiSystem() {
    Detach();
    if (s_current == this) s_current = _previous;
}

void UiSystem::Attach(RenderSystem* render, InputSystem* input) {
    // Drops the earlier hooks first, so a second Attach never leaves two overlay passes drawing
    // the same canvases.
    Detach();
    _render = render;
    _input = input;
    if (_render) {
        _overlayPass = _render->AddOverlayPass([this](Renderer& out) {
            const PixelSize size = out.OutputSize();
            // Read on each pass, so a resized output is laid out at its new size in the frame that
            // draws it.
            SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
            Layout();
            Draw(out);
        });
    }
    if (_input) {
        _input->eventFilter = [this](const InputEvent& e) {
            // With no render system there is no overlay pass to set the size, so the input
            // system's screen size is used instead.
            if (!_render) SetScreenSize({_input->screenWidth(), _input->screenHeight()});
            return Handle(e);
        };
    }
}

void UiSystem::Detach() {
    // A pass id of 0 means that none is registered.
    if (_render && _overlayPass) _render->RemoveOverlayPass(_overlayPass);
    if (_input) _input->eventFilter = nullptr;
    _overlayPass = 0;
    _render = nullptr;
    _input = nullptr;
}

void UiSystem::SetScreenSize(Vec2 pixels) {
    // Written as negated comparisons so that NaN is refused as well as zero and negative sizes;
    // the last good size then stays, at first 540 × 960.
    if (!(pixels.x > 0) || !(pixels.y > 0)) return;
    _screen = pixels;
}

void UiSystem::Layout() {
    for (Canvas* canvas : Canvas::Sorted()) {
        canvas->SetScreenSize(_screen);
        LayoutSubtree(canvas->gameObject(), false);
    }
}

void UiSystem::Draw(Renderer& out) {
    for (Canvas* canvas : Canvas::Sorted()) _drawing->DrawCanvas(*canvas, out);
    // The focus highlight goes above the canvases and below the inspector, which is drawn last.
    _router->focus().DrawHighlight(out);
    _drawing->DrawOverlay(out);
}

bool UiSystem::Handle(const InputEvent& event) {
    // Comes before the routing and its early return, so the inspector also sees events that the
    // router goes on to take.
    _drawing->Observe(event);
    if (event.type == InputEventType::FocusLost || event.type == InputEventType::FocusGained) {
        _router->Handle(event);
        return false;  // the world releases what it holds too
    }
    // Every event of a frame's input stage routes against one layout; rectangles that handlers
    // move in between are refreshed on demand when they are hit-tested.
    if (_engine.clock.frameCount() != _inputLayoutFrame) {
        // The stored frame number starts at the largest uint64_t, so the very first event lays
        // out. The overlay pass does not update it, so drawing never stands in for the input
        // layout of a later frame.
        Layout();
        _inputLayoutFrame = _engine.clock.frameCount();
    }
    return _router->Handle(event);
}

}  // namespace cb
