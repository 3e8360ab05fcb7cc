// Helpers for the audio tests: clips made in memory and a clip library fed from them.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/Wav.h"

namespace cb::test {

// A quiet 440 Hz tone of exactly `seconds` at 8000 samples per second.
inline std::vector<uint8_t> ToneWav(double seconds) {
    const size_t n = static_cast<size_t>(seconds * 8000 + 0.5);
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = 0.1f * static_cast<float>(std::sin(6.2831853 * 440.0 * i / 8000));
    return EncodeWavMono16(samples, 8000);
}

// Points the default clip library at a fixed set of clips for the life of the fixture, and counts
// how often each name was asked for.
class ClipSet {
public:
    explicit ClipSet(std::map<std::string, std::vector<uint8_t>> clips) : _clips(std::move(clips)) {
        AudioClipLibrary::Default().SetSource(
            [this](std::string_view name) -> std::optional<std::vector<uint8_t>> {
                ++asked[std::string(name)];
                auto it = _clips.find(std::string(name));
                if (it == _clips.end()) return std::nullopt;
                return it->second;
            });
    }
    ~ClipSet() { AudioClipLibrary::Default().SetSource(nullptr); }
    std::map<std::string, int> asked;

private:
    std::map<std::string, std::vector<uint8_t>> _clips;
};

}  // namespace cb::test
