// sfx: synthesises the game's sound effects from their recipes (content/sounds/*.json).
//
//   sfx RECIPE.json OUT.wav          one recipe to one clip
//   sfx --out-dir DIR RECIPE.json…   each recipe to DIR/<recipe name>.wav
//   sfx --check RECIPE.json…         only read the recipes and report problems
//
// The build runs it once per recipe, so only changed recipes are synthesised again. Clips are
// 16-bit mono PCM WAV; the recipe format is described in platform/audio/SoundRecipe.h. Output files
// are replaced atomically. Exit codes: 0 done, 1 a recipe could not be read or a clip not written,
// 2 bad command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ArchiveWriter.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/Wav.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: sfx RECIPE.json OUT.wav\n"
    "       sfx --out-dir DIR RECIPE.json [RECIPE.json ...]\n"
    "       sfx --check RECIPE.json [RECIPE.json ...]\n";

int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "sfx: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool ReadWholeFile(const fs::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path.string();
        return false;
    }
    out = buffer.str();
    return true;
}

// Reads and renders one recipe; with an empty `out` only checks it.
bool Make(const fs::path& recipePath, const fs::path& out) {
    std::string text, error;
    if (!ReadWholeFile(recipePath, text, error)) {
        std::fprintf(stderr, "sfx: error: %s\n", error.c_str());
        return false;
    }
    std::optional<cb::SoundRecipe> recipe = cb::ParseSoundRecipe(text, &error);
    if (!recipe) {
        std::fprintf(stderr, "sfx: error: %s: %s\n", recipePath.string().c_str(), error.c_str());
        return false;
    }
    if (out.empty()) return true;
    std::vector<uint8_t> wav = cb::EncodeWavMono16(cb::SynthesizeSound(*recipe), recipe->rate);
    if (!cb::WriteFileAtomically(out, wav, &error)) {
        std::fprintf(stderr, "sfx: error: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return BadCommandLine("nothing to do");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    bool ok = true;
    if (args[0] == "--check" || args[0] == "--out-dir") {
        const bool check = args[0] == "--check";
        size_t first = check ? 1 : 2;
        if (!check && (args.size() < 2 || args[1].empty())) return BadCommandLine("--out-dir needs a folder");
        if (args.size() <= first) return BadCommandLine("no recipes given");
        for (size_t i = first; i < args.size(); ++i) {
            fs::path recipe = args[i];
            fs::path out = check ? fs::path() : fs::path(args[1]) / (recipe.stem().string() + ".wav");
            ok = Make(recipe, out) && ok;
        }
        return ok ? 0 : 1;
    }
    if (args[0].starts_with("-")) return BadCommandLine("unknown option '" + args[0] + "'");
    if (args.size() != 2) return BadCommandLine("expected one recipe and one output file");
    return Make(args[0], args[1]) ? 0 : 1;
}
