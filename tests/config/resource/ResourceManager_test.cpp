// The resource manager over real archives packed by tools/pak, with tables enciphered by
// tools/tablecrypt, driven through frames of a real engine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>

#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "config/StringEncryption.h"
#include "config/resource/ResourceFixture.h"
#include "platform/app/Engine.h"
#include "platform/app/Settings.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::kBangTable;
using test::kPlainTable;
using test::ReadFile;
using test::WriteFile;

// Gives each test its own engine, data folder and manager, while the two packed archives are made
// once and shared by the whole suite. The manager from SetUp has its paths but is not started, so
// a test can still change its settings before calling Open or Init.
class ResourceManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first because Packaged and ShippedArchive build their paths from this folder.
        suite = new test::TempDir;
        test::RequireTablecrypt();
        const fs::path root = suite->Path();
        // The scratch folder is the root, outside "content", so the plain.json written there as
        // input for the tool does not get into the archive.
        test::WriteResourceContent(root / "content", root);
        test::Pack(root / "content", Packaged());
        // Every shipped table, enciphered with the built-in key and IV.
        for (const auto& entry : fs::directory_iterator(fs::path(CB_SOURCE_DIR) / "content/tables"))
            test::Encipher(entry.path(), root / "shipped/tables" / entry.path().filename());
        // Packs only after the loop has filled the folder. The enciphered files keep their names,
        // since the tests ask for a table by its file name without the extension.
        test::Pack(root / "shipped", ShippedArchive());
    }
    static void TearDownTestSuite() {
        delete suite;
        suite = nullptr;
    }

    // In a folder whose name needs escaping in a URL.
    static std::string Packaged() { return (suite->Path() / "my package" / "res.pakvoab").string(); }
    static std::string ShippedArchive() { return suite->File("shipped.pakvoab"); }

    void SetUp() override { manager = NewManager(Packaged(), DataFolder()); }
    // The IV is static state of StringEncryption and outlives the manager. Without this reset a
    // test that sets another one would make later tests decipher with it.
    void TearDown() override { StringEncryption::SetKeys(kDefaultTableIv); }

    // A subfolder of the temporary folder, so that other files a test writes, such as
    // garbage.pakvoab, do not lie beside the working copy and upset the count of files there.
    std::string DataFolder() const { return data.File("data"); }
    // Must name the file the manager itself writes into its data folder, because tests plant an
    // old copy here and compare the new one.
    std::string WorkingCopy() const { return (fs::path(DataFolder()) / "res.pakvoab").string(); }

    // Adds a manager on its own object in the engine's world and sets both paths before anything
    // calls Init. Tests also use it for further managers beside the one from SetUp, with other
    // archives or folders.
    ResourceManager* NewManager(const std::string& packaged, const std::string& folder) {
        GameObject* object = engine.world.CreateObject("Managers");
        auto* created = object->AddComponent<ResourceManager>();
        created->packagedArchivePath = packaged;
        created->dataFolder = folder;
        return created;
    }

    // Runs frames until the manager is ready or the frames run out.
    static bool RunUntilReady(Engine& engine, ResourceManager* rm, int maxFrames = 10) {
        // OK is checked before each frame, so a manager that is already ready costs no frame. The
        // limit ends the loop for archives that are meant to fail and would leave OK false
        // forever.
        for (int i = 0; i < maxFrames && !rm->OK; ++i) engine.Frame(1.0 / 60);
        return rm->OK;
    }
    // Returns void because ASSERT_TRUE can only be used in a function that does.
    void Open() {
        manager->Init();
        ASSERT_TRUE(RunUntilReady(engine, manager));
    }

    // Created and deleted by the suite functions, not per test. It is static because those
    // functions, Packaged and ShippedArchive are static too.
    static inline test::TempDir* suite = nullptr;
    test::TempDir data;  // outlives the engine, which holds the working copy open
    // Has to stay declared after the data folder. Members are destroyed in reverse order, so the
    // engine lets go of the working copy before the folder is removed.
    Engine engine;
    ResourceManager* manager = nullptr;
};

