// The stages' mini maps drawn from the game's own tables, level templates, Tiled maps and tile
// pictures: each has its map's proportions and shows walls where the map has them.
#include "ui/home/MiniMapPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/archive/Archive.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/tilemap/TileMap.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// Reads a whole file from the source tree's content folder, in binary so the bytes arrive
// unchanged. A file that cannot be opened gives nullopt, which the map and template lookups pass
// on as "not there".
std::optional<std::string> ContentText(const std::string& folder, const std::string& name, const char* ext) {
    std::ifstream in(fs::path(CB_SOURCE_DIR) / "content" / folder / (name + ext), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The mean colour of pictures, weighted by their alpha.
struct Mean {
    // Sums, not means: the colours are multiplied by alpha and w is the total alpha, so
    // transparent pixels add nothing.
    double r = 0, g = 0, b = 0, w = 0;
    void Add(Rgba c) {
        r += c.r * c.a;
        g += c.g * c.a;
        b += c.b * c.a;
        w += c.a;
    }
    // The squared distance between the two mean colours; no root is taken because distances are
    // only compared with each other. Both sides need a weight above zero, as they are divided by
    // it.
    double Distance(const Mean& o) const {
        const double dr = r / w - o.r / o.w, dg = g / w - o.g / o.w, db = b / w - o.b / o.w;
        return dr * dr + dg * dg + db * db;
    }
};

// Sprites come from the built archive, while tables, templates and maps are read from the source
// tree.
class MiniMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_NE(archive, nullptr) << error;
        // The source reads from the archive on demand, so the archive has to stay open as long as
        // sprites are looked up.
        sprites.SetSource([this](std::string_view n) { return archive->ReadBytes(AssetKind::Sprite, n); });
        ASSERT_TRUE(
            data.Init(FolderTableProvider((fs::path(CB_SOURCE_DIR) / "content" / "tables").string())));
    }
    // Static, so that it can be handed to Register as a plain lookup from name to text, as Map is.
    static std::optional<std::string> Template(const std::string& n) {
        return ContentText("templates", n, ".json");
    }
    static std::optional<std::string> Map(const std::string& n) { return ContentText("maps", n, ".tmj"); }
    const std::vector<Stage>& Stages() const { return data.m_configLoader->m_StageData.Data; }

    // Declared before the sprite library and so destroyed after it, since the library's source
    // refers to it.
    std::unique_ptr<Archive> archive;
    SpriteLibrary sprites;
    HeroDataManager data;
};

TEST_F(MiniMapTest, EveryStageGetsItsMapsPictureUnderTheNamesItsRowGives) {
    ASSERT_GE(Stages().size(), 3u);
    // The result is the number of stages that have a picture, so here none may be skipped.
    EXPECT_EQ(MiniMapPictures::Register(data, sprites, Template, Map), static_cast<int>(Stages().size()));

    // The average colour of the four wall tiles and of the four ground tiles, the yardstick for
    // judging the drawn cells below.
    Mean wallArt, groundArt;
    for (int i = 0; i < 4; ++i) {
        for (auto [mean, name] : {std::pair{&wallArt, "Tile_Wall_"}, {&groundArt, "Tile_Ground_"}}) {
            const Sprite* tile = sprites.Find(name + std::to_string(i));
            ASSERT_NE(tile, nullptr) << name << i;
            for (int y = 0; y < tile->height(); ++y)
                for (int x = 0; x < tile->width(); ++x) mean->Add(tile->image.At(x, y));
        }
    }
    constexpr int n = MiniMapPictures::kPixelsPerTile;
    for (const Stage& stage : Stages()) {
        SCOPED_TRACE(stage.ID);
        EXPECT_EQ(MiniMapPictures::HomeSpriteName(stage), stage.MiniMap + "_Home");
        const Sprite* home = sprites.Find(stage.MiniMap + "_Home");
        const Sprite* card = sprites.Find(stage.MiniMap);
        ASSERT_NE(home, nullptr);
        ASSERT_NE(card, nullptr);
        // The home page and the card use one drawing registered under two names.
        EXPECT_EQ(card->image.pixels, home->image.pixels);
        std::optional<std::string> mapName = MiniMapPictures::StageMapName(stage, Template);
        ASSERT_TRUE(mapName);
        EXPECT_EQ(*mapName, stage.Prefab) << "the shipped levels show the map of their own name";
        std::string error;
        auto map = TileMap::Parse(*Map(*mapName), error, *mapName);
        ASSERT_NE(map, nullptr) << error;
        // The map's proportions, a few pixels per cell.
        EXPECT_EQ(home->width(), map->width() * n);
        EXPECT_EQ(home->height(), map->height() * n);
        // Each cell's square looks like a wall exactly where the map has a wall.
        int walls = 0;
        for (int y = 0; y < map->height(); ++y) {
            for (int x = 0; x < map->width(); ++x) {
                const bool wall = map->HasTile("Wall", {x, y});
                // A cell with neither wall nor ground has nothing to be compared with. One that
                // has both is expected to look like wall.
                if (!wall && !map->HasTile("Ground", {x, y})) continue;
                Mean square;
                for (int py = 0; py < n; ++py)
                    for (int px = 0; px < n; ++px)
                        square.Add(home->image.At(x * n + px, (map->height() - 1 - y) * n + py));
                // Stops before Distance would divide by a zero weight.
                ASSERT_GT(square.w, 0) << x << "," << y;
                // Compares two bools, so it fails both for a wall drawn as ground and for ground
                // drawn as a wall.
                EXPECT_EQ(square.Distance(wallArt) < square.Distance(groundArt), wall) << x << "," << y;
                walls += wall;
            }
        }
        // Makes sure the map had walls at all, or the loop would have tested the ground side
        // alone.
        EXPECT_GT(walls, 0);
    }

    // The card of the stages to come: a question mark the size of the first stage's picture.
    const Sprite* unknown = sprites.Find(MiniMapPictures::kUnknownName);
    ASSERT_NE(unknown, nullptr);
    const Sprite* first = sprites.Find(Stages().front().MiniMap + "_Home");
    EXPECT_EQ(unknown->width(), first->width());
    EXPECT_EQ(unknown->height(), first->height());
    EXPECT_EQ(unknown->image.At(0, 0), MiniMapPictures::kUnknownBackground);
    int mark = 0;
    for (int y = 0; y < unknown->height(); ++y)
        for (int x = 0; x < unknown->width(); ++x)
            mark += unknown->image.At(x, y) == MiniMapPictures::kUnknownMark;
    // More than a fortieth of the picture must be mark: for 100 x 80 pixels, over 200. A few stray
    // pixels would not pass.
    EXPECT_GT(mark, unknown->width() * unknown->height() / 40);
}

