// Sprites, tiles, lines and texts drawn offscreen with the software renderer and checked by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/log/Log.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/render/WorldText.h"

namespace cb {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::Near;
using test::RenderScene;

#define EXPECT_PIXEL(image, x, y, colour)                                                    \
    EXPECT_TRUE(Near((image).At((x), (y)), (colour)))                                        \
        << "pixel (" << (x) << "," << (y) << ") is " << test::Describe((image).At((x), (y))) \
        << ", expected " << test::Describe(colour)

TEST(SpriteDrawing, SpriteCoversItsSquareAndNothingElse) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);  // 100 px at 100 px per unit: one unit, 20 screen pixels
    scene.AddSprite("A", "Red", {0, 0});
    Image frame = scene.Frame();
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 200);
    EXPECT_PIXEL(frame, 100, 100, kRed);
    EXPECT_PIXEL(frame, 91, 91, kRed);    // just inside the top-left corner (90, 90)
    EXPECT_PIXEL(frame, 108, 108, kRed);  // just inside the bottom-right corner (110, 110)
    EXPECT_PIXEL(frame, 88, 100, kBlack);
    EXPECT_PIXEL(frame, 112, 100, kBlack);
    EXPECT_PIXEL(frame, 100, 88, kBlack);
    EXPECT_PIXEL(frame, 100, 112, kBlack);
    EXPECT_PIXEL(frame, 10, 10, kBlack);
}

TEST(SpriteDrawing, PositionScaleAndPixelDensityPlaceTheSprite) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    SpriteRenderer* sr = scene.AddSprite("A", "Red", {2, 1});  // centre at pixel (140, 80)
    sr->transform().SetLocalScale({2, 1, 1});                  // 40 × 20 pixels
    sr->pixelsPerUnit = 50;                                    // twice as big: 80 × 40
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 140 - 38, 80, kRed);
    EXPECT_PIXEL(frame, 140 + 38, 80, kRed);
    EXPECT_PIXEL(frame, 140 - 42, 80, kBlack);
    EXPECT_PIXEL(frame, 140, 80 - 18, kRed);
    EXPECT_PIXEL(frame, 140, 80 - 22, kBlack);
}

TEST(SpriteDrawing, PivotIsThePointOnThePosition) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    SpriteRenderer* sr = scene.AddSprite("A", "Red", {0, 0});
    sr->pivot = {0, 0};  // bottom-left corner on the position: the square goes up and right
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 110, 90, kRed);
    EXPECT_PIXEL(frame, 90, 110, kBlack);
}

