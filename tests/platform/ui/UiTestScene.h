// A canvas on a 540 × 960 screen (0.5 px per canvas unit) with the real input system and UI system
// wired as in the game, and helpers to lay out boxes in canvas units and to send pointer and key
// events through the input queue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"

namespace cb::uitest {

// Raycast targets in these scenes are plain images (a flat colour, no sprite).
using Target = UiImage;

class UiScene : public ::testing::Test {
protected:
    UiScene() {
        RegisterUiComponentTypes();
        input.Attach(engine);
        ui.Attach(nullptr, &input);
        GameObject* root = engine.world.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->SetScreenSize({540, 960});
    }

    // A node whose rectangle is `r` (canvas units) relative to its parent's bottom-left corner.
    GameObject* Box(const std::string& name, GameObject* parent, UiRect r, bool target = true) {
        GameObject* go =
            engine.world.CreateObject(name, &(parent ? parent : &canvas->gameObject())->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        if (target) go->AddComponent<Target>();
        return go;
    }

    static Vec2 Px(Vec2 canvasPoint) { return {canvasPoint.x * 0.5f, 960 - canvasPoint.y * 0.5f}; }

    // Pushes the event into the input queue and lets input handle it (UI first, then the world).
    void Send(InputEvent e) {
        input.queue().Push(std::move(e));
        input.Poll();
    }
    void Down(Vec2 canvasPoint, int64_t id = 0, PointerKind kind = PointerKind::Mouse) {
        const Vec2 p = Px(canvasPoint);
        Send(InputEvent::Pointer(InputEventType::PointerDown, id, p.x, p.y, kind));
    }
    void MoveTo(Vec2 canvasPoint, int64_t id = 0, PointerKind kind = PointerKind::Mouse) {
        const Vec2 p = Px(canvasPoint);
        Send(InputEvent::Pointer(InputEventType::PointerMove, id, p.x, p.y, kind));
    }
    void Up(Vec2 canvasPoint, int64_t id = 0, PointerKind kind = PointerKind::Mouse) {
        const Vec2 p = Px(canvasPoint);
        Send(InputEvent::Pointer(InputEventType::PointerUp, id, p.x, p.y, kind));
    }
    void Tap(Vec2 canvasPoint) {
        Down(canvasPoint);
        Up(canvasPoint);
    }
    void Key(const std::string& key) {
        Send(InputEvent::Key(InputEventType::KeyDown, key));
        Send(InputEvent::Key(InputEventType::KeyUp, key));
    }
    void Pad(const std::string& button) {
        Send(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, button));
        Send(InputEvent::GamepadButton(InputEventType::GamepadButtonUp, 0, button));
    }
    std::string HitName(Vec2 canvasPoint) {
        ui.Layout();
        UiRaycastHit hit = UiEventRouter::Raycast(Px(canvasPoint));
        return hit ? hit.node->name : "(none)";
    }

    Engine engine;
    InputSystem input;
    UiSystem ui{engine};
    Canvas* canvas = nullptr;
};

}  // namespace cb::uitest
