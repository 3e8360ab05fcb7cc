// Screenshots include the UI: a headless engine (nothing drawn in its frames) takes a --screenshot
// style picture, which the screenshot service draws offscreen with the software renderer at
// 540 × 960 — world, then every canvas. The texts use the font packed in the game's archive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace cb {
namespace {

bool Yellow(Rgba c) {
    return c.r > 120 && c.g > 120 && c.b < 60;
}
bool Cyan(Rgba c) {
    return c.r < 60 && c.g > 120 && c.b > 120;
}
bool Lit(Rgba c) {
    return c.r > 30 || c.g > 30 || c.b > 30;
}

template <typename P>
int Count(const Image& p, int x0, int y0, int x1, int y1, P pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
    return n;
}

class UiScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiComponentTypes();
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_TRUE(archive) << error;
        render = std::make_unique<RenderSystem>(engine);  // a NullRenderer: headless
        render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        render->defaultClearColor = Color::Black();
        render->fonts().SetSource(
            [this](std::string_view n) { return archive->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource(
            [this](std::string_view n) { return archive->ReadBytes(AssetKind::Sprite, n); });
        ui = std::make_unique<UiSystem>(engine);
        ui->Attach(render.get(), nullptr);
        canvas = engine.world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override {
        ui.reset();
        engine.world.DestroyAll();
        render.reset();
    }
    GameObject* Node(const char* name, UiRect r, GameObject* parent = nullptr) {
        GameObject* go =
            engine.world.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return go;
    }
    Image Shoot() {
        const std::string file = dir.File("ui.png");
        {
            ScreenshotService shots(*render, {ScreenshotRequest{0, file}});
            engine.Frame(1.0 / 60);
        }
        std::string error;
        auto picture = LoadPng(file, &error);
        EXPECT_TRUE(picture) << error;
        return picture.value_or(Image{});
    }

    test::TempDir dir;
    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UiSystem> ui;
    Canvas* canvas = nullptr;
};

TEST_F(UiScreenshotTest, ChineseAndEnglishTextsAreDrawnInsideTheirRectangles) {
    // Chinese in yellow: canvas (40, 1400, 1000, 200) → px x 20…520, y 160…260.
    auto* zh = Node("Chinese", {40, 1400, 1000, 200})->AddComponent<Text>();
    zh->text = "勇者的冒险，现在开始！";
    zh->fontSize = 64;
    zh->color = Color{1, 1, 0, 1};
    // English in cyan: canvas (40, 600, 500, 400) → px x 20…270, y 460…660, wrapped.
    auto* en = Node("English", {40, 600, 500, 400})->AddComponent<Text>();
    en->text = "The adventure begins now, brave hero";
    en->fontSize = 56;
    en->color = Color{0, 1, 1, 1};
    en->alignment = Text::Alignment::UpperLeft;

    const Image p = Shoot();
    ASSERT_EQ(p.width, 540);
    const int zhInside = Count(p, 20, 160, 520, 260, Yellow);
    const int enInside = Count(p, 20, 460, 270, 660, Cyan);
    EXPECT_GT(zhInside, 1000) << "the Chinese line is drawn";
    EXPECT_GT(enInside, 800) << "the English lines are drawn";
    EXPECT_EQ(Count(p, 0, 0, 540, 960, Yellow), zhInside) << "no Chinese ink outside its rectangle";
    EXPECT_EQ(Count(p, 0, 0, 540, 960, Cyan), enInside) << "no English ink outside its rectangle";
    EXPECT_GE(en->lines().size(), 2u) << "wrapped to its width";
    // Ink spread across the Chinese box: its left and right halves both have characters.
    EXPECT_GT(Count(p, 20, 160, 270, 260, Yellow), 300);
    EXPECT_GT(Count(p, 270, 160, 520, 260, Yellow), 300);
}

TEST_F(UiScreenshotTest, AGroupAtHalfAlphaIsDrawnAtHalfIntensity) {
    GameObject* full = Node("Full", {0, 0, 400, 400});  // px x 0…200, y 760…960
    full->AddComponent<UiImage>();
    GameObject* group = Node("Group", {600, 0, 400, 400});  // px x 300…500
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node("White", {0, 0, 400, 400}, group)->AddComponent<UiImage>();
    auto* label = Node("Label", {0, 0, 400, 400}, group)->AddComponent<Text>();
    label->text = "50%";
    label->fontSize = 120;
    label->color = Color{0, 0, 0, 1};  // dark ink over the faded white

    const Image p = Shoot();
    EXPECT_EQ(p.At(100, 860), (Rgba{255, 255, 255, 255}));
    for (auto [x, y] : {std::pair{305, 765}, std::pair{495, 955}, std::pair{310, 950}}) {
        const Rgba c = p.At(x, y);
        EXPECT_NEAR(c.r, 128, 2) << x << "," << y;
        EXPECT_NEAR(c.g, 128, 2);
        EXPECT_NEAR(c.b, 128, 2);
    }
    EXPECT_EQ(Count(p, 200, 0, 300, 960, Lit), 0);
    // The group's text is faded too: its ink is a quarter-dark grey, never black.
    EXPECT_GT(Count(p, 300, 760, 500, 960, [](Rgba c) { return c.r > 40 && c.r < 100; }), 50);
    EXPECT_EQ(Count(p, 300, 760, 500, 960, [](Rgba c) { return c.r < 40; }), 0);
}

}  // namespace
}  // namespace cb
