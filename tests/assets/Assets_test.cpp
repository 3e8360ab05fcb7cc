// The built archive holds every sprite, sound and the font that the tables and the game's fixed
// names ask for, and what the asset pipeline put there is sound: real PNGs, real WAVs, nothing
// from a source that no longer exists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/audio/Wav.h"
#include "ui/home/MiniMapPictures.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Expectations come from the source tree and are compared with the built archive, so an archive
// older than the content can fail these tests.
const fs::path kContent = fs::path(CB_SOURCE_DIR) / "content";

// Returns the rows under "Data". A missing or malformed table is recorded as a non-fatal failure
// and gives an empty array, so the callers' loops run over nothing and the other tables are still
// checked.
Json Table(const std::string& name) {
    std::ifstream in(kContent / "tables" / (name + ".json"));
    EXPECT_TRUE(in) << name;
    Json j = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    EXPECT_TRUE(j.is_object() && j.contains("Data")) << name;
    return j.is_object() ? j.value("Data", Json::array()) : Json::array();
}

// Collects the distinct non-empty pieces: "3||7|3" gives {"3", "7"} and an empty text gives an
// empty set. The last piece sets start to size + 1, which ends the loop.
std::set<std::string> Split(const std::string& text, char sep) {
    std::set<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Sprite name scheme of a combatant (hero or monster) named by a `Prefab` field.
void AddCombatant(std::set<std::string>& names, const std::string& prefab, bool skills) {
    // The loop bounds are the frame counts per pose: 2 + 4 + 3 = 9 names for each combatant, and 4
    // more when it shows skills.
    for (int i = 0; i < 2; ++i) names.insert(prefab + "_Idle_" + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.insert(prefab + "_Walk_" + std::to_string(i));
    for (int i = 0; i < 3; ++i) names.insert(prefab + "_Death_" + std::to_string(i));
    if (skills)
        for (int i = 0; i < 2; ++i) {
            names.insert(prefab + "_Prepare_" + std::to_string(i));
            names.insert(prefab + "_Use_" + std::to_string(i));
        }
}

struct Expected {
    std::set<std::string> sprites, sounds;
};

// Joins the tables in a fixed order: launchers with an animation, then the weapons that use them,
// then the heroes and monsters that may hold those weapons. Each step needs the set filled by the
// one before.
Expected ExpectedFromTables() {
    Expected e;
    // Launchers with a skill animation make their users show prepare/use poses.
    std::set<int64_t> skillLaunchers, skillWeapons;
    for (const Json& l : Table("Weapon_Launcher"))
        if (!l.value("Animation", "").empty()) skillLaunchers.insert(l.value("LauncherID", int64_t{0}));
    for (const Json& w : Table("Weapon")) {
        if (skillLaunchers.count(w.value("Launcher", int64_t{0})))
            skillWeapons.insert(w.value("WeaponID", int64_t{0}));
        e.sprites.insert(w.value("Icon", ""));
    }
    // Every hero may buy a skill weapon in the shop; a monster uses only its own.
    for (const Json& p : Table("Player"))
        AddCombatant(e.sprites, p.value("Prefab", ""), !skillWeapons.empty());
    for (const Json& m : Table("Monster")) {
        bool skills = false;
        // The field lists weapon IDs separated by '|', and one skill weapon among them is enough.
        // Split drops empty pieces, which matters because std::stoll throws on an empty text.
        for (const std::string& id : Split(m.value("Weapon", ""), '|'))
            skills = skills || skillWeapons.count(std::stoll(id));
        AddCombatant(e.sprites, m.value("Prefab", ""), skills);
    }
    for (const Json& b : Table("Weapon_Bullet")) {
        // A bullet has two frames. A row without a Prefab produces the bare suffixes "_0" and
        // "_1", which are erased at the end.
        e.sprites.insert(b.value("Prefab", "") + "_0");
        e.sprites.insert(b.value("Prefab", "") + "_1");
        for (const char* field : {"FireSound", "HitSound", "HitCrtSound"})
            e.sounds.insert(b.value(field, ""));
    }
    for (const Json& r : Table("BattleReward")) e.sprites.insert(r.value("Prefab", ""));
    for (const char* table : {"Passive", "Support", "WeaponSlot"})
        for (const Json& row : Table(table)) e.sprites.insert(row.value("Icon", ""));

    // These names stand in no table read above, so they must be listed by hand and kept in step
    // with the code that asks for them.
    for (const char* fixed :
         {"Icon_Reward_Gold", "Icon_Reward_Gem", "Icon_Reward_Energy", "Icon_Reward_Crystal",
          "Icon_Reward_BannerExp", "Icon_UI_CrystalBox_1", "Icon_UI_CrystalBox_2", "Icon_UI_CrystalBox_3",
          "Icon_UI_CrystalBox_4", "Tileset_Ruins", "UI_Joystick_Base", "UI_Joystick_Handle"})
        e.sprites.insert(fixed);
    for (int i = 0; i < 4; ++i) {
        e.sprites.insert("RefreshNotice_" + std::to_string(i));
        e.sprites.insert("Tile_Ground_" + std::to_string(i));
        e.sprites.insert("Tile_Wall_" + std::to_string(i));
    }
    for (const char* fixed : {"SE_UI_Decide", "SE_Battle_Pick up Crystal", "SE_Battle_Pick up Item"})
        e.sounds.insert(fixed);
    // An empty field names nothing (e.g. a bullet without a critical-hit sound).
    e.sprites.erase("");
    // Only the bullets' suffixes are forgiven. A hero or monster without a Prefab leaves names
    // such as "_Idle_0" in the set and is reported as missing.
    e.sprites.erase("_0");
    e.sprites.erase("_1");
    e.sounds.erase("");
    return e;
}

// Looks at the folder itself, not its subfolders, and compares the extension exactly, so "A.svg"
// gives "A" while "A.SVG" is passed over.
std::set<std::string> Stems(const fs::path& folder, const std::string& extension) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) out.insert(entry.path().stem().string());
    return out;
}

