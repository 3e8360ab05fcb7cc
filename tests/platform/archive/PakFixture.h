// Helpers for the archive tests: a content folder with one asset of every kind, and running the
// real pak binary on it.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace cb::test {

inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

struct PakRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs tools/pak with the given arguments; stdout and stderr are captured through files in `scratch`.
inline PakRun RunPak(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    std::string command = ShellQuote(CB_PAK_BINARY);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    auto outFile = scratch / "pak.stdout";
    auto errFile = scratch / "pak.stderr";
    command += " >" + ShellQuote(outFile.string()) + " 2>" + ShellQuote(errFile.string());
    int status = std::system(command.c_str());
    PakRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

// Bytes 0..255 repeated, then a stretch of a simple generator's output: binary, with NULs, and
// longer than one read chunk so that reading in pieces is exercised.
inline std::string BinaryBlob(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        if (i < 512) {
            out[i] = static_cast<char>(i & 0xFF);
        } else {
            x = x * 1664525u + 1013904223u;
            out[i] = static_cast<char>(x >> 24);
        }
    }
    return out;
}

// UTF-8 text with Chinese, an emoji, a "!" and a NUL-free JSON body.
inline const std::string kStageText =
    "{\"Data\":[{\"ID\":1,\"Name\":\"\xE5\x9F\x8E\xE5\xB8\x82 \xE5\xBB\xA2\xE5\xA2\x9F\",\"Note\":\"ok! "
    "\xF0\x9F\x94\xA5\"}]}\n";
inline const std::string kSpriteBytes = BinaryBlob(200000, 7);
inline const std::string kSoundBytes = BinaryBlob(3000, 99);
inline const std::string kFontBytes = BinaryBlob(70000, 1234);
inline const std::string kAnimText = "{\"states\":[{\"name\":\"Idle\"}]}";

// One asset of every kind, some in sub-folders, plus files the packer must leave out.
inline void WriteFixtureContent(const std::filesystem::path& root) {
    WriteFile(root / "settings.json", "{\"layers\":[\"Player\",\"Enemy\"]}");
    WriteFile(root / "README.md", "notes, not packed");
    WriteFile(root / "tables/Stage.json", kStageText);
    WriteFile(root / "tables/Empty.json", "");
    WriteFile(root / "tables/Hero.json", "{\"table\":\"Hero\"}");
    WriteFile(root / "templates/Hero.json", "{\"template\":\"Hero\"}");
    WriteFile(root / "templates/ui/windows/Window_Message.json", "{\"name\":\"Window_Message\"}");
    WriteFile(root / "scenes/StartScene.json", "{\"roots\":[]}");
    WriteFile(root / "sprites/heroes/Hero_Idle_0.png", kSpriteBytes);
    WriteFile(root / "sprites/heroes/Hero_Idle_0.svg", "<svg/>");
    WriteFile(root / "sounds/SE_Battle_Pick up Crystal.WAV", kSoundBytes);
    WriteFile(root / "sounds/SE_Battle_Pick up Crystal.recipe", "sine 440");
    WriteFile(root / "maps/Level_1.tmj", "{\"width\":4,\"height\":4}");
    WriteFile(root / "fonts/Main.ttc", kFontBytes);
    WriteFile(root / "anim/ui/Panel_Fade.json", kAnimText);
    WriteFile(root / "recipes/Other.json", "{}");
    WriteFile(root / ".git/Stage.json", "hidden");
    WriteFile(root / "tables/.Stage.json.swp", "hidden");
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<uint32_t>(b.at(at + 3)) << 24);
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// One entry of a zip as its central directory describes it, with the offsets of the fields the
// damage tests change.
struct EntryLayout {
    std::string name;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    size_t centralCrc = 0;
    size_t localCrc = 0;
    size_t dataOffset = 0;
    size_t dataSize = 0;
};

// Walks the central directory of a zip without an archive comment (as pak writes them).
inline std::vector<EntryLayout> ZipEntries(const std::vector<uint8_t>& zip) {
    std::vector<EntryLayout> out;
    if (zip.size() < 22) return out;
    size_t eocd = zip.size() - 22;
    if (Le32(zip, eocd) != 0x06054b50u) return out;
    size_t count = Le16(zip, eocd + 10);
    size_t at = Le32(zip, eocd + 16);
    for (size_t i = 0; i < count && Le32(zip, at) == 0x02014b50u; ++i) {
        size_t nameLen = Le16(zip, at + 28), extraLen = Le16(zip, at + 30), commentLen = Le16(zip, at + 32);
        EntryLayout e;
        e.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + nameLen);
        e.method = Le16(zip, at + 10);
        e.dosTime = Le16(zip, at + 12);
        e.dosDate = Le16(zip, at + 14);
        e.centralCrc = at + 16;
        e.dataSize = Le32(zip, at + 20);
        size_t local = Le32(zip, at + 42);
        e.localCrc = local + 14;
        e.dataOffset = local + 30 + Le16(zip, local + 26) + Le16(zip, local + 28);
        out.push_back(e);
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

}  // namespace cb::test
