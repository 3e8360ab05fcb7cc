/*
 * Checks how the physics settings text becomes layer names and a collision matrix. Text is parsed
 * into a PhysicsSettings value, which then either defines the layer names alone or is applied to a
 * world, setting names and matrix together. Layer names are reached through static calls on
 * Layers, so they are shared state that outlives a single test, while the matrix belongs to one
 * world. The tests cover the file in the content folder, a small handwritten text, a table of
 * malformed texts, and loading from an archive built in memory.
 */
#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/core/Layers.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TempDir.h"

namespace cb::test {
namespace {

class PhysicsSettingsTest : public ::testing::Test {
protected:
    // Reads the real file from the source tree, so an edit to it that drops or renumbers a layer
    // checked below fails here.
    static std::string ShippedText() {
        return ReadFile(std::string(CB_SOURCE_DIR) + "/content/settings.json");
    }
};

TEST_F(PhysicsSettingsTest, TheShippedFileNamesTheGameLayers) {
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(PhysicsSettings::Parse(ShippedText(), s, error)) << error;
    // Parsing alone fills just the settings value; the names must be defined before NameToLayer
    // can find them.
    s.DefineLayers();
    for (const char* name :
         {"Default", "UI", "Player", "Enemy", "PlayerProjectile", "EnemyProjectile", "Item", "Sensor"})
        EXPECT_GE(Layers::NameToLayer(name), 0) << name;
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Player"), 8);
    EXPECT_TRUE(s.matrix.Collides(Layers::NameToLayer("Enemy"), Layers::NameToLayer("Player")));
    EXPECT_FALSE(s.matrix.Collides(Layers::NameToLayer("Enemy"), Layers::NameToLayer("Enemy")));
}

TEST_F(PhysicsSettingsTest, ApplyReplacesEarlierLayerNamesAndSetsTheWorldMatrix) {
    // A name from earlier use of the shared table. Apply has to clear it, not merely add to it, so
    // the lookup below gives -1.
    Layers::Define(20, "Leftover");
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(PhysicsSettings::Parse(
        R"({"layers": {"3": "A", "4": "B"}, "collisions": [["A", "B"], ["B", "B"]]})", s, error))
        << error;
    Engine engine;
    PhysicsWorld world(engine);
    s.Apply(world);
    EXPECT_EQ(Layers::NameToLayer("Leftover"), -1);
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("A"), 3);
    const CollisionMatrix& m = world.collisionMatrix();
    EXPECT_TRUE(m.Collides(3, 4));
    // The pair was listed once, as A then B, and must hold in both directions.
    EXPECT_TRUE(m.Collides(4, 3));
    EXPECT_TRUE(m.Collides(4, 4));
    EXPECT_FALSE(m.Collides(3, 3));
    EXPECT_FALSE(m.Collides(0, 0)) << "Default meets itself only when listed";
    // Layer 4 appears in both pairs: with A, which gives bit 3, and with itself, which gives bit
    // 4.
    EXPECT_EQ(m.MaskFor(4), Layers::Mask(3) | Layers::Mask(4));
    EXPECT_EQ(LayerMask::GetMask({"A", "B"}), Layers::Mask(3) | Layers::Mask(4));
}

TEST_F(PhysicsSettingsTest, MalformedSettingsAreRejectedWithAReasonAndChangeNothing) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The reason is a fragment of the expected message. The "Default" on layer 8 case clashes with
    // layer 0 although its text never lists layer 0, because that name is built in.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be an object"},
        {R"({"collisions": []})", "\"layers\" must be an object"},
        {R"({"layers": [], "collisions": []})", "\"layers\" must be an object"},
        {R"({"layers": {"32": "Far"}, "collisions": []})", "\"32\" is not a whole number from 0 to 31"},
        {R"({"layers": {"-1": "Neg"}, "collisions": []})", "\"-1\" is not a whole number"},
        {R"({"layers": {"eight": "X"}, "collisions": []})", "\"eight\" is not a whole number"},
        {R"({"layers": {"8": ""}, "collisions": []})", "layer 8 needs a non-empty name"},
        {R"({"layers": {"8": 3}, "collisions": []})", "layer 8 needs a non-empty name"},
        {R"({"layers": {"0": "Ground"}, "collisions": []})", "layer 0 is \"Default\""},
        {R"({"layers": {"8": "Twin", "9": "Twin"}, "collisions": []})",
         "layers 8 and 9 are both named \"Twin\""},
        {R"({"layers": {"8": "Default"}, "collisions": []})", "layers 0 and 8 are both named \"Default\""},
        {R"({"layers": {"8": "A"}})", "\"collisions\" must be a list"},
        {R"({"layers": {"8": "A"}, "collisions": [["A"]]})", "collision entry 0 is not a pair"},
        {R"({"layers": {"8": "A"}, "collisions": [["A", "A", "A"]]})", "collision entry 0 is not a pair"},
        {R"({"layers": {"8": "A"}, "collisions": [["A", "A"], ["A", 8]]})",
         "collision entry 1 is not a pair"},
        {R"({"layers": {"8": "A"}, "collisions": [["A", "Ghost"]]})", "names the unknown layer \"Ghost\""},
    };
    for (const auto& c : cases) {
        PhysicsSettings s;
        // A marker set before parsing: if a failed Parse wrote into its target part way, this
        // entry would be lost or changed.
        s.layers[7] = "Untouched";
        std::string error;
        EXPECT_FALSE(PhysicsSettings::Parse(c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " → " << error;
        EXPECT_EQ(s.layers.at(7), "Untouched") << c.text;
    }
}

TEST_F(PhysicsSettingsTest, ThePackedArchiveCarriesTheSettingsText) {
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddContentFolder(std::string(CB_SOURCE_DIR) + "/content", &error)) << error;
    auto bytes = writer.Build(&error);
    ASSERT_TRUE(bytes) << error;
    auto archive = Archive::OpenFromMemory(std::move(*bytes), &error);
    ASSERT_TRUE(archive) << error;
    PhysicsSettings s;
    ASSERT_TRUE(PhysicsSettings::Load(*archive, s, error)) << error;
    EXPECT_EQ(s.layers.at(8), "Player");

    // A valid archive that merely lacks the settings text, to tell a missing entry from a broken
    // archive.
    ArchiveWriter empty;
    ASSERT_TRUE(empty.Add(AssetKind::Text, "Other", "tables/Other.json", {'{', '}'}, "test", &error))
        << error;
    // The last argument names the archive, and the error below quotes it. The bytes are moved in,
    // so the archive does not depend on the writer's result.
    auto other = Archive::OpenFromMemory(std::move(*empty.Build(&error)), &error, "bare.pak");
    ASSERT_TRUE(other) << error;
    EXPECT_FALSE(PhysicsSettings::Load(*other, s, error));
    EXPECT_EQ(error, "physics settings: the archive 'bare.pak' holds no text \"settings\"");
}

}  // namespace
}  // namespace cb::test
