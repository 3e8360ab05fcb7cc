/*
 * Keeps a button's state, its image and its listeners in step. Pointer down and up only move a
 * counter and repaint; a click goes to Press(), which checks IsInteractable() and then runs
 * onClick. RefreshLook() builds the image's colour and sprite from a remembered base look, so it
 * can run any number of times without tinting twice. Enabling and disabling maintain the list
 * behind Live().
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace cb {

namespace {

// A function-local static is built at first use, so the list does not depend on the initialisation
// order of other statics.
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
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("pressedSprite", &Button::pressedSprite)
        .Field("disabledSprite", &Button::disabledSprite);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // Counted before the listeners run, so one that reads pressCount() finds this press included.
    ++_pressCount;
    onClick.Invoke();
    return true;
}

Button::Look Button::look() const {
    // Disabled wins over pressed: a button switched off while held shows the disabled look.
    if (!IsInteractable()) return Look::Disabled;
    return pressed() ? Look::Pressed : Look::Normal;
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

void Button::RefreshLook() {
    UiImage* image = targetGraphic.Get();
    if (!image) return;
    if (!_captured) {
        _baseColor = image->color;
        _baseSprite = image->sprite;
        _captured = true;
    } else {
        // Changed from outside since the button last wrote them: the image's new own look.
        if (image->color != _writtenColor) _baseColor = image->color;
        if (image->sprite != _writtenSprite) _baseSprite = image->sprite;
    }
    const Look now = look();
    const Color& tint = now == Look::Pressed    ? pressedColor
                        : now == Look::Disabled ? disabledColor
                                                : normalColor;
    const std::string* sprite = &_baseSprite;
    if (now == Look::Pressed && !pressedSprite.empty()) sprite = &pressedSprite;
    if (now == Look::Disabled && !disabledSprite.empty()) sprite = &disabledSprite;
    // Computed from the base, not the image's present colour: a base red of 0.5 under a 0.784 tint
    // stays 0.392, where tinting the image itself would darken it on each call.
    _writtenColor = {_baseColor.r * tint.r, _baseColor.g * tint.g, _baseColor.b * tint.b,
                     _baseColor.a * tint.a};
    _writtenSprite = *sprite;
    image->color = _writtenColor;
    if (image->sprite != _writtenSprite) image->sprite = _writtenSprite;
}

void Button::OnPointerDown(const PointerEventData&) {
    ++_pressedBy;
    RefreshLook();
}

void Button::OnPointerUp(const PointerEventData&) {
    // OnDisable() may have zeroed the count while a pointer was down; the late release must not
    // take it below zero.
    if (_pressedBy > 0) --_pressedBy;
    RefreshLook();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Awake() {
    UiElement::Awake();
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<UiImage>();
}

void Button::Start() {
    // Second try, for an image that was not yet on the node at Awake.
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<UiImage>();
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
    // Repeats the removal in OnDisable() so that no dangling pointer stays listed; it does nothing
    // if the button is already gone.
    auto& live = LiveButtons();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<Button*>& Button::Live() {
    return LiveButtons();
}

}  // namespace cb
