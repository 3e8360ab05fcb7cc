// WAV files: reading the facts of a clip (format, rate, length) from its bytes, and writing the
// 16-bit mono PCM files that tools/sfx makes from sound recipes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cb {

// Sample encodings a clip may use.
enum class WavEncoding { Pcm, Float };

struct WavInfo {
    WavEncoding encoding = WavEncoding::Pcm;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint64_t frames = 0;    // samples per channel
    size_t dataOffset = 0;  // where the sample bytes start in the file
    size_t dataSize = 0;    // bytes of sample data (whole frames only)

    // Length of the clip in seconds.
    double Duration() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

// Reads the header of a RIFF/WAVE file: PCM of 8, 16, 24 or 32 bits, or 32/64-bit float, in one
// or more channels (plain or extensible format chunk). On failure returns nullopt and puts the
// reason into `error` when it is given. A data chunk that claims more bytes than the file holds is
// an error (a cut-off download or a half-written file), not a shorter clip.
std::optional<WavInfo> ParseWav(std::span<const uint8_t> bytes, std::string* error = nullptr);

// The samples of a 16-bit PCM clip, channel 0 only, as floats in [-1, 1]; nullopt for other formats.
std::optional<std::vector<float>> ReadWavMono16(std::span<const uint8_t> bytes, std::string* error = nullptr);

// A 16-bit mono PCM WAV file holding `samples` (each clamped to [-1, 1]) at `sampleRate`.
std::vector<uint8_t> EncodeWavMono16(const std::vector<float>& samples, int sampleRate);

}  // namespace cb
