/*
 * Turns a JSON recipe into samples in two steps that share only the SoundRecipe between them.
 * ParseSoundRecipe checks keys, types and ranges, and gives up at the first problem with a message
 * that names the place. SynthesizeSound lets RenderVoice add each voice into one buffer, then
 * applies the master gain, the edge fades and the clamp to the sum. Rendering does not repeat the
 * parser's range checks, so a recipe built in code has to keep to the same limits. Noise comes
 * from a generator seeded by the recipe, which makes the result repeatable.
 */
#include "platform/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace cb {

namespace {

using Json = nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
// Every clip starts and ends with a fade this long (or a quarter of the clip when shorter), so a
// voice cut at the clip's edge does not click.
constexpr double kEdgeFadeSeconds = 0.002;

// Returns false in every case, so a check can store its message and leave in one statement;
// `error` may be null.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Names the first key outside `allowed` with its path, such as voices[0].frq; `where` is empty at
// the top level.
bool CheckKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where,
               std::string* error) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (!known) {
            std::string at = where.empty() ? it.key() : where + "." + it.key();
            return Fail(error, fmt::format("{}: unknown key (a typo?)", at));
        }
    }
    return true;
}

// Reads an optional number within [lo, hi]; absent or null keeps `out`.
bool ReadNumber(const Json& object, const char* key, double lo, double hi, const std::string& where,
                double& out, std::string* error) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    std::string at = where.empty() ? key : where + "." + key;
    if (!it->is_number()) return Fail(error, fmt::format("{}: expected a number, got {}", at, it->dump()));
    double v = it->get<double>();
    // The limits themselves are accepted, and `out` is written only after the value has passed.
    if (!std::isfinite(v) || v < lo || v > hi)
        return Fail(error, fmt::format("{}: {} is outside {}..{}", at, it->dump(), lo, hi));
    out = v;
    return true;
}

// Fields absent from the document keep the defaults of SoundVoice, so `voice` should come in
// freshly made.
bool ParseVoice(const Json& j, const std::string& where, SoundVoice& voice, std::string* error) {
    if (!j.is_object()) return Fail(error, fmt::format("{}: expected an object", where));
    if (!CheckKeys(j,
                   {"wave", "freq", "freqEnd", "sweep", "duty", "start", "length", "gain", "attack", "decay",
                    "sustain", "release", "vibratoRate", "vibratoDepth", "lowpass"},
                   where, error))
        return false;

    auto wave = j.find("wave");
    if (wave == j.end() || !wave->is_string())
        return Fail(error,
                    fmt::format("{}.wave: required, one of sine, square, triangle, saw, noise", where));
    const std::string w = wave->get<std::string>();
    if (w == "sine")
        voice.wave = Waveform::Sine;
    else if (w == "square")
        voice.wave = Waveform::Square;
    else if (w == "triangle")
        voice.wave = Waveform::Triangle;
    else if (w == "saw")
        voice.wave = Waveform::Saw;
    else if (w == "noise")
        voice.wave = Waveform::Noise;
    else
        return Fail(error, fmt::format("{}.wave: unknown waveform '{}'", where, w));

    if (auto sweep = j.find("sweep"); sweep != j.end() && !sweep->is_null()) {
        const std::string s = sweep->is_string() ? sweep->get<std::string>() : sweep->dump();
        if (s == "linear")
            voice.sweep = Sweep::Linear;
        else if (s == "exp")
            voice.sweep = Sweep::Exponential;
        else
            return Fail(error, fmt::format("{}.sweep: expected \"linear\" or \"exp\", got {}", where, s));
    }

    const double maxFreq = 20000;
    if (voice.wave != Waveform::Noise && !j.contains("freq"))
        return Fail(error, fmt::format("{}.freq: required for a {} wave", where, w));
    voice.freq = 0;
    // Noise may go down to 0, which means white noise; for the other waves a given number must be
    // at least 1 Hz.
    if (!ReadNumber(j, "freq", voice.wave == Waveform::Noise ? 0 : 1, maxFreq, where, voice.freq, error))
        return false;
    // Copied before freqEnd is read, so leaving that key out means a steady pitch.
    voice.freqEnd = voice.freq;
    if (!ReadNumber(j, "freqEnd", voice.wave == Waveform::Noise ? 0 : 1, maxFreq, where, voice.freqEnd,
                    error))
        return false;
    // Exactly one of the two being 0 is refused: noise with a freqEnd of 500 and no freq would
    // have to change from white to pitched midway.
    if (voice.wave == Waveform::Noise && (voice.freq == 0) != (voice.freqEnd == 0))
        return Fail(
            error,
            fmt::format("{}: noise is either white (no freq) or pitched (freq and freqEnd above 0)", where));
    // The chain stops at the first value that fails, so `error` describes that one. A missing
    // length keeps its -1, which RenderVoice takes as the rest of the sound.
    return ReadNumber(j, "duty", 0.05, 0.95, where, voice.duty, error) &&
           ReadNumber(j, "start", 0, kMaxRecipeDuration, where, voice.start, error) &&
           ReadNumber(j, "length", 0.001, kMaxRecipeDuration, where, voice.length, error) &&
           ReadNumber(j, "gain", 0, 4, where, voice.gain, error) &&
           ReadNumber(j, "attack", 0, kMaxRecipeDuration, where, voice.attack, error) &&
           ReadNumber(j, "decay", 0, kMaxRecipeDuration, where, voice.decay, error) &&
           ReadNumber(j, "sustain", 0, 1, where, voice.sustain, error) &&
           ReadNumber(j, "release", 0, kMaxRecipeDuration, where, voice.release, error) &&
           ReadNumber(j, "vibratoRate", 0, 100, where, voice.vibratoRate, error) &&
           ReadNumber(j, "vibratoDepth", 0, 1, where, voice.vibratoDepth, error) &&
           ReadNumber(j, "lowpass", 0, maxFreq, where, voice.lowpass, error);
}