TEST(SpriteDrawing, OrderThenHeightThenCreationDecideWhatIsOnTop) {
    struct Case {
        const char* what;
        int redOrder, blueOrder;
        float redY, blueY;
        bool redFirstCreated;
        Rgba top;
    };
    const Case cases[] = {
        {"higher order on top", 1, 0, 0, 0, true, kRed},
        {"higher order on top even when made first", 0, 1, 0, 0, false, kBlue},
        {"equal order: the lower one covers the higher one", 0, 0, -0.2f, 0.2f, true, kRed},
        {"equal order: the lower one covers, whatever was made first", 0, 0, 0.2f, -0.2f, true, kBlue},
        {"equal order and height: the later one on top", 0, 0, 0, 0, true, kBlue},
        {"equal order and height: the later one on top (other way)", 0, 0, 0, 0, false, kRed},
        {"order beats height", 2, 1, 0.4f, -0.4f, true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderScene scene;
        scene.AddSolid("Red", kRed);
        scene.AddSolid("Blue", kBlue);
        auto addRed = [&] { scene.AddSprite("R", "Red", {0, c.redY}, c.redOrder); };
        auto addBlue = [&] { scene.AddSprite("B", "Blue", {0.1f, c.blueY}, c.blueOrder); };
        if (c.redFirstCreated) {
            addRed();
            addBlue();
        } else {
            addBlue();
            addRed();
        }
        Image frame = scene.Frame();
        EXPECT_PIXEL(frame, 101, 100, c.top);  // inside both squares
    }
}

TEST(SpriteDrawing, MirroringFlipsThePictureAboutThePivot) {
    Image halves(100, 100, kRed);
    halves.FillRect(50, 0, 50, 100, kGreen);  // left half red, right half green
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way == 0 ? "plain" : way == 1 ? "transform mirrored" : "flipX");
        RenderScene scene;
        scene.AddImage("Halves", halves);
        SpriteRenderer* sr = scene.AddSprite("A", "Halves", {0, 0});
        if (way == 1) sr->transform().SetMirrorY(true);
        if (way == 2) sr->flipX = true;
        Image frame = scene.Frame();
        Rgba left = way == 0 ? kRed : kGreen, right = way == 0 ? kGreen : kRed;
        EXPECT_PIXEL(frame, 93, 100, left);
        EXPECT_PIXEL(frame, 107, 100, right);
    }

    // A mirrored sprite with its pivot on the left edge now extends to the left of its position.
    RenderScene scene;
    scene.AddImage("Halves", halves);
    SpriteRenderer* sr = scene.AddSprite("A", "Halves", {0, 0});
    sr->pivot = {0, 0.5f};
    Image plain = scene.Frame();
    EXPECT_PIXEL(plain, 105, 100, kRed);
    EXPECT_PIXEL(plain, 95, 100, kBlack);
    sr->transform().SetMirrorY(true);
    Image mirrored = scene.Frame();
    EXPECT_PIXEL(mirrored, 95, 100, kRed);  // the red half stays next to the pivot
    EXPECT_PIXEL(mirrored, 85, 100, kGreen);
    EXPECT_PIXEL(mirrored, 105, 100, kBlack);
}

TEST(SpriteDrawing, RotationTurnsThePictureCounterClockwise) {
    RenderScene scene;
    Image bar(200, 100, kRed);
    bar.FillRect(150, 0, 50, 100, kGreen);  // green right end
    scene.AddImage("Bar", bar);
    SpriteRenderer* sr = scene.AddSprite("A", "Bar", {0, 0});  // 40 × 20 pixels
    sr->transform().SetRotation(90);
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100 - 17, kGreen);  // the right end now points up
    EXPECT_PIXEL(frame, 100, 100 + 17, kRed);
    EXPECT_PIXEL(frame, 100 + 17, 100, kBlack);
}

TEST(SpriteDrawing, ColourAlphaBlendsWithWhatIsBelow) {
    RenderScene scene;
    scene.AddSolid("White", kWhite);
    scene.AddSolid("Blue", kBlue);
    scene.AddSprite("Under", "Blue", {0, 0}, 0);
    SpriteRenderer* top = scene.AddSprite("Over", "White", {0, 0}, 1);
    top->color = Color(1, 1, 1, 0.5f);
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, (Rgba{128, 128, 255, 255}));

    top->color = Color(1, 0, 0, 1);  // the tint multiplies the picture
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kRed);

    top->color = Color(1, 1, 1, 0);  // fully faded: only the blue below
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kBlue);
}

