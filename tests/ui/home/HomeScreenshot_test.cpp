// The home page as a player sees it: a --screenshot style picture (software renderer, 540 × 960)
// of the real home scene after the hero's entrance, in English and Chinese — the background art,
// the stage panel with its mini map, the start button and both bars drawn where their nodes are.
// Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/MiniMapPictures.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using test::UiFrameworkWorld;

std::optional<std::string> ContentText(const char* folder, const std::string& name, const char* ext) {
    std::ifstream in(fs::path(CB_SOURCE_DIR) / "content" / folder / (name + ext), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HomeShot : public ::testing::TestWithParam<const char*> {
protected:
    HomeShot() : w("StartScene", GetParam()) {
        render = std::make_unique<RenderSystem>(w.engine);
        render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        Archive* a = w.archive.get();
        render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
        w.ui->Attach(render.get(), w.input.get());
        MiniMapPictures::Register(
            *w.data, render->sprites(),
            [](const std::string& n) { return ContentText("templates", n, ".json"); },
            [](const std::string& n) { return ContentText("maps", n, ".tmj"); });
        w.data->m_gameData.strength = 25;
        w.data->m_gameData.gold = 1234;
        w.data->m_gameData.unlockStageStates = {101};
        w.manager->Init();
        w.Frames(100, 1.0 / 60);
    }
    ~HomeShot() override {
        w.ui->Detach();
        render.reset();
    }
    Image Shoot(const std::string& name) {
        const std::string file = dir.File(name);
        {
            ScreenshotService shots(
                *render, {ScreenshotRequest{static_cast<int64_t>(w.engine.clock.frameCount()), file}});
            w.engine.Frame(1.0 / 60);
        }
        if (const char* keep = std::getenv("CB_KEEP_SCREENSHOTS"))
            fs::copy_file(file, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        std::string error;
        auto picture = LoadPng(file, &error);
        EXPECT_TRUE(picture) << error;
        return picture.value_or(Image{});
    }
    GameObject* HomeNode(const char* path) {
        Transform* t = w.canvas()->Find(std::string("Home/") + path);
        return t ? &t->gameObject() : nullptr;
    }
    static UiRect ScreenRect(GameObject* node) {
        const RectTransform* rt = RectTransform::Of(*node);
        const Canvas* c = rt->canvas();
        const UiRect b = rt->CanvasBounds();
        const float s = c->scaleFactor();
        return {b.x * s, c->screenSize().y - (b.y + b.height) * s, b.width * s, b.height * s};
    }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
        return n;
    }

    UiFrameworkWorld w;
    std::unique_ptr<RenderSystem> render;
    test::TempDir dir;
};

TEST_P(HomeShot, TheHomePageIsDrawnInItsLanguage) {
    const Image p = Shoot(std::string("home_") + GetParam() + ".png");
    ASSERT_EQ(p.width, 540);
    // The start button's green art and white word.
    GameObject* start = HomeNode("Home_Main/Btn_Start");
    ASSERT_NE(start, nullptr);
    const UiRect button = ScreenRect(start);
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.g > 140 && c.r < 120 && c.b < 90; }),
              button.width * button.height / 3);
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 50);
    // The stage's mini map is drawn in its frame (not the flat frame colour alone).
    const UiRect map = ScreenRect(HomeNode("Home_Main/StageSelect/MiniMap/Img_Map"));
    EXPECT_GT(Count(p, map, [](Rgba c) { return !(c.r == 58 && c.g == 54 && c.b == 49); }),
              map.width * map.height / 4);
    // The stage name in the current language, drawn dark on the panel.
    const UiRect name = ScreenRect(HomeNode("Home_Main/StageSelect/Txt_StageName"));
    EXPECT_EQ(HomeNode("Home_Main/StageSelect/Txt_StageName")->GetComponent<Text>()->text,
              w.data->GetCurText(1001));
    EXPECT_GT(Count(p, name, [](Rgba c) { return c.r < 90 && c.g < 90 && c.b < 110; }), 100);
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeShot, ::testing::Values("en", "zh"));

}  // namespace
}  // namespace cb