// Registering twice must reuse the pictures, and registering after Clear must draw them again.
TEST_F(MiniMapTest, DrawnOncePerLibraryAndAgainAfterItDroppedItsSprites) {
    const int count = MiniMapPictures::Register(data, sprites, Template, Map);
    ASSERT_GT(count, 0);
    const Sprite* before = sprites.Find(Stages().front().MiniMap + "_Home");
    const uint64_t generation = sprites.generation();
    int mapReads = 0;
    // Wraps the map lookup to count its calls; the first registration above does not go through
    // it.
    auto countingMaps = [&mapReads](const std::string& name) {
        ++mapReads;
        return Map(name);
    };
    EXPECT_EQ(MiniMapPictures::Register(data, sprites, Template, countingMaps), count);
    EXPECT_EQ(mapReads, 0);
    EXPECT_EQ(sprites.generation(), generation) << "nothing replaced, no texture made again";
    // The same pointer as before: the sprite was kept, not replaced by an equal one.
    EXPECT_EQ(sprites.Find(Stages().front().MiniMap + "_Home"), before);

    // From here on the pointer taken earlier must not be used, as the library has dropped its
    // sprites.
    sprites.Clear();
    EXPECT_EQ(MiniMapPictures::Register(data, sprites, Template, countingMaps), count);
    // The repeated registration read no map, so the whole count comes from this one: one read for
    // each stage drawn.
    EXPECT_EQ(mapReads, count);
    EXPECT_NE(sprites.Find(Stages().front().MiniMap + "_Home"), nullptr);
}

// One bad stage must cost its own picture and no other, and must leave a message naming the stage
// and its template.
TEST_F(MiniMapTest, AStageWhoseMapCannotBeFoundIsSkippedWithItsReason) {
    const std::string second = Stages()[1].Prefab;
    auto templates = [second](const std::string& name) -> std::optional<std::string> {
        // Valid JSON whose Grid node names no map, so the failure lies in finding the name and not
        // in parsing the text.
        if (name == second) return R"({"name": "Broken", "children": [{"name": "Grid"}]})";
        return Template(name);
    };
    // Set up before Register so that the message is caught.
    LogCapture log;
    EXPECT_EQ(MiniMapPictures::Register(data, sprites, templates, Map),
              static_cast<int>(Stages().size()) - 1);
    EXPECT_TRUE(log.ContainsText("Stage " + std::to_string(Stages()[1].ID) + ": its level template '" +
                                 second + "' names no map; it has no mini map"));
    // The skipped stage leaves no sprite under its name, while the stage before it keeps its own.
    EXPECT_EQ(sprites.Find(Stages()[1].MiniMap + "_Home"), nullptr);
    EXPECT_NE(sprites.Find(Stages()[0].MiniMap + "_Home"), nullptr);
}

}  // namespace
}  // namespace cb
