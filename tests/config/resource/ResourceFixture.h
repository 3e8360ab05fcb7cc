// Helpers for the resource tests: running the real tablecrypt and pak binaries, and the fixture
// content folder they turn into an archive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb::test {

// The tools are built next to each other.
inline std::string ToolBinary(const std::string& name) {
    return (std::filesystem::path(CB_PAK_BINARY).parent_path() / name).string();
}

inline ProcessResult RunTablecrypt(const std::vector<std::string>& args) {
    return RunProcess(ToolBinary("tablecrypt"), args);
}

// The tablecrypt binary has to be built before these tests run (it is the "tablecrypt" target).
inline void RequireTablecrypt() {
    ASSERT_TRUE(std::filesystem::exists(ToolBinary("tablecrypt")))
        << "build the tablecrypt target first: " << ToolBinary("tablecrypt");
}

// Enciphers `in` into `out` with the real tool; args go before the file names.
inline void Encipher(const std::filesystem::path& in, const std::filesystem::path& out,
                     std::vector<std::string> args = {}) {
    args.push_back(in.string());
    args.push_back(out.string());
    ProcessResult r = RunTablecrypt(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

inline void Pack(const std::filesystem::path& content, const std::filesystem::path& archive) {
    ProcessResult r = RunProcess(CB_PAK_BINARY, {"--content", content.string(), "--out", archive.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// A table with Chinese text, an emoji and a "!" inside a value, ending in a newline.
inline const std::string kPlainTable =
    "{\"Data\": [{\"ID\": 1, \"EN\": \"Chain blaze\", \"ZH\": \"\xE8\xBF\x9E\xE9\x94\x81 "
    "\xF0\x9F\x94\xA5\"},\n          {\"ID\": 9007199254740993, \"EN\": \"Go!\", \"ZH\": \"\"}]}\n";
// Plain JSON whose values hold "!" (one of them first in its string), but not at position 0.
inline const std::string kBangTable = "{\"Data\": [{\"ID\": 3, \"EN\": \"!Start!\", \"ZH\": \"!\"}]}";

inline const std::string kCustomKey = "chainkey99";
inline const std::string kCustomIvHex = "0102030405060708";
inline const std::string kOtherKey = "otherkey";

// A sprite's bytes: binary, with NULs.
inline std::string SpriteBytes() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
    return bytes;
}

// The content folder of the resource tests, packed by the real pak:
//   tables  Plain (plain), Ciphered (Plain enciphered with the built-in key and IV), CipheredCrlf (the
//           same with an editor's "\r\n" after it), Bang (plain, "!" inside values), WrongKey (Plain
//           enciphered with another key), CustomKey (Plain with kCustomKey and kCustomIvHex)
//   templates Hero (with a child "Model"); scenes TestScene; sprites circle, Icon_Reward_Gold
inline void WriteResourceContent(const std::filesystem::path& root, const std::filesystem::path& scratch) {
    WriteFile(root / "tables/Plain.json", kPlainTable);
    WriteFile(root / "tables/Bang.json", kBangTable);
    WriteFile(scratch / "plain.json", kPlainTable);
    Encipher(scratch / "plain.json", root / "tables/Ciphered.json");
    WriteFile(root / "tables/CipheredCrlf.json", ReadFile(root / "tables/Ciphered.json") + "\r\n");
    Encipher(scratch / "plain.json", root / "tables/WrongKey.json", {"--key", kOtherKey});
    Encipher(scratch / "plain.json", root / "tables/CustomKey.json",
             {"--key", kCustomKey, "--iv", kCustomIvHex});
    WriteFile(root / "templates/Hero.json",
              R"({ "name": "Hero", "tag": "Player", "children": [ { "name": "Model" } ] })");
    WriteFile(root / "scenes/TestScene.json",
              R"({ "name": "TestScene", "objects": [ { "name": "Ground" } ] })");
    WriteFile(root / "sprites/circle.png", SpriteBytes());
    WriteFile(root / "sprites/Icon_Reward_Gold.png", SpriteBytes() + "gold");
}

}  // namespace cb::test
