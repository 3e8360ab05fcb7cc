// Sprites by name. The library asks a bytes source (the game's resource manager, reading the
// archive) for a sprite's PNG the first time the name is used, decodes it once and keeps it for
// the rest of the run; renderers make their textures from the decoded pixels.
//
// A name the source does not have, or whose bytes do not decode, is reported once as a warning and
// then answered with null without asking again (until Clear or a new source).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"

namespace cb {

// Returns the stored bytes of an asset by name, or nothing when there is no such asset.
using AssetBytesSource = std::function<std::optional<std::vector<uint8_t>>(std::string_view name)>;

struct Sprite {
    std::string name;
    Image image;
    uint64_t id = 0;  // unique for the run; renderers key their textures by it

    int width() const { return image.width; }
    int height() const { return image.height; }
};

class SpriteLibrary {
public:
    SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    void SetSource(AssetBytesSource source);

    // The sprite of that name, decoding it on first use; null for an empty, unknown or damaged name.
    // The pointer stays valid until Clear or the library's end.
    const Sprite* Find(std::string_view name);
    // The sprite of that name if it is already loaded or added; never asks the source.
    const Sprite* Loaded(std::string_view name) const;
    // Adds (or replaces) a sprite made in memory; returns it. Replacing bumps `generation`.
    const Sprite* Add(std::string name, Image image);

    // Forgets every sprite and every remembered miss; bumps `generation`.
    void Clear();
    // Changes whenever sprites may have been dropped, so holders of pointers know to look again.
    // Values are never reused, not even by another library.
    uint64_t generation() const { return _generation; }
    size_t size() const { return _sprites.size(); }

private:
    AssetBytesSource _source;
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> _sprites;
    std::map<std::string, bool, std::less<>> _missing;
    uint64_t _generation = 0;
};

}  // namespace cb
