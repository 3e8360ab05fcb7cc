// Small pictures of tile maps: one square of a few pixels per cell, from the tile's colour
// property, its picture scaled down with Tiled's flips, or the fallback; layers over each other.
#include "platform/tilemap/TileMapPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tilemap/TileMap.h"

namespace cb {
namespace {

// 3 × 2 cells of 8 × 8 pixels. Tile 1 has a colour, tile 2 a picture, tile 3 neither.
// Ground: every cell tile 2, but the bottom-right one tile 3. Wall: tile 1 at the top-left, tile 2
// mirrored at the bottom-right. Roof: hidden, tile 1 everywhere.
constexpr const char* kMap = R"({
  "type": "map", "orientation": "orthogonal", "infinite": false,
  "width": 3, "height": 2, "tilewidth": 8, "tileheight": 8,
  "tilesets": [{"firstgid": 1, "name": "T", "tilewidth": 8, "tileheight": 8, "tilecount": 3,
                "tiles": [{"id": 0, "properties": [{"name": "color", "type": "color", "value": "#ff204060"}]},
                          {"id": 1, "properties": [{"name": "sprite", "type": "string", "value": "Halves"}]}]}],
  "layers": [
    {"id": 1, "name": "Ground", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 1, "visible": true, "data": [2, 2, 2, 2, 2, 3]},
    {"id": 2, "name": "Wall", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 1, "visible": true, "data": [1, 0, 0, 0, 0, 2147483650]},
    {"id": 3, "name": "Roof", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 1, "visible": false, "data": [1, 1, 1, 1, 1, 1]}]})";

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWallColour{0x20, 0x40, 0x60, 255};

class TileMapPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        map = TileMap::Parse(kMap, error, "picture");
        ASSERT_NE(map, nullptr) << error;
        // Tile 2's picture: red on the left half, blue on the right.
        halves = Image(8, 8, kRed);
        halves.FillRect(4, 0, 4, 8, kBlue);
    }
    TilePictureSource Pictures() {
        return [this](uint32_t gid) -> const Image* { return gid == 2 ? &halves : nullptr; };
    }
    // The colour of pixel (px, py) inside the square of cell (x, y), y counted up from the bottom.
    static Rgba At(const Image& image, int n, int x, int y, int px, int py) {
        return image.At(x * n + px, (image.height / n - 1 - y) * n + py);
    }

    std::unique_ptr<TileMap> map;
    Image halves;
};

TEST_F(TileMapPictureTest, EveryCellIsASquareOfItsTile) {
    TileMapPictureOptions options;
    options.pixelsPerTile = 2;
    options.fallback = {9, 9, 9, 255};
    const Image image = DrawTileMapPicture(*map, options, Pictures());
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 4);
    // Top-left: the wall's colour property over the ground.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(At(image, 2, 0, 1, p % 2, p / 2), kWallColour);
    // Ground cells: the picture scaled to two columns, red then blue.
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {0, 0}, {1, 0}}) {
        EXPECT_EQ(At(image, 2, x, y, 0, 0), kRed) << x << "," << y;
        EXPECT_EQ(At(image, 2, x, y, 1, 1), kBlue) << x << "," << y;
    }
    // Bottom-right: the mirrored picture over the fallback ground.
    EXPECT_EQ(At(image, 2, 2, 0, 0, 0), kBlue);
    EXPECT_EQ(At(image, 2, 2, 0, 1, 0), kRed);
    // The hidden roof is not drawn; naming layers draws just those, unknown names are skipped.
    options.layers = {"Ground", "Attic"};
    const Image ground = DrawTileMapPicture(*map, options, Pictures());
    EXPECT_EQ(At(ground, 2, 0, 1, 0, 0), kRed);
    EXPECT_EQ(At(ground, 2, 2, 0, 0, 0), (Rgba{9, 9, 9, 255}));
}

TEST_F(TileMapPictureTest, OnePixelPerCellAveragesThePicture) {
    TileMapPictureOptions options;
    options.pixelsPerTile = 1;
    options.layers = {"Ground"};
    const Image image = DrawTileMapPicture(*map, options, Pictures());
    ASSERT_EQ(image.width, 3);
    EXPECT_EQ(image.At(0, 0), (Rgba{128, 0, 128, 255}));
    // Without pictures tiles without a colour show the fallback.
    options.layers = {};
    const Image plain = DrawTileMapPicture(*map, options);
    EXPECT_EQ(plain.At(0, 0), kWallColour);
    EXPECT_EQ(plain.At(1, 0), options.fallback);
    // Transparent pixels count for nothing, whatever colour they hold.
    halves = Image(8, 8, Rgba{255, 255, 255, 0});
    halves.FillRect(4, 0, 4, 8, Rgba{0, 0, 0, 255});
    options.layers = {"Ground"};
    EXPECT_EQ(DrawTileMapPicture(*map, options, Pictures()).At(0, 0), (Rgba{0, 0, 0, 128}));
    halves = Image(8, 8, kRed);
    halves.FillRect(4, 0, 4, 8, kBlue);
    options.layers = {};
    // Larger squares than the picture repeat its pixels.
    options.pixelsPerTile = 16;
    const Image big = DrawTileMapPicture(*map, options, Pictures());
    EXPECT_EQ(big.width, 48);
    EXPECT_EQ(big.At(16 + 7, 0), kRed);
    EXPECT_EQ(big.At(16 + 8, 0), kBlue);
}

TEST_F(TileMapPictureTest, LayersBlendWithTheirOpacityOverTheBackground) {
    std::string text = kMap;
    text.replace(text.find(R"("name": "Wall", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 1)"),
                 std::string(R"("name": "Wall", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 1)")
                     .size(),
                 R"("name": "Wall", "type": "tilelayer", "width": 3, "height": 2, "x": 0, "y": 0,
     "opacity": 0.5)");
    std::string error;
    auto halfWall = TileMap::Parse(text, error, "half");
    ASSERT_NE(halfWall, nullptr) << error;
    TileMapPictureOptions options;
    options.pixelsPerTile = 1;
    options.layers = {"Wall"};
    options.background = {0, 0, 0, 0};
    const Image image = DrawTileMapPicture(*halfWall, options);
    EXPECT_EQ(image.At(0, 0), (Rgba{0x20, 0x40, 0x60, 128})) << "half over nothing";
    EXPECT_EQ(image.At(1, 0), (Rgba{0, 0, 0, 0})) << "no tile: the background";
    options.background = {0, 0, 0, 255};
    EXPECT_EQ(DrawTileMapPicture(*halfWall, options).At(0, 0), (Rgba{0x10, 0x20, 0x30, 255}));
}

TEST(TiledColor, ReadsBothFormsAndRefusesTheRest) {
    Rgba c;
    ASSERT_TRUE(ParseTiledColor("#80ff0010", c));
    EXPECT_EQ(c, (Rgba{255, 0, 16, 128}));
    ASSERT_TRUE(ParseTiledColor("A0b0C0", c));
    EXPECT_EQ(c, (Rgba{0xa0, 0xb0, 0xc0, 255}));
    for (const char* bad : {"", "#", "#fff", "#12345g", "#1234567", "#123456789"})
        EXPECT_FALSE(ParseTiledColor(bad, c)) << bad;
}

}  // namespace
}  // namespace cb
