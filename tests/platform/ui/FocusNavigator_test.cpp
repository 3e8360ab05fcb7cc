// Keyboard and gamepad focus over a 3 × 3 grid of buttons: arrows, D-pad and the left stick move
// it, Return / Space / gamepad A press the focused button, Escape / gamepad B the back button —
// and an Escape taken by a back button does not also pause the game.
#include "platform/ui/FocusNavigator.h"

#include "UiTestScene.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"

namespace cb {
namespace {

class Focus : public uitest::UiScene {
protected:
    Focus() {
        GameObject* grid = Box("Grid", nullptr, {100, 100, 330, 330}, false);
        auto* layout = grid->AddComponent<GridLayout>();
        layout->cellSize = {100, 100};
        layout->spacing = {10, 10};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const std::string name =
                    std::to_string(col) + std::to_string(row);  // column, row from the top
                GameObject* b = Box(name, grid, {0, 0, 10, 10});
                b->AddComponent<Button>()->onClick.AddListener([this, name] { pressed.push_back(name); });
            }
        GameObject* close = Box("Close", nullptr, {900, 1700, 100, 100});
        back = close->AddComponent<Button>();
        back->isBack = true;
        back->navigable = false;
        back->onClick.AddListener([this] { pressed.push_back("Close"); });
        ui.Layout();
    }
    FocusNavigator& focus() { return ui.router().focus(); }
    std::string Focused() {
        Button* b = focus().focused();
        return b ? b->gameObject().name : "(none)";
    }
    void Stick(GamepadAxis axis, float value) { Send(InputEvent::Axis(0, axis, value)); }

    std::vector<std::string> pressed;
    Button* back = nullptr;
};

TEST_F(Focus, ArrowsMoveToTheNearestButtonInTheirDirection) {
    EXPECT_EQ(Focused(), "(none)");
    struct Step {
        const char* key;
        const char* focused;
    } steps[] = {
        {"Down", "00"},  // the first direction focuses the top-left button
        {"Right", "10"}, {"Down", "11"},  {"Down", "12"}, {"Down", "12"},  // the bottom edge: stays
        {"Left", "02"},  {"Left", "02"},  {"Up", "01"},   {"Right", "11"},
        {"Right", "21"}, {"Right", "21"}, {"Up", "20"},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Focused(), s.focused) << "after " << s.key;
    }
    EXPECT_FALSE(input.IsKeyHeld("Up"));
    Key("Return");
    Key("Space");
    EXPECT_EQ(pressed, (std::vector<std::string>{"20", "20"}));
}

TEST_F(Focus, DpadStickAndGamepadA) {
    Pad("dpright");
    EXPECT_EQ(Focused(), "00");
    Pad("dpdown");
    EXPECT_EQ(Focused(), "01");
    // The stick moves once past the threshold, then repeats after 0.4 s every 0.15 s.
    Stick(GamepadAxis::LeftX, 0.3f);
    EXPECT_EQ(Focused(), "01");
    Stick(GamepadAxis::LeftX, 0.8f);
    EXPECT_EQ(Focused(), "11");
    focus().Tick(0.39f);
    EXPECT_EQ(Focused(), "11");
    focus().Tick(0.02f);
    EXPECT_EQ(Focused(), "21");
    focus().Tick(0.15f);
    EXPECT_EQ(Focused(), "21");  // the right edge
    Stick(GamepadAxis::LeftX, 0);
    Stick(GamepadAxis::LeftY, 0.9f);  // down on the device
    EXPECT_EQ(Focused(), "22");
    Stick(GamepadAxis::LeftY, 0);
    focus().Tick(1);
    EXPECT_EQ(Focused(), "22");
    Pad("a");
    EXPECT_EQ(pressed, (std::vector<std::string>{"22"}));
    EXPECT_EQ(input.LeftStick(), (Vec2{}));  // the world did not steer with it
}

