/*
 * Draws a small picture of each stage's tile map and puts it in the sprite library. For a stage,
 * Register reads the level template, finds the map name in it, parses that map and renders it with
 * sprites from the same library. Finished pictures are collected first and added together at the
 * end, along with the question mark picture. The result is remembered per library with its
 * generation number, so a repeated call is cheap until that number changes.
 */
#include "ui/home/MiniMapPictures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/tilemap/TileMap.h"
#include "platform/tilemap/TileMapPicture.h"

namespace cb {

namespace {

// The "map" of the first LevelGrid component in a template node tree, depth first.
std::optional<std::string> FindGridMap(const nlohmann::json& node) {
    // Anything that is not an object ends the search here, including the discarded value a failed
    // JSON parse leaves.
    if (!node.is_object()) return std::nullopt;
    if (auto components = node.find("components"); components != node.end() && components->is_array())
        for (const nlohmann::json& c : *components)
            if (c.is_object() && c.value("type", "") == MiniMapPictures::kGridComponent) {
                // A grid whose "map" is missing or not a string does not stop the search, but an
                // empty string counts as found and is turned down later by StageMapName.
                auto map = c.find("map");
                if (map != c.end() && map->is_string()) return map->get<std::string>();
            }
    // A node's own components are tried before its children, and the first child subtree with a
    // result ends the walk.
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const nlohmann::json& child : *children)
            if (auto found = FindGridMap(child)) return found;
    return std::nullopt;
}

// A question mark, 5 × 7 cells, top row first.
constexpr const char* kQuestionMark[] = {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."};

struct Registered {
    // Zero stands for a library that has not been registered yet.
    uint64_t generation = 0;
    int count = 0;
};
std::map<const SpriteLibrary*, Registered>& RegisteredLibraries() {
    static std::map<const SpriteLibrary*, Registered> libraries;
    return libraries;
}

}  // namespace

std::optional<std::string> MiniMapPictures::StageMapName(const Stage& stage, const TextSource& templates) {
    // An empty `templates` function is treated like a template that does not exist.
    std::optional<std::string> text = templates ? templates(stage.Prefab) : std::nullopt;
    if (!text) {
        Log::Errorf("Stage {}: its level template '{}' is not in the resources; it has no mini map", stage.ID,
                    stage.Prefab);
        return std::nullopt;
    }
    // With exceptions off, broken JSON gives a discarded value, so it ends in the "names no map"
    // message below rather than in a throw.
    nlohmann::json root = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    std::optional<std::string> map = FindGridMap(root);
    if (!map || map->empty()) {
        Log::Errorf("Stage {}: its level template '{}' names no map; it has no mini map", stage.ID,
                    stage.Prefab);
        return std::nullopt;
    }
    return map;
}

Image MiniMapPictures::Draw(const TileMap& map, SpriteLibrary& sprites) {
    TileMapPictureOptions options;
    options.layers = {"Ground", "Wall"};
    options.pixelsPerTile = kPixelsPerTile;
    // Gives the renderer the picture for a tile id, or null when the tile has no data, no "sprite"
    // property or a name the library does not know.
    return DrawTileMapPicture(map, options, [&map, &sprites](uint32_t gid) -> const Image* {
        const Tileset::Tile* tile = map.TileData(gid);
        const std::string name = tile ? tile->properties.GetString("sprite") : std::string();
        const Sprite* sprite = name.empty() ? nullptr : sprites.Find(name);
        return sprite ? &sprite->image : nullptr;
    });
}

Image MiniMapPictures::DrawUnknown(int width, int height) {
    // Negative sizes are raised to 0, and an empty picture is returned without a mark.
    Image image(std::max(width, 0), std::max(height, 0), kUnknownBackground);
    if (image.empty()) return image;
    constexpr int kColumns = 5, kRows = 7;
    // The mark fills about half of the shorter side.
    const int cell = std::max(1, std::min(width / 2 / kColumns, height / 2 / kRows));
    const int left = (width - cell * kColumns) / 2, top = (height - cell * kRows) / 2;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (kQuestionMark[row][column] == '#')
                image.FillRect(left + column * cell, top + row * cell, cell, cell, kUnknownMark);
    return image;
}

int MiniMapPictures::Register(const HeroDataManager& data, SpriteLibrary& sprites,
                              const TextSource& templates, const TextSource& maps) {
    Registered& done = RegisteredLibraries()[&sprites];
    // An unchanged generation means the pictures added last time are still there. A result of 0
    // stages is remembered in the same way.
    if (done.generation != 0 && done.generation == sprites.generation()) return done.count;
    // Leaves the entry at generation 0, so a later call with the tables loaded does the work.
    if (!data.m_configLoader) return 0;
    int count = 0;
    int firstWidth = 0, firstHeight = 0;
    std::vector<std::pair<std::string, Image>> pictures;
    for (const Stage& stage : data.m_configLoader->m_StageData.Data) {
        // A stage without a MiniMap name has nothing to register its picture under; it is passed
        // over without a log line.
        if (stage.MiniMap.empty()) continue;
        std::optional<std::string> mapName = StageMapName(stage, templates);
        if (!mapName) continue;
        std::optional<std::string> text = maps ? maps(*mapName) : std::nullopt;
        if (!text) {
            Log::Errorf("Stage {}: map '{}' is not in the resources; it has no mini map", stage.ID, *mapName);
            continue;
        }
        std::string error;
        std::unique_ptr<TileMap> map = TileMap::Parse(*text, error, *mapName);
        if (!map) {
            Log::Errorf("Stage {}: map '{}' cannot be read ({}); it has no mini map", stage.ID, *mapName,
                        error);
            continue;
        }
        Image picture = Draw(*map, sprites);
        // The first stage that gets a picture sets the size of the question mark, which need not
        // be the first row of the table.
        if (count == 0) {
            firstWidth = picture.width;
            firstHeight = picture.height;
        }
        // The first entry copies the picture and the second takes it over, so this order must
        // stay.
        pictures.emplace_back(stage.MiniMap, picture);
        pictures.emplace_back(HomeSpriteName(stage), std::move(picture));
        ++count;
    }
    // With no stage drawn, the question mark takes the size of a 32 × 48 tile map, 128 × 192
    // pixels.
    if (count == 0) {
        firstWidth = 32 * kPixelsPerTile;
        firstHeight = 48 * kPixelsPerTile;
    }
    pictures.emplace_back(kUnknownName, DrawUnknown(firstWidth, firstHeight));
    // Added last: drawing may have decoded tile sprites, and each Add moves the generation on.
    for (auto& [name, picture] : pictures) sprites.Add(name, std::move(picture));
    // Read after the last Add, since an earlier value would never match on the next call. The
    // count is of stages, not of the two names each one gets.
    done = {sprites.generation(), count};
    Log::Infof("Mini maps drawn for {} stages", count);
    return count;
}

int MiniMapPictures::RegisterFromArchive(const HeroDataManager& data, SpriteLibrary& sprites) {
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm || !rm->ab) return 0;
    // Builds a reader for one kind of asset. It asks for the manager and its archive again at each
    // read, so an archive closed in between gives "not found".
    auto read = [](AssetKind kind) {
        return [kind](const std::string& name) -> std::optional<std::string> {
            ResourceManager* r = ResourceManager::Instance();
            return r && r->ab ? r->ab->ReadText(kind, name) : std::nullopt;
        };
    };
    return Register(data, sprites, read(AssetKind::Template), read(AssetKind::Map));
}

}  // namespace cb