TEST(SpriteDrawing, GlowParametersFlashTheShapeRedAndYellow) {
    Image ring(100, 100, Rgba{0, 0, 0, 0});
    ring.FillRect(25, 25, 50, 50, kBlue);  // a blue square inside a transparent border
    RenderScene scene;
    scene.AddImage("Shape", ring);
    SpriteRenderer* sr = scene.AddSprite("A", "Shape", {0, 0});

    Image plain = scene.Frame();
    EXPECT_PIXEL(plain, 100, 100, kBlue);

    sr->SetMaterialFloat(kGlowIntensityHurt, 10);  // the game's "on" value: full strength
    Image hurt = scene.Frame();
    EXPECT_GT(hurt.At(100, 100).r, 240) << test::Describe(hurt.At(100, 100));
    EXPECT_EQ(hurt.At(100, 100).b, 255);
    EXPECT_PIXEL(hurt, 92, 92, kBlack);  // the transparent border does not glow

    sr->SetMaterialFloat(kGlowIntensityHurt, 0.5f);
    Image half = scene.Frame();
    EXPECT_NEAR(half.At(100, 100).r, 128, 3);

    sr->SetMaterialFloat(kGlowIntensityHurt, 0);
    sr->SetMaterialFloat(kGlowIntensityReady, 1);
    Image ready = scene.Frame();
    EXPECT_GT(ready.At(100, 100).r, 240);
    EXPECT_GT(ready.At(100, 100).g, 200);
    EXPECT_EQ(ready.At(100, 100).b, 255);
    EXPECT_EQ(sr->GetMaterialFloat(kGlowIntensityReady), 1);

    // A sprite faded out completely still flashes its shape.
    sr->color.a = 0;
    sr->SetMaterialFloat(kGlowIntensityReady, 0);
    sr->SetMaterialFloat(kGlowIntensityHurt, 1);
    Image ghost = scene.Frame();
    EXPECT_PIXEL(ghost, 100, 100, kRed);
}

TEST(SpriteDrawing, SizedModeSetsTheWidthInWorldUnits) {
    RenderScene scene;
    scene.AddSolid("Bar", kGreen, 10, 10);
    SpriteRenderer* bar = scene.AddSprite("Bar", "Bar", {-2, 0});
    bar->drawMode = SpriteDrawMode::Sized;
    bar->pivot = {0, 0.5f};  // a health bar shrinks towards its left end
    bar->size = {1, 0.5f};   // 20 × 10 pixels from x = 60
    Image full = scene.Frame();
    EXPECT_PIXEL(full, 61, 100, kGreen);
    EXPECT_PIXEL(full, 78, 100, kGreen);
    EXPECT_PIXEL(full, 82, 100, kBlack);
    EXPECT_PIXEL(full, 70, 94, kBlack);  // half a unit tall: 95 … 105

    bar->size.x = 0.5f;
    Image half = scene.Frame();
    EXPECT_PIXEL(half, 61, 100, kGreen);
    EXPECT_PIXEL(half, 68, 100, kGreen);
    EXPECT_PIXEL(half, 75, 100, kBlack);

    bar->transform().SetLocalScale({3, 1, 1});  // the transform's scale still applies: 30 pixels
    Image scaled = scene.Frame();
    EXPECT_PIXEL(scaled, 88, 100, kGreen);
    EXPECT_PIXEL(scaled, 92, 100, kBlack);

    bar->size.x = 0;  // an empty bar draws nothing
    Image empty = scene.Frame();
    EXPECT_PIXEL(empty, 61, 100, kBlack);
}

TEST(SpriteDrawing, HiddenDisabledDestroyedAndUnknownSpritesDrawNothing) {
    LogCapture log;
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    SpriteRenderer* a = scene.AddSprite("A", "Red", {-3, 0});
    SpriteRenderer* b = scene.AddSprite("B", "Red", {0, 0});
    SpriteRenderer* c = scene.AddSprite("C", "Red", {3, 0});
    scene.AddSprite("D", "NoSuchSprite", {0, 3});
    scene.AddSprite("E", "", {0, -3});
    a->gameObject().SetActive(false);
    b->SetEnabled(false);
    Destroy(&c->gameObject());
    scene.Frame();  // the destroy takes effect at the end of this frame
    Image frame = scene.Frame();
    for (auto [x, y] : {std::pair{40, 100}, {100, 100}, {160, 100}, {100, 40}, {100, 160}})
        EXPECT_PIXEL(frame, x, y, kBlack);
    EXPECT_EQ(scene.render.lastStats().sprites, 0);
    EXPECT_EQ(log.Count("Sprite \"NoSuchSprite\" is not in the resources"), 1u);  // once, not every frame

    b->SetEnabled(true);
    a->gameObject().SetActive(true);
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kRed);
    EXPECT_PIXEL(frame, 40, 100, kRed);
}

