// The pak tool end to end: the real binary packs a content folder, the real archive reader opens it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/archive/PakFixture.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

using test::RunPak;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the pak tool on content folders built in temporary directories, then checks its exit code,
// its messages and the archive it leaves. Tests on the PakTest fixture write files, call RunPak
// and either open the result with Archive or read the error output. Exit code 0 stands for a
// finished archive, 1 for content the tool refuses and 2 for a bad command line. The ArchiveWriter
// tests skip the tool and call the writer directly, and ShippedArchiveTest opens an archive that
// already exists.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Directory iteration has no specified order, so the names are sorted to compare with a fixed
// list. Sub-folders are listed but not entered, and hidden files count, so a leftover temporary
// file would show up.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// GoogleTest builds a new fixture for each test, so no test sees another's content or output.
class PakTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below call tmp.Path() in their initialisers, and
    // members are initialised in the order they are declared.
    TempDir tmp;
    std::filesystem::path content = tmp.Path() / "content";
    // Only a path. Its build folder is not created here, so runs that write to it also rely on the
    // tool making the folder.
    std::filesystem::path out = tmp.Path() / "build" / "res.pakvoab";
};

TEST_F(PakTest, RoundTripReadsEveryKindByNameExactly) {
    test::WriteFixtureContent(content);
    test::PakRun run = RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path());
    // Fatal on purpose: with no archive written, the reads below would only repeat the same
    // failure.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One line: the counts per kind and the four files left out (README, svg, recipe, recipes/).
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    // The total is the sum of the kinds: 4 + 2 + six single assets = 12. A file added to the
    // fixture content changes this line and the entry count in PackingIsReproducible.
    EXPECT_THAT(run.out, HasSubstr("packed 12 assets (text 4, template 2, scene 1, sprite 1, sound 1, "
                                   "map 1, font 1, anim 1)"));
    EXPECT_THAT(run.out, HasSubstr("4 files not packed"));

    std::string error;
    auto archive = Archive::Open(out.string(), &error);
    ASSERT_TRUE(archive) << error;

    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Stage"), test::kStageText);
    // An empty asset is present and reads as an empty string. A missing name reads as nullopt
    // instead, so the two cases stay distinct.
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Empty"), std::string());
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "settings"), "{\"layers\":[\"Player\",\"Enemy\"]}");
    EXPECT_EQ(archive->ReadBytes(AssetKind::Sprite, "Hero_Idle_0"), Bytes(test::kSpriteBytes));
    EXPECT_EQ(archive->ReadBytes(AssetKind::Sound, "SE_Battle_Pick up Crystal"), Bytes(test::kSoundBytes));
    EXPECT_EQ(archive->ReadBytes(AssetKind::Font, "Main"), Bytes(test::kFontBytes));
    EXPECT_EQ(archive->ReadText(AssetKind::Anim, "Panel_Fade"), test::kAnimText);
    EXPECT_EQ(archive->ReadText(AssetKind::Map, "Level_1"), "{\"width\":4,\"height\":4}");
    EXPECT_EQ(archive->ReadText(AssetKind::Scene, "StartScene"), "{\"roots\":[]}");

    // Names in sub-folders are the bare file stem; the folders only survive in the entry path.
    EXPECT_EQ(archive->ReadText(AssetKind::Template, "Window_Message"), "{\"name\":\"Window_Message\"}");
    EXPECT_EQ(archive->EntryPath(AssetKind::Template, "Window_Message"),
              "templates/ui/windows/Window_Message.json");
    EXPECT_FALSE(archive->Has(AssetKind::Template, "ui/windows/Window_Message"));
    EXPECT_FALSE(archive->Has(AssetKind::Sprite, "heroes/Hero_Idle_0"));

    // The same name in two kinds is two assets.
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Hero"), "{\"table\":\"Hero\"}");
    EXPECT_EQ(archive->ReadText(AssetKind::Template, "Hero"), "{\"template\":\"Hero\"}");

    // The order is by byte value, where capitals come before lower case, so "settings" follows
    // "Stage". ElementsAre also fails on extra names, so this shows that nothing else was packed
    // as Text.
    EXPECT_THAT(archive->Names(AssetKind::Text), ElementsAre("Empty", "Hero", "Stage", "settings"));
    EXPECT_THAT(archive->Names(AssetKind::Template), ElementsAre("Hero", "Window_Message"));
    EXPECT_THAT(archive->Names(AssetKind::Sprite), ElementsAre("Hero_Idle_0"));

    // Left out: sources for later build steps, notes, hidden files, unknown folders.
    EXPECT_FALSE(archive->Has(AssetKind::Text, "README"));
    EXPECT_FALSE(archive->Has(AssetKind::Text, "Other"));
    EXPECT_FALSE(archive->Has(AssetKind::Text, ".Stage.json"));
}

