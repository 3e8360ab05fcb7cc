/*
 * Each source installed here is a callback that reads when the engine or library asks for a name,
 * so nothing is loaded up front and a missing file comes back as no value. The animation and sound
 * libraries are process-wide defaults, so their sources stay in force after the engine is gone
 * until someone replaces them.
 */
#include "support/ContentSources.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/anim/AnimLibrary.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/audio/AudioClipLibrary.h"
#include "ui/home/MiniMapPictures.h"

namespace cb::test {

std::filesystem::path ContentFolder() {
    return std::filesystem::path(CB_SOURCE_DIR) / "content";
}

// Binary mode keeps the bytes as stored. An empty file gives an empty string, not nullopt.
std::optional<std::string> ReadContentFile(const std::filesystem::path& relative) {
    std::ifstream in(ContentFolder() / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void UseContentFolder(Engine& engine) {
    engine.scenes.SetSource([](const std::string& name) {
        return ReadContentFile(std::filesystem::path("scenes") / (name + ".json"));
    });
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        // The first match wins: "Hit" is tried as templates/Hit.json, then
        // templates/sounds/Hit.json, then templates/animations/Hit.json.
        for (const char* folder : {"", "sounds", "animations"})
            if (auto text = ReadContentFile(std::filesystem::path("templates") / folder / (name + ".json")))
                return text;
        return std::nullopt;
    });
    AnimLibrary::Default().SetSource([](const std::string& name) {
        return ReadContentFile(std::filesystem::path("anim") / (name + ".json"));
    });
}

// The callback keeps the raw pointer, so the archive must outlive the source or the source be
// reset first.
void UseArchiveSounds(Archive* archive) {
    AudioClipLibrary::Default().SetSource(
        [archive](std::string_view name) -> std::optional<std::vector<uint8_t>> {
            return archive ? archive->ReadBytes(AssetKind::Sound, name) : std::nullopt;
        });
}

int DrawContentMiniMaps(const HeroDataManager& data, SpriteLibrary& sprites) {
    return MiniMapPictures::Register(
        data, sprites,
        [](const std::string& n) {
            return ReadContentFile(std::filesystem::path("templates") / (n + ".json"));
        },
        [](const std::string& n) { return ReadContentFile(std::filesystem::path("maps") / (n + ".tmj")); });
}

}  // namespace cb::test
