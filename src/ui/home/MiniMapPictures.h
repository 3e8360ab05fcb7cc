// The stages' mini maps for the home screens, drawn from each stage's own Tiled map, so a new
// stage gets its mini map without any art: the map of the stage's level template (the "map" of its
// LevelGrid) with its "Ground" and "Wall" layers at a few pixels per cell, each cell showing its
// tile's picture scaled down. The pictures go into the sprite library under the names the stage
// rows give: "<MiniMap>_Home" for the main page and "<MiniMap>" for the stage cards (both the same
// picture; a locked card tints it), plus "MiniMap_Unknow", a question mark the size of the first
// stage's picture, for the card of the stages still to come.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/ConfigRows.h"
#include "platform/render/Image.h"

namespace cb {

class HeroDataManager;
class SpriteLibrary;
class TileMap;

class MiniMapPictures {
public:
    static constexpr int kPixelsPerTile = 4;
    static constexpr const char* kHomeSuffix = "_Home";
    static constexpr const char* kUnknownName = "MiniMap_Unknow";
    static constexpr const char* kGridComponent = "LevelGrid";
    static constexpr Rgba kUnknownBackground{58, 54, 49, 255};
    static constexpr Rgba kUnknownMark{196, 184, 160, 255};

    // Asset texts by name (a level template's JSON, a Tiled map); nothing when there is none.
    using TextSource = std::function<std::optional<std::string>(const std::string& name)>;

    static std::string HomeSpriteName(const Stage& stage) { return stage.MiniMap + kHomeSuffix; }
    // The map the stage's level template (its Prefab) shows: the "map" field of the first
    // LevelGrid in the template; nothing (logged) when the template is missing or has none.
    static std::optional<std::string> StageMapName(const Stage& stage, const TextSource& templates);
    // The mini map of a map: its Ground and Wall layers, every tile's picture (the sprite its tile
    // names in the property "sprite") from `sprites`.
    static Image Draw(const TileMap& map, SpriteLibrary& sprites);
    // A question mark on a plain ground, `width` × `height` pixels.
    static Image DrawUnknown(int width, int height);

    // Draws and registers the mini maps of every stage of the tables, and "MiniMap_Unknow". A stage
    // whose map cannot be found or read is skipped (logged). Returns how many stages got one. Does
    // the work once per library: while the library has dropped nothing since, a second call
    // returns at once with the same count.
    static int Register(const HeroDataManager& data, SpriteLibrary& sprites, const TextSource& templates,
                        const TextSource& maps);
    // Register with the running archive's templates and maps (nothing when it is not open).
    static int RegisterFromArchive(const HeroDataManager& data, SpriteLibrary& sprites);
};

}  // namespace cb
