// Builds a resource archive from content folders: the logic behind `tools/pak`.
//
// Content layout: the first folder under a content root decides the kind, and the asset's name is
// the file name without its extension (sub-folders are only for tidiness):
//   tables/    .json .txt          -> Text       templates/ .json -> Template
//   scenes/    .json               -> Scene      sprites/   .png  -> Sprite
//   sounds/    .wav                -> Sound      maps/      .tmj .json -> Map
//   fonts/     .ttf .otf .ttc      -> Font       anim/      .json -> Anim (clips, controllers)
//   settings.json at the root      -> Text "settings" (the game's shared settings, e.g. layers)
// Everything else (SVG and sound recipe sources converted by a later step, notes, hidden files) is
// not packed and only counted. Two assets of one kind with the same name are an error.
//
// The output is reproducible: entries sorted by path, a fixed timestamp and fixed attributes, so
// the same content always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive/Archive.h"

namespace cb {

class ArchiveWriter {
public:
    // Adds one asset from memory. `entryPath` is its path inside the zip; `source` names where it
    // came from in error texts. Fails (and changes nothing) on a duplicate (kind, name), a duplicate
    // entry path, an empty name, or a name or entry path that is not a clean UTF-8 relative path.
    bool Add(AssetKind kind, const std::string& name, const std::string& entryPath,
             std::vector<uint8_t> bytes, const std::string& source, std::string* error);

    // Scans a content folder as described above and adds every packable file. May be called for
    // several folders (e.g. the sources and a folder of generated sprites); names stay unique across
    // all of them. On failure nothing from this folder is added.
    bool AddContentFolder(const std::filesystem::path& root, std::string* error);

    // The finished zip. Fails only if libzip does.
    std::optional<std::vector<uint8_t>> Build(std::string* error) const;
    // Builds and writes to `path` atomically (a temporary file beside it, then a rename), creating
    // missing parent folders. An existing file at `path` is replaced only on success.
    bool WriteTo(const std::filesystem::path& path, std::string* error) const;

    size_t Count() const { return _assets.size(); }
    size_t Count(AssetKind kind) const;
    // Files found under content roots that were not packed, sorted.
    const std::vector<std::string>& Skipped() const { return _skipped; }

private:
    struct Asset {
        AssetKind kind;
        std::string name;
        std::vector<uint8_t> bytes;
        std::string source;
    };
    // Keyed by entry path so that the zip is written in sorted order.
    std::map<std::string, Asset> _assets;
    std::map<std::pair<AssetKind, std::string>, std::string> _byName;  // -> entry path
    std::vector<std::string> _skipped;
};

// Writes bytes to `path` through a temporary file in the same folder and a rename, so a reader never
// sees a half-written file and a failure leaves any earlier file untouched.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error);

}  // namespace cb
