// Opening and reading the resource archive when the file is missing, not a zip, cut short, without a
// usable index, or has a damaged entry: every case is an error text or a logged error, never a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <cstring>
#include <functional>

#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/archive/PakFixture.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

using test::EntryLayout;
using test::TempDir;
using ::testing::HasSubstr;

// Copies the whole range, so NULs and bytes above 127 survive; ToString is its exact inverse.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string ToString(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

// A zip written straight with libzip, for archives pak would never produce.
void WriteZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr) << code;
    for (auto& [name, data] : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip does not copy it: the
        // data is read during zip_close, so `entries` must stay alive until then.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// `assets` is pasted in as raw JSON, so a case can pass any object, even one with invalid bytes.
// IndexWith("{}", 2) gives {"format":2,"assets":{}}.
std::string IndexWith(const std::string& assets, int format = 1) {
    return "{\"format\":" + std::to_string(format) + ",\"assets\":" + assets + "}";
}

// The packed fixture content, built by the engine's writer.
std::vector<uint8_t> PackedFixture() {
    TempDir dir;
    test::WriteFixtureContent(dir.Path());
    ArchiveWriter writer;
    std::string error;
    // These checks are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one. On failure the caller gets an empty vector.
    EXPECT_TRUE(writer.AddContentFolder(dir.Path(), &error)) << error;
    auto bytes = writer.Build(&error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<uint8_t>{});
}

// The offsets in the result index into `zip` itself, so tests can change bytes in place without
// moving anything. A name that is not there fails the test and gives an entry with every offset 0.
EntryLayout FindEntry(const std::vector<uint8_t>& zip, const std::string& name) {
    for (const EntryLayout& e : test::ZipEntries(zip))
        if (e.name == name) return e;
    ADD_FAILURE() << "no entry " << name;
    return {};
}

// One unusable archive: `write` puts it at a path inside a fresh folder, and every string in
// `expected` must occur in the message.
struct OpenCase {
    std::string label;
    std::function<void(const std::filesystem::path&)> write;  // writes the file under test
    std::vector<std::string> expected;                        // fragments of the error text
};

TEST(ArchiveOpenTest, BadFilesAreReportedWithWhatAndWhere) {
    const std::vector<uint8_t> good = PackedFixture();
    ASSERT_FALSE(good.empty());
    // The inner lambda holds its own copy of the bytes, since it runs later, in the loop, when the
    // argument is gone.
    auto writeBytes = [](std::vector<uint8_t> bytes) {
        return [bytes](const std::filesystem::path& p) { test::WriteFile(p, ToString(bytes)); };
    };
    // Runs at once while the case list is being built, so capturing `good` by reference is enough.
    // The packed zip ends in a 22-byte record with no comment: cutting 1 byte breaks that record,
    // and cutting 30 removes it together with the last 8 bytes of the central directory.
    auto truncated = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    auto zipWith = [](std::vector<std::pair<std::string, std::string>> entries) {
        return [entries](const std::filesystem::path& p) { WriteZip(p, entries); };
    };
    const std::string stage = "{\"text\":{\"Stage\":\"tables/Stage.json\"}}";

    std::vector<OpenCase> cases = {
        {"missing file", [](const std::filesystem::path&) {}, {"resource archive not found"}},
        {"folder",
         [](const std::filesystem::path& p) { std::filesystem::create_directories(p); },
         {"not a regular file"}},
        {"empty file", writeBytes({}), {"is empty"}},
        {"garbage", writeBytes(Bytes(std::string(5000, 'x') + "PK garbage")), {"not a zip archive"}},
        {"truncated to 10 bytes",
         writeBytes(truncated(10)),
         {"not a zip archive, or one that was cut short"}},
        {"truncated to half",
         writeBytes(truncated(good.size() / 2)),
         {"not a zip archive, or one that was cut short"}},
        {"truncated by one byte",
         writeBytes(truncated(good.size() - 1)),
         {"not a zip archive, or one that was cut short"}},
        {"truncated inside the directory",
         writeBytes(truncated(good.size() - 30)),
         {"not a zip archive, or one that was cut short"}},
        {"zip without an index", zipWith({{"tables/Stage.json", "{}"}}), {"no index entry 'index.json'"}},
        {"index not JSON",
         zipWith({{"index.json", "{\"format\":1,"}}),
         {"malformed index", "not valid JSON"}},
        {"index an array", zipWith({{"index.json", "[1]"}}), {"malformed index", "not a JSON object"}},
        {"index of a later format",
         zipWith({{"index.json", IndexWith("{}", 2)}}),
         {"format 2 is not supported"}},
        {"index without assets", zipWith({{"index.json", "{\"format\":1}"}}), {"no \"assets\" object"}},
        {"index with an unknown kind",
         zipWith({{"index.json", IndexWith("{\"shader\":{}}")}}),
         {"unknown asset kind \"shader\""}},
        {"index listing a missing entry",
         zipWith({{"index.json", IndexWith(stage)}}),
         {"text \"Stage\" points at 'tables/Stage.json', which is not in the archive"}},
        {"index with a number for a path",
         zipWith({{"index.json", IndexWith("{\"text\":{\"Stage\":3}}")}, {"tables/Stage.json", "{}"}}),
         {"text \"Stage\" has no entry path"}},
        {"index with an empty name",
         zipWith({{"index.json", IndexWith("{\"text\":{\"\":\"tables/Stage.json\"}}")},
                  {"tables/Stage.json", "{}"}}),
         {"empty name"}},
        {"index pointing at itself",
         zipWith({{"index.json", IndexWith("{\"text\":{\"index\":\"index.json\"}}")}}),
         {"not an asset entry"}},
        {"index with invalid UTF-8",
         zipWith({{"index.json", IndexWith("{\"text\":{\"\xFF\":\"a\"}}")}}),
         {"malformed index"}},
    };

    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        auto path = dir.Path() / "res.pakvoab";
        c.write(path);
        std::string error;
        auto archive = Archive::Open(path.string(), &error);
        EXPECT_EQ(archive, nullptr);
        EXPECT_THAT(error, HasSubstr("'" + path.string() + "'"));
        for (const std::string& fragment : c.expected) EXPECT_THAT(error, HasSubstr(fragment));

        // The same bytes from memory fail the same way, naming the label.
        if (std::filesystem::is_regular_file(path)) {
            // The missing file and the folder have no bytes to load, so those two cases skip this
            // part.
            std::string memoryError;
            EXPECT_EQ(Archive::OpenFromMemory(Bytes(test::ReadFile(path)), &memoryError, "packaged copy"),
                      nullptr);
            EXPECT_THAT(memoryError, HasSubstr("'packaged copy'"));
            for (const std::string& fragment : c.expected) EXPECT_THAT(memoryError, HasSubstr(fragment));
        }
    }
}

