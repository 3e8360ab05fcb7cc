// The wave break's dialogs as a player sees them: --screenshot style pictures (software renderer,
// 540 × 960) of a real battle's canvas with the fight style choice, the weapon guide and the equip
// guide's arrow, in English and Chinese. The named nodes are drawn where their rectangles are: the
// row names and buttons, the lock signs, the gift cards' icons and words, the hint and the arrow.
// Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "record/GameRecord.h"
#include "ui/battle/PrepareBattle.h"

namespace cb {
namespace {

using test::PrepareBattle;

// Runs each test once per language. A test brings the scene into a state, takes a picture with
// Shoot, turns a named node's rectangle into picture pixels with ScreenRect and counts the
// matching ones with Count. The limits are minimum counts: they prove that something of the right
// colour is drawn there, not its exact shape.
class WaveBreakShot : public ::testing::TestWithParam<const char*> {
protected:
    // Gives the scene a render system and connects the UI to it. Fonts and sprites are read from
    // the scene's archive through a plain pointer, so that archive has to outlive the last read.
    WaveBreakShot() : w(GetParam()) {
        render = std::make_unique<RenderSystem>(w.engine);
        render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        // All channels lie far below the limits of White and Yellow, so bare background never
        // counts as either.
        render->defaultClearColor = Color{0.16f, 0.30f, 0.22f, 1};
        Archive* a = w.archive.get();
        render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
        w.ui->Attach(render.get(), w.input.get());
    }
    // The UI was handed a plain pointer to the render system, so it has to let go before that
    // system is destroyed.
    ~WaveBreakShot() override {
        w.ui->Detach();
        render.reset();
    }
    // Takes one picture by running one more frame, so the scene moves on by a sixtieth of a second
    // with each call.
    Image Shoot(const std::string& name) {
        const std::string file = w.dir.File(name);
        {
            // The request names the clock's current frame count, and the frame is run while the
            // service exists. The block ends the service before the file is copied and read.
            ScreenshotService shots(
                *render, {ScreenshotRequest{static_cast<int64_t>(w.engine.clock.frameCount()), file}});
            w.engine.Frame(1.0 / 60);
        }
        // The folder has to exist already: this form of copy_file throws when it cannot write.
        // Pictures of an earlier run are replaced.
        if (const char* keep = std::getenv("CB_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::string error;
        // A picture that cannot be read is recorded as a failure with the loader's reason, and an
        // empty image goes back in its place.
        auto picture = LoadPng(file, &error);
        EXPECT_TRUE(picture) << error;
        return picture.value_or(Image{});
    }
    // The node must not be null and must lie under a canvas. Canvas y grows upwards while picture
    // rows run downwards, so the rectangle's top edge becomes its first row. With scale 0.5 and a
    // screen 960 high, a node at y 100 with height 40 starts at row 960 - 140 * 0.5 = 890 and is
    // 20 rows high.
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
        // Both ends are cut to whole pixels and the far end is left out: y 890.5 with height 20
        // covers rows 890 to 909. Parts of a node beyond the picture's edge are skipped.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
        return n;
    }
    // A missing node is recorded together with its path, which tells a renamed node from one that
    // is drawn wrongly.
    GameObject* Below(const Ref<GameObject>& root, const std::string& path) {
        Transform* t = root ? root->transform().Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t ? &t->gameObject() : nullptr;
    }
    // The level's own fields are set before the event, so a listener sees the same wave in the
    // level as in the event. The frames after it let the opened window settle before the picture.
    void OpenBreak(int32_t wave) {
        w.level->CurrentLevelId = 1;
        w.level->wave = wave;
        w.level->CurrentLevelState = LevelStates::Fix;
        HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, wave, w.level->WaveCount());
        w.Frames(3);
    }

