/*
 * Turns the argument list into LaunchOptions, or into one error text, and prints the outcome. The
 * kFlags table decides which options exist and whether they take a value, and it also produces the
 * usage and help texts. ParseCommandLine walks the arguments and stops at the first error;
 * ApplyValue checks and stores each value, and rules between options are tested after the walk.
 * Parsing prints nothing: FinishCommandLine does that and picks the exit code.
 */
#include "platform/app/CommandLine.h"

#include <fmt/format.h>
#include <charconv>
#include <limits>

namespace cb {

namespace {

// A Switch refuses a value, even an empty one as in "--headless="; a Value option cannot do
// without one.
enum class Kind { Switch, Value };

struct FlagInfo {
    std::string_view name;  // without the leading dashes
    Kind kind;
    std::string_view valueName;
    std::string_view help;
};

// A new entry also needs code. A Value flag without a branch in ApplyValue is accepted and
// silently ignored, and a Switch without one in ParseCommandLine lands in the final else and shows
// the help.
constexpr FlagInfo kFlags[] = {
    {"headless", Kind::Switch, "", "no window and no audio; fixed 1/60 s steps as fast as possible"},
    {"autoplay", Kind::Switch, "", "a built-in player plays until the battle ends"},
    {"stage", Kind::Value, "N", "enter stage N directly"},
    {"hero", Kind::Value, "N", "play hero N"},
    {"seed", Kind::Value, "N", "seed of the random numbers, to replay a run"},
    {"data-dir", Kind::Value, "DIR", "writable data folder (default $XDG_DATA_HOME/chainblaze)"},
    {"archive", Kind::Value, "FILE", "resource archive to read instead of the packaged one"},
    {"telemetry-url", Kind::Value, "URL", "telemetry server base URL (empty: telemetry off)"},
    {"table-key", Kind::Value, "TEXT", "key text of enciphered tables (at least 8 characters)"},
    {"table-iv", Kind::Value, "HEX16", "initialisation vector of enciphered tables, 16 hex digits"},
    {"language", Kind::Value, "en|zh", "language of the texts"},
    {"max-frames", Kind::Value, "N", "stop after N frames"},
    {"report", Kind::Value, "FILE", "write a JSON summary of the run to FILE at exit"},
    {"screenshot", Kind::Value, "FRAME:FILE", "save frame FRAME as a PNG to FILE (repeatable)"},
    {"window", Kind::Value, "WxH", "window size in pixels"},
    {"battles", Kind::Value, "N", "with --autoplay and without --stage: play N battles from the start scene"},
    {"autoplay-no-supports", Kind::Switch, "", "with --autoplay: the player buys no supports at home"},
    {"help", Kind::Switch, "", "print this help and exit"},
};

// Matches the full name, case included; there are no abbreviations. Null means the option is
// unknown.
const FlagInfo* FindFlag(std::string_view name) {
    for (const FlagInfo& flag : kFlags) {
        if (flag.name == name) return &flag;
    }
    return nullptr;
}

// The number must fill the whole text: from_chars takes no leading spaces or '+', "12x" leaves a
// rest, and an overflow sets ec. A minus sign is refused for unsigned types.
template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
    Int value{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (text.empty()) return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Both bounds are inclusive. Parsing in 64 bits lets a value such as 3000000000 be read properly
// and then refused by the bound, so callers may cast the result to int when `high` fits one.
std::optional<int64_t> ParseInRange(std::string_view text, int64_t low, int64_t high) {
    auto value = ParseInteger<int64_t>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Number of code points, or no value when the bytes are not UTF-8.
std::optional<size_t> Utf8Length(std::string_view text) {
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits. The
    // bytes C3 A9 give 3, then 3 × 64 + 0x29 = 0xE9: one code point from two bytes.
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + extra >= text.size()) return std::nullopt;  // sequence cut off
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by the number of extra bytes: the smallest code point that needs that length. It
        // rejects overlong forms, such as C0 AF, which decodes to 0x2F although two bytes must
        // reach 0x80. Surrogates and values above 0x10FFFF are no valid code points either.
        constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        i += extra + 1;
        ++count;
    }
    return count;
}

// Applies one flag's value; returns the error text, empty on success.
std::string ApplyValue(LaunchOptions& o, std::string_view name, std::string_view value) {
    // Builds the shared error text from the option's name and the offending value.
    auto bad = [&](std::string_view expected) {
        return fmt::format("option '--{}' expects {}, got '{}'", name, expected, value);
    };
    constexpr int64_t kIntMax = std::numeric_limits<int>::max();

    if (name == "stage" || name == "hero" || name == "battles") {
        auto id = ParseInRange(value, 1, kIntMax);
        if (!id) return bad("a whole number from 1 to 2147483647");
        (name == "stage" ? o.stage : name == "hero" ? o.hero : o.battles) = static_cast<int>(*id);
    } else if (name == "seed") {
        // Read as unsigned so that the full 64-bit range is available; "-1" is refused instead of
        // wrapping around.
        auto seed = ParseInteger<uint64_t>(value);
        if (!seed) return bad("a whole number from 0 to 18446744073709551615");
        o.seed = *seed;
    } else if (name == "max-frames") {
        auto frames = ParseInRange(value, 1, std::numeric_limits<int64_t>::max());
        if (!frames) return bad("a whole number of frames, at least 1");
        o.maxFrames = *frames;
    } else if (name == "data-dir" || name == "archive" || name == "report") {
        // Reached by "--report=" or an empty argument; the path itself is not checked here.
        if (value.empty()) return fmt::format("option '--{}' needs a value", name);
        std::string text(value);
        if (name == "data-dir") {
            o.dataDir = text;
        } else if (name == "archive") {
            o.archive = text;
        } else {
            o.report = text;
        }
    } else if (name == "telemetry-url") {
        // An empty value succeeds with an empty string, which is how telemetry is turned off; only
        // a missing result is an error.
        auto url = NormaliseTelemetryUrl(value);
        if (!url) return bad("an http:// or https:// URL (or nothing, to turn telemetry off)");
        o.telemetryUrl = *url;
    } else if (name == "table-key") {
        if (!IsValidTableKey(value)) return bad("a key text of at least 8 characters");
        o.tableKey = std::string(value);
    } else if (name == "table-iv") {
        auto iv = ParseTableIv(value);
        if (!iv) return bad("16 hexadecimal digits");
        o.tableIv = *iv;
    } else if (name == "language") {
        if (!IsValidLanguage(value)) return bad("'en' or 'zh'");
        o.language = std::string(value);
    } else if (name == "screenshot") {
        // Splits at the first colon, so the file name may contain more of them: "120:a:b.png"
        // saves frame 120 to "a:b.png".
        const size_t colon = value.find(':');
        std::optional<int64_t> frame;
        if (colon != std::string_view::npos) {
            frame = ParseInRange(value.substr(0, colon), 0, std::numeric_limits<int64_t>::max());
        }
        // Without a colon `frame` is empty and the test ends there, before npos + 1 could wrap to
        // 0. A colon with nothing after it is refused too.
        if (!frame || colon + 1 >= value.size()) return bad("FRAME:FILE with a frame number from 0");
        // Appended, so each --screenshot counts; for the other value options a repeated one
        // overwrites the earlier value.
        o.screenshots.push_back({*frame, std::string(value.substr(colon + 1))});
    } else if (name == "window") {
        auto size = ParseWindowSize(value);
        if (!size) return bad(fmt::format("WIDTHxHEIGHT, each from 1 to {}", kMaxWindowSide));
        o.window = *size;
    }
    return {};
}

}  // namespace

// Two digits make a byte, high digit first: "1f" gives 1 × 16 + 15 = 31. The length is checked up
// front because the loop indexes the text without further tests.
std::optional<TableIv> ParseTableIv(std::string_view hex) {
    if (hex.size() != 16) return std::nullopt;
    TableIv iv{};
    for (size_t i = 0; i < iv.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        iv[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return iv;
}

// Splits at the first 'x' or 'X'. "1280x720" gives 1280 and 720, while "1280x720x2" fails because
// "720x2" is not a whole number.
std::optional<WindowSize> ParseWindowSize(std::string_view text) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto width = ParseInRange(text.substr(0, x), 1, kMaxWindowSide);
    auto height = ParseInRange(text.substr(x + 1), 1, kMaxWindowSide);
    if (!width || !height) return std::nullopt;
    return WindowSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::optional<std::string> NormaliseTelemetryUrl(std::string_view url) {
    if (url.empty()) return std::string();
    size_t hostStart = 0;
    if (url.starts_with("https://")) {
        hostStart = 8;
    } else if (url.starts_with("http://")) {
        hostStart = 7;
    } else {
        return std::nullopt;
    }
    if (hostStart >= url.size() || url[hostStart] == '/') return std::nullopt;
    for (char c : url) {
        // Refuses spaces, control characters and DEL. The cast matters where char is signed: bytes
        // from 0x80 up would be negative there and be refused as well.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    }
    std::string result(url);
    if (result.back() != '/') result += '/';
    return result;
}

// Counts code points, not bytes: four Chinese characters take 12 bytes in UTF-8 but are still too
// short. Text that is not valid UTF-8 fails.
bool IsValidTableKey(std::string_view key) {
    auto length = Utf8Length(key);
    return length && *length >= 8;
}

bool IsValidLanguage(std::string_view language) {
    return language == "en" || language == "zh";
}

// On an error the options read so far stay in the result, so callers must check Ok() before using
// them. Rules between options wait until the loop is done, which makes the order of the arguments
// irrelevant.
CommandLineResult ParseCommandLine(std::span<const std::string_view> args) {
    CommandLineResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // There are no positional arguments, and a bare "--" is refused as well.
        if (!arg.starts_with("--") || arg.size() == 2) {
            result.error = fmt::format("unexpected argument '{}'", arg);
            return result;
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        // Only the first '=' separates, so "--archive=a=b" has the value "a=b". "--telemetry-url="
        // gives a value that is present but empty, unlike one that is missing.
        if (const size_t eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const FlagInfo* flag = FindFlag(name);
        if (!flag) {
            result.error = fmt::format("unknown option '--{}'", name);
            return result;
        }
        if (flag->kind == Kind::Switch) {
            if (value) {
                result.error = fmt::format("option '--{}' takes no value", name);
                return result;
            }
            if (name == "headless") {
                result.options.headless = true;
            } else if (name == "autoplay") {
                result.options.autoplay = true;
            } else if (name == "autoplay-no-supports") {
                result.options.autoplayNoSupports = true;
            } else {
                // Parsing goes on after --help, so a later mistake is still found and takes
                // precedence over the help.
                result.help = true;
            }
            continue;
        }
        if (!value) {
            // An argument starting with "--" is taken as the next option, not as a value; such a
            // value has to be written with '='. A single dash passes, so "--stage -5" reaches the
            // range check and fails there.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                result.error = fmt::format("option '--{}' needs a value ({})", name, flag->valueName);
                return result;
            }
            // Moves the index on too, so that the loop does not read the value as an option.
            value = args[++i];
        }
        std::string problem = ApplyValue(result.options, name, *value);
        if (!problem.empty()) {
            result.error = std::move(problem);
            return result;
        }
    }
    // A run of several battles is the autoplay player's way through the whole game.
    if (result.options.autoplayNoSupports && !result.options.autoplay) {
        result.error = "option '--autoplay-no-supports' needs '--autoplay'";
    } else if (result.options.battles && !result.options.autoplay) {
        result.error = "option '--battles' needs '--autoplay'";
    } else if (result.options.battles && result.options.stage) {
        result.error = "option '--battles' cannot be used with '--stage' (it starts from the start scene)";
    }
    return result;
}

// Skips the program name. A null entry becomes an empty argument, which the parser then refuses as
// unexpected. The views refer to argv, while the text options are stored as their own strings.
CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return ParseCommandLine(std::span<const std::string_view>(args));
}

std::string UsageLine() {
    std::string line = "usage: chainblaze";
    for (const FlagInfo& flag : kFlags) {
        if (flag.kind == Kind::Switch) {
            line += fmt::format(" [--{}]", flag.name);
        } else {
            line += fmt::format(" [--{} {}]", flag.name, flag.valueName);
        }
    }
    return line;
}

std::string HelpText() {
    std::string text = UsageLine() + "\n\n";
    for (const FlagInfo& flag : kFlags) {
        std::string left = fmt::format("--{}", flag.name);
        if (flag.kind == Kind::Value) left += fmt::format(" {}", flag.valueName);
        // Pads the left column to 26 characters so that the descriptions line up. Longer text is
        // not cut and would run straight into its description, so a longer flag needs a wider
        // column.
        text += fmt::format("  {:<26}{}\n", left, flag.help);
    }
    return text;
}

// An error wins over a request for help. No value means that the run may go on; otherwise the
// caller exits with the returned code.
std::optional<int> FinishCommandLine(const CommandLineResult& result, std::ostream& out, std::ostream& err) {
    if (!result.Ok()) {
        err << "chainblaze: " << result.error << "\n" << UsageLine() << "\n";
        err.flush();
        return 2;
    }
    if (result.help) {
        out << HelpText();
        out.flush();
        return 0;
    }
    return std::nullopt;
}

}  // namespace cb