// Follows a normal start: Init only begins the copy, a later frame finishes it, and the archive is
// then opened from the data folder and not from the package.
TEST_F(ResourceManagerTest, ReleaseConfigReplacesTheWorkingCopyWithAFreshOneAndOpensIt) {
    // Puts an old file in the way first, so the comparison with the packaged archive below fails
    // if an existing copy is kept.
    WriteFile(WorkingCopy(), "left over from an earlier run");
    LogCapture log;
    manager->Init();
    manager->Init();  // a copy is already under way: no second one
    EXPECT_FALSE(manager->OK) << "the packaged copy arrives on a later frame";
    EXPECT_FALSE(log.ContainsText("PATH")) << "a normal start prints no path dumps";

    ASSERT_TRUE(RunUntilReady(engine, manager));
    EXPECT_EQ(ReadFile(WorkingCopy()), ReadFile(Packaged()));
    ASSERT_NE(manager->ab, nullptr);
    EXPECT_EQ(manager->ab->Path(), WorkingCopy()) << "opened from the working copy";
    EXPECT_EQ(ResourceManager::Instance(), manager);

    manager->Init();  // ready: nothing more happens
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());
    // Counts what is in the data folder after the start. The working copy is the one entry
    // allowed.
    size_t files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(DataFolder())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// Runs a new manager against each kind of unusable path and expects the same outcome: no archive,
// OK still false and a single error that names the cause. Also checked is that an earlier working
// copy survives when the copying itself cannot succeed.
TEST_F(ResourceManagerTest, APackagedArchiveThatCannotBeUsedIsLoggedAndLeavesOkFalse) {
    WriteFile(data.Path() / "garbage.pakvoab", "this is not a zip");
    WriteFile(data.Path() / "in-the-way", "a file where the data folder should be");
    WriteFile(WorkingCopy(), "an earlier working copy");
    struct Case {
        const char* what;
        std::string packaged;
        std::string folder;
        std::string fragment;  // the error text names this
        // True makes the loop check that the old copy is untouched. The case with false is last
        // for a reason: its packaged file can be copied, fails only when opened as an archive, and
        // so may replace the text the other cases look for.
        bool earlierCopyKept;
    } cases[] = {
        {"missing", data.File("missing.pakvoab"), DataFolder(), "missing.pakvoab", true},
        {"a folder", data.Path().string(), DataFolder(), "is not a regular file", true},
        {"no packaged path", "", DataFolder(), "no packaged archive path", true},
        {"no data folder", Packaged(), "", "no data folder", true},
        {"data folder is a file", Packaged(), data.File("in-the-way"), "in-the-way", true},
        {"not an archive", data.File("garbage.pakvoab"), DataFolder(), "res.pakvoab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        ResourceManager* rm = NewManager(c.packaged, c.folder);
        rm->Init();
        EXPECT_FALSE(RunUntilReady(engine, rm));
        EXPECT_EQ(rm->ab, nullptr);
        const auto errors = log.Messages(LogLevel::Error);
        // RunUntilReady uses up all ten frames here, so exactly one line also means the failure is
        // not tried and logged again on each frame.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("ReleaseConfig error:")) << errors[0];
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
        if (c.earlierCopyKept) {
            EXPECT_EQ(ReadFile(WorkingCopy()), "an earlier working copy");
        }
    }
}

// A second Init is ignored while a copy is under way, so the manager must notice that deactivation
// has ended the copy. Otherwise the Init after reactivation would wait for one that no longer runs
// and OK would stay false.
TEST_F(ResourceManagerTest, ACopyStoppedByDeactivationCanBeStartedAgain) {
    manager->Init();
    manager->gameObject().SetActive(false);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(manager->OK);
    manager->gameObject().SetActive(true);
    manager->Init();
    EXPECT_TRUE(RunUntilReady(engine, manager));
}

// A caller of LoadJson cannot tell an enciphered table from a plain one: both give the same text,
// byte for byte, down to the final newline. The "\r\n" an editor may add after the cipher text
// does not show in the result either.
TEST_F(ResourceManagerTest, EncipheredTablesLoadExactlyLikeThePlainText) {
    Open();
    LogCapture log;
    EXPECT_EQ(manager->LoadJson("Plain"), kPlainTable);
    for (const char* name : {"Ciphered", "CipheredCrlf"}) {
        SCOPED_TRACE(name);
        std::optional<std::string> text = manager->LoadJson(name);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, kPlainTable);
        EXPECT_EQ(Json::parse(*text), Json::parse(kPlainTable));
    }
    // "!" inside values is no mark.
    std::optional<std::string> bang = manager->LoadJson("Bang");
    ASSERT_TRUE(bang);
    EXPECT_EQ(*bang, kBangTable);
    EXPECT_EQ(Json::parse(*bang)["Data"][0]["EN"], "!Start!");
    EXPECT_FALSE(log.Contains("catch"));
    // Asked for after the check of the log, so this test says only that a missing table gives no
    // value, not what is logged for it.
    EXPECT_EQ(manager->LoadJson("Missing"), std::nullopt);
}