TEST_F(Focus, EscapeAndGamepadBPressTheBackButtonInsteadOfPausing) {
    Key("Escape");
    Pad("b");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Close", "Close"}));
    EXPECT_FALSE(input.pauseRequested());

    // A panel with a tap mask and its own close button over the screen: its back button wins and
    // the buttons beneath can no longer take the focus.
    GameObject* panel = Box("Panel", nullptr, {0, 0, 1080, 1920});
    GameObject* panelClose = Box("PanelClose", panel, {500, 500, 100, 100});
    auto* b = panelClose->AddComponent<Button>();
    b->isBack = true;
    b->onClick.AddListener([this] { pressed.push_back("PanelClose"); });
    Key("Escape");
    EXPECT_EQ(pressed.back(), "PanelClose");
    EXPECT_EQ(FocusNavigator::Focusable().size(), 1u);  // only the panel's own
    panel->SetActive(false);

    // No back button: Escape pauses as before.
    back->interactable = false;
    pressed.clear();
    Key("Escape");
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(input.pauseRequested());
}

TEST_F(Focus, TheWorldKeepsMovementKeysWhileNothingIsFocused) {
    focus().worldWantsMovementKeys = true;
    Send(InputEvent::Key(InputEventType::KeyDown, "Right"));
    EXPECT_TRUE(input.IsKeyHeld("Right"));
    EXPECT_EQ(Focused(), "(none)");
    Send(InputEvent::Key(InputEventType::KeyUp, "Right"));
    EXPECT_FALSE(input.IsKeyHeld("Right"));
    Key("Return");  // nothing focused: the world's
    EXPECT_TRUE(pressed.empty());

    // Once a button is focused the arrows steer the focus.
    focus().SetFocus(ui.engine().world.Find("Canvas/Grid/11")->GetComponent<Button>());
    Send(InputEvent::Key(InputEventType::KeyDown, "Right"));
    EXPECT_FALSE(input.IsKeyHeld("Right"));
    EXPECT_EQ(Focused(), "21");
    Send(InputEvent::Key(InputEventType::KeyUp, "Right"));

    // With focus switched off everything goes to the world.
    focus().focusEnabled = false;
    Send(InputEvent::Key(InputEventType::KeyDown, "Left"));
    EXPECT_TRUE(input.IsKeyHeld("Left"));
    EXPECT_EQ(Focused(), "21");
}

TEST_F(Focus, ADisabledOrHiddenButtonCannotKeepOrTakeTheFocus) {
    Key("Down");
    EXPECT_EQ(Focused(), "00");
    ui.engine().world.Find("Canvas/Grid/10")->GetComponent<Button>()->interactable = false;
    Key("Right");
    EXPECT_EQ(Focused(), "20");  // skips the disabled one
    ui.engine().world.Find("Canvas/Grid/20")->SetActive(false);
    ui.Layout();
    EXPECT_EQ(Focused(), "(none)");
}

TEST_F(Focus, OnlyButtonsInsideTheDirectionsConeCount) {
    // "Far" lies up and to the right of "20" (the grid's top-right button, centre (380, 380)):
    // 320 across, 620 up — inside the cone of Up, outside the cone of Right.
    Box("Far", nullptr, {650, 950, 100, 100})->AddComponent<Button>();
    focus().SetFocus(ui.engine().world.Find("Canvas/Grid/20")->GetComponent<Button>());
    Key("Right");
    EXPECT_EQ(Focused(), "20");
    Key("Up");
    EXPECT_EQ(Focused(), "Far");
    Key("Down");
    EXPECT_EQ(Focused(), "20");  // straight below beats the nearer-sideways "10"
}

TEST_F(Focus, TheFocusedButtonIsOutlined) {
    std::string error;
    auto out = SdlRenderer::CreateOffscreen({540, 960}, &error);
    ASSERT_TRUE(out) << error;
    auto draw = [&] {
        out->BeginFrame(Color::Black());
        ui.Layout();
        ui.Draw(*out);
        return *out->ReadPixels();
    };
    // Button "00" spans pixels x 50…100, y 745…795 (white images); "10" starts at x = 105.
    auto yellow = [](Rgba p) { return p.r > 200 && p.g > 150 && p.b < 120; };
    Image before = draw();
    EXPECT_FALSE(yellow(before.At(50, 770)));
    Key("Down");
    Image after = draw();
    EXPECT_TRUE(yellow(after.At(50, 770)));
    EXPECT_TRUE(yellow(after.At(75, 745)));
    EXPECT_FALSE(yellow(after.At(75, 770)));   // inside: the image as it was
    EXPECT_FALSE(yellow(after.At(105, 770)));  // the next button
    Key("Right");
    Image moved = draw();
    EXPECT_FALSE(yellow(moved.At(50, 770)));
    EXPECT_TRUE(yellow(moved.At(105, 770)));
}

}  // namespace
}  // namespace cb
