// The resource archive (res.pakvoab): a plain zip holding every asset the game loads by name, plus an
// index entry that maps (kind, name) to the zip entry holding the asset. Opened once at start-up and
// kept open for the whole run; every read happens on the frame-loop thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace cb {

// What an asset is. Names are unique within a kind; the same name may exist in two kinds.
enum class AssetKind { Text, Template, Scene, Sprite, Sound, Map, Font, Anim };

inline constexpr std::array<AssetKind, 8> kAllAssetKinds = {
    AssetKind::Text,  AssetKind::Template, AssetKind::Scene, AssetKind::Sprite,
    AssetKind::Sound, AssetKind::Map,      AssetKind::Font,  AssetKind::Anim};

// "text", "template", "scene", "sprite", "sound", "map", "font", "anim": the kind's key in the index.
const char* AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

// The zip entry that holds the archive's index.
inline constexpr const char* kArchiveIndexEntry = "index.json";
// The index layout this build writes and reads.
inline constexpr int kArchiveIndexFormat = 1;

class Archive {
public:
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens the archive file at `path`. On failure returns null and puts a one-line explanation
    // (what went wrong and with which file) into `error` when it is given.
    static std::unique_ptr<Archive> Open(const std::string& path, std::string* error);
    // Opens an archive held in memory; `label` names it in error texts and log lines.
    static std::unique_ptr<Archive> OpenFromMemory(std::vector<uint8_t> bytes, std::string* error,
                                                   const std::string& label = "<memory>");

    // Reading by exact name. A name that is not in the archive gives nullopt silently (the caller
    // decides what to log); a damaged entry gives nullopt and an error line naming the entry.
    std::optional<std::string> ReadText(AssetKind kind, std::string_view name);
    std::optional<std::vector<uint8_t>> ReadBytes(AssetKind kind, std::string_view name);
    bool Has(AssetKind kind, std::string_view name) const;
    // Every name of one kind, sorted.
    std::vector<std::string> Names(AssetKind kind) const;
    // The zip entry that holds an asset, for diagnostics.
    std::optional<std::string> EntryPath(AssetKind kind, std::string_view name) const;

    // The file path (or the label of an in-memory archive).
    const std::string& Path() const { return _path; }

private:
    struct Entry {
        std::string path;
        uint64_t index = 0;
    };
    using NameMap = std::map<std::string, Entry, std::less<>>;

    Archive() = default;
    static std::unique_ptr<Archive> Finish(std::unique_ptr<Archive> archive, std::string* error);
    bool LoadIndex(std::string* error);
    const Entry* Find(AssetKind kind, std::string_view name) const;
    // Reads a whole entry into `out`; on failure fills `error` with libzip's reason.
    template <typename Buffer>
    bool ReadEntry(uint64_t index, Buffer& out, std::string* error);
    template <typename Buffer>
    std::optional<Buffer> ReadAsset(AssetKind kind, std::string_view name);

    std::string _path;
    std::vector<uint8_t> _memory;  // backing bytes of an in-memory archive; libzip reads them in place
    zip* _zip = nullptr;
    std::array<NameMap, kAllAssetKinds.size()> _names;
};

}  // namespace cb
