// A pressable control. A tap (pointer down and up on the button, with no drag in between), the
// focused button's Return / Space / gamepad A, and Escape / gamepad B for a back button all end in
// Press(), which calls the onClick listeners while the button is interactable.
//
// Looks: the target image (the Image on the button's node unless set) is tinted by normalColor,
// pressedColor or disabledColor (multiplied with the image's own colour) and, when pressedSprite /
// disabledSprite are set, shows that sprite instead of its own while pressed / not interactable.
//
// In templates: { "type": "Button", "interactable": true, "isBack": false, "navigable": true,
//                 "targetGraphic": "@Icon", "pressedColor": [0.78, 0.78, 0.78, 1],
//                 "pressedSprite": "ui/btn_down", "disabledSprite": "ui/btn_grey" }
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class UiImage;

class Button : public UiElement,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    static void Register();

    bool interactable = true;
    // The back / close button of its screen: Escape and gamepad B press the top-most one.
    bool isBack = false;
    // Arrows, D-pad and stick may move the focus onto it.
    bool navigable = true;

    Ref<UiImage> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    std::string pressedSprite;
    std::string disabledSprite;

    UiEvent<> onClick;

    // Calls the listeners when the button is active and interactable; true when it did.
    bool Press();
    // Interactable, active and enabled, and no CanvasGroup above it switched off.
    bool IsInteractable() const;
    // A pointer holds it down now.
    bool pressed() const { return _pressedBy > 0; }
    // How many times Press() called the listeners.
    int pressCount() const { return _pressCount; }

    enum class Look { Normal, Pressed, Disabled };
    Look look() const;
    // Puts the look on the target image (done every frame too, so a changed flag shows at once).
    void RefreshLook();

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { RefreshLook(); }
    ~Button() override;

    // Every enabled button, in the order they were enabled.
    static const std::vector<Button*>& Live();

private:
    int _pressedBy = 0;
    int _pressCount = 0;
    // What the image showed before the button changed it, and what the button wrote last: a colour
    // or sprite set from outside since then becomes the new own look.
    bool _captured = false;
    Color _baseColor, _writtenColor;
    std::string _baseSprite, _writtenSprite;
};

}  // namespace cb
