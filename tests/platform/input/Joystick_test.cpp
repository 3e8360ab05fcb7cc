// The floating joystick and the input system, driven with the same plain event records the window
// pushes, through real engine frames.
#include "platform/input/Joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {
namespace {

// A 540 x 960 window: half a pixel per layout unit.
class JoystickTest : public ::testing::Test {
protected:
    // The joystick belongs to its game object in the engine's world; the fixture only keeps a
    // pointer. The input system is declared after the engine and so is destroyed before it.
    JoystickTest() {
        input.Attach(engine);
        input.SetScreenSize(540, 960);
        stick = engine.world.CreateObject("Floating Joystick")->AddComponent<Joystick>();
    }

    // Pushing only queues an event. Nothing reaches the joystick until the next Frame(), so
    // several pushes in a row arrive within one frame.
    void Push(InputEvent e) { input.queue().Push(std::move(e)); }
    void Down(float x, float y, int64_t id = 0, PointerKind kind = PointerKind::Mouse, int button = 1) {
        Push(InputEvent::Pointer(InputEventType::PointerDown, id, x, y, kind, button));
    }
    void Move(float x, float y, int64_t id = 0) {
        Push(InputEvent::Pointer(InputEventType::PointerMove, id, x, y));
    }
    void Up(float x, float y, int64_t id = 0, PointerKind kind = PointerKind::Mouse, int button = 1) {
        Push(InputEvent::Pointer(InputEventType::PointerUp, id, x, y, kind, button));
    }
    void KeyDown(const char* key, bool repeat = false) {
        Push(InputEvent::Key(InputEventType::KeyDown, key, repeat));
    }
    void KeyUp(const char* key) { Push(InputEvent::Key(InputEventType::KeyUp, key)); }
    void Axis(GamepadAxis axis, float v, int pad = 0) { Push(InputEvent::Axis(pad, axis, v)); }
    // One step of a sixtieth of a second. The attached input system empties the queue during it,
    // so expectations about the joystick belong after this call.
    void Frame() { engine.Frame(1.0 / 60); }