TEST(SpriteDrawing, SpritesAreDecodedOnceAndSwappedByName) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    scene.AddSolid("Green", kGreen);
    SpriteRenderer* sr = scene.AddSprite("A", "Red", {0, 0});
    scene.AddSprite("B", "Red", {2, 0});
    scene.Frame();
    scene.Frame();
    EXPECT_EQ(scene.sourceCalls, 1);
    EXPECT_EQ(scene.out->spriteTextureCount(), 1u);

    sr->SetSprite("Green");  // how frame animation swaps pictures
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kGreen);
    EXPECT_PIXEL(frame, 140, 100, kRed);
    EXPECT_EQ(scene.sourceCalls, 2);
}

TEST(SpriteDrawing, SpritesOutsideTheViewAreNotSentToTheBackend) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    scene.AddSprite("In", "Red", {4.9f, 0});     // partly visible at the right edge
    scene.AddSprite("Out", "Red", {6.0f, 0});    // entirely beyond it
    scene.AddSprite("Far", "Red", {0, -40.0f});  // far below
    scene.Frame();
    EXPECT_EQ(scene.render.lastStats().sprites, 1);
}

TEST(SpriteDrawing, DamagedSpriteBytesAreReportedAndSkipped) {
    LogCapture log;
    RenderScene scene;
    scene.pngs["Broken"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    scene.AddSprite("A", "Broken", {0, 0});
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kBlack);
    EXPECT_TRUE(log.ContainsText("Sprite \"Broken\" cannot be decoded"));
}

TEST(SpriteDrawing, EachRenderSystemDrawsOnlyItsOwnWorld) {
    RenderScene first;
    first.AddSolid("Red", kRed);
    first.AddSprite("A", "Red", {0, 0});
    RenderScene second;
    second.AddSolid("Red", kRed);
    second.AddSprite("B", "Red", {3, 0});
    Image a = first.Frame();
    Image b = second.Frame();
    EXPECT_PIXEL(a, 100, 100, kRed);
    EXPECT_PIXEL(a, 160, 100, kBlack);
    EXPECT_PIXEL(b, 100, 100, kBlack);
    EXPECT_PIXEL(b, 160, 100, kRed);
}

TEST(SpriteDrawing, SpriteOutlivingItsRenderSystemIsResolvedAgainByTheNextOne) {
    Engine engine;
    auto* sr = engine.world.CreateObject("A")->AddComponent<SpriteRenderer>();
    sr->sprite = "Red";
    std::optional<RenderSystem> render;  // each one in the same place as the one before
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        render.reset();
        render.emplace(engine);
        render->SetRenderer(SdlRenderer::CreateOffscreen({50, 50}));
        if (round != 1) render->sprites().Add("Red", Image(100, 100, kRed));
        engine.Frame(1.0 / 60);
        EXPECT_EQ(render->lastStats().sprites, round == 1 ? 0 : 1);
    }
}

TEST(TileLayer, CellsAreDrawnSideBySideBelowEverySprite) {
    RenderScene scene;
    scene.AddSolid("Ground", kGreen, 32, 32);
    scene.AddSolid("Wall", kBlue, 32, 32);
    scene.AddSolid("Hero", kRed);
    GameObject* map = scene.engine.world.CreateObject("Map");
    map->transform().SetPosition({-2, -1, 0});
    auto* ground = map->AddComponent<TileLayerRenderer>();
    ground->SetTiles({{0, 0, "Ground"}, {1, 0, "Wall"}, {0, 1, "Wall"}, {1, 1, "Ground"}});
    // A sprite with a very low order still stands on the tiles.
    scene.AddSprite("Hero", "Hero", {-0.5f, 0.5f}, -1000)->transform().SetLocalScale({0.2f, 0.2f, 1});

    Image frame = scene.Frame();
    // Cell (0,0) covers world x -2…-1, y -1…0: pixels x 60…80, y 100…120.
    EXPECT_PIXEL(frame, 61, 118, kGreen);
    EXPECT_PIXEL(frame, 79, 101, kGreen);
    EXPECT_PIXEL(frame, 81, 110, kBlue);  // cell (1,0) right next to it, no gap
    EXPECT_PIXEL(frame, 79, 110, kGreen);
    EXPECT_PIXEL(frame, 70, 99, kBlue);  // cell (0,1) above
    EXPECT_PIXEL(frame, 90, 90, kRed);   // the hero over cell (1,1)
    EXPECT_PIXEL(frame, 84, 84, kGreen);
    EXPECT_PIXEL(frame, 101, 110, kBlack);  // no cell (2,0)

    ground->SetTile(1, 0, "");  // removing a cell
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 90, 110, kBlack);
}

