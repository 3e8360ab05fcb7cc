// tablecrypt: enciphers a configuration table the way the game deciphers it.
//
//   tablecrypt [--key TEXT] [--iv HEX16] [--] IN OUT
//
// IN is a plain JSON table; OUT receives "!" followed by the Base64 of its DES-CBC ciphertext
// (replaced atomically; IN and OUT may be the same file). The key text's first 8 characters are the
// DES key and must be ASCII; --iv is the initialisation vector as 16 hex digits. Left out, both are
// the game's built-in defaults ("table-key" and "table-iv" of the settings). Exit codes: 0 written,
// 1 the input could not be read or is not JSON, or the output could not be written, 2 bad command
// line. A file name that starts with "-" goes after "--".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/StringEncryption.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Settings.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/crypto/Bytes.h"

namespace {

constexpr const char* kUsage =
    "usage: tablecrypt [--key TEXT] [--iv HEX16] [--] IN OUT\n"
    "  --key TEXT   key text; its first 8 characters (ASCII) are the DES key (default: the built-in key)\n"
    "  --iv HEX16   initialisation vector as 16 hex digits (default: the built-in one)\n"
    "  IN           the plain JSON table\n"
    "  OUT          where the enciphered table text is written\n";

int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "tablecrypt: %s\n%s", message.c_str(), kUsage);
    return 2;
}

int Failed(const std::string& message) {
    std::fprintf(stderr, "tablecrypt: error: %s\n", message.c_str());
    return 1;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    char chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    const int savedErrno = errno;
    std::fclose(file);
    if (failed) error = "cannot read '" + path + "': " + std::strerror(savedErrno);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> key;
    std::optional<std::string> ivText;
    std::vector<std::string> paths;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            paths.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string_view option = arg;
        std::optional<std::string> value;
        if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
            option = arg.substr(0, eq);
            value = std::string(arg.substr(eq + 1));
        }
        if (option != "--key" && option != "--iv")
            return BadCommandLine("unknown option '" + std::string(arg) + "'");
        if (!value) {
            if (i + 1 >= argc) return BadCommandLine(std::string(option) + " needs a value");
            value = argv[++i];
        }
        std::optional<std::string>& slot = option == "--key" ? key : ivText;
        if (slot) return BadCommandLine(std::string(option) + " given twice");
        slot = *value;
    }
    if (paths.size() != 2) {
        return BadCommandLine(paths.size() < 2 ? "needs an input and an output file"
                                               : "too many arguments: '" + paths[2] + "'");
    }
    if (paths[0].empty() || paths[1].empty()) return BadCommandLine("file names may not be empty");

    const std::string keyText = key.value_or(std::string(cb::kDefaultTableKey));
    std::string why;
    if (!cb::StringEncryption::KeyFromText(keyText, &why)) return BadCommandLine("bad --key: " + why);
    cb::TableIv iv = cb::kDefaultTableIv;
    if (ivText) {
        std::optional<cb::TableIv> parsed = cb::ParseTableIv(*ivText);
        if (!parsed) return BadCommandLine("bad --iv '" + *ivText + "': expected 16 hexadecimal digits");
        iv = *parsed;
    }

    std::string plain, error;
    if (!ReadWholeFile(paths[0], plain, error)) return Failed(error);
    try {
        [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(plain);
    } catch (const nlohmann::json::exception& e) {
        std::string hint = cb::StringEncryption::IsEnciphered(plain) ? " (it looks enciphered already)" : "";
        return Failed("'" + paths[0] + "' is not a JSON text" + hint + ": " + e.what());
    }

    cb::StringEncryption::SetKeys(iv);
    std::optional<std::string> enciphered = cb::StringEncryption::TryEncryptDES(plain, keyText, &why);
    if (!enciphered) return BadCommandLine("bad --key: " + why);
    if (!cb::WriteFileAtomically(paths[1], cb::BytesOf(*enciphered), &error)) return Failed(error);
    return 0;
}
