// --screenshot: the picture of a given frame written as a PNG, headless (drawn again offscreen) and
// from a renderer that draws (read back), while the run goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/app/FrameLoop.h"
#include "platform/log/Log.h"
#include "platform/render/ScreenshotService.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::kBlack;
using test::kRed;
using test::Near;

// Checks that pictures requested for given frames reach the disk as PNG files with the right
// content, and that the PNG coder itself loses nothing and refuses bad input. The first two tests
// hand a list of frame numbers and files to a ScreenshotService, run the engine for some frames,
// then look at its results, the log and the decoded files. One runs on a renderer without pixels,
// the other on one that draws. The last test works on bytes in memory, without an engine.
bool HasPngSignature(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    // A file that is missing or shorter than eight bytes leaves the stream failed, so the zeros in
    // `head` are not compared at all.
    return in && std::string(head, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

TEST(Screenshot, HeadlessRunDrawsTheRequestedFrameOffscreen) {
    test::TempDir dir;
    LogCapture log;
    Engine engine;
    RenderSystem render(engine);
    render.SetRenderer(std::make_unique<NullRenderer>(PixelSize{270, 480}));
    render.sprites().Add("Red", Image(100, 100, kRed));
    auto* cam = engine.world.CreateObject("MainCamera")->AddComponent<Camera2D>();
    cam->backgroundColor = Color::Black();
    cam->SetWidthUnits(10);  // 27 pixels per unit
    GameObject* mover = engine.world.CreateObject("Mover");
    mover->AddComponent<SpriteRenderer>()->sprite = "Red";

    const std::string first = dir.File("frame0.png"), third = dir.File("frame2.png");
    // Asked for in the wrong order on purpose: the results below must come in the order of the
    // frames, with frame 0 first.
    ScreenshotService shots(render, {{2, third}, {0, first}});
    // The sprite moves one unit right every frame: frame 0 at x = 0, frame 2 at x = 2.
    int routineFrame = 0;
    // The Input stage comes before the drawing of the same frame, so the position set here is the
    // one in that frame's picture. The hook holds references to locals of this test and is removed
    // once the frames are done.
    int hook = engine.AddStageHook(FrameStage::Input, [&] {
        mover->transform().SetPosition({static_cast<float>(routineFrame++), 0, 0});
    });
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(third));
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);  // the run goes on after the last picture
    engine.RemoveStageHook(hook);
    EXPECT_EQ(shots.pending(), 0u);
    ASSERT_EQ(shots.results().size(), 2u);
    EXPECT_TRUE(shots.results()[0].written);
    EXPECT_EQ(shots.results()[0].frame, 0);
    EXPECT_TRUE(shots.results()[1].written);

    for (const auto& [file, x] : {std::pair{first, 0}, std::pair{third, 2}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(HasPngSignature(file));
        std::string error;
        auto picture = LoadPng(file, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->width, 270);
        EXPECT_EQ(picture->height, 480);
        // The middle of 270 is 135, and each unit adds 27, so frame 2 has the sprite's centre at
        // 189. The sprite is 27 pixels wide and reaches 13.5 to each side, which puts sx + 20 on
        // the background.
        int sx = 135 + x * 27;
        EXPECT_TRUE(Near(picture->At(sx, 240), kRed)) << "sprite at frame position";
        EXPECT_TRUE(Near(picture->At(sx + 20, 240), kBlack));
        EXPECT_TRUE(Near(picture->At(10, 10), kBlack));
    }
    EXPECT_TRUE(log.Contains("Screenshot of frame 2 written to " + third + " (270x480)"));
}

TEST(Screenshot, DrawingRendererIsReadBackAndBadFilesDoNotStopTheRun) {
    test::TempDir dir;
    LogCapture log;
    test::RenderScene scene({64, 48});
    scene.AddSolid("Red", kRed);
    scene.AddSprite("A", "Red", {0, 0});
    // The folder is never created, so writing this file has to fail.
    const std::string bad = (dir.Path() / "no-such-folder" / "shot.png").string();
    const std::string good = dir.File("shot.png");
    const std::string never = dir.File("never.png");
    {
        // Two pictures share frame 1 and the failing one comes first, so the good file proves that
        // an error does not stop the next. Three frames are numbered 0 to 2, so frame 50 stays
        // pending. The block ends the service before the log is searched for the message about it.
        ScreenshotService shots(scene.render, {{1, bad}, {1, good}, {50, never}});
        FrameStats stats = FrameLoop::RunHeadless(scene.engine, 3);
        EXPECT_EQ(stats.frames, 3u);
        ASSERT_EQ(shots.results().size(), 2u);
        EXPECT_FALSE(shots.results()[0].written);
        EXPECT_FALSE(shots.results()[0].error.empty());
        EXPECT_TRUE(shots.results()[1].written);
        EXPECT_EQ(shots.pending(), 1u);
    }
    EXPECT_TRUE(log.ContainsText("Screenshot of frame 1 could not be written to " + bad));
    EXPECT_TRUE(
        log.Contains("Screenshot of frame 50 was not taken (" + never + "): the run ended after 3 frames"));
    EXPECT_FALSE(std::filesystem::exists(never));
    auto picture = LoadPng(good);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
    // Here 64 pixels show 10 units, so the sprite is only 6.4 pixels wide around the centre (32,
    // 24).
    EXPECT_TRUE(Near(picture->At(32, 24), kRed));
    EXPECT_TRUE(Near(picture->At(1, 1), kBlack));
}

TEST(PngCodec, RoundTripKeepsEveryPixelAndDamagedInputIsRefused) {
    // Unequal sides make swapped width and height show up, and the marked pixels include the very
    // first and the very last.
    Image image(7, 5, Rgba{10, 20, 30, 255});
    image.Set(0, 0, Rgba{255, 0, 0, 255});
    image.Set(6, 4, Rgba{0, 255, 0, 128});
    image.Set(3, 2, Rgba{1, 2, 3, 0});
    std::string error;
    auto bytes = EncodePng(image, &error);
    ASSERT_TRUE(bytes) << error;
    auto back = DecodePng(*bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->height, 5);
    EXPECT_EQ(back->At(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(back->At(6, 4), (Rgba{0, 255, 0, 128}));
    // Only the alpha is compared: the colour of a fully clear pixel is left open.
    EXPECT_EQ(back->At(3, 2).a, 0);
    EXPECT_EQ(back->At(1, 1), (Rgba{10, 20, 30, 255}));

    // Half of a real file still begins with a valid signature, so it gets further into the decoder
    // than the other two inputs.
    std::vector<uint8_t> truncated(bytes->begin(), bytes->begin() + static_cast<long>(bytes->size() / 2));
    for (const auto& junk : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, truncated}) {
        // Emptied on each turn, so that a message left by the input before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(DecodePng(junk, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(EncodePng(Image{}, &error));
    EXPECT_FALSE(SavePng(image, "/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
}  // namespace cb