TEST(TileLayer, BlocksOnBothSidesOfTheOriginMeetAndFollowEveryChangeOfTheTiles) {
    RenderScene scene;
    Image halves(32, 32, kGreen);
    halves.FillRect(0, 0, 32, 16, Rgba{0, 0, 0, 0});  // the top half is see-through
    scene.AddImage("Half", halves);
    scene.AddSolid("Ground", kBlue, 32, 32);
    GameObject* map = scene.engine.world.CreateObject("Map");
    auto* ground = map->AddComponent<TileLayerRenderer>();
    // Cells -1 and 0 fall in different blocks of cells, as do rows -1 and 0.
    ground->SetTiles(
        {{-1, -1, "Ground"}, {0, -1, "Ground"}, {-1, 0, "Ground"}, {0, 0, "Ground"}, {0, 0, "Half"}});
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 81, 101, kBlue);  // cell (-1,-1): x 80…100, y 100…120
    EXPECT_PIXEL(frame, 99, 119, kBlue);
    EXPECT_PIXEL(frame, 100, 119, kBlue);  // cell (0,-1) right beside it
    EXPECT_PIXEL(frame, 81, 99, kBlue);    // cell (-1,0) right above
    EXPECT_PIXEL(frame, 110, 85, kBlue);   // cell (0,0): the ground shows through the top half
    EXPECT_PIXEL(frame, 110, 95, kGreen);  // and the half's lower part lies over it
    EXPECT_PIXEL(frame, 79, 110, kBlack);  // nothing beyond
    EXPECT_PIXEL(frame, 121, 110, kBlack);

    ground->tiles[0].sprite = "Half";  // edited in place, then announced
    ground->MarkTilesChanged();
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 90, 105, kBlack);  // upper half of cell (-1,-1) is see-through now
    EXPECT_PIXEL(frame, 90, 115, kGreen);

    map->transform().SetPosition({1, 0, 0});  // the layer moves: its blocks go with it
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 101, 85, kBlue);  // cell (-1,0) now covers x 100…120
    EXPECT_PIXEL(frame, 99, 85, kBlack);
}

TEST(SpriteLibrary, SpritesDrawnSmallComeFromHalvedCopiesAndFindKeepsTheFullSize) {
    SpriteLibrary library;
    Image picture(256, 128, kRed);
    picture.FillRect(128, 0, 128, 128, kBlue);
    const Sprite* full = library.Add("Big", picture);
    EXPECT_EQ(library.ForDrawSize(*full, 200, 100), full);  // too big a draw for half the size
    const Sprite* half = library.ForDrawSize(*full, 100, 50);
    ASSERT_NE(half, full);
    EXPECT_EQ(half->width(), 128);
    EXPECT_EQ(half->height(), 64);
    const Sprite* small = library.ForDrawSize(*full, 20, 10);
    EXPECT_EQ(small->width(), 32);  // the smallest copy still at least as big as the draw
    EXPECT_EQ(small->height(), 16);
    EXPECT_EQ(small->image.At(2, 2), kRed);
    EXPECT_EQ(small->image.At(30, 2), kBlue);
    EXPECT_EQ(library.ForDrawSize(*full, 20, 10), small) << "made once";
    EXPECT_NE(small->id, full->id);
    EXPECT_EQ(library.Find("Big"), full);
    EXPECT_EQ(library.Find("Big")->width(), 256);

    // Where transparent pixels meet coloured ones, the copy keeps the colour (no dark fringe).
    Image edge(4, 4, Rgba{255, 0, 0, 0});  // see-through red: its colour must not show
    edge.FillRect(0, 0, 1, 4, Rgba{0, 255, 255, 255});
    const Sprite* e = library.Add("Edge", edge);
    const Sprite* eh = library.ForDrawSize(*e, 2, 2);
    ASSERT_EQ(eh->width(), 2);
    EXPECT_EQ(eh->image.At(0, 0), (Rgba{0, 255, 255, 128}));
}

