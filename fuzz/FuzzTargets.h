// Entry functions for the fuzz targets: each takes one input of any bytes and runs it through one
// of the game's readers. libFuzzer drives them in scripts/fuzz.sh (one binary per target); the
// test suite replays every file of fuzz/corpus/<name>/ through the same function, so a finding
// that is added to a corpus stays fixed.
//
// An entry must never crash, hang, leak or trip a sanitizer, whatever the bytes; it returns 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cb::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the corpus folder's name
    Entry entry;
};

int TablePlain(const std::uint8_t* data, std::size_t size);
int TableEnciphered(const std::uint8_t* data, std::size_t size);
int Template(const std::uint8_t* data, std::size_t size);
int Scene(const std::uint8_t* data, std::size_t size);
int TileMap(const std::uint8_t* data, std::size_t size);
int RecordValues(const std::uint8_t* data, std::size_t size);
int SettingsFile(const std::uint8_t* data, std::size_t size);
int ArchiveIndex(const std::uint8_t* data, std::size_t size);

const std::vector<Target>& Targets();

}  // namespace cb::fuzz