TEST_F(PakTest, UnknownNamesAndWrongKindsGiveNothing) {
    test::WriteFixtureContent(content);
    ASSERT_EQ(RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path()).exitCode, 0);
    auto archive = Archive::Open(out.string(), nullptr);
    ASSERT_TRUE(archive);
    // Created after the archive is open, so the check at the end concerns only the lookups.
    LogCapture log;
    struct Case {
        AssetKind kind;
        std::string name;
    };
    // "Stage" does exist as Text and "Hero_Idle_0" as a Sprite, so those two rows fail on the kind
    // alone. "index" makes sure the archive's own index.json cannot be read as an asset.
    for (const Case& c : std::vector<Case>{{AssetKind::Text, "Missing"},
                                           {AssetKind::Text, ""},
                                           {AssetKind::Text, "stage"},         // names are exact
                                           {AssetKind::Text, "Stage.json"},    // no extension
                                           {AssetKind::Text, "tables/Stage"},  // no category prefix
                                           {AssetKind::Sprite, "Stage"},       // wrong kind
                                           {AssetKind::Text, "Hero_Idle_0"},
                                           {AssetKind::Text, "index"}}) {
        SCOPED_TRACE(c.name);
        // Has, ReadText and ReadBytes have to agree on what is missing, whichever one a caller
        // tries first.
        EXPECT_FALSE(archive->Has(c.kind, c.name));
        EXPECT_EQ(archive->ReadText(c.kind, c.name), std::nullopt);
        EXPECT_EQ(archive->ReadBytes(c.kind, c.name), std::nullopt);
    }
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());  // missing names are the caller's to report
}

TEST_F(PakTest, TwoAssetsOfOneKindWithOneNameAreRejectedNamingBoth) {
    struct Case {
        std::string first, second;
    };
    // Each pair collides in its own way: one stem in two folders of a kind, .png against .PNG, two
    // extensions that both mean a map, and settings.json at the content root against the tables
    // folder, both of which are Text.
    for (const Case& c : std::vector<Case>{
             {"tables/Stage.json", "tables/old/Stage.json"},
             {"sprites/a/Icon.png", "sprites/b/Icon.PNG"},
             {"maps/Level.tmj", "maps/Level.json"},
             {"settings.json", "tables/settings.json"},
         }) {
        SCOPED_TRACE(c.second);
        // A folder per case instead of the fixture's, so one pair cannot collide with the next and
        // the listing at the end holds only what this case made.
        TempDir dir;
        auto root = dir.Path() / "content";
        test::WriteFile(root / c.first, "1");
        test::WriteFile(root / c.second, "2");
        // The output lies beside the content folder, so a temporary file created next to it would
        // appear in the listing below.
        test::WriteFile(dir.Path() / "res.pakvoab", "earlier archive");
        test::PakRun run =
            RunPak({"--content", root.string(), "--out", (dir.Path() / "res.pakvoab").string()}, dir.Path());
        EXPECT_EQ(run.exitCode, 1);
        // Both full paths must be in the message, so the user can find either file without
        // searching the content.
        EXPECT_THAT(run.err, HasSubstr((root / c.first).string()));
        EXPECT_THAT(run.err, HasSubstr((root / c.second).string()));
        // Nothing written: the earlier archive is untouched and no temporary file is left behind.
        EXPECT_EQ(test::ReadFile(dir.Path() / "res.pakvoab"), "earlier archive");
        EXPECT_THAT(FilesIn(dir.Path()), ElementsAre("content", "res.pakvoab"));
    }
}

TEST_F(PakTest, NamesStayUniqueAcrossSeveralContentFolders) {
    auto generated = tmp.Path() / "generated";
    test::WriteFile(content / "tables/Stage.json", "{}");
    // An svg is not packed, so it does not claim the name Hero. The png in the second folder is
    // then the only Sprite called Hero, and the run succeeds.
    test::WriteFile(content / "sprites/Hero.svg", "<svg/>");
    test::WriteFile(generated / "sprites/Hero.png", test::kSpriteBytes);
    test::PakRun run = RunPak(
        {"--content", content.string(), "--content", generated.string(), "--out", out.string()}, tmp.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto archive = Archive::Open(out.string(), nullptr);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->ReadBytes(AssetKind::Sprite, "Hero"), Bytes(test::kSpriteBytes));
    EXPECT_TRUE(archive->Has(AssetKind::Text, "Stage"));

    // Now Stage exists in both content folders at different depths. The rule covers all the
    // folders of a run together, so neither file overrides the other and the run fails.
    test::WriteFile(generated / "tables/more/Stage.json", "{}");
    run = RunPak({"--content", content.string(), "--content", generated.string(), "--out", out.string()},
                 tmp.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr((content / "tables/Stage.json").string()));
    EXPECT_THAT(run.err, HasSubstr((generated / "tables/more/Stage.json").string()));
}