// Gathers every absent name, one per line, so a single run reports them all; an empty result means
// nothing is missing.
std::string Missing(const std::set<std::string>& wanted, Archive& archive, AssetKind kind) {
    std::string missing;
    for (const std::string& name : wanted)
        if (!archive.Has(kind, name)) missing += "\n  " + name;
    return missing;
}

// Sprite names written into templates, scenes and maps: "sprite" fields, the frame lists of the
// animation components, and the "sprite" property of map tiles; sound sources' "clip" fields.
void CollectAssetNames(const Json& j, std::set<std::string>& out, std::set<std::string>& clips) {
    static const std::set<std::string> frameLists = {"Idle", "Walking", "Death", "Prepare", "Use", "sprites"};
    if (j.is_object()) {
        // Handles the map tile form {"name": "sprite", "value": "X"}, where the key is not
        // "sprite" itself. The null default lets objects without a "name" compare unequal instead
        // of throwing.
        if (j.value("name", Json()) == "sprite" && j.contains("value") && j["value"].is_string())
            out.insert(j["value"].get<std::string>());
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "sprite" && it->is_string()) out.insert(it->get<std::string>());
            if (it.key() == "clip" && it->is_string()) clips.insert(it->get<std::string>());
            if (frameLists.count(it.key()) && it->is_array())
                for (const Json& e : *it)
                    if (e.is_string()) out.insert(e.get<std::string>());
            // Descends into every child, whether or not its key matched, so names are found at any
            // depth. Plain values are neither object nor array and end the recursion.
            CollectAssetNames(*it, out, clips);
        }
    } else if (j.is_array()) {
        for (const Json& e : j) CollectAssetNames(e, out, clips);
    }
}

// Names gathered from the content documents, kept apart from Expected, which is built from the
// tables and fixed names.
struct Named {
    std::set<std::string> sprites, sounds;
};

Named NamedByDocuments() {
    Named out;
    for (const char* folder : {"templates", "scenes", "maps"}) {
        if (!fs::is_directory(kContent / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kContent / folder)) {
            // Regular files of any extension are parsed. One that is not JSON becomes a discarded
            // value, which CollectAssetNames passes over without adding names.
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            Json j = Json::parse(in, nullptr, /*allow_exceptions=*/false);
            CollectAssetNames(j, out.sprites, out.sounds);
        }
    }
    out.sprites.erase("");
    out.sounds.erase("");
    return out;
}

class BuiltArchive : public ::testing::Test {
protected:
    // Opens the archive anew for each test. The fatal assertion keeps the test body from running,
    // so the bodies may dereference archive without a check.
    void SetUp() override {
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_TRUE(archive) << error;
    }
    std::unique_ptr<Archive> archive;
};

TEST_F(BuiltArchive, HoldsEverySpriteAndSoundTheTablesAndTheGameName) {
    Expected e = ExpectedFromTables();
    // Guards against passing on empty input: with no table rows the fixed names alone make 12 + 3
    // * 4 = 24 sprites and 3 sounds, well below both limits.
    ASSERT_GT(e.sprites.size(), 200u) << "the tables were read";
    ASSERT_GT(e.sounds.size(), 10u);
    std::string missingSprites = Missing(e.sprites, *archive, AssetKind::Sprite);
    EXPECT_TRUE(missingSprites.empty()) << "sprites missing from the archive:" << missingSprites;
    std::string missingSounds = Missing(e.sounds, *archive, AssetKind::Sound);
    EXPECT_TRUE(missingSounds.empty()) << "sounds missing from the archive:" << missingSounds;
    EXPECT_TRUE(archive->Has(AssetKind::Font, "wqy-microhei")) << "the font of both languages";
}

TEST_F(BuiltArchive, HoldsEverySpriteAndSoundTheTemplatesScenesAndMapsName) {
    Named named = NamedByDocuments();
    // The mini maps are drawn by the game from the stages' own maps, not packed.
    named.sprites.erase(MiniMapPictures::kUnknownName);
    std::string missing = Missing(named.sprites, *archive, AssetKind::Sprite);
    EXPECT_TRUE(missing.empty()) << "sprites named by templates, scenes or maps but missing:" << missing;
    missing = Missing(named.sounds, *archive, AssetKind::Sound);
    EXPECT_TRUE(missing.empty()) << "sound clips named by templates or scenes but missing:" << missing;
}

