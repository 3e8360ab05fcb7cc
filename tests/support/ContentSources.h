// The game's content folder as a headless engine's sources, for tests that load the real scenes
// without packing them: scenes, templates (with their sound and animation folders) and animation
// clips read from content/, sound clips from the built archive, and the home screen's mini maps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cb {
class Archive;
class Engine;
class HeroDataManager;
class SpriteLibrary;
}  // namespace cb

namespace cb::test {

// content/ in the source tree.
std::filesystem::path ContentFolder();
// A file below content/ ("tables/Stage.json"), or nothing when it cannot be read.
std::optional<std::string> ReadContentFile(const std::filesystem::path& relative);
// Scenes and templates of `engine`, and the animation library, read from content/.
void UseContentFolder(Engine& engine);
// The sound clip library reads from `archive` (nothing when it is null).
void UseArchiveSounds(Archive* archive);
// The home screen's mini-map pictures of every stage of `data`, drawn into `sprites` from the
// level templates and tile maps in content/; the number of stages drawn.
int DrawContentMiniMaps(const HeroDataManager& data, SpriteLibrary& sprites);

}  // namespace cb::test