    Engine engine;
    InputSystem input;
    Joystick* stick = nullptr;
};

// The tolerance covers float rounding from the pixel-to-layout division and from scaling to the
// radius.
void ExpectVec(Vec2 actual, Vec2 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_F(JoystickTest, ADragGivesTheHandleOffsetInLayoutUnitsWithYUp) {
    Down(200, 700);
    Frame();
    EXPECT_TRUE(stick->dragging);
    ExpectVec(stick->value, {0, 0}, "no offset yet");
    ExpectVec(stick->centre, {400, 520}, "(200, 960 - 700) / 0.5");
    Move(215, 720);  // 15 px right, 20 px down
    Frame();
    // 15 px / 0.5 is 30 to the right. 20 px / 0.5 is 40, negated because pixel y grows downwards
    // while layout y grows upwards.
    ExpectVec(stick->value, {30, -40});
    ExpectVec(stick->handle, {430, 480});
    // Direction is the value divided by the radius, here the default of 150: 30 / 150 = 0.2.
    ExpectVec(stick->Direction(), {0.2f, -40.0f / 150});
}

TEST_F(JoystickTest, TheHandleIsClampedToTheRadius) {
    stick->radius = 100;
    Down(200, 700);
    Move(500, 700);  // 600 layout units to the right
    Frame();
    ExpectVec(stick->value, {100, 0});
    Move(200 - 90, 700 + 120);  // (-180, -240) layout: length 300, direction kept
    Frame();
    // The offset is measured from where the touch began, not from the clamped handle. Its length
    // of 300 is cut to 100, so both parts shrink to a third: -180 becomes -60 and -240 becomes
    // -80.
    ExpectVec(stick->value, {-60, -80});
    EXPECT_NEAR(stick->value.Magnitude(), 100, 1e-3);
    ExpectVec(stick->Direction(), {-0.6f, -0.8f});
}

// The window is 960 px high, so the upper third ends at 960 / 3 = 320. Row 320 itself already
// belongs to the active area.
TEST_F(JoystickTest, ItStartsOnlyInTheLowerTwoThirdsOfTheScreen) {
    struct Case {
        float y;
        bool starts;
    } cases[] = {{0, false}, {100, false}, {319, false}, {320, true}, {321, true}, {600, true}, {959, true}};
    for (const Case& c : cases) {
        Down(270, c.y);
        Move(290, c.y);
        Frame();
        EXPECT_EQ(stick->dragging, c.starts) << "y = " << c.y;
        // The move of 20 px would give a value of 40, so a nonzero x shows that the touch was
        // really taken and not just flagged as dragging.
        EXPECT_EQ(stick->value.x != 0, c.starts) << "y = " << c.y;
        // Ends the touch so that the next row begins with no pointer held.
        Up(290, c.y);
        Frame();
        EXPECT_FALSE(stick->dragging);
    }
    // A touch that starts above does not take over when it is dragged down into the area.
    Down(270, 100);
    Move(270, 800);
    Frame();
    EXPECT_FALSE(stick->dragging);
    ExpectVec(stick->value, {0, 0});
}

TEST_F(JoystickTest, ReleasingSetsZeroTheSameFrame) {
    Down(200, 700);
    Move(230, 700);
    Frame();
    ExpectVec(stick->value, {60, 0});
    Up(230, 700);
    Frame();
    ExpectVec(stick->value, {0, 0});
    EXPECT_FALSE(stick->dragging);
    // Down, drag and up inside one frame: nothing is left over.
    Down(200, 700);
    Move(260, 700);
    Up(260, 700);
    Frame();
    ExpectVec(stick->value, {0, 0});
    // A new touch sets a new centre.
    Down(100, 900);
    Frame();
    // 100 / 0.5 = 200 and (960 - 900) / 0.5 = 120, with nothing kept from the earlier centre.
    ExpectVec(stick->centre, {200, 120});
}

// The joystick follows the pointer id that started the drag. Both fingers land in the active area,
// so only the order of the two presses decides which one steers.
TEST_F(JoystickTest, OneFingerSteersAndOtherPointersAreIgnored) {
    Down(200, 700, 1, PointerKind::Touch);
    Down(400, 800, 2, PointerKind::Touch);  // a second finger, e.g. pressing a button
    Move(210, 700, 1);
    Move(480, 900, 2);
    Frame();
    ExpectVec(stick->centre, {400, 520});
    // Only finger 1 counts: 10 px / 0.5 = 20. Finger 2 moved 80 px right and 100 px down without
    // effect.
    ExpectVec(stick->value, {20, 0});
    Up(480, 900, 2, PointerKind::Touch);
    Frame();
    EXPECT_TRUE(stick->dragging) << "lifting the other finger keeps the joystick";
    Up(210, 700, 1, PointerKind::Touch);
    Frame();
    EXPECT_FALSE(stick->dragging);

    // The mouse steers with its left button only.
    Down(200, 700, 0, PointerKind::Mouse, 3);
    Frame();
    EXPECT_FALSE(stick->dragging);
}

TEST_F(JoystickTest, AControlUnderThePointerKeepsItsTouch) {
    // The callback gets layout units, not pixels. The press at 500 px is at 1000 and is blocked,
    // while the one at 100 px is at 200 and starts a drag. In pixels, neither would exceed 900.
    stick->blocksPointer = [](Vec2 at) { return at.x > 900; };  // a button at the right edge
    Down(500, 700);
    Frame();
    EXPECT_FALSE(stick->dragging);
    Up(500, 700);
    Down(100, 700);
    Frame();
    EXPECT_TRUE(stick->dragging);
}

// Keys are reduced to a direction before the radius is applied. Opposite keys cancel, so W, S and
// D together leave only D, and W with Up counts once instead of giving twice the radius. With the
// default radius of 150, a diagonal has about 106.07 on each axis.
TEST_F(JoystickTest, KeysGiveFullDeflectionAndDiagonalsAreNormalised) {
    const float r = stick->radius;
    const float d = r / std::sqrt(2.0f);
    struct Case {
        std::vector<const char*> keys;
        Vec2 value;
    } cases[] = {
        {{"W"}, {0, r}},           {{"S"}, {0, -r}},
        {{"A"}, {-r, 0}},          {{"D"}, {r, 0}},
        {{"Up"}, {0, r}},          {{"Left"}, {-r, 0}},
        {{"W", "D"}, {d, d}},      {{"Down", "Left"}, {-d, -d}},
        {{"W", "Right"}, {d, d}},  {{"A", "D"}, {0, 0}},
        {{"W", "S", "D"}, {r, 0}}, {{"Q"}, {0, 0}},
        {{"W", "Up"}, {0, r}},
    };
    for (const Case& c : cases) {
        // All keys of a row go down before the frame, so the joystick sees the combination at once
        // and not one key after another.
        for (const char* k : c.keys) KeyDown(k);
        Frame();
        ExpectVec(stick->value, c.value, c.keys.front());
        for (const char* k : c.keys) KeyUp(k);
        Frame();
        ExpectVec(stick->value, {0, 0}, "released");
    }
    // Holding both keys of a direction and letting one go keeps the push.
    KeyDown("W");
    KeyDown("Up");
    KeyUp("W");
    Frame();
    // W and Up are tracked as separate keys, so releasing W must not clear the push that Up still
    // holds.
    ExpectVec(stick->value, {0, r});
}

// The dead zone applies to the length of the stick vector, and the rest is stretched to the full
// range. With 0.2, a push of 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, so 50 of 100. The pad's y
// grows downwards and is flipped.
TEST_F(JoystickTest, AGamepadStickHasADeadZone) {
    stick->radius = 100;
    stick->deadZone = 0.2f;
    struct Case {
        float x, y;
        Vec2 value;
    } cases[] = {
        {0.1f, 0, {0, 0}},
        {0.2f, 0, {0, 0}},
        {0, -0.15f, {0, 0}},
        {0.6f, 0, {50, 0}},
        {1, 0, {100, 0}},
        {0, 1, {0, -100}},
        {0, -0.6f, {0, 50}},
        {0.6f, 0.8f, {60, -80}},
        {0.12f, 0.16f, {0, 0}} /* 0.2 long in total */,
        {-1, -1, {-70.711f, 70.711f}} /* clamped to full */,
    };
    for (const Case& c : cases) {
        // An axis keeps its last reported value, so both are sent for every row; otherwise the
        // previous row would mix in.
        Axis(GamepadAxis::LeftX, c.x);
        Axis(GamepadAxis::LeftY, c.y);
        Frame();
        ExpectVec(stick->value, c.value, "stick");
    }
    // Other axes do not steer; unplugging the pad lets go.
    Axis(GamepadAxis::LeftX, 0);
    Axis(GamepadAxis::LeftY, 0);
    Axis(GamepadAxis::RightX, 1);
    Axis(GamepadAxis::TriggerLeft, 1);
    Frame();
    ExpectVec(stick->value, {0, 0});
    Axis(GamepadAxis::LeftX, 1, 7);
    Frame();
    ExpectVec(stick->value, {100, 0});
    Push(InputEvent::Of(InputEventType::GamepadRemoved));  // pad 0: pad 7 still steers
    Frame();
    ExpectVec(stick->value, {100, 0});
    InputEvent removed = InputEvent::Of(InputEventType::GamepadRemoved);
    // Removal lets go only of the pad it names, so the id has to match the pad that sent the axis
    // event.
    removed.gamepadId = 7;
    Push(removed);
    Frame();
    ExpectVec(stick->value, {0, 0});
}

// The sources are ranked, not added up. W replaces the stick's push to the left completely, giving
// (0, 150) and not a diagonal. When the touch ends, the key that is still held takes over in the
// same frame.
TEST_F(JoystickTest, ATouchWinsOverKeysAndKeysOverTheStick) {
    Axis(GamepadAxis::LeftX, -1);
    Frame();
    ExpectVec(stick->value, {-150, 0});
    KeyDown("W");
    Frame();
    ExpectVec(stick->value, {0, 150});
    Down(200, 700);
    Move(210, 700);
    Frame();
    ExpectVec(stick->value, {20, 0});
    Up(210, 700);
    Frame();
    ExpectVec(stick->value, {0, 150});
}

// A key, a touch and a stick axis are all active when focus goes, so the zero value afterwards
// proves that each of them was dropped.
TEST_F(JoystickTest, LosingFocusLetsGoOfEverything) {
    bool lastFocus = true;
    int changes = 0;
    input.onFocusChanged = [&](bool f) {
        lastFocus = f;
        ++changes;
    };
    KeyDown("D");
    Down(200, 700);
    Move(230, 700);
    Axis(GamepadAxis::LeftY, 1);
    Frame();
    Push(InputEvent::Of(InputEventType::FocusLost));
    Frame();
    EXPECT_FALSE(input.focused());
    EXPECT_FALSE(lastFocus);
    EXPECT_FALSE(input.IsKeyHeld("D"));
    EXPECT_FALSE(stick->dragging);
    ExpectVec(stick->value, {0, 0});
    // The key-up and pointer-up of the time away never come; nothing sticks when focus returns.
    Push(InputEvent::Of(InputEventType::FocusLost));
    Push(InputEvent::Of(InputEventType::FocusGained));
    Frame();
    EXPECT_TRUE(input.focused());
    EXPECT_EQ(changes, 2) << "a repeated focus-lost is not a change";
    // The touch was forgotten when focus was lost, so a move without a new press must not resume
    // the drag.
    Move(260, 700);
    Frame();
    ExpectVec(stick->value, {0, 0});
}

// A request is a flag that stays set across frames until ConsumePauseRequest takes it, while the
// callback fires once for each new request.
TEST_F(JoystickTest, EscapeStartAndBackRequestAPause) {
    int calls = 0;
    input.onPauseRequested = [&] { ++calls; };
    EXPECT_FALSE(input.pauseRequested());
    KeyDown("Escape");
    KeyDown("Escape", /*repeat=*/true);
    Frame();
    EXPECT_TRUE(input.pauseRequested());
    EXPECT_EQ(calls, 1) << "holding the key does not request again";
    EXPECT_TRUE(input.WasKeyPressed("Escape"));
    Frame();
    EXPECT_TRUE(input.pauseRequested()) << "the request waits until the game takes it";
    EXPECT_FALSE(input.WasKeyPressed("Escape")) << "pressed means during the last frame";
    // Taking the request returns true once and clears it, so the second call below returns false.
    EXPECT_TRUE(input.ConsumePauseRequest());
    EXPECT_FALSE(input.pauseRequested());
    EXPECT_FALSE(input.ConsumePauseRequest());

    Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, "a"));
    Frame();
    EXPECT_FALSE(input.pauseRequested());
    Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, "start"));
    Frame();
    EXPECT_TRUE(input.ConsumePauseRequest());
    KeyDown("AC Back");
    Frame();
    EXPECT_TRUE(input.ConsumePauseRequest());
    // Escape, start and AC Back make three. The key repeat and the pad's "a" button add none.
    EXPECT_EQ(calls, 3);
    // Escape does not move the joystick.
    ExpectVec(stick->value, {0, 0});
}