    // Declared before the render system, which is built on this scene's engine and so has to be
    // destroyed first.
    PrepareBattle w;
    std::unique_ptr<RenderSystem> render;
};

bool Dark(Rgba c) {
    return c.r < 110 && c.g < 110 && c.b < 110;
}
bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
// Not the panels' light paper colours.
bool Ink(Rgba c) {
    // The blue limit is the lowest because the paper is warm: (210, 195, 160) is paper, while
    // (210, 195, 140) already counts as ink.
    return !(c.r > 200 && c.g > 190 && c.b > 150);
}
// The arrow's yellow.
bool Yellow(Rgba c) {
    // The low blue limit keeps white out and the green limit keeps red out.
    return c.r > 200 && c.g > 160 && c.b < 120;
}

TEST_P(WaveBreakShot, TheStyleChoiceWithItsRowsButtonsAndLocks) {
    const std::string language = GetParam();
    ASSERT_NE(w.screen, nullptr);
    GameRecord& record = w.data->m_gameData;
    record.unlockStageStates = {110, 200};
    // With this step done, the break after wave 1 opens the style choice and not the weapon guide.
    record.QueryGuideComplated(GuideEnum::BUY_WEAPON);
    record.GuideComplated(GuideEnum::BUY_WEAPON);
    // Chosen before the dialog opens, so row 2 draws its selected sign while row 1 keeps its
    // button; the checks after the loop rely on that.
    record.styleId = 2;
    OpenBreak(1);
    const Ref<GameObject>& dlg = w.screen->FightingStyleWindow;
    ASSERT_TRUE(dlg->activeInHierarchy());
    const Image shot = Shoot("style_" + language + ".png");
    // Stops the test when the picture is not the full width, before its pixels are counted.
    ASSERT_EQ(shot.width, 540);
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        const std::string row = "StyleList/Content/Style_" + std::to_string(id) + "/";
        // The stage states above unlock the first two styles; the other two draw their lock signs.
        if (id <= 2) {
            EXPECT_GT(Count(shot, ScreenRect(Below(dlg, row + "Txt_Name")), Dark), 60) << language;
            EXPECT_GT(Count(shot, ScreenRect(Below(dlg, row + "Txt_Desc")), Ink), 60) << language;
        } else {
            EXPECT_GT(Count(shot, ScreenRect(Below(dlg, row + "Sign_Locked/Txt")), White), 60) << language;
            EXPECT_GT(Count(shot, ScreenRect(Below(dlg, row + "Sign_Locked/Img_Lock")), Ink), 200)
                << language;
        }
    }
    EXPECT_GT(Count(shot, ScreenRect(Below(dlg, "StyleList/Content/Style_1/Btn/Btn_Medium/Txt")), White), 30)
        << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(dlg, "StyleList/Content/Style_2/Sign_Selected/Txt")), White), 30)
        << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(dlg, "BtnCancel/Txt")), White), 30) << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(dlg, "Title/Txt_Title")), White), 30) << language;
}

TEST_P(WaveBreakShot, TheWeaponGuideAndTheEquipArrow) {
    const std::string language = GetParam();
    ASSERT_NE(w.screen, nullptr);
    // The second row is left empty: the equip step further down needs a row to point at.
    w.SetRow({5001, 5001, 5001}, {10100, 0, 0});
    // With no step done, the break after wave 1 opens the weapon guide.
    w.data->m_gameData.guideRecord.clear();
    OpenBreak(1);
    const Ref<GameObject>& g = w.screen->ShopGuideWindow;
    ASSERT_TRUE(g->activeInHierarchy());
    const Image shot = Shoot("guide_weapon_" + language + ".png");
    const std::string gifts = "Shop/RewardList/BuyWeapon/";
    EXPECT_GT(Count(shot, ScreenRect(Below(g, gifts + "Title/Txt")), White), 40) << language;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string card = gifts + "Reward" + std::to_string(i) + "/";
        EXPECT_GT(Count(shot, ScreenRect(Below(g, card + "Img_Icon")), Ink), 400) << language;
        EXPECT_GT(Count(shot, ScreenRect(Below(g, card + "Txt_Name")), Dark), 40) << language;
        EXPECT_GT(Count(shot, ScreenRect(Below(g, card + "Btn_Buy/Txt")), White), 30) << language;
    }

    // Taking a gift puts the weapon into the bag and moves the guide on to the equip step, which
    // the second picture shows.
    ASSERT_TRUE(w.Tap(Below(g, gifts + "Reward1/Btn_Buy")));
    w.Frames(2);
    ASSERT_TRUE(Below(g, "PutOnTheWeapon")->activeInHierarchy());
    const Image equip = Shoot("guide_equip_" + language + ".png");
    EXPECT_GT(Count(equip, ScreenRect(Below(g, "PutOnTheWeapon/Hint/Txt")), White), 60) << language;
    // The arrow is drawn between its two ends: its yellow fills part of its upright box.
    GameObject* arrow = Below(g, "PutOnTheWeapon/ArrowNode/Arrow");
    EXPECT_GT(Count(equip, ScreenRect(arrow), Yellow), 300) << language;
}

