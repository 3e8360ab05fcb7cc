#include "pathgrid/LevelTilemap.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

#include "config/ResourceManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

// A Tiled map (orthogonal, finite) as the level uses it. Cells are one world unit square in the
// grid's space: cell (x, y) is column x counted from the left and row y counted upwards from the
// bottom row, so the map's bottom-left corner sits at the grid's origin.
struct LevelMapData {
    struct Object {
        std::string layer, name;
        Vec2 position;              // grid space
        std::vector<Vec2> polygon;  // grid space; empty unless the object is a polygon
    };
    int width = 0, height = 0;
    float tileWidth = 1, tileHeight = 1;
    std::map<std::string, std::vector<uint32_t>, std::less<>> layers;  // gids in Tiled row order
    std::map<uint32_t, std::string> sprites;                           // gid → "sprite" property
    std::vector<Object> objects;

    uint32_t Gid(const std::string& layer, int x, int y) const {
        auto it = layers.find(layer);
        if (it == layers.end() || x < 0 || y < 0 || x >= width || y >= height) return 0;
        const size_t index = static_cast<size_t>((height - 1 - y) * width + x);
        return index < it->second.size() ? it->second[index] : 0;
    }
    Vec2 ToGrid(float px, float py) const {
        return {px / tileWidth, static_cast<float>(height) - py / tileHeight};
    }

    static std::shared_ptr<LevelMapData> Parse(const std::string& text, const std::string& name);
};

namespace {
constexpr uint32_t kGidMask = 0x1FFFFFFFu;  // the top bits are Tiled's flip flags
}

std::shared_ptr<LevelMapData> LevelMapData::Parse(const std::string& text, const std::string& name) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Errorf("Map '{}' is not a JSON document", name);
        return nullptr;
    }
    try {
        if (doc.value("orientation", "orthogonal") != "orthogonal" || doc.value("infinite", false)) {
            Log::Errorf("Map '{}' must be a finite orthogonal map", name);
            return nullptr;
        }
        auto map = std::make_shared<LevelMapData>();
        map->width = doc.at("width").get<int>();
        map->height = doc.at("height").get<int>();
        map->tileWidth = doc.at("tilewidth").get<float>();
        map->tileHeight = doc.at("tileheight").get<float>();
        if (map->width <= 0 || map->height <= 0 || map->tileWidth <= 0 || map->tileHeight <= 0) {
            Log::Errorf("Map '{}' has no cells", name);
            return nullptr;
        }
        for (const auto& ts : doc.value("tilesets", nlohmann::json::array())) {
            const uint32_t first = ts.value("firstgid", 1u);
            for (const auto& tile : ts.value("tiles", nlohmann::json::array())) {
                for (const auto& prop : tile.value("properties", nlohmann::json::array()))
                    if (prop.value("name", "") == "sprite")
                        map->sprites[first + tile.at("id").get<uint32_t>()] = prop.value("value", "");
            }
        }
        for (const auto& layer : doc.at("layers")) {
            const std::string type = layer.value("type", "");
            const std::string layerName = layer.value("name", "");
            if (type == "tilelayer") {
                const auto& data = layer.at("data");
                if (!data.is_array() || static_cast<int>(data.size()) != map->width * map->height) {
                    Log::Errorf("Map '{}' layer '{}' must hold width × height tile ids", name, layerName);
                    return nullptr;
                }
                std::vector<uint32_t> gids;
                gids.reserve(data.size());
                for (const auto& g : data) gids.push_back(g.get<uint32_t>() & kGidMask);
                map->layers[layerName] = std::move(gids);
            } else if (type == "objectgroup") {
                for (const auto& o : layer.value("objects", nlohmann::json::array())) {
                    Object obj;
                    obj.layer = layerName;
                    obj.name = o.value("name", "");
                    const float x = o.value("x", 0.0f), y = o.value("y", 0.0f);
                    obj.position = map->ToGrid(x, y);
                    for (const auto& p : o.value("polygon", nlohmann::json::array()))
                        obj.polygon.push_back(
                            map->ToGrid(x + p.at("x").get<float>(), y + p.at("y").get<float>()));
                    map->objects.push_back(std::move(obj));
                }
            }
        }
        return map;
    } catch (const std::exception& e) {
        Log::Errorf("Map '{}' is malformed: {}", name, e.what());
        return nullptr;
    }
}

