// Every file of every fuzz corpus (fuzz/corpus/<target>/) run through its target's entry function:
// the seeds, and every input a fuzz run found and that was added after its fault was mended. Under
// the sanitizers of this build a crash, leak or undefined behaviour fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace cb::fuzz {
// Test names and failure lines show the target's name.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}
}  // namespace cb::fuzz

namespace cb {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusReplay, EveryCorpusFileRunsThroughTheEntry) {
    const fuzz::Target& target = GetParam();
    const std::filesystem::path folder = std::filesystem::path(CB_FUZZ_CORPUS) / target.name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << folder;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = ReadBytes(file);
        EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
    }
    // The empty input too.
    EXPECT_EQ(target.entry(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, testing::ValuesIn(fuzz::Targets()),
                         [](const testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cb
