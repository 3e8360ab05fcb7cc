/*
 * Answers a name from the loaded sprites first, then from the remembered misses, and only then
 * asks the source and decodes. A successful decode is stored through Add, the same path as sprites
 * made in memory. Ids and generations come from two process-wide atomic counters starting at 1, so
 * libraries never share a value.
 */
#include "platform/render/SpriteLibrary.h"

#include <atomic>

#include "platform/log/Log.h"

namespace cb {

namespace {
uint64_t NextSpriteId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
uint64_t NextGeneration() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

SpriteLibrary::SpriteLibrary() : _generation(NextGeneration()) {}

void SpriteLibrary::SetSource(AssetBytesSource source) {
    _source = std::move(source);
    // Only the misses are dropped: sprites already loaded stay and keep answering for their names.
    _missing.clear();
    _generation = NextGeneration();  // names that were missing may resolve now
}

const Sprite* SpriteLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = _sprites.find(name); it != _sprites.end()) return it->second.get();
    if (_missing.find(name) != _missing.end()) return nullptr;

    std::optional<std::vector<uint8_t>> bytes;
    if (_source) bytes = _source(name);
    if (!bytes) {
        Log::Warningf("Sprite \"{}\" is not in the resources", name);
        _missing.emplace(std::string(name), true);
        return nullptr;
    }
    std::string error;
    std::optional<Image> image = DecodePng(*bytes, &error);
    if (!image) {
        Log::Warningf("Sprite \"{}\" cannot be decoded: {}", name, error);
        _missing.emplace(std::string(name), true);
        return nullptr;
    }
    return Add(std::string(name), std::move(*image));
}

const Sprite* SpriteLibrary::Loaded(std::string_view name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : it->second.get();
}

const Sprite* SpriteLibrary::Add(std::string name, Image image) {
    auto sprite = std::make_unique<Sprite>();
    sprite->name = name;
    sprite->image = std::move(image);
    sprite->id = NextSpriteId();
    // Taken before `sprite` is moved from; the object stays at its heap address, so the pointer
    // holds.
    const Sprite* raw = sprite.get();
    _missing.erase(name);
    auto& slot = _sprites[name];
    // A filled slot means the assignment below destroys the old sprite, so pointers to it must
    // count as stale.
    if (slot) _generation = NextGeneration();
    slot = std::move(sprite);
    return raw;
}

void SpriteLibrary::Clear() {
    _sprites.clear();
    _missing.clear();
    _generation = NextGeneration();
}

}  // namespace cb
