// The floating joystick drawn over the world: real pointer events go through the input system to
// a joystick, and the software renderer draws the game's own joystick pictures from the packed
// archive into a 540 × 960 picture (half the reference canvas: one pixel per two layout units).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Joystick.h"
#include "platform/input/JoystickView.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"

namespace cb {
namespace {

// The handle is orange; the base is a dark, half-transparent disc.
bool Orange(Rgba c) {
    return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 120;
}
bool Black(Rgba c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}
std::string Describe(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class JoystickViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_TRUE(archive) << error;
        auto out = SdlRenderer::CreateOffscreen({540, 960}, &error);
        ASSERT_TRUE(out) << error;
        screen = out.get();
        render = std::make_unique<RenderSystem>(engine);
        render->SetRenderer(std::move(out));
        render->defaultClearColor = Color::Black();
        render->sprites().SetSource(
            [this](std::string_view name) { return archive->ReadBytes(AssetKind::Sprite, name); });
        input.Attach(engine);
        input.SetScreenSize(540, 960);
        joystick = engine.world.CreateObject("Floating Joystick")->AddComponent<Joystick>();
        view = JoystickView::Attach(*render);
    }
    void TearDown() override {
        input.Detach();
        engine.world.DestroyAll();
        view.reset();
        render.reset();
    }

    Image Frame() {
        engine.Frame(1.0 / 60);
        auto picture = screen->ReadPixels();
        EXPECT_TRUE(picture);
        return picture.value_or(Image{});
    }
    void Pointer(InputEventType type, float x, float y) {
        input.queue().Push(InputEvent::Pointer(type, 1, x, y, PointerKind::Touch));
    }

    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<RenderSystem> render;
    SdlRenderer* screen = nullptr;
    InputSystem input;
    Joystick* joystick = nullptr;
    std::shared_ptr<JoystickView> view;
};

TEST_F(JoystickViewTest, AHeldJoystickShowsItsBaseAndHandleAndNothingOnceLifted) {
    Image empty = Frame();
    for (int y = 0; y < empty.height; y += 7)
        for (int x = 0; x < empty.width; x += 7) ASSERT_TRUE(Black(empty.At(x, y))) << x << "," << y;

    // Down at (270, 700): the base (160 px across) and the handle (70 px) centred there.
    Pointer(InputEventType::PointerDown, 270, 700);
    Image held = Frame();
    ASSERT_TRUE(joystick->dragging);
    EXPECT_TRUE(Orange(held.At(270, 700))) << Describe(held.At(270, 700));
    Rgba base = held.At(270 + 50, 700);  // outside the handle, inside the base
    EXPECT_FALSE(Black(base));
    EXPECT_FALSE(Orange(base)) << Describe(base);
    EXPECT_TRUE(Black(held.At(270 + 100, 700)));
    EXPECT_TRUE(Black(held.At(270, 700 - 100)));

    // Dragged 40 px right (80 layout units, inside the 150 radius): the handle follows, the base stays.
    Pointer(InputEventType::PointerMove, 310, 700);
    Image moved = Frame();
    EXPECT_TRUE(Orange(moved.At(310, 700))) << Describe(moved.At(310, 700));
    EXPECT_FALSE(Orange(moved.At(250, 700))) << Describe(moved.At(250, 700));
    EXPECT_FALSE(Black(moved.At(250, 700)));

    // Dragged far away: the handle stops at the radius, 75 px from the centre.
    Pointer(InputEventType::PointerMove, 570, 700);
    Image far = Frame();
    EXPECT_TRUE(Orange(far.At(345, 700))) << Describe(far.At(345, 700));
    EXPECT_TRUE(Black(far.At(390, 700))) << Describe(far.At(390, 700));

    // Lifted: the screen is as it was before the touch.
    Pointer(InputEventType::PointerUp, 570, 700);
    Image lifted = Frame();
    EXPECT_FALSE(joystick->dragging);
    EXPECT_EQ(lifted.pixels, empty.pixels);
}

TEST_F(JoystickViewTest, KeysSteerWithoutAPictureAndADetachedViewDrawsNothing) {
    Image empty = Frame();
    input.queue().Push(InputEvent::Key(InputEventType::KeyDown, "D"));
    Image keys = Frame();
    EXPECT_GT(joystick->value.x, 0);
    EXPECT_EQ(keys.pixels, empty.pixels);
    input.queue().Push(InputEvent::Key(InputEventType::KeyUp, "D"));

    view->Detach();
    EXPECT_FALSE(view->attached());
    Pointer(InputEventType::PointerDown, 270, 700);
    Image held = Frame();
    EXPECT_TRUE(joystick->dragging);
    EXPECT_EQ(held.pixels, empty.pixels);
    view->Detach();  // again: harmless
}

TEST(JoystickViewLayout, LayoutPositionsMapBackOntoTheScreenThePointerTouched) {
    struct Case {
        float width, height, px, py;
    };
    const Case cases[] = {
        {540, 960, 270, 700}, {1080, 1920, 10, 1900}, {800, 960, 700, 500}, {540, 1400, 0, 0}};
    for (const Case& c : cases) {
        InputSystem input;
        input.SetScreenSize(c.width, c.height);
        Vec2 layout = input.PixelToLayout(c.px, c.py);
        PixelSize size{static_cast<int>(c.width), static_cast<int>(c.height)};
        Vec2 back = JoystickView::LayoutToPixel(layout, size);
        EXPECT_NEAR(back.x, c.px, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(back.y, c.py, 1e-3) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(JoystickView::LayoutScale(size), input.layoutScale());
    }
}

}  // namespace
}  // namespace cb
