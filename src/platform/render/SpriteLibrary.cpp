#include "platform/render/SpriteLibrary.h"

#include <algorithm>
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
    const Sprite* raw = sprite.get();
    _missing.erase(name);
    auto& slot = _sprites[name];
    if (slot) {
        _generation = NextGeneration();
        _halved.erase(slot->id);
    }
    slot = std::move(sprite);
    return raw;
}

namespace {

// Half the size (rounded up), each pixel the average of the 2 × 2 it covers, weighted by alpha so
// that transparent pixels lend no colour to the edges.
Image Halved(const Image& src) {
    const int w = std::max(1, (src.width + 1) / 2), h = std::max(1, (src.height + 1) / 2);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned sum[3] = {0, 0, 0}, alpha = 0, n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    if (sx >= src.width || sy >= src.height) continue;
                    const uint8_t* p = &src.pixels[(static_cast<size_t>(sy) * src.width + sx) * 4];
                    for (int k = 0; k < 3; ++k) sum[k] += p[k] * p[3];
                    alpha += p[3];
                    ++n;
                }
            uint8_t* o = &out.pixels[(static_cast<size_t>(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(alpha ? (sum[k] + alpha / 2) / alpha : 0);
            o[3] = static_cast<uint8_t>((alpha + n / 2) / std::max(1u, n));
        }
    return out;
}

}  // namespace

const Sprite* SpriteLibrary::ForDrawSize(const Sprite& sprite, float width, float height) {
    if (!(width * 2 <= sprite.width()) || !(height * 2 <= sprite.height())) return &sprite;
    auto& levels = _halved[sprite.id];
    const Sprite* best = &sprite;
    for (size_t i = 0;; ++i) {
        if (i == levels.size()) {
            if (best->width() < 2 || best->height() < 2) return best;
            auto next = std::make_unique<Sprite>();
            next->name = sprite.name;
            next->image = Halved(best->image);
            next->id = NextSpriteId();
            levels.push_back(std::move(next));
        }
        const Sprite* level = levels[i].get();
        if (level->width() < width || level->height() < height) return best;
        best = level;
    }
}

void SpriteLibrary::Clear() {
    _sprites.clear();
    _halved.clear();
    _missing.clear();
    _generation = NextGeneration();
}

}  // namespace cb