// A mismatch is tried from both sides: a table made with another key, and a manager given another
// key. LoadJson returns a value in both cases, so a caller cannot detect the failure from the
// optional. What shows it is the "catch" line and the text, which is still cipher text and no
// JSON.
TEST_F(ResourceManagerTest, AWrongKeyIsCaughtAndTheJsonReaderRejectsTheTable) {
    Open();
    {
        LogCapture log;
        std::optional<std::string> text = manager->LoadJson("WrongKey");
        ASSERT_TRUE(text);
        EXPECT_TRUE(log.Contains("catch"));
        // Json::accept only reports whether the text parses, so a rejected table gives false here
        // instead of an exception.
        EXPECT_FALSE(Json::accept(*text));
    }
    // Set after the archive is open and still takes effect, so the key is looked up when a table
    // is loaded and not fixed at opening.
    manager->tableKey = "wrongkey12";
    LogCapture log;
    std::optional<std::string> text = manager->LoadJson("Ciphered");
    ASSERT_TRUE(text);
    EXPECT_TRUE(log.Contains("catch"));
    EXPECT_FALSE(Json::accept(*text));
    EXPECT_EQ(manager->LoadJson("Plain"), kPlainTable) << "plain tables do not need the key";
}

// The three keys share their first eight characters and differ only in the tail, one having none
// at all. All of them must open the same table without a "catch".
TEST_F(ResourceManagerTest, OnlyTheFirstEightCharactersOfTheKeyTextCount) {
    Open();
    for (const char* key : {"7qmzwe3kpv", "7qmzwe3k", "7qmzwe3k-anything"}) {
        SCOPED_TRACE(key);
        manager->tableKey = key;
        LogCapture log;
        EXPECT_EQ(manager->LoadJson("Ciphered"), kPlainTable);
        EXPECT_FALSE(log.Contains("catch"));
    }
}

// Configure comes before Open because it also sets the paths Init works with.
TEST_F(ResourceManagerTest, ConfigureTakesTheKeyTextAndIvFromTheSettings) {
    Settings settings;
    settings.tableKey = test::kCustomKey;
    // The same eight bytes as kCustomIvHex, with which the fixture enciphered the CustomKey table.
    // The two must be changed together.
    settings.tableIv = {1, 2, 3, 4, 5, 6, 7, 8};
    manager->Configure(Packaged(), DataFolder(), settings);
    Open();
    LogCapture log;
    EXPECT_EQ(manager->LoadJson("CustomKey"), kPlainTable);
    EXPECT_FALSE(log.Contains("catch"));
    // This table was made with the built-in key and IV. That it no longer deciphers shows the
    // settings have replaced them and are not just tried as well.
    std::optional<std::string> other = manager->LoadJson("Ciphered");
    EXPECT_TRUE(log.Contains("catch"));
    EXPECT_NE(other, kPlainTable);
}