// A controller reading the joystick in its Update, as the hero's movement controller does.
class Reader : public Component {
public:
    // Must be set before the first frame, because Update reads through it without a check.
    Joystick* joystick = nullptr;
    std::vector<Vec2> seen;
    void Update() override { seen.push_back(joystick->value); }
};

// Input has to be handled before the components' Update. If it came afterwards, the press would
// show up one frame late and the second entry would still be zero.
TEST_F(JoystickTest, UpdateSeesTheSameFramesInput) {
    auto* reader = engine.world.CreateObject("Hero")->AddComponent<Reader>();
    reader->joystick = stick;
    Frame();
    KeyDown("D");
    Frame();
    KeyUp("D");
    Frame();
    ASSERT_EQ(reader->seen.size(), 3u);
    ExpectVec(reader->seen[0], {0, 0});
    ExpectVec(reader->seen[1], {150, 0});
    ExpectVec(reader->seen[2], {0, 0});
}

TEST_F(JoystickTest, DisabledJoysticksGetNoInputAndReadZero) {
    Down(200, 700);
    Move(230, 700);
    Frame();
    stick->SetEnabled(false);
    // No frame runs in between: disabling must clear the value and the drag at once, or readers
    // would go on seeing the old push.
    ExpectVec(stick->value, {0, 0});
    EXPECT_FALSE(stick->dragging);
    Move(260, 700);
    // Pressed while the joystick is disabled. The input system still records the key as held,
    // which is why it counts after enabling.
    KeyDown("W");
    Frame();
    ExpectVec(stick->value, {0, 0});
    stick->SetEnabled(true);
    Frame();
    ExpectVec(stick->value, {0, 150}, "keys held count again at once; the old touch does not");
}

