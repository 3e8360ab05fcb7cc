// The battle's attribute windows: one weapon or passive explained with the hero's own state — its
// attributes in the weapon's values, its level and the upgrade entries it has taken. Opened from the
// shop cards' icons and from the preparation area (a slot's weapon, a bag weapon, a passive) with a
// text "<id>,<entryId>" (the entry part is not used); the backdrop, the close button, Escape and
// gamepad B hide them again, and so does the start of a wave or the end of the battle.
//
// Made by the battle screen from the templates "Battle_WeaponAttribute" and
// "Battle_PassiveAttribute" over the canvas (AttachAttributeWindows).
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/HeroGameEvents.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class Battle_Main;

// The id part of "<id>,<entryId>" (or of a bare id), as text or number; none when it is not one.
std::optional<int64_t> AttributeWindowId(const std::any& o);

class AttributeWindowArea : public UIAreaBase {
public:
    // Hides the window.
    void PressClose();
    // The window is on screen.
    bool isShown() const;

protected:
    void Init() override;
    // Shows the root above everything else on the canvas (the close button taking the focus from
    // the keys).
    void ShowOnTop(const std::any& o);

private:
    EventListener<HeroGameEvents> _events;
    Ref<Button> _focusBefore;  // had the focus when the window opened
};

class WeaponAttributeUI : public AttributeWindowArea {
public:
    static constexpr const char* kTemplate = "Battle_WeaponAttribute";
    // o: "<weapon id>,<entry id>". An unknown weapon leaves the window as it was.
    void Show(const std::any& o = {}) override;
    // The weapon shown last.
    int64_t shownId = 0;
};

class PassiveAttributeUI : public AttributeWindowArea {
public:
    static constexpr const char* kTemplate = "Battle_PassiveAttribute";
    // o: "<passive id>,<entry id>". An unknown passive leaves the window as it was.
    void Show(const std::any& o = {}) override;
    int64_t shownId = 0;
};

// Makes both windows over the canvas (hidden) and lets the shop cards and the preparation area
// open them.
void AttachAttributeWindows(Battle_Main& screen);

}  // namespace cb