// Takes every table name the loader knows through cipher, archive and manager, then feeds the
// result to a data manager and compares it with one fed from the plain folder.
TEST_F(ResourceManagerTest, EveryShippedTableEncipheredFeedsTheDataManager) {
    // Shares the data folder, and so the working copy, with the manager from SetUp. That works
    // because the other one is not started in this test.
    ResourceManager* rm = NewManager(ShippedArchive(), DataFolder());
    rm->Init();
    ASSERT_TRUE(RunUntilReady(engine, rm));
    LogCapture log;
    for (const char* name : ConfigLoader::kTableNames) {
        SCOPED_TRACE(name);
        std::optional<std::string> text = rm->LoadJson(name);
        ASSERT_TRUE(text);
        const std::string plain =
            ReadFile(fs::path(CB_SOURCE_DIR) / "content/tables" / (std::string(name) + ".json"));
        // Compares parsed JSON, so only the content has to agree.
        EXPECT_EQ(Json::parse(*text), Json::parse(plain));
    }
    HeroDataManager enciphered, plain;
    ASSERT_TRUE(enciphered.Init(rm->TableProvider()));
    ASSERT_TRUE(plain.Init(FolderTableProvider((fs::path(CB_SOURCE_DIR) / "content/tables").string())));
    EXPECT_EQ(enciphered.m_configLoader->m_LanguageData.Data.size(),
              plain.m_configLoader->m_LanguageData.Data.size());
    EXPECT_EQ(enciphered.GetCurText(990117), plain.GetCurText(990117));
    EXPECT_FALSE(log.Contains("catch"));

    rm->tableKey = "notthekey";
    HeroDataManager wrongKey;
    EXPECT_FALSE(wrongKey.Init(rm->TableProvider()));
    // With a wrong key each table still arrives as text, so Init fails when it has to read the
    // first one, and FailedTable names it.
    EXPECT_EQ(wrongKey.m_configLoader->FailedTable(), "AccountLv");
}

// Init is not called here, so there is no archive. Every loader then gives an empty result, and
// InstancePrefab logs both that the archive is null and which name it could not provide.
TEST_F(ResourceManagerTest, BeforeTheArchiveIsOpenNothingLoads) {
    LogCapture log;
    EXPECT_EQ(manager->InstancePrefab("Hero"), nullptr);
    EXPECT_TRUE(log.Contains("null ab"));
    EXPECT_TRUE(log.Contains("path:Hero null object"));
    EXPECT_EQ(manager->LoadJson("Plain"), std::nullopt);
    EXPECT_FALSE(manager->LoadSprite("circle").has_value());
}