// The scale is the smaller of width / 1080 and height / 1920. For 1080 x 960 that is min(1, 0.5) =
// 0.5, so the canvas is 1080 / 0.5 = 2160 units wide.
TEST(InputSystem, LayoutScaleFitsTheReferenceCanvas) {
    InputSystem input;
    struct Case {
        float w, h, scale;
        Vec2 bottomRight;  // layout position of the bottom-right pixel corner
    } cases[] = {
        {1080, 1920, 1.0f, {1080, 0}},
        {540, 960, 0.5f, {1080, 0}},
        {1080, 960, 0.5f, {2160, 0}},  // wider than 9:16: the canvas fits the height
        {540, 1920, 0.5f, {1080, 0}},  // taller: fits the width, more layout height above
    };
    for (const Case& c : cases) {
        input.SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(input.layoutScale(), c.scale) << c.w << "x" << c.h;
        ExpectVec(input.PixelToLayout(c.w, c.h), c.bottomRight, "bottom right");
        // Layout y is 0 at the bottom edge, so the top-left pixel maps to the full layout height.
        // For 540 x 1920 that is 1920 / 0.5 = 3840.
        ExpectVec(input.PixelToLayout(0, 0), {0, c.h / c.scale}, "top left");
    }
    input.SetScreenSize(0, 100);  // ignored: a minimised window reports nothing useful
    // NAN compares false with everything, so a plain "not positive" test would let it through. The
    // size of the last table row has to survive both calls.
    input.SetScreenSize(-5, NAN);
    EXPECT_FLOAT_EQ(input.screenWidth(), 540);
    EXPECT_FLOAT_EQ(input.screenHeight(), 1920);
}

