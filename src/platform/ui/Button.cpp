#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

std::vector<Button*>& LiveButtons() {
    static std::vector<Button*> live;
    return live;
}

}  // namespace

void Button::Register() {
    ComponentRegistry::Instance()
        .Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("isBack", &Button::isBack)
        .Field("navigable", &Button::navigable)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("pressedSprite", &Button::pressedSprite)
        .Field("disabledSprite", &Button::disabledSprite);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    ++_pressCount;
    onClick.Invoke();
    return true;
}

Button::Look Button::look() const {
    if (!IsInteractable()) return Look::Disabled;
    return pressed() ? Look::Pressed : Look::Normal;
}

void Button::RefreshLook() {}

void Button::OnPointerDown(const PointerEventData&) {
    ++_pressedBy;
    RefreshLook();
}

void Button::OnPointerUp(const PointerEventData&) {
    if (_pressedBy > 0) --_pressedBy;
    RefreshLook();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Awake() {
    UiElement::Awake();
}

void Button::OnEnable() {
    LiveButtons().push_back(this);
    RefreshLook();
}

void Button::OnDisable() {
    auto& live = LiveButtons();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    _pressedBy = 0;
    RefreshLook();
}

Button::~Button() {
    auto& live = LiveButtons();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<Button*>& Button::Live() {
    return LiveButtons();
}

}  // namespace cb
