// Sound recipes: what a recipe document may say, and what the synthesiser makes of it.
#include "platform/audio/SoundRecipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cb {
namespace {

// A rejected recipe is reported as a failure with the parser's message and the JSON text, but the
// test goes on with a default-built recipe instead of reading an empty optional. Tests that expect
// a rejection call ParseSoundRecipe directly.
SoundRecipe Parse(const std::string& json) {
    std::string error;
    auto recipe = ParseSoundRecipe(json, &error);
    EXPECT_TRUE(recipe) << error << "\n" << json;
    return recipe.value_or(SoundRecipe{});
}

// Sign changes from negative to non-negative.
int RisingCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    // Starts one past `from` because each step looks back at s[i - 1]. Unlike Peak, this does not
    // check `to` against the size, so callers must keep it within the vector.
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

// Largest absolute sample in the half-open range [from, to). `to` may lie past the end, and an
// empty range gives 0, so an upper-bound check on an empty range passes without testing anything.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(SoundRecipe, SampleCountIsDurationTimesRate) {
    struct Case {
        double duration;
        int rate;
        size_t samples;
    } cases[] = {{0.5, 22050, 11025}, {1.0, 8000, 8000},    {0.09, 22050, 1985 /* 1984.5 rounds up */},
                 {0.001, 44100, 44},  {2.5, 48000, 120000}, {10.0, 96000, 960000}};
    for (const Case& c : cases) {
        // std::to_string writes six decimals, enough to carry each duration in the table exactly
        // as written: 0.001 becomes 0.001000, and 0.001 x 44100 = 44.1 gives 44 samples.
        SoundRecipe r =
            Parse("{\"duration\": " + std::to_string(c.duration) + ", \"rate\": " + std::to_string(c.rate) +
                  ", \"voices\": [{\"wave\": \"sine\", \"freq\": 440}]}");
        EXPECT_EQ(r.SampleCount(), c.samples) << c.duration << " s at " << c.rate;
        // The synthesiser has to fill exactly the length the recipe announces, so the count and
        // the buffer are checked separately.
        EXPECT_EQ(SynthesizeSound(r).size(), c.samples) << c.duration << " s at " << c.rate;
    }
}

TEST(SoundRecipe, DefaultsFillWhatTheRecipeLeavesOut) {
    SoundRecipe r = Parse(R"({"duration": 0.2, "voices": [{"wave": "square", "freq": 300}]})");
    EXPECT_EQ(r.rate, 22050);
    EXPECT_EQ(r.gain, 1);
    EXPECT_EQ(r.seed, 1u);
    ASSERT_EQ(r.voices.size(), 1u);
    const SoundVoice& v = r.voices[0];
    EXPECT_EQ(v.freqEnd, 300) << "no sweep unless asked";
    EXPECT_EQ(v.sweep, Sweep::Linear);
    EXPECT_EQ(v.duty, 0.5);
    EXPECT_EQ(v.start, 0);
    // A negative length marks "not given"; the number itself carries no duration.
    EXPECT_LT(v.length, 0) << "to the end of the sound";
    EXPECT_EQ(v.sustain, 1);
}

TEST(SoundRecipe, PitchAndSweepAreHeard) {
    // A steady 441 Hz sine over 1 s crosses zero upward 441 times (give or take the edges).
    SoundRecipe steady =
        Parse(R"({"rate": 22050, "duration": 1, "voices": [{"wave": "sine", "freq": 441}]})");
    std::vector<float> s = SynthesizeSound(steady);
    // One cycle is 22050 / 441 = 50 samples. The allowance of 2 covers a first or last crossing
    // that has no negative sample before it inside the buffer.
    EXPECT_NEAR(RisingCrossings(s, 0, s.size()), 441, 2);

    // A sweep from 200 to 2000 Hz: the last tenth is far higher than the first tenth.
    for (const char* sweep : {"linear", "exp"}) {
        SoundRecipe r = Parse(std::string(R"({"rate": 22050, "duration": 1, "voices": [{"wave": "triangle",
            "freq": 200, "freqEnd": 2000, "sweep": ")") +
                              sweep + R"("}]})");
        std::vector<float> t = SynthesizeSound(r);
        const size_t tenth = t.size() / 10;
        const int first = RisingCrossings(t, 0, tenth), last = RisingCrossings(t, t.size() - tenth, t.size());
        // With the linear sweep the first tenth averages 290 Hz and the last 1910 Hz, about 29
        // crossings against 191. The exponential one gives roughly 22 against 179, so a factor of
        // 5 holds for both.
        EXPECT_GT(last, first * 5) << sweep;
    }
    // The exponential sweep spends longer in the low range: it is lower in the middle.
    SoundRecipe lin = Parse(
        R"({"duration": 1, "voices": [{"wave": "sine", "freq": 100, "freqEnd": 3200, "sweep": "linear"}]})");
    SoundRecipe exp = Parse(
        R"({"duration": 1, "voices": [{"wave": "sine", "freq": 100, "freqEnd": 3200, "sweep": "exp"}]})");
    std::vector<float> a = SynthesizeSound(lin), b = SynthesizeSound(exp);
    // The window is a tenth of the sound, centred on its middle. There the linear sweep is at 1650
    // Hz and the exponential one at 100 x sqrt(32), about 566 Hz, so the counts are near 165 and
    // 57.
    const size_t mid = a.size() / 2, span = a.size() / 20;
    EXPECT_LT(RisingCrossings(b, mid - span, mid + span), RisingCrossings(a, mid - span, mid + span));
}

