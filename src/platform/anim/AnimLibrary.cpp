/*
 * Loads clips and controllers on first use and hands out shared pointers to the cached result. A
 * lookup tries the cache, then the remembered misses, and only then reads and parses the text from
 * the source. Parsing a controller calls back into the clip lookup, so clips named by several
 * controllers are shared.
 */
#include "platform/anim/AnimLibrary.h"

#include "platform/log/Log.h"

namespace cb {

AnimLibrary& AnimLibrary::Default() {
    static AnimLibrary library;
    return library;
}

// Clears after the switch, so neither results nor misses of the old source survive. Definitions
// already handed out live on through their shared pointers.
void AnimLibrary::SetSource(Source source) {
    _source = std::move(source);
    Clear();
}

void AnimLibrary::Clear() {
    _controllers.clear();
    _clips.clear();
    _missing.clear();
}

std::optional<nlohmann::json> AnimLibrary::Read(const std::string& name, const char* what) {
    std::optional<std::string> text = _source ? _source(name) : std::nullopt;
    if (!text) {
        Log::Errorf("Animation {} '{}' is not in the archive", what, name);
        return std::nullopt;
    }
    // The false argument turns off exceptions: broken text gives a discarded value, which is
    // tested next.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        Log::Errorf("Animation {} '{}' is not valid JSON", what, name);
        return std::nullopt;
    }
    return doc;
}

std::shared_ptr<const AnimClip> AnimLibrary::Clip(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    // Both kinds record misses in one set, so the prefix keeps a missing clip "Panel" from hiding
    // a controller "Panel".
    std::string key = "clip:" + std::string(name);
    // An empty name gives null silently, without asking the source or recording a miss.
    if (name.empty() || _missing.count(key)) return nullptr;
    std::shared_ptr<const AnimClip> clip;
    if (auto doc = Read(std::string(name), "clip")) {
        std::string error;
        std::vector<std::string> warnings;
        clip = AnimClip::Parse(*doc, std::string(name), error, warnings);
        for (auto& w : warnings) Log::Warningf("Animation clip '{}': {}", name, w);
        if (!clip) Log::Errorf("Animation clip '{}' cannot be used: {}", name, error);
    }
    if (!clip) {
        _missing.insert(key);
        return nullptr;
    }
    _clips.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AnimController> AnimLibrary::Controller(std::string_view name) {
    if (auto it = _controllers.find(name); it != _controllers.end()) return it->second;
    std::string key = "controller:" + std::string(name);
    if (name.empty() || _missing.count(key)) return nullptr;
    std::shared_ptr<const AnimController> controller;
    if (auto doc = Read(std::string(name), "controller")) {
        std::string error;
        std::vector<std::string> warnings;
        // The callback changes `_clips` and `_missing` while this controller is still being built;
        // `_controllers` is untouched until the parse has finished.
        controller = AnimController::Parse(
            *doc, std::string(name), [this](const std::string& clip) { return Clip(clip); }, error, warnings);
        for (auto& w : warnings) Log::Warningf("Animation controller '{}': {}", name, w);
        if (!controller) Log::Errorf("Animation controller '{}' cannot be used: {}", name, error);
    }
    if (!controller) {
        _missing.insert(key);
        return nullptr;
    }
    _controllers.emplace(std::string(name), controller);
    return controller;
}

}  // namespace cb