// Small, fast and the same on every machine.
class NoiseSource {
public:
    // A state of 0 would stay 0 through every shift and xor and give no noise, so a zero seed is
    // replaced.
    explicit NoiseSource(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        // Maps the 32-bit state onto -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(_state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t _state;
};

// Adds one voice to `out` without clearing it, so voices mix by summing and may exceed 1 until
// SynthesizeSound clamps them.
void RenderVoice(const SoundRecipe& recipe, const SoundVoice& v, size_t voiceIndex, std::vector<float>& out) {
    const double rate = recipe.rate;
    const double length = v.length < 0 ? recipe.duration - v.start : v.length;
    if (length <= 0) return;
    const auto first = static_cast<size_t>(std::llround(v.start * rate));
    const auto count = static_cast<size_t>(std::llround(length * rate));
    if (first >= out.size() || count == 0) return;
    // Cuts the voice at the end of the sound, but the sweep and envelope still run on its full
    // length. In a 1 s sound, a 0.5 s voice starting at 0.8 is cut after 0.2 s, 40% of the way
    // through its sweep.
    const size_t last = std::min(out.size(), first + count);

    double attack = v.attack, decay = v.decay, release = v.release;
    const double envTotal = attack + decay + release;
    // Shrinks the three stages by one factor: 0.3, 0.3 and 0.4 s in a 0.5 s voice become 0.15,
    // 0.15 and 0.2. The release therefore never begins before the decay has ended.
    if (envTotal > length) {
        const double k = length / envTotal;
        attack *= k;
        decay *= k;
        release *= k;
    }
    // The exponential sweep divides by freq, so it needs both ends above 0; otherwise the linear
    // formula is used.
    const bool exponential = v.sweep == Sweep::Exponential && v.freq > 0 && v.freqEnd > 0;
    // Share of the gap to the new sample that the filter closes at each step. 3000 Hz at a rate of
    // 22050 gives about 0.57, and with the filter off 1 passes samples unchanged.
    const double alpha = v.lowpass > 0 ? 1.0 - std::exp(-kTwoPi * v.lowpass / rate) : 1.0;

    // The voice index goes into the seed so that noise voices of one recipe do not start from the
    // same value. The unsigned arithmetic wraps, which is well defined.
    NoiseSource noise(recipe.seed * 2654435761u + static_cast<uint32_t>(voiceIndex) * 40503u + 1u);
    double phase = 0;
    float held = noise.Next();
    double filtered = 0;
    for (size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / rate;  // seconds into the voice
        const double u = std::min(1.0, t / length);
        // Halfway from 880 to 220 Hz the exponential sweep is at 440 and the linear one at 550.
        double f = exponential ? v.freq * std::pow(v.freqEnd / v.freq, u) : v.freq + (v.freqEnd - v.freq) * u;
        if (v.vibratoRate > 0 && v.vibratoDepth > 0)
            f *= 1.0 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t);

        double s = 0;
        const double frac = phase - std::floor(phase);
        switch (v.wave) {
            case Waveform::Sine:
                s = std::sin(kTwoPi * frac);
                break;
            case Waveform::Square:
                s = frac < v.duty ? 1.0 : -1.0;
                break;
            case Waveform::Triangle:
                // Starts at 1, reaches -1 in mid-cycle and climbs back to 1.
                s = 4.0 * std::fabs(frac - 0.5) - 1.0;
                break;
            case Waveform::Saw:
                s = 2.0 * frac - 1.0;
                break;
            case Waveform::Noise:
                if (f <= 0) {
                    s = noise.Next();
                } else {
                    // Draws a new value each time the phase enters a new cycle and holds it in
                    // between: 2205 Hz at a rate of 22050 keeps each value for about ten samples.
                    if (std::floor(phase + f / rate) != std::floor(phase)) held = noise.Next();
                    s = held;
                }
                break;
        }
        // The phase is summed step by step instead of computed from t, so a changing pitch bends
        // the wave without a jump.
        phase += f / rate;
        // Drops whole cycles only, which keeps the fraction precise in long, high voices and does
        // not alter the wave.
        if (phase > 1e6) phase -= std::floor(phase);

        // Level before the release. With attack 0.005, decay 0.05 and sustain 0.5, the level at
        // 0.03 s is 1 - 0.5 × 0.025 / 0.05 = 0.75. Without attack and decay the voice starts
        // directly at the sustain level.
        double env;
        if (attack > 0 && t < attack)
            env = t / attack;
        else if (decay > 0 && t < attack + decay)
            env = 1.0 - (1.0 - v.sustain) * (t - attack) / decay;
        else
            env = v.sustain;
        // Scales the level reached so far, so the fade runs from sustain towards 0 and stands at
        // half of it midway through the release.
        if (release > 0 && t > length - release) env *= std::max(0.0, (length - t) / release);

        filtered += alpha * (s - filtered);
        out[i] += static_cast<float>(filtered * env * v.gain);
    }
}

}  // namespace