TEST(SoundRecipe, EnvelopeAndPlacementShapeTheLevel) {
    // A square wave stays at full level in both halves of its cycle, so Peak reads the envelope
    // directly. The attack runs from 0.2 to 0.3 s, the decay to 0.4, the sustain to 0.6 and the
    // release to 0.7: the release lies inside the voice's length, not after it.
    SoundRecipe r = Parse(R"({"rate": 20000, "duration": 1, "voices": [
        {"wave": "square", "freq": 500, "start": 0.2, "length": 0.5,
         "attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.1}]})");
    std::vector<float> s = SynthesizeSound(r);
    // Turns seconds into a sample index. The 20000 must match the rate in the recipe above, or
    // every window below looks at the wrong part of the sound.
    auto at = [](double seconds) { return static_cast<size_t>(seconds * 20000); };
    EXPECT_EQ(Peak(s, 0, at(0.2)), 0.0f) << "silent before the voice starts";
    // After 0.01 s of a 0.1 s attack the level is about 0.1, just under the limit.
    EXPECT_LT(Peak(s, at(0.2), at(0.21)), 0.15f) << "the attack starts from nothing";
    EXPECT_NEAR(Peak(s, at(0.29), at(0.31)), 1.0f, 0.05f) << "the attack peaks at full level";
    EXPECT_NEAR(Peak(s, at(0.45), at(0.55)), 0.5f, 0.02f) << "the sustain level holds";
    // The release falls from the sustain level, not from 1: 5 ms before its end, 0.5 x 0.005 / 0.1
    // = 0.025 is left.
    EXPECT_LT(Peak(s, at(0.695), at(0.7)), 0.05f) << "the release ends at nothing";
    EXPECT_EQ(Peak(s, at(0.71), s.size()), 0.0f) << "silent after the voice";

    // A voice longer than the sound is cut at the end, and the clip's edges never click.
    SoundRecipe loud = Parse(R"({"rate": 22050, "duration": 0.1, "voices": [{"wave": "square", "freq": 50,
        "start": 0.05, "length": 5}]})");
    std::vector<float> l = SynthesizeSound(loud);
    ASSERT_EQ(l.size(), 2205u);
    // The voice would run to 5.05 s and has no release of its own, so it is still at full level
    // when the sound ends. Only a fade at the clip's edge can bring the last sample to exactly
    // zero and the one four before it under 0.2.
    EXPECT_EQ(l.back(), 0.0f);
    EXPECT_LT(std::fabs(l[l.size() - 5]), 0.2f);
}

TEST(SoundRecipe, MixIsClampedAndGainScales) {
    // Both voices have the same wave and pitch, so they add up in step and the sum reaches the
    // full 2 + 2.
    SoundRecipe r = Parse(R"({"duration": 0.1, "gain": 0.5, "voices": [
        {"wave": "square", "freq": 100, "gain": 2}, {"wave": "square", "freq": 100, "gain": 2}]})");
    std::vector<float> s = SynthesizeSound(r);
    EXPECT_EQ(Peak(s, 0, s.size()), 1.0f) << "4 x 0.5 = 2 is clamped to full scale";
    SoundRecipe quiet =
        Parse(R"({"duration": 0.1, "gain": 0.25, "voices": [{"wave": "square", "freq": 100}]})");
    // One voice at the default gain of 1 leaves only the recipe's gain in the peak. 2205 is the
    // whole clip: 0.1 s at the default rate.
    EXPECT_NEAR(Peak(SynthesizeSound(quiet), 0, 2205), 0.25f, 1e-4);
}

