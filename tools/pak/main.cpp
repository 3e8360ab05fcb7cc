// pak: packs the game's content folder into the resource archive res.pakvoab.
//
//   pak --content DIR [--content DIR ...] --out FILE [--verbose]
//
// Several --content folders may be given (e.g. the sources and a folder of generated sprites);
// asset names must be unique across all of them. See platform/archive/ArchiveWriter.h for which
// files are packed. Exit codes: 0 packed, 1 the content could not be packed, 2 bad command line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ArchiveWriter.h"

namespace {

// Arguments are parsed in full before any folder is read, so a bad command line ends the run with
// nothing touched. One writer then collects the folders in the order given, builds the whole
// archive in memory and passes the bytes to an atomic write. The steps share one error string, and
// the first failure prints it and ends the run.
constexpr const char* kUsage =
    "usage: pak --content DIR [--content DIR ...] --out FILE [--verbose]\n"
    "  --content DIR  a content folder (tables/ templates/ scenes/ sprites/ sounds/ maps/ fonts/ anim/,\n"
    "                 settings.json); may be repeated\n"
    "  --out FILE     the archive to write (replaced atomically)\n"
    "  --verbose      list the files that were not packed\n";

// Returns the exit code so that main can report and leave in one statement.
int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "pak: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> contentDirs;
    std::string out;
    bool verbose = false;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        bool takesValue = false;
        std::string_view option = arg;
        // Splits at the first '=' only, so --out=a=b gives the option --out and the value a=b.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            option = arg.substr(0, eq);
            value = std::string(arg.substr(eq + 1));
            takesValue = true;
        }
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An inline value, as in --verbose=1, falls through to the unknown-argument error.
        if (option == "--verbose" && !takesValue) {
            verbose = true;
            continue;
        }
        if (option != "--content" && option != "--out")
            return BadCommandLine("unknown argument '" + std::string(arg) + "'");
        if (!takesValue) {
            if (i + 1 >= argc) return BadCommandLine(std::string(option) + " needs a value");
            // Advancing i consumes the value, so the loop does not parse it again as an option.
            value = argv[++i];
        }
        // Refusing empty values lets an empty out mean "not given yet" in the checks below.
        if (value.empty()) return BadCommandLine(std::string(option) + " needs a non-empty value");
        if (option == "--content") {
            contentDirs.push_back(value);
        } else {
            if (!out.empty()) return BadCommandLine("--out given twice");
            out = value;
        }
    }
    if (contentDirs.empty()) return BadCommandLine("missing --content DIR");
    if (out.empty()) return BadCommandLine("missing --out FILE");

    cb::ArchiveWriter writer;
    std::string error;
    for (const std::string& dir : contentDirs) {
        if (!writer.AddContentFolder(dir, &error)) {
            std::fprintf(stderr, "pak: error: %s\n", error.c_str());
            return 1;
        }
    }
    std::optional<std::vector<uint8_t>> bytes = writer.Build(&error);
    // The order matters: bytes is dereferenced only once Build has succeeded, and either failure
    // is reported through error.
    if (!bytes || !cb::WriteFileAtomically(out, *bytes, &error)) {
        std::fprintf(stderr, "pak: error: %s\n", error.c_str());
        return 1;
    }

    if (verbose)
        for (const std::string& file : writer.Skipped()) std::printf("pak: not packed: %s\n", file.c_str());
    // Joins the counts as "name count, name count"; kinds with no assets are listed too, with 0.
    std::string kinds;
    for (cb::AssetKind kind : cb::kAllAssetKinds) {
        if (!kinds.empty()) kinds += ", ";
        kinds += std::string(cb::AssetKindName(kind)) + " " + std::to_string(writer.Count(kind));
    }
    std::printf("pak: packed %zu assets (%s) into %s, %zu bytes; %zu files not packed\n", writer.Count(),
                kinds.c_str(), out.c_str(), bytes->size(), writer.Skipped().size());
    return 0;
}