size_t SoundRecipe::SampleCount() const {
    // Halves round up: 0.25 s at 22050 is 5512.5 and gives 5513 samples.
    return duration > 0 ? static_cast<size_t>(std::llround(duration * rate)) : 0;
}

std::optional<SoundRecipe> ParseSoundRecipe(std::string_view text, std::string* error) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        Fail(error, fmt::format("not valid JSON: {}", e.what()));
        return std::nullopt;
    }
    if (!j.is_object()) {
        Fail(error, "a recipe is a JSON object");
        return std::nullopt;
    }
    if (!CheckKeys(j, {"rate", "duration", "gain", "seed", "voices"}, "", error)) return std::nullopt;

    SoundRecipe recipe;
    if (!j.contains("duration")) {
        Fail(error, "duration: required (seconds)");
        return std::nullopt;
    }
    // Both are read as doubles so that a fraction can be refused below instead of being cut off by
    // the casts; a double holds every 32-bit seed exactly.
    double rate = recipe.rate, seed = recipe.seed;
    if (!ReadNumber(j, "duration", 0.001, kMaxRecipeDuration, "", recipe.duration, error) ||
        !ReadNumber(j, "rate", kMinRecipeRate, kMaxRecipeRate, "", rate, error) ||
        !ReadNumber(j, "gain", 0, 4, "", recipe.gain, error) ||
        !ReadNumber(j, "seed", 0, 4294967295.0, "", seed, error))
        return std::nullopt;
    if (rate != std::floor(rate) || seed != std::floor(seed)) {
        Fail(error, "rate and seed are whole numbers");
        return std::nullopt;
    }
    recipe.rate = static_cast<int>(rate);
    recipe.seed = static_cast<uint32_t>(seed);

    auto voices = j.find("voices");
    if (voices == j.end() || !voices->is_array() || voices->empty()) {
        Fail(error, "voices: required, a list of at least one voice");
        return std::nullopt;
    }
    for (size_t i = 0; i < voices->size(); ++i) {
        SoundVoice voice;
        if (!ParseVoice((*voices)[i], fmt::format("voices[{}]", i), voice, error)) return std::nullopt;
        // Such a voice would add no samples, so it is an error here rather than a silent voice.
        if (voice.start >= recipe.duration) {
            Fail(error, fmt::format("voices[{}].start: {} is not before the end of the sound ({} s)", i,
                                    voice.start, recipe.duration));
            return std::nullopt;
        }
        recipe.voices.push_back(voice);
    }
    return recipe;
}

std::vector<float> SynthesizeSound(const SoundRecipe& recipe) {
    std::vector<float> out(recipe.SampleCount(), 0.0f);
    for (size_t i = 0; i < recipe.voices.size(); ++i) RenderVoice(recipe, recipe.voices[i], i, out);

    // At 22050 the fade is 44 samples; a clip of 100 samples gets 25 at each end, so the two fades
    // never overlap.
    const size_t fade = std::min(out.size() / 4, static_cast<size_t>(kEdgeFadeSeconds * recipe.rate));
    for (size_t i = 0; i < out.size(); ++i) {
        // The gain is applied before the clamp, so it can bring a loud sum back into range: voices
        // adding up to 1.6 with a gain of 0.5 give 0.8, unclipped.
        float s = static_cast<float>(out[i] * recipe.gain);
        if (fade > 0) {
            if (i < fade) s *= static_cast<float>(i) / fade;
            // Counts down to 0 at the last sample, so with a fade the clip begins and ends on
            // exact silence.
            const size_t fromEnd = out.size() - 1 - i;
            if (fromEnd < fade) s *= static_cast<float>(fromEnd) / fade;
        }
        out[i] = std::clamp(s, -1.0f, 1.0f);
    }
    return out;
}

}  // namespace cb