TEST(SpriteDrawing, ALargePictureDrawnSmallShowsItsColoursInPlace) {
    RenderScene scene;
    Image picture(400, 400, kRed);
    picture.FillRect(200, 0, 200, 400, kGreen);
    scene.AddImage("Big", picture);
    SpriteRenderer* sr = scene.AddSprite("Big", "Big", {0, 0});
    sr->pixelsPerUnit = 400;  // one unit: 20 × 20 pixels on screen, from a 400-pixel picture
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 92, 100, kRed);
    EXPECT_PIXEL(frame, 108, 100, kGreen);
    EXPECT_PIXEL(frame, 111, 100, kBlack);
    sr->transform().SetRotation(90);  // a quarter turn anticlockwise: the right half on top
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 93, kGreen);
    EXPECT_PIXEL(frame, 100, 107, kRed);
}

TEST(LineDrawing, PolylineIsDrawnWithItsWidthAndClosesWhenLooped) {
    RenderScene scene;
    GameObject* go = scene.engine.world.CreateObject("Range");
    auto* line = go->AddComponent<LineRenderer>();
    line->color = Color(0, 1, 0, 1);
    line->SetWidth(0.2f);  // 4 pixels
    // An open square path from (-2,-2) through (2,-2) and (2,2) to (-2,2): the left side is the
    // closing segment.
    line->SetPositions({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    Image open = scene.Frame();
    EXPECT_PIXEL(open, 100, 140, kGreen);  // bottom side (y = -2)
    EXPECT_PIXEL(open, 101, 141, kGreen);  // still inside the width
    EXPECT_PIXEL(open, 100, 145, kBlack);
    EXPECT_PIXEL(open, 140, 100, kGreen);  // right side
    EXPECT_PIXEL(open, 60, 100, kBlack);   // no closing side
    EXPECT_PIXEL(open, 100, 100, kBlack);

    line->loop = true;
    Image closed = scene.Frame();
    EXPECT_PIXEL(closed, 60, 100, kGreen);

    line->SetWidth(0.01f);  // a hairline is still drawn
    Image thin = scene.Frame();
    EXPECT_PIXEL(thin, 100, 140, kGreen);
    EXPECT_PIXEL(thin, 100, 142, kBlack);
}

TEST(LineDrawing, LocalSpaceCircleFollowsItsObject) {
    RenderScene scene;
    GameObject* hero = scene.engine.world.CreateObject("Hero");
    auto* line = hero->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->SetCircle({0, 0}, 2, 50);
    line->SetWidth(0.15f);
    line->color = Color(1, 1, 1, 1);
    ASSERT_EQ(line->positionCount(), 50);
    EXPECT_TRUE(line->loop);
    hero->transform().SetPosition({1, 0, 0});
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 160, 100, kWhite);  // (1 + 2, 0)
    EXPECT_PIXEL(frame, 80, 100, kWhite);   // (1 − 2, 0)
    EXPECT_PIXEL(frame, 120, 60, kWhite);   // (1, 2)
    EXPECT_PIXEL(frame, 120, 100, kBlack);  // the centre stays empty
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

TEST(WorldTextDrawing, DigitsAppearAtTheObjectInTheirColour) {
    ASSERT_TRUE(std::filesystem::exists(kSystemFont)) << "the fonts-wqy-microhei package is a dependency";
    RenderScene scene;
    std::vector<uint8_t> fontBytes = ReadBytes(kSystemFont);
    scene.render.fonts().SetSource([&](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        if (name == kDefaultFontName) return fontBytes;
        return std::nullopt;
    });
    GameObject* go = scene.engine.world.CreateObject("Damage");
    go->transform().SetPosition({-2, 2, 0});  // pixel (60, 60)
    auto* text = go->AddComponent<WorldText>();
    text->text = "1234";
    text->fontSize = 1.0f;  // 20 pixels
    text->color = Color(1, 1, 0, 1);
    Image frame = scene.Frame();

    auto count = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba c = frame.At(x, y);
                if (c.r > 128 && c.g > 128 && c.b < 64) ++n;
            }
        return n;
    };
    EXPECT_GT(count(30, 45, 90, 75), 40);                     // ink around the anchor
    EXPECT_EQ(count(0, 0, 200, 200), count(30, 45, 90, 75));  // and nowhere else
    // Centred: ink on both sides of the anchor.
    EXPECT_GT(count(30, 45, 60, 75), 10);
    EXPECT_GT(count(60, 45, 90, 75), 10);
    EXPECT_EQ(scene.render.lastStats().texts, 1);

    text->text = "";
    scene.Frame();
    EXPECT_EQ(scene.render.lastStats().texts, 0);
}