// Names must match exactly: the list below tries another case, a trailing blank and an empty name,
// and each gives null and a log line quoting the name as it was asked for.
TEST_F(ResourceManagerTest, TemplatesAreInstancedByExactNameThroughEveryLoader) {
    Open();
    LogCapture log;
    for (const char* name : {"Nope", "hero", "Hero ", ""}) {
        EXPECT_EQ(manager->InstancePrefab(name), nullptr) << name;
        EXPECT_TRUE(log.Contains("path:" + std::string(name) + " null object")) << name;
    }
    GameObject* parent = engine.world.CreateObject("Parent");
    GameObject* hero = manager->InstancePrefab("Hero", &parent->transform());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, "Hero");
    EXPECT_EQ(hero->tag, "Player");
    EXPECT_EQ(hero->transform().parent(), &parent->transform());
    // The path runs through the parent passed in and down to the child from the template, so it
    // proves both the attachment and that children are built too.
    EXPECT_NE(engine.world.Find("Parent/Hero/Model"), nullptr);

    using Loader = std::function<GameObject*(ResourceManager&, std::string_view)>;
    const Loader loaders[] = {
        [](ResourceManager& rm, std::string_view n) { return rm.LoadSkillAnim(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadSoundEffect(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadLevel(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadCharacter(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadAICharacter(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadBullet(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadBattleItem(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadAnimation(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadMiniMap(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadUI(n); },
        [](ResourceManager& rm, std::string_view n) { return rm.LoadCommonUI(n); },
    };
    // Each loader must find the same template, build a new object on every call and, given no
    // parent, leave it at the root.
    for (const Loader& load : loaders) {
        GameObject* made = load(*manager, "Hero");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name, "Hero");
        EXPECT_EQ(made->transform().parent(), nullptr);
        EXPECT_NE(made, hero);
        EXPECT_EQ(load(*manager, "Nope"), nullptr);
    }

    // The engine's own template and scene loading read the archive too, and the manager outlives
    // the scene change.
    EXPECT_NE(engine.Instantiate("Hero"), nullptr);
    // Loading the scene destroys "Parent" and what hangs below it, so the earlier object pointers
    // must not be used after this line. The manager has to survive for the checks that follow.
    ASSERT_TRUE(engine.scenes.LoadScene("TestScene"));
    EXPECT_NE(engine.world.Find("Ground"), nullptr);
    EXPECT_EQ(engine.world.Find("Parent"), nullptr);
    EXPECT_EQ(ResourceManager::Instance(), manager);
    EXPECT_NE(manager->InstancePrefab("Hero"), nullptr);
}

// The sprite bytes begin with a NUL and contain more, so a loader that treated them as a C string
// would return nothing or a part.
TEST_F(ResourceManagerTest, SpritesAndMaterialsComeBackAsTheirBytes) {
    Open();
    LogCapture log;
    std::optional<SpriteAsset> gold = manager->LoadSprite("Icon_Reward_Gold");
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->name, "Icon_Reward_Gold");
    // The added "gold" is the only difference between the two sprites in the archive, so it shows
    // that the right one was found.
    EXPECT_EQ(TextOf(gold->bytes), test::SpriteBytes() + "gold");
    std::optional<SpriteAsset> ui = manager->LoadUISprite("Icon_Reward_Gold");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->bytes, gold->bytes);
    // The fixture stores circle under sprites only, so materials are looked up there as well.
    std::optional<SpriteAsset> circle = manager->LoadMaterial("circle");
    ASSERT_TRUE(circle);
    EXPECT_EQ(TextOf(circle->bytes), test::SpriteBytes());
    EXPECT_FALSE(manager->LoadSprite("Icon_Reward_Gem").has_value());
    EXPECT_FALSE(manager->LoadSprite("Hero").has_value()) << "a template is no sprite";
    EXPECT_TRUE(log.Lines().empty()) << "a missing sprite is silent";
}

// The provider is taken while the manager lives and called after it is gone. It must then give no
// value instead of reaching into the destroyed manager, and the engine's own template and scene
// loading must fail cleanly too.
TEST_F(ResourceManagerTest, NothingReadsTheArchiveOnceTheManagerIsGone) {
    Open();
    TableTextProvider provider = manager->TableProvider();
    ASSERT_EQ(provider("Plain"), kPlainTable);
    // Destroys the object at once, not at the end of a frame. The manager pointer is not valid
    // after this line.
    engine.world.DestroyImmediate(&manager->gameObject());
    EXPECT_EQ(ResourceManager::Instance(), nullptr);
    EXPECT_EQ(provider("Plain"), std::nullopt);
    EXPECT_EQ(engine.Instantiate("Hero"), nullptr);
    EXPECT_FALSE(engine.scenes.LoadScene("TestScene"));
}

}  // namespace
}  // namespace cb