// --- LevelGrid ------------------------------------------------------------------------------------

void LevelGrid::Awake() {
    Load();
}

bool LevelGrid::Load() {
    if (_map) return true;
    if (map.empty()) {
        Log::Errorf("The level grid on '{}' names no map", gameObject().name);
        return false;
    }
    std::optional<std::string> text;
    if (MapSource) {
        text = MapSource(map);
    } else if (ResourceManager* rm = ResourceManager::Instance(); rm && rm->ab) {
        text = rm->ab->ReadText(AssetKind::Map, map);
    }
    if (!text) {
        Log::Errorf("Map '{}' is not in the resources", map);
        return false;
    }
    _map = LevelMapData::Parse(*text, map);
    if (!_map) return false;
    PlaceMarkers();
    FillRenderers();
    return true;
}

Vec3 LevelGrid::CellCenterWorld(int x, int y) const {
    return transform().TransformPoint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0});
}

CellBounds LevelGrid::LayerBounds(const std::string& layer) const {
    CellBounds b;
    if (!_map) return b;
    bool any = false;
    for (int y = 0; y < _map->height; ++y)
        for (int x = 0; x < _map->width; ++x) {
            if (_map->Gid(layer, x, y) == 0) continue;
            if (!any) {
                b = {x, y, x + 1, y + 1};
                any = true;
                continue;
            }
            b.xMin = std::min(b.xMin, x);
            b.yMin = std::min(b.yMin, y);
            b.xMax = std::max(b.xMax, x + 1);
            b.yMax = std::max(b.yMax, y + 1);
        }
    return b;
}

bool LevelGrid::HasTile(const std::string& layer, int x, int y) const {
    return _map && _map->Gid(layer, x, y) != 0;
}

std::string LevelGrid::TileSprite(const std::string& layer, int x, int y) const {
    if (!_map) return {};
    auto it = _map->sprites.find(_map->Gid(layer, x, y));
    return it == _map->sprites.end() ? std::string() : it->second;
}

void LevelGrid::PlaceMarkers() {
    Transform* root = transform().parent() ? transform().parent() : &transform();
    for (const auto& o : _map->objects) {
        Transform* node = root->Find(o.layer + "/" + o.name);
        if (!node) node = root->Find(o.name);
        if (!node) continue;
        node->SetPosition(transform().TransformPoint(Vec3(o.position, 0)));
        if (o.polygon.empty()) continue;
        if (auto* shape = node->gameObject().GetComponent<PolygonCollider2D>()) {
            std::vector<Vec2> local;
            for (Vec2 p : o.polygon)
                local.push_back(node->InverseTransformPoint(transform().TransformPoint(Vec3(p, 0))).xy());
            shape->points = std::move(local);
        }
    }
}

void LevelGrid::FillRenderers() {
    for (Transform* child : transform().children()) {
        auto* layer = child->gameObject().GetComponent<LevelTileLayer>();
        auto* renderer = child->gameObject().GetComponent<TileLayerRenderer>();
        if (!layer || !renderer) continue;
        std::vector<TileCell> cells;
        for (int y = 0; y < _map->height; ++y)
            for (int x = 0; x < _map->width; ++x)
                if (HasTile(layer->layer, x, y)) cells.push_back({x, y, TileSprite(layer->layer, x, y)});
        renderer->cellSize = {1, 1};
        renderer->origin = {0, 0};
        renderer->SetTiles(std::move(cells));
    }
}

void LevelGrid::Register() {
    ComponentRegistry::Instance().Register<LevelGrid>("LevelGrid").Field("map", &LevelGrid::map);
}

// --- LevelTileLayer -------------------------------------------------------------------------------

LevelGrid* LevelTileLayer::Grid() const {
    return gameObject().GetComponentInParent<LevelGrid>();
}

CellBounds LevelTileLayer::cellBounds() const {
    LevelGrid* grid = Grid();
    return grid ? grid->LayerBounds(layer) : CellBounds{};
}

bool LevelTileLayer::HasTile(int x, int y) const {
    LevelGrid* grid = Grid();
    return grid && grid->HasTile(layer, x, y);
}

void LevelTileLayer::Register() {
    ComponentRegistry::Instance()
        .Register<LevelTileLayer>("LevelTileLayer")
        .Field("layer", &LevelTileLayer::layer);
}

}  // namespace cb