TEST_F(BuiltArchive, EverySourceWasConvertedAndNothingElseCameAlong) {
    // Sources: SVGs rasterised by the build and any PNG committed as it is; recipes likewise.
    std::set<std::string> svgs = Stems(kContent / "sprites", ".svg");
    // Despite its name the set now holds PNG sources too. A stem present in both forms counts
    // once, as the archive knows a sprite by name only.
    for (const std::string& png : Stems(kContent / "sprites", ".png")) svgs.insert(png);
    std::set<std::string> recipes = Stems(kContent / "sounds", ".json");
    for (const std::string& wav : Stems(kContent / "sounds", ".wav")) recipes.insert(wav);
    std::vector<std::string> sprites = archive->Names(AssetKind::Sprite);
    std::vector<std::string> sounds = archive->Names(AssetKind::Sound);
    // Comparing whole sets checks both directions: a source that was not packed and a packed name
    // without a source each fail.
    EXPECT_EQ(std::set<std::string>(sprites.begin(), sprites.end()), svgs)
        << "each sprite comes from one SVG source, and a deleted source leaves nothing behind";
    EXPECT_EQ(std::set<std::string>(sounds.begin(), sounds.end()), recipes);
}

// Reads four bytes, most significant first: 00 00 02 00 gives 512. The caller must make sure that
// at + 3 is inside the vector. Only the top byte needs the cast, since shifting it by 24 could
// overflow a signed int.
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST_F(BuiltArchive, SpritesAreRealPngsOfSensibleSize) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::string bad;
    for (const std::string& name : archive->Names(AssetKind::Sprite)) {
        auto bytes = archive->ReadBytes(AssetKind::Sprite, name);
        // The size test must come first, as the later reads rely on it: 33 bytes are the 8 of the
        // signature plus the 25 of a whole IHDR chunk (length 4, type 4, data 13, checksum 4).
        if (!bytes || bytes->size() < 33 || !std::equal(signature, signature + 8, bytes->begin()) ||
            std::string(bytes->begin() + 12, bytes->begin() + 16) != "IHDR") {
            bad += "\n  " + name + ": not a PNG";
            continue;
        }
        // The header data starts after signature, chunk length and type, at 8 + 4 + 4 = 16, with
        // the width first and the height four bytes later.
        const uint32_t w = BigEndian32(*bytes, 16), h = BigEndian32(*bytes, 20);
        if (w < 16 || h < 16 || w > 1024 || h > 1024)
            bad += "\n  " + name + ": " + std::to_string(w) + "x" + std::to_string(h);
    }
    EXPECT_TRUE(bad.empty()) << bad;
}

// Effects are short; a "BGM_" clip is a music loop of a few bars that must join itself cleanly.
TEST_F(BuiltArchive, SoundsAreShortAudibleMonoClipsThatDoNotClip) {
    std::string bad;
    for (const std::string& name : archive->Names(AssetKind::Sound)) {
        auto bytes = archive->ReadBytes(AssetKind::Sound, name);
        std::string error;
        // The samples come from one reader and the format facts from another; both must succeed
        // before either is used. The error text is filled by the sample reader.
        auto samples = bytes ? ReadWavMono16(*bytes, &error) : std::nullopt;
        auto info = bytes ? ParseWav(*bytes) : std::nullopt;
        if (!samples || !info) {
            bad += "\n  " + name + ": " + error;
            continue;
        }
        const bool music = name.rfind("BGM_", 0) == 0;
        // Bounds in seconds, both ends allowed: 4 to 10 for music, 0.02 to 2 for effects.
        const double shortest = music ? 4.0 : 0.02, longest = music ? 10.0 : 2.0;
        if (info->channels != 1 || info->Duration() < shortest || info->Duration() > longest)
            bad += "\n  " + name + ": " + std::to_string(info->Duration()) + " s, " +
                   std::to_string(info->channels) + " channels";
        float peak = 0;
        size_t fullScale = 0;
        for (float s : *samples) {
            peak = std::max(peak, std::fabs(s));
            // Adds 1 for each sample at or near full scale in either direction; a single one is
            // enough to fail the clip below.
            fullScale += std::fabs(s) >= 0.999f;
        }
        if (peak < 0.05f) bad += "\n  " + name + ": nearly silent";
        // With each end within 0.01 of zero, the jump from the last sample back to the first is at
        // most 0.02, too small a step to stand out when the loop repeats. Effects are exempt
        // because they do not loop.
        if (music && !samples->empty() &&
            (std::fabs(samples->front()) > 0.01f || std::fabs(samples->back()) > 0.01f))
            bad += "\n  " + name + ": the loop's ends do not meet at silence";
        if (fullScale > 0) bad += "\n  " + name + ": " + std::to_string(fullScale) + " samples at full scale";
    }
    EXPECT_TRUE(bad.empty()) << bad;
}

}  // namespace
}  // namespace cb
