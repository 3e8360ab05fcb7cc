#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/ConfigLoader.h"
#include "config/StringEncryption.h"
#include "platform/app/Engine.h"
#include "platform/app/Settings.h"
#include "platform/archive/Archive.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/tilemap/TileMap.h"
#include "record/RecordText.h"

namespace cb::fuzz {

namespace {

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Thousands of inputs a second must not go to stderr.
void Quiet() {
    static const bool once = [] {
        Log::SetStderrEnabled(false);
        return true;
    }();
    (void)once;
}

// A broken promise of a reader (not a crash, but as bad): stop like a crash so the fuzzer keeps
// the input and the replay test fails.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Loads every table, `name` from `text` and the others empty.
void LoadTables(const std::string& name, const std::string& text) {
    ConfigLoader loader;
    loader.Init([&](const std::string& asked) -> std::optional<std::string> {
        if (asked == name) return text;
        return std::string(R"({"Data": []})");
    });
}

// The engine's own component kinds (a scene or template naming game kinds gets "unknown type").
void RegisterEngineKinds() {
    static const bool once = [] {
        AudioSource::Register();
        Joystick::Register();
        CircleCollider2D::Register();
        PolygonCollider2D::Register();
        Rigidbody2D::Register();
        Camera2D::Register();
        LineRenderer::Register();
        SpriteRenderer::Register();
        TileLayerRenderer::Register();
        WorldText::Register();
        return true;
    }();
    (void)once;
}

}  // namespace

// First byte: which table; the rest: its text.
int TablePlain(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    const auto& names = ConfigLoader::kTableNames;
    LoadTables(names[data[0] % names.size()], std::string(Text(data + 1, size - 1)));
    return 0;
}

// First byte: which table; the rest: the enciphered text after its "!", deciphered with the
// default key and IV as the game does, then read as that table.
int TableEnciphered(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return 0;
    StringEncryption::SetKeys(kDefaultTableIv);
    const std::string text = "!" + std::string(Text(data + 1, size - 1));
    const std::string plain = StringEncryption::DecryptDES(text, kDefaultTableKey);
    const auto& names = ConfigLoader::kTableNames;
    LoadTables(names[data[0] % names.size()], plain);
    return 0;
}

// A template document: compiled, then instanced (a nested "template" names the same document,
// so nesting runs into the library's limit), then destroyed.
int Template(const std::uint8_t* data, std::size_t size) {
    Quiet();
    RegisterEngineKinds();
    const std::string text(Text(data, size));
    Engine engine;
    engine.templates.SetSource([&](const std::string&) -> std::optional<std::string> { return text; });
    engine.Instantiate("Fuzzed");
    engine.Frame(1.0 / 60);
    engine.world.DestroyAll();
    return 0;
}

// A scene document whose objects may name templates; every template is the document again.
int Scene(const std::uint8_t* data, std::size_t size) {
    Quiet();
    RegisterEngineKinds();
    const std::string text(Text(data, size));
    Engine engine;
    engine.scenes.SetSource([&](const std::string&) -> std::optional<std::string> { return text; });
    engine.templates.SetSource([&](const std::string&) -> std::optional<std::string> { return text; });
    if (engine.scenes.LoadScene("Fuzzed")) engine.Frame(1.0 / 60);
    engine.world.DestroyAll();
    return 0;
}

// A Tiled map; a map that reads is asked about every layer's cells.
int TileMap(const std::uint8_t* data, std::size_t size) {
    Quiet();
    std::string error;
    std::unique_ptr<cb::TileMap> map = cb::TileMap::Parse(Text(data, size), error, "fuzzed");
    if (!map) {
        Require(!error.empty(), "a refused map says why");
        return 0;
    }
    for (const auto& layer : map->tileLayers()) {
        const TileBounds bounds = map->CellBounds(layer.name);
        int asked = 0;
        for (int y = bounds.yMin; y < bounds.yMax && asked < 4096; ++y)
            for (int x = bounds.xMin; x < bounds.xMax && asked < 4096; ++x, ++asked)
                (void)map->HasTile(layer.name, {x, y});
    }
    return 0;
}

// The record's text forms: whatever decodes encodes back to a text that decodes to the same.
int RecordValues(const std::uint8_t* data, std::size_t size) {
    Quiet();
    using namespace record_text;
    const std::string_view text = Text(data, size);
    if (auto v = DecodeInt64(text)) Require(DecodeInt64(EncodeInt64(*v)) == v, "int64 round trip");
    if (auto v = DecodeStageStates(text)) {
        Require(DecodeStageStates(EncodeStageStates(*v)) == v, "stage list round trip");
    }
    if (auto v = DecodeIntMap(text)) {
        const std::string encoded = EncodeIntMap(*v);
        auto again = DecodeIntMap(encoded);
        Require(again && EncodeIntMap(*again) == encoded, "map round trip");
    }
    if (auto v = DecodeRewardKeys(text)) {
        Require(DecodeRewardKeys(EncodeRewardKeys(*v)) == v, "reward keys round trip");
        for (const std::string& key : *v) Require(IsRewardKey(key), "decoded reward keys are reward keys");
    }
    return 0;
}

// settings.json: always gives settings within their ranges.
int SettingsFile(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const Settings s = ParseSettings(Text(data, size), "settings.json");
    Require(s.musicVolume >= 0 && s.musicVolume <= 1, "music volume within 0..1");
    Require(s.soundVolume >= 0 && s.soundVolume <= 1, "sound volume within 0..1");
    Require(s.window.width > 0 && s.window.height > 0, "a window with an area");
    return 0;
}

// An archive file: opened from memory, its index listed and every asset read.
int ArchiveIndex(const std::uint8_t* data, std::size_t size) {
    Quiet();
    std::string error;
    std::unique_ptr<Archive> archive =
        Archive::OpenFromMemory(std::vector<std::uint8_t>(data, data + size), &error, "fuzzed");
    if (!archive) {
        Require(!error.empty(), "a refused archive says why");
        return 0;
    }
    for (AssetKind kind : kAllAssetKinds) {
        for (const std::string& name : archive->Names(kind)) {
            Require(archive->Has(kind, name), "a listed asset is there");
            (void)archive->ReadBytes(kind, name);
        }
    }
    return 0;
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"table_plain", &TablePlain}, {"table_enciphered", &TableEnciphered},
        {"template", &Template},      {"scene", &Scene},
        {"tilemap", &TileMap},        {"record_values", &RecordValues},
        {"settings", &SettingsFile},  {"archive_index", &ArchiveIndex},
    };
    return targets;
}

}  // namespace cb::fuzz