TEST(WorldTextDrawing, MissingOrDamagedFontIsReportedOnce) {
    LogCapture log;
    RenderScene scene;
    scene.render.fonts().SetSource([](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        if (name == "junk") return std::vector<uint8_t>{1, 2, 3, 4};
        return std::nullopt;
    });
    auto* a = scene.engine.world.CreateObject("A")->AddComponent<WorldText>();
    a->text = "12";
    auto* b = scene.engine.world.CreateObject("B")->AddComponent<WorldText>();
    b->text = "34";
    b->font = "junk";
    scene.Frame();
    scene.Frame();
    EXPECT_EQ(scene.render.lastStats().texts, 0);
    EXPECT_EQ(log.Count("Font \"wqy-microhei\" is not in the resources"), 1u);
    EXPECT_TRUE(log.ContainsText("Font \"junk\" cannot be read"));
}

TEST(HeadlessRendering, NullRendererCountsWithoutDrawing) {
    Engine engine;
    RenderSystem render(engine);
    render.sprites().Add("Red", Image(10, 10, kRed));
    for (int i = 0; i < 3; ++i) {
        auto* sr = engine.world.CreateObject("S")->AddComponent<SpriteRenderer>();
        sr->sprite = "Red";
    }
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(render.renderer().drawsPixels());
    EXPECT_EQ(render.renderer().OutputSize(), (PixelSize{540, 960}));
    EXPECT_EQ(render.lastStats().sprites, 3);
    EXPECT_FALSE(render.renderer().ReadPixels());
}

TEST(HeadlessRendering, OverlayPassesDrawAfterTheWorld) {
    RenderScene scene;
    scene.AddSolid("Red", kRed);
    scene.AddSprite("A", "Red", {0, 0}, 30000);
    std::vector<int> calls;
    int first = scene.render.AddOverlayPass([&](Renderer& r) {
        calls.push_back(1);
        r.FillRect({95, 95, 10, 10}, Color(0, 0, 1, 1));
    });
    scene.render.AddOverlayPass([&](Renderer&) { calls.push_back(2); });
    Image frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kBlue);  // the UI covers even the highest sprite
    EXPECT_PIXEL(frame, 92, 92, kRed);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    scene.render.RemoveOverlayPass(first);
    frame = scene.Frame();
    EXPECT_PIXEL(frame, 100, 100, kRed);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

}  // namespace
}  // namespace cb
