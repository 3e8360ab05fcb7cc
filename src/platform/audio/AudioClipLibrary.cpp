/*
 * Loads sound clips on first use and caches both outcomes. Find asks the source for bytes, parses
 * them as WAV and stores the clip, or remembers the name as missing so that its warning is logged
 * once until the next Clear.
 */
#include "platform/audio/AudioClipLibrary.h"

#include "platform/log/Log.h"

namespace cb {

AudioClipLibrary& AudioClipLibrary::Default() {
    static AudioClipLibrary library;
    return library;
}

void AudioClipLibrary::SetSource(ClipBytesSource source) {
    _source = std::move(source);
    Clear();
}

// Destroys the clips, so pointers from Find become invalid. _nextId is not reset, so clips loaded
// later get fresh ids.
void AudioClipLibrary::Clear() {
    _clips.clear();
    _missing.clear();
    ++_generation;
}

const AudioClip* AudioClipLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = _clips.find(name); it != _clips.end()) return it->second.get();
    if (_missing.find(name) != _missing.end()) return nullptr;

    std::optional<std::vector<uint8_t>> bytes;
    if (_source) bytes = _source(name);
    if (!bytes) {
        Log::Warningf("Sound clip '{}' is not in the archive", name);
        _missing.emplace(std::string(name), true);
        return nullptr;
    }
    std::string error;
    std::optional<WavInfo> info = ParseWav(*bytes, &error);
    if (!info) {
        Log::Warningf("Sound clip '{}' cannot be read: {}", name, error);
        _missing.emplace(std::string(name), true);
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::string(name);
    clip->info = *info;
    clip->bytes = std::move(*bytes);
    clip->id = _nextId++;
    // Taken before the move; the clip stays at the same heap address inside the map.
    const AudioClip* out = clip.get();
    _clips.emplace(clip->name, std::move(clip));
    return out;
}

double AudioClipLibrary::Length(std::string_view name) {
    const AudioClip* clip = Find(name);
    return clip ? clip->length() : 0;
}

}  // namespace cb
