// tools/sfx, run as the build runs it: recipes in, WAV files out, clear failures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Wav.h"
#include "support/TempDir.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// The shell takes everything inside single quotes literally, so a quote in the text has to close
// the string, add an escaped quote and open it again: it's becomes 'it'\''s'. Without this step a
// recipe path with spaces would reach the tool as several arguments.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct SfxRun {
    int exitCode = -1;
    std::string out, err;
};

SfxRun Sfx(const std::vector<std::string>& args, const test::TempDir& dir) {
    const fs::path tool = fs::path(CB_PAK_BINARY).parent_path() / "sfx";
    std::string command = Quote(tool.string());
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote(dir.File("sfx.out")) + " 2>" + Quote(dir.File("sfx.err"));
    const int status = std::system(command.c_str());
    SfxRun run;
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // after a normal exit. A tool killed by a signal gives -1, which matches none of the codes
    // expected below.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::ReadFile(dir.File("sfx.out"));
    run.err = test::ReadFile(dir.File("sfx.err"));
    return run;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::string s = test::ReadFile(path);
    return {s.begin(), s.end()};
}

// Reads little-endian: 22050 is stored as 22 56 00 00 in hex and comes back as 0x5622. The top
// byte is cast first because shifting a value of 0x80 or more by 24 would overflow int. The caller
// must make sure that at + 3 lies inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(Sfx, WritesAValidWavWithDurationTimesRateSamples) {
    test::TempDir dir;
    // The duration is kept as text so that it enters the JSON exactly as written; std::stod turns
    // it into a number for the last check.
    struct Case {
        const char* duration;
        int rate;
        uint32_t samples;
    } cases[] = {{"0.25", 22050, 5513 /* 5512.5 rounded */}, {"1", 8000, 8000}, {"0.1", 44100, 4410}};
    for (const Case& c : cases) {
        const std::string recipe = dir.File("tone.json");
        test::WriteFile(recipe, std::string("{\"duration\": ") + c.duration +
                                    ", \"rate\": " + std::to_string(c.rate) +
                                    ", \"voices\": [{\"wave\": \"square\", \"freq\": 440, \"gain\": 0.5}]}");
        const std::string out = dir.File("out/tone.wav");  // the folder is made as needed
        SfxRun run = Sfx({recipe, out}, dir);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<uint8_t> wav = Bytes(out);
        // Two bytes for each mono sample follow a 44-byte header: 4410 samples make 8864 bytes.
        // This has to be an ASSERT, since the reads below index the header without a bounds check.
        ASSERT_EQ(wav.size(), 44u + c.samples * 2) << c.duration;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size counts only what follows it, so the tag and the size field itself, 8
        // bytes, are left out: 8856 for a file of 8864.
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U16(wav, 20), 1) << "PCM";
        EXPECT_EQ(U16(wav, 22), 1) << "mono";
        EXPECT_EQ(U32(wav, 24), static_cast<uint32_t>(c.rate));
        // Bytes per second: rate times one channel times two bytes, so 44100 at a rate of 22050.
        EXPECT_EQ(U32(wav, 28), static_cast<uint32_t>(c.rate) * 2);
        EXPECT_EQ(U16(wav, 32), 2);
        EXPECT_EQ(U16(wav, 34), 16);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(U32(wav, 40), c.samples * 2);
        auto info = ParseWav(wav);
        ASSERT_TRUE(info);
        // One sample period of slack covers the rounding: 5513 samples at 22050 last half a sample
        // longer than 0.25 s.
        EXPECT_NEAR(info->Duration(), std::stod(c.duration), 1.0 / c.rate);
    }
}

TEST(Sfx, TheSameRecipeGivesTheSameBytes) {
    test::TempDir dir;
    const std::string recipe = dir.File("SE Noise Burst.json");  // names may hold spaces
    test::WriteFile(recipe, R"({"duration": 0.2, "seed": 9, "voices": [{"wave": "noise", "lowpass": 2000},
                               {"wave": "saw", "freq": 300, "freqEnd": 80, "sweep": "exp", "release": 0.1}]})");
    ASSERT_EQ(Sfx({recipe, dir.File("a.wav")}, dir).exitCode, 0);
    // The second run names only a folder, so the tool must build the file name from the recipe's
    // own. The comparison therefore covers both forms of the command line as well as the seeded
    // noise.
    ASSERT_EQ(Sfx({"--out-dir", dir.File("b"), recipe}, dir).exitCode, 0);
    EXPECT_EQ(Bytes(dir.File("a.wav")), Bytes(dir.File("b/SE Noise Burst.wav")));
}

TEST(Sfx, ABadRecipeFailsNamingFileAndKeyAndLeavesTheOldClip) {
    test::TempDir dir;
    const std::string good = dir.File("good.json"), bad = dir.File("bad.json"), out = dir.File("clip.wav");
    test::WriteFile(good, R"({"duration": 0.1, "voices": [{"wave": "sine", "freq": 660}]})");
    // The misspelt key is the fault under test: the duration, wave and frequency are those of the
    // good recipe, which builds.
    test::WriteFile(bad, R"({"duration": 0.1, "voices": [{"wave": "sine", "freq": 660, "decy": 0.1}]})");
    ASSERT_EQ(Sfx({good, out}, dir).exitCode, 0);
    const std::vector<uint8_t> before = Bytes(out);

    SfxRun run = Sfx({bad, out}, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(bad), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("voices[0].decy: unknown key"), std::string::npos) << run.err;
    EXPECT_EQ(Bytes(out), before) << "a failed run does not touch the earlier clip";

    run = Sfx({dir.File("missing.json"), out}, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;

    // --check reads every recipe and reports each bad one.
    run = Sfx({"--check", good, bad, dir.File("missing.json")}, dir);
    // Both messages must appear after a single run, so the check has to go on past the first bad
    // recipe.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("decy"), std::string::npos);
    EXPECT_NE(run.err.find("missing.json"), std::string::npos);
    EXPECT_EQ(Sfx({"--check", good}, dir).exitCode, 0);
}

TEST(Sfx, BadCommandLinesExitWithTwo) {
    test::TempDir dir;
    // These lines are wrong in their options or in their number of arguments. Exit code 2 keeps
    // such mistakes apart from a recipe that fails, which gives 1.
    const std::vector<std::vector<std::string>> lines = {{},
                                                         {"only-one.json"},
                                                         {"a.json", "b.wav", "c"},
                                                         {"--loud", "a.json"},
                                                         {"--out-dir"},
                                                         {"--out-dir", "x"},
                                                         {"--check"}};
    for (const auto& args : lines) {
        SfxRun run = Sfx(args, dir);
        EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "(none)" : args.front());
        EXPECT_NE(run.err.find("usage: sfx"), std::string::npos);
    }
    EXPECT_EQ(Sfx({"--help"}, dir).exitCode, 0);
}

TEST(Sfx, EveryShippedRecipeIsValid) {
    std::string bad;
    // Parses in this process instead of running the tool, and looks only at the top level of the
    // folder. Errors are gathered and checked once at the end, so one run lists every bad recipe.
    for (const auto& entry : fs::directory_iterator(fs::path(CB_SOURCE_DIR) / "content" / "sounds")) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        if (!ParseSoundRecipe(test::ReadFile(entry.path()), &error))
            bad += "\n  " + entry.path().string() + ": " + error;
    }
    EXPECT_TRUE(bad.empty()) << bad;
}

}  // namespace
}  // namespace cb
