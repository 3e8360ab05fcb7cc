// Sound clips by name. The library asks a bytes source (the game's resource manager, reading the
// archive's sounds) for a clip's WAV bytes the first time the name is used, reads its header once
// and keeps both for the rest of the run: sound sources take their length from it, the audio device
// its samples.
//
// A name the source does not have, or whose bytes are not a readable WAV file, is reported once as
// a warning and then answered with null without asking again (until Clear or a new source).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Wav.h"

namespace cb {

// Returns the stored bytes of an asset by name, or nothing when there is no such asset.
using ClipBytesSource = std::function<std::optional<std::vector<uint8_t>>(std::string_view name)>;

struct AudioClip {
    std::string name;
    WavInfo info;
    std::vector<uint8_t> bytes;  // the whole WAV file
    uint64_t id = 0;             // unique for the run; the audio device keys its decoded copies by it

    double length() const { return info.Duration(); }
};

class AudioClipLibrary {
public:
    AudioClipLibrary() = default;
    AudioClipLibrary(const AudioClipLibrary&) = delete;
    AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

    // The library sound sources use: one per run, fed by the resource manager.
    static AudioClipLibrary& Default();

    // Replaces the source and forgets every clip and remembered miss.
    void SetSource(ClipBytesSource source);

    // The clip of that name, reading it on first use; null for an empty, unknown or damaged name.
    // The pointer stays valid until Clear, SetSource or the library's end.
    const AudioClip* Find(std::string_view name);
    // Seconds of the named clip; 0 when there is no such clip.
    double Length(std::string_view name);

    void Clear();
    // Changes whenever clips may have been dropped, so holders of pointers know to look again.
    uint64_t generation() const { return _generation; }
    size_t size() const { return _clips.size(); }

private:
    ClipBytesSource _source;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> _clips;
    std::map<std::string, bool, std::less<>> _missing;
    uint64_t _generation = 1;
    uint64_t _nextId = 1;
};

}  // namespace cb