// The index alone decides where an asset lives: "x/Stage.txt" does not look like the
// tables/Stage.json of a packed folder, and an empty group such as "font" is allowed.
TEST(ArchiveOpenTest, AZipWrittenByAnotherToolOpensWhenItsIndexIsRight) {
    TempDir dir;
    auto path = dir.Path() / "res.pakvoab";
    WriteZip(path, {{"index.json", IndexWith("{\"text\":{\"Stage\":\"x/Stage.txt\"},\"font\":{}}")},
                    {"x/Stage.txt", test::kStageText}});
    std::string error;
    auto archive = Archive::Open(path.string(), &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Stage"), test::kStageText);
}

// The limit is 64 MiB, 64 * 1024 * 1024 = 67108864 bytes, so the entry one byte over reports
// 67108865. Opening still succeeds: the size is judged when an entry is read, and one oversized
// entry does not block the others.
TEST(ArchiveReadTest, AnEntryThatUnpacksBeyondTheLimitIsRefused) {
    TempDir dir;
    auto path = dir.Path() / "res.pakvoab";
    // Compresses to a few hundred kilobytes; unpacked it is one byte more than an entry may hold.
    const std::string huge(Archive::kMaxEntryBytes + 1, '0');
    // Exactly at the limit, which must still be readable: the bound is inclusive.
    const std::string limit(Archive::kMaxEntryBytes, '1');
    WriteZip(path, {{"index.json", IndexWith(R"({"text":{"Huge":"t/Huge.json","Limit":"t/Limit.json",)"
                                             R"("Stage":"t/Stage.txt"}})")},
                    {"t/Huge.json", huge},
                    {"t/Limit.json", limit},
                    {"t/Stage.txt", test::kStageText}});
    std::string error;
    auto archive = Archive::Open(path.string(), &error);
    ASSERT_TRUE(archive) << error;
    // Started after the open, so the list below must hold just the one error from reading "Huge".
    LogCapture log;
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Huge"), std::nullopt);
    EXPECT_THAT(
        log.Messages(LogLevel::Error),
        testing::ElementsAre(HasSubstr("entry 't/Huge.json' (text \"Huge\") is larger than the 64 MiB an "
                                       "entry may hold (it unpacks to 67108865 bytes)")));
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Limit")->size(), Archive::kMaxEntryBytes);
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Stage"), test::kStageText);
}

// Starts each test with an intact packed archive in `zip`. A test changes bytes there, then
// OpenDamaged writes them to `path` and opens the result, and ExpectOnlyTheSpriteIsLost checks
// that the damage stays confined to one entry. Tests whose damage must already fail the open write
// the file and call Archive::Open themselves.
class DamagedEntryTest : public ::testing::Test {
protected:
    void SetUp() override { zip = PackedFixture(); }

    // EXPECT does not stop the test, so a null archive can be returned; callers assert on it
    // before dereferencing.
    std::unique_ptr<Archive> OpenDamaged() {
        test::WriteFile(path, ToString(zip));
        std::string error;
        auto archive = Archive::Open(path.string(), &error);
        EXPECT_TRUE(archive) << error;  // damage inside entry data is only found when that entry is read
        return archive;
    }

    // The sprite reads as nothing, once per attempt, with an error naming the entry; the rest of the
    // archive is still fine to read.
    void ExpectOnlyTheSpriteIsLost(Archive& archive, const std::string& reason) {
        LogCapture log;
        EXPECT_EQ(archive.ReadBytes(AssetKind::Sprite, "Hero_Idle_0"), std::nullopt);
        EXPECT_EQ(archive.ReadText(AssetKind::Sprite, "Hero_Idle_0"), std::nullopt);
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_THAT(errors[0], HasSubstr("resource archive '" + path.string() +
                                         "': entry 'sprites/heroes/Hero_Idle_0.png' (sprite \"Hero_Idle_0\") "
                                         "is damaged: " +
                                         reason));
        // Has still answers true for an entry whose data cannot be read: it tells that the asset
        // is listed, not that it is intact.
        EXPECT_TRUE(archive.Has(AssetKind::Sprite, "Hero_Idle_0"));
        EXPECT_EQ(archive.ReadText(AssetKind::Text, "Stage"), test::kStageText);
        EXPECT_EQ(archive.ReadBytes(AssetKind::Font, "Main"), Bytes(test::kFontBytes));
    }

    TempDir dir;
    // Initialised from `dir`, so it has to be declared after it: members are initialised in
    // declaration order.
    std::filesystem::path path = dir.Path() / "res.pakvoab";
    std::vector<uint8_t> zip;
};

TEST_F(DamagedEntryTest, WrongChecksumIsLoggedAsACrcError) {
    // Same change in both headers, so the archive stays consistent and only the data check fails.
    EntryLayout entry = FindEntry(zip, "sprites/heroes/Hero_Idle_0.png");
    // XOR with a non-zero value is sure to change the byte, and the same value in both places
    // keeps the two copies equal: 0x10 would become 0x4A in each.
    zip[entry.centralCrc] ^= 0x5A;
    zip[entry.localCrc] ^= 0x5A;
    auto archive = OpenDamaged();
    ASSERT_TRUE(archive);
    ExpectOnlyTheSpriteIsLost(*archive, "CRC error");
}

TEST_F(DamagedEntryTest, GarbledCompressedDataIsLogged) {
    EntryLayout entry = FindEntry(zip, "sprites/heroes/Hero_Idle_0.png");
    // Keeps the 64 bytes changed below inside the entry: with 1001 bytes they would run from 500
    // to 563.
    ASSERT_GT(entry.dataSize, 1000u);
    for (size_t i = entry.dataSize / 2; i < entry.dataSize / 2 + 64; ++i) zip[entry.dataOffset + i] ^= 0xFF;
    auto archive = OpenDamaged();
    ASSERT_TRUE(archive);
    // The reason is left open, because garbled data may fail in the decompressor or only at the
    // checksum.
    ExpectOnlyTheSpriteIsLost(*archive, "");
}

TEST_F(DamagedEntryTest, HeadersThatDisagreeFailTheOpen) {
    // Only the local header changed: the consistency check at open catches it.
    EntryLayout entry = FindEntry(zip, "tables/Stage.json");
    zip[entry.localCrc] ^= 1;
    test::WriteFile(path, ToString(zip));
    std::string error;
    EXPECT_EQ(Archive::Open(path.string(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr(path.string()));
}

// The index is read during the open, so its damage shows there, while a damaged asset waits until
// it is read. Both headers are changed alike to get past the consistency check and reach the
// checksum of the data.
TEST_F(DamagedEntryTest, ADamagedIndexFailsTheOpen) {
    EntryLayout entry = FindEntry(zip, "index.json");
    zip[entry.centralCrc] ^= 1;
    zip[entry.localCrc] ^= 1;
    test::WriteFile(path, ToString(zip));
    std::string error;
    EXPECT_EQ(Archive::Open(path.string(), &error), nullptr);
    EXPECT_THAT(error, HasSubstr("index entry 'index.json' is damaged: CRC error"));
}

// Names are case-sensitive: the index spells the kind "text", and "Text" is unknown. The loop
// takes its kinds from kAllAssetKinds, so a kind added there is covered.
TEST(AssetKindTest, NamesRoundTrip) {
    for (AssetKind kind : kAllAssetKinds) EXPECT_EQ(AssetKindFromName(AssetKindName(kind)), kind);
    EXPECT_EQ(AssetKindFromName("Text"), std::nullopt);
    EXPECT_EQ(AssetKindFromName(""), std::nullopt);
}

}  // namespace
}  // namespace cb