// Takes three pictures in one scene. What an earlier picture showed is hidden before the next one
// where it could lie over the nodes to be counted.
TEST_P(WaveBreakShot, TheCrystalBoxButtonItsDialogAndTheSwapGuide) {
    const std::string language = GetParam();
    ASSERT_NE(w.screen, nullptr);
    // Four rows, because the swap guide's arrow points at the fourth.
    w.SetRow({5001, 6001, 5001, 5001}, {10100, 0, 0, 0});
    w.data->m_record.goldStore = 12000;
    HeroGameEvents::Trigger(HeroGameEventTypes::CollectGold);  // the wave-clear notice and the button
    w.Frames(2);
    const Image clear = Shoot("wave_clear_" + language + ".png");
    EXPECT_GT(Count(clear, ScreenRect(Below(w.screen->ClearNotice, "Txt")), White), 60) << language;
    EXPECT_GT(Count(clear, ScreenRect(Below(w.screen->CollectBtn, "Img_icon")), Ink), 400) << language;
    EXPECT_GT(Count(clear, ScreenRect(Below(w.screen->CollectBtn, "Txt_Value")), White), 20) << language;

    w.screen->ClearNotice->SetActive(false);  // as the wave break hides it
    // Opened directly, without going through a wave break, so neither the stage nor the recorded
    // guide steps matter here.
    w.screen->shopGuideUI->Show(GuideEnum::CHANGE_SLOT);
    w.Frames(2);
    const Image swap = Shoot("guide_swap_" + language + ".png");
    const Ref<GameObject>& g = w.screen->ShopGuideWindow;
    EXPECT_GT(Count(swap, ScreenRect(Below(g, "SwapSlot/Hint/Txt")), White), 60) << language;
    EXPECT_GT(Count(swap, ScreenRect(Below(g, "SwapSlot/ArrowNode/Arrow")), Yellow), 300) << language;

    w.screen->shopGuideUI->Hide();
    w.screen->boxUI->Show();
    w.Frames(2);
    const Image box = Shoot("box_" + language + ".png");
    const Ref<GameObject>& d = w.screen->AdGetDiamondWindow;
    EXPECT_GT(Count(box, ScreenRect(Below(d, "Title/Txt_Title")), White), 40) << language;
    EXPECT_GT(Count(box, ScreenRect(Below(d, "Currency/Txt_Value")), White), 40) << language;
    EXPECT_GT(Count(box, ScreenRect(Below(d, "Txt_Desc")), Dark), 60) << language;
    EXPECT_GT(Count(box, ScreenRect(Below(d, "ADBtn/Btn_Standard_Icon_Blue/Txt")), White), 40) << language;
}

// The language becomes the end of the test's name, so a failure tells which one broke. Test names
// allow letters, digits and underscores, which a further parameter has to respect.
INSTANTIATE_TEST_SUITE_P(Languages, WaveBreakShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