TEST_F(PakTest, PackingIsReproducible) {
    // Two copies of the same content written in a different order and with different file times.
    auto other = tmp.Path() / "other";
    test::WriteFixtureContent(content);
    std::vector<std::filesystem::path> files;
    // Kept relative to the content root so the same path can be appended to the other root.
    for (auto& e : std::filesystem::recursive_directory_iterator(content))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(content));
    // Sorting through reverse iterators gives descending order, so the copy is filled from the
    // last path to the first. A tool that kept the order of the directory listing could then
    // produce different bytes.
    std::sort(files.rbegin(), files.rend());
    for (auto& rel : files) {
        test::WriteFile(other / rel, test::ReadFile(content / rel));
        // 400 days back is more than a year, so a file time that leaked into an entry would differ
        // even in its year.
        std::filesystem::last_write_time(
            other / rel, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }
    auto out2 = tmp.Path() / "res2.pakvoab";
    ASSERT_EQ(RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path()).exitCode, 0);
    ASSERT_EQ(RunPak({"--content", other.string(), "--out", out2.string()}, tmp.Path()).exitCode, 0);
    std::string first = test::ReadFile(out);
    // Without this, two empty results would pass the comparison below.
    EXPECT_FALSE(first.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two binary
    // archives.
    EXPECT_TRUE(first == test::ReadFile(out2)) << "packing the same content gave different bytes";

    // What makes that hold whenever it runs: the index first, then the entries sorted by path, all
    // deflated and all stamped with the same fixed time.
    std::vector<std::string> names;
    for (const test::EntryLayout& e : test::ZipEntries(Bytes(first))) {
        names.push_back(e.name);
        EXPECT_EQ(e.method, 8) << e.name;                         // deflate
        // A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the
        // day in the low five bits. Year 0, month 1, day 1 gives 0 + 32 + 1 = 33, the earliest
        // date the format can hold.
        EXPECT_EQ(e.dosDate, (0 << 9) | (1 << 5) | 1) << e.name;  // 1980-01-01
        EXPECT_EQ(e.dosTime, 0) << e.name;
    }
    // The 12 assets plus index.json. It is fatal because front() and begin() + 1 below need at
    // least one name.
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "index.json");
    // Starts at the second name, because the index leads by position and takes no part in the
    // sorting.
    EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end()));

    // And packing again over the earlier result gives it back unchanged.
    ASSERT_EQ(RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path()).exitCode, 0);
    EXPECT_TRUE(first == test::ReadFile(out));
}

TEST_F(PakTest, ReplacesAnEarlierFileAndCreatesTheOutputFolder) {
    test::WriteFile(content / "tables/Stage.json", "{}");
    // Neither "a" nor "b" exists yet, so the tool has to create more than one level.
    auto nested = tmp.Path() / "a" / "b" / "res.pakvoab";
    // This run joins --out to its value with an equals sign and the next one does so with
    // --content, so between them both options are tried in both spellings.
    ASSERT_EQ(RunPak({"--content", content.string(), "--out=" + nested.string()}, tmp.Path()).exitCode, 0);
    EXPECT_TRUE(Archive::Open(nested.string(), nullptr));

    // The earlier file is not an archive at all, so replacing it must not depend on being able to
    // read it.
    test::WriteFile(out, "not a zip");
    ASSERT_EQ(RunPak({"--content=" + content.string(), "--out", out.string()}, tmp.Path()).exitCode, 0);
    EXPECT_TRUE(Archive::Open(out.string(), nullptr));
    EXPECT_THAT(FilesIn(out.parent_path()), ElementsAre("res.pakvoab"));
}

TEST_F(PakTest, EmptyContentGivesAnArchiveWithAnEmptyIndex) {
    // The folder itself has to exist: an empty one is valid input, while a missing one is an
    // error, as UnreadableInputExitsWithOneAndSaysWhat shows.
    std::filesystem::create_directories(content);
    test::PakRun run = RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("packed 0 assets"));
    auto archive = Archive::Open(out.string(), nullptr);
    ASSERT_TRUE(archive);
    // The archive opened, so the index is there even with nothing to list, and each kind answers
    // with an empty list.
    for (AssetKind kind : kAllAssetKinds) EXPECT_TRUE(archive->Names(kind).empty());
}