TEST_F(JoystickTest, TheScreenSizeSourceIsReadEveryFrame) {
    Vec2 window{540, 960};
    // The lambda captures the variable by reference, so assigning to it below acts like resizing
    // the window.
    input.SetScreenSizeSource([&] { return window; });
    Down(200, 700);
    Move(215, 700);
    Frame();
    ExpectVec(stick->value, {30, 0});
    Up(215, 700);
    window = {1080, 1920};  // the window was made twice as large
    // The old active area would begin at 320 px; at the new height it begins at 1920 / 3 = 640,
    // and 1400 lies below that.
    Down(400, 1400);
    Move(430, 1400);
    Frame();
    ExpectVec(stick->value, {30, 0}, "30 pixels are now 30 layout units");
    EXPECT_FLOAT_EQ(input.layoutScale(), 1.0f);
}

// Either side may be destroyed first. The inner blocks fix the order: first the input system goes
// before the engine, then the engine before the input system.
TEST(InputSystem, ReadsTheWindowsQueueAndSurvivesEitherEndingFirst) {
    InputEventQueue window;
    {
        Engine engine;
        auto* stick = engine.world.CreateObject("Floating Joystick")->AddComponent<Joystick>();
        {
            InputSystem input(&window);
            EXPECT_EQ(InputSystem::Current(), &input);
            input.Attach(engine);
            window.Push(InputEvent::Key(InputEventType::KeyDown, "D"));
            engine.Frame(1.0 / 60);
            // The frame takes events straight from the queue passed to the constructor, which is
            // only borrowed and must outlive the input system.
            EXPECT_TRUE(window.empty());
            ExpectVec(stick->value, {150, 0});
        }
        EXPECT_EQ(InputSystem::Current(), nullptr);
        engine.Frame(1.0 / 60);  // the hook of a gone input system does nothing
        // With nobody delivering input, the joystick keeps its last value; it is not reset to
        // zero.
        ExpectVec(stick->value, {150, 0});
    }
    InputSystem outlives;
    {
        Engine engine;
        outlives.Attach(engine);
        engine.Frame(1.0 / 60);
    }
    outlives.Detach();  // the engine is already gone
}

TEST(InputSystem, TemplatesSetTheJoysticksFields) {
    Engine engine;
    // The template names its component only by the text "Joystick", so the type is registered
    // before anything is instantiated.
    Joystick::Register();
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "Joy") return std::nullopt;
        return R"({"name": "Floating Joystick", "components": [
            {"type": "Joystick", "radius": 200, "deadZone": 0.3, "activeAreaTop": 0.5}]})";
    });
    GameObject* go = engine.Instantiate("Joy");
    ASSERT_NE(go, nullptr);
    auto* j = go->GetComponent<Joystick>();
    ASSERT_NE(j, nullptr);
    // The default radius is 150, so 200 can only have come from the template.
    EXPECT_FLOAT_EQ(j->radius, 200);
    EXPECT_FLOAT_EQ(j->deadZone, 0.3f);
    EXPECT_FLOAT_EQ(j->activeAreaTop, 0.5f);
}

}  // namespace
}  // namespace cb
