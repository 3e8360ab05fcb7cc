// Sound recipes: the short synthesised effects of the game are written as small JSON documents
// (content/sounds/<name>.json) and turned into WAV clips by tools/sfx at build time.
//
//   { "rate": 22050, "duration": 0.25, "gain": 0.8, "seed": 7,
//     "voices": [
//       { "wave": "square", "duty": 0.3, "freq": 880, "freqEnd": 220, "sweep": "exp",
//         "start": 0, "length": 0.2, "gain": 0.6,
//         "attack": 0.005, "decay": 0.05, "sustain": 0.5, "release": 0.1,
//         "vibratoRate": 8, "vibratoDepth": 0.03, "lowpass": 3000 } ] }
//
// Top level: "duration" (seconds, required, up to 10), "rate" (samples per second, 8000–96000,
// default 22050), "gain" (master level, default 1), "seed" (noise seed, default 1), "voices"
// (required, at least one).
// A voice: "wave" is "sine", "square", "triangle", "saw" or "noise" (required). "freq" (Hz) is the
// pitch at the voice's start and "freqEnd" at its end (default: no sweep), swept "linear" or "exp"
// (default linear); for noise the pitch is the rate at which a new random value is drawn (omit it
// for white noise). "duty" is the high share of a square wave (0.05–0.95, default 0.5). "start"
// and "length" place the voice in the sound (default: the whole sound; a voice is cut at the
// sound's end). The envelope rises over "attack", falls to "sustain" (0–1, default 1) over "decay"
// and fades out over the last "release" seconds of the voice (all default 0; when they add up to
// more than the voice's length they are shortened in proportion). "vibratoRate" (Hz) and
// "vibratoDepth" (share of the pitch) wobble the pitch; "lowpass" (Hz) softens the voice with a
// one-pole low-pass filter.
// Unknown keys are errors (they are almost always typos), as are values of the wrong kind or range.
// The same recipe always gives the same samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
enum class Sweep { Linear, Exponential };

struct SoundVoice {
    Waveform wave = Waveform::Sine;
    double freq = 0;     // Hz at the voice's start (noise: 0 = white)
    double freqEnd = 0;  // Hz at the voice's end
    Sweep sweep = Sweep::Linear;
    double duty = 0.5;
    double start = 0;
    double length = -1;  // seconds; negative = to the end of the sound
    double gain = 1;
    double attack = 0, decay = 0, sustain = 1, release = 0;
    double vibratoRate = 0, vibratoDepth = 0;
    double lowpass = 0;  // Hz; 0 = off
};

struct SoundRecipe {
    int rate = 22050;
    double duration = 0;
    double gain = 1;
    uint32_t seed = 1;
    std::vector<SoundVoice> voices;

    // Samples in the finished clip: duration × rate, rounded to the nearest whole sample.
    size_t SampleCount() const;
};

inline constexpr int kMinRecipeRate = 8000;
inline constexpr int kMaxRecipeRate = 96000;
inline constexpr double kMaxRecipeDuration = 10.0;

// Reads a recipe document. On failure returns nullopt with a message naming the offending key
// (e.g. "voices[1].wave: unknown waveform 'sqare'").
std::optional<SoundRecipe> ParseSoundRecipe(std::string_view json, std::string* error);

// Renders the recipe to mono samples in [-1, 1], SampleCount() of them.
std::vector<float> SynthesizeSound(const SoundRecipe& recipe);

}  // namespace cb