TEST_F(PakTest, BadCommandLinesExitWithTwoAndTheUsage) {
    // The content is valid, so the command line is the only reason for the tool to refuse.
    test::WriteFile(content / "tables/Stage.json", "{}");
    const std::string c = content.string();
    // In order: no arguments, an option without its value, a missing --out, a missing --content,
    // --out without a value, an empty value, --out given twice, an unknown option and a stray
    // word. An empty or repeated value is refused, not ignored or overridden by the last one.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"--content"},
             {"--content", c},
             {"--out", out.string()},
             {"--content", c, "--out"},
             {"--content", c, "--out", ""},
             {"--content", c, "--out", "a", "--out", "b"},
             {"--content", c, "--out", out.string(), "--level", "9"},
             {"stray", "--content", c, "--out", out.string()},
         }) {
        SCOPED_TRACE(::testing::PrintToString(args));
        test::PakRun run = RunPak(args, tmp.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, HasSubstr("pak: "));
        EXPECT_THAT(run.err, HasSubstr("usage: pak --content DIR"));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(PakTest, UnreadableInputExitsWithOneAndSaysWhat) {
    test::PakRun run =
        RunPak({"--content", (tmp.Path() / "nowhere").string(), "--out", out.string()}, tmp.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("content folder not found: '" + (tmp.Path() / "nowhere").string() + "'"));

    // This path exists but is a regular file, so it needs a different message from the missing
    // folder above.
    test::WriteFile(tmp.Path() / "plain-file", "x");
    run = RunPak({"--content", (tmp.Path() / "plain-file").string(), "--out", out.string()}, tmp.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("is not a folder"));

    std::filesystem::create_directories(content / "sprites");
    // The link's target is never created, so the folder lists Hero.png but it cannot be read. The
    // run has to fail and name the file, not leave the sprite out quietly.
    std::filesystem::create_symlink(tmp.Path() / "gone.png", content / "sprites" / "Hero.png");
    run = RunPak({"--content", content.string(), "--out", out.string()}, tmp.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr((content / "sprites" / "Hero.png").string()));
    // The three runs share one output path, so this single check covers them all.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The archive the build packs from the repository's content/ folder opens and validates.
TEST(ShippedArchiveTest, BuiltArchiveOpensWithTheStartScene) {
    std::string error;
    // The path is a macro fixed at compile time, so the archive must have been built before this
    // test runs.
    auto archive = Archive::Open(CB_ARCHIVE_PATH, &error);
    ASSERT_TRUE(archive) << error;
    // Tests only that the scene is present, so its text can change without touching this test.
    EXPECT_TRUE(archive->ReadText(AssetKind::Scene, "StartScene"));
}

TEST(ArchiveWriterTest, RejectsBadNamesAndEntryPaths) {
    struct Case {
        std::string name, entry, expected;
    };
    // The byte 0xFF cannot occur in UTF-8. The refused paths are an absolute one, one with "..",
    // one with an empty segment, one that ends in a slash, and index.json, which is reserved for
    // the archive's own index.
    for (const Case& c : std::vector<Case>{
             {"", "tables/x.json", "empty asset name"},
             {"Bad\xFF", "tables/Bad\xFF.json", "not valid UTF-8"},
             {"x", "/tables/x.json", "cannot be an entry path"},
             {"x", "tables/../x.json", "cannot be an entry path"},
             {"x", "tables//x.json", "cannot be an entry path"},
             {"x", "tables/", "cannot be an entry path"},
             {"index", "index.json", "cannot be an entry path"},
         }) {
        SCOPED_TRACE(c.entry);
        ArchiveWriter writer;
        std::string error;
        EXPECT_FALSE(writer.Add(AssetKind::Text, c.name, c.entry, {}, "src", &error));
        EXPECT_THAT(error, HasSubstr(c.expected));
        // A refused Add leaves the writer as it was, so nothing half-added can reach Build.
        EXPECT_EQ(writer.Count(), 0u);
    }
}

TEST(ArchiveWriterTest, BuiltBytesOpenFromMemory) {
    ArchiveWriter writer;
    ASSERT_TRUE(
        writer.Add(AssetKind::Text, "Stage", "tables/Stage.json", Bytes(test::kStageText), "a", nullptr));
    ASSERT_TRUE(
        writer.Add(AssetKind::Sound, "Hit", "sounds/Hit.wav", Bytes(test::kSoundBytes), "b", nullptr));
    std::string error;
    auto bytes = writer.Build(&error);
    ASSERT_TRUE(bytes) << error;
    auto archive = Archive::OpenFromMemory(*bytes, &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->ReadText(AssetKind::Text, "Stage"), test::kStageText);
    EXPECT_EQ(archive->ReadBytes(AssetKind::Sound, "Hit"), Bytes(test::kSoundBytes));
    // Build does not use up the added entries: a second call gives equal bytes, and the comparison
    // also fails if it returns nothing.
    EXPECT_EQ(writer.Build(nullptr), bytes);  // building is repeatable
}

}  // namespace
}  // namespace cb