TEST(SoundRecipe, SameRecipeSameSamplesAndTheSeedPicksTheNoise) {
    const std::string noise = R"({"duration": 0.2, "seed": 5, "voices": [{"wave": "noise"},
        {"wave": "noise", "freq": 2000, "freqEnd": 500, "lowpass": 3000, "gain": 0.5}]})";
    // Each side is parsed and synthesised afresh and compared sample by sample, so noise state
    // left over from an earlier run would show up here.
    EXPECT_EQ(SynthesizeSound(Parse(noise)), SynthesizeSound(Parse(noise)));
    std::string other = noise;
    // 9 is the length of the text being replaced. If the recipe above is respelled so that find
    // misses it, replace throws std::out_of_range.
    other.replace(other.find("\"seed\": 5"), 9, "\"seed\": 6");
    EXPECT_NE(SynthesizeSound(Parse(noise)), SynthesizeSound(Parse(other)));
    // Noise is not silence, and pitched noise holds each value for several samples.
    std::vector<float> s = SynthesizeSound(Parse(R"({"duration": 0.1, "voices": [{"wave": "noise",
        "freq": 1000}]})"));
    EXPECT_GT(Peak(s, 0, s.size()), 0.3f);
    int changes = 0;
    for (size_t i = 1; i < s.size(); ++i) changes += s[i] != s[i - 1];
    // 2205 samples held for about 22 each change roughly 100 times, far below the limit of 1102.
    // White noise would change at nearly every sample.
    EXPECT_LT(changes, static_cast<int>(s.size()) / 2)
        << "held for about 22 samples each, apart from the edge fades";
}

TEST(SoundRecipe, BadRecipesAreRejectedNamingTheKey) {
    // `message` is only a part of the expected error, so the wording around it may change. Keys
    // inside a voice are named with the voice's index, counted from 0, as the second voice in the
    // "sqare" case shows.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"[1, 2]", "a recipe is a JSON object"},
        {R"({"voices": [{"wave": "sine", "freq": 1}]})", "duration: required"},
        {R"({"duration": 0, "voices": [{"wave": "sine", "freq": 1}]})", "duration: 0 is outside"},
        {R"({"duration": 11, "voices": [{"wave": "sine", "freq": 1}]})", "duration: 11 is outside"},
        {R"({"duration": "long", "voices": [{"wave": "sine", "freq": 1}]})", "duration: expected a number"},
        {R"({"duration": 1, "rate": 1000, "voices": [{"wave": "sine", "freq": 1}]})",
         "rate: 1000 is outside"},
        {R"({"duration": 1, "rate": 22050.5, "voices": [{"wave": "sine", "freq": 1}]})", "whole numbers"},
        {R"({"duration": 1})", "voices: required"},
        {R"({"duration": 1, "voices": []})", "voices: required"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 1}], "loudness": 3})",
         "loudness: unknown key"},
        {R"({"duration": 1, "voices": [{"freq": 440}]})", "voices[0].wave: required"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 1}, {"wave": "sqare", "freq": 1}]})",
         "voices[1].wave: unknown waveform 'sqare'"},
        {R"({"duration": 1, "voices": [{"wave": "sine"}]})", "voices[0].freq: required for a sine wave"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 0}]})", "voices[0].freq: 0 is outside"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 440, "freqEnd": 30000}]})",
         "voices[0].freqEnd: 30000 is outside"},
        {R"({"duration": 1, "voices": [{"wave": "square", "freq": 440, "duty": 1}]})", "voices[0].duty"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 440, "sweep": "log"}]})", "voices[0].sweep"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 440, "sustain": 1.5}]})",
         "voices[0].sustain"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 440, "atack": 0.1}]})",
         "voices[0].atack: unknown key"},
        {R"({"duration": 1, "voices": [{"wave": "sine", "freq": 440, "start": 1}]})",
         "voices[0].start: 1 is not before the end"},
        {R"({"duration": 1, "voices": [{"wave": "noise", "freq": 400, "freqEnd": 0}]})",
         "voices[0]: noise is either white"},
        {R"({"duration": 1, "voices": [7]})", "voices[0]: expected an object"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that a message left by the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(ParseSoundRecipe(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n  gave: " << error;
    }
}

}  // namespace
}  // namespace cb
