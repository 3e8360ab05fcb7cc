// The skin swapper over real headless frames, with sprite sheets in a real archive: the two
// controller parameters from the movement of each physics step, the facing flip, and the sprite
// of the same name taken from the chosen sheet (with the fallback sheet).
#include <gtest/gtest.h>

#include "config/ResourceManager.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/log/Log.h"
#include "presentation/AnimTest.h"
#include "presentation/CharacterAppearance.h"
#include "presentation/PresentationFixture.h"

namespace cb::test {
namespace {

// The constructor packs a small sprite archive in memory and hands it to a ResourceManager
// component, and Make builds a character wired to it. A test then plays the part of the animation
// controller: it moves the character or writes renderer->sprite by hand, steps one frame and reads
// what the component left behind.
class CharacterAppearanceTest : public PresentationWorld {
protected:
    CharacterAppearanceTest() {
        // An archive with three skins of the same two poses.
        ArchiveWriter writer;
        std::string error;
        for (const char* sheet : {"chara_01", "chara_02", "chara_03"})
            for (const char* key : {"walk_0", "walk_1"}) {
                // Joins sheet and pose, as in "chara_02_walk_1". The part after the sheet name,
                // here "walk_1", is the key under which sheet() is expected to list the sprite.
                const std::string name = std::string(sheet) + "_" + key;
                // The tests compare sprite names only, so three arbitrary bytes stand for each
                // image. EXPECT is used because gtest's ASSERT macros return from the function and
                // do not compile in a constructor.
                EXPECT_TRUE(
                    writer.Add(AssetKind::Sprite, name, "sprites/" + name + ".png", {1, 2, 3}, name, &error))
                    << error;
            }
        auto bytes = writer.Build(&error);
        EXPECT_TRUE(bytes) << error;
        GameObject* managers = engine.world.CreateObject("ResourceManager");
        resources = managers->AddComponent<ResourceManager>();
        resources->ab = Archive::OpenFromMemory(*bytes, &error);
        EXPECT_TRUE(resources->ab) << error;
    }

    CharacterAppearance* Make(const std::string& sheet, const std::string& sprite) {
        GameObject* obj = engine.world.CreateBuildingObject("Character");
        renderer = obj->AddComponent<SpriteRenderer>();
        renderer->sprite = sprite;
        auto* appearance = obj->AddComponent<CharacterAppearance>();
        // Set while the object is still being built, so the sheet name is known by the time
        // FinishBuilding returns; the first test reads sheet() without running a frame.
        appearance->SpriteSheetName = sheet;
        engine.world.FinishBuilding(obj);
        return appearance;
    }
    void Move(CharacterAppearance* a, Vec2 by) { a->transform().Translate(Vec3(by, 0)); }

    ResourceManager* resources = nullptr;
    // Points at the renderer of the latest Make call, so a second call in one test loses the first
    // character's renderer.
    SpriteRenderer* renderer = nullptr;
};

TEST_F(CharacterAppearanceTest, StartsStillFacingDownWithItsSheet) {
    CharacterAppearance* a = Make("chara_02", "chara_01_walk_0");
    EXPECT_EQ(CharacterAppearance::Instance(), a);
    EXPECT_FLOAT_EQ(a->speed, 0);
    EXPECT_EQ(a->orientation, 4);
    EXPECT_EQ(a->sheet(), (CharacterAppearance::SpriteSheet{{"walk_0", "chara_02_walk_0"},
                                                            {"walk_1", "chara_02_walk_1"}}));
}

TEST_F(CharacterAppearanceTest, MovementOfEachPhysicsStepSetsSpeedOrientationAndFacing) {
    CharacterAppearance* a = Make("chara_02", "chara_01_walk_0");
    struct Step {
        Vec2 by;
        float speed;
        int orientation;
        bool flipped;
    };
    // Speed is the sum of the absolute x and y displacement, not its length: (-0.5, -0.25) gives
    // 0.75. The vertical part decides the orientation whenever it is not zero, while the flip
    // follows x > 0 on its own. All rows move the same character, so their order matters: the
    // still row expects 4 only because the row before it left 4.
    const Step steps[] = {
        {{0.5f, 0}, 0.5f, 2, true},          // right: sideways, mirrored
        {{0, 0.25f}, 0.25f, 0, false},       // up
        {{-0.5f, -0.25f}, 0.75f, 4, false},  // left and down: down wins, not mirrored
        {{0, 0}, 0.0f, 4, false},            // still: the orientation stays
        {{0.25f, 0.5f}, 0.75f, 0, true},     // right and up: up wins, mirrored
    };
    for (const Step& s : steps) {
        Move(a, s.by);
        Frame();
        EXPECT_NEAR(a->speed, s.speed, 1e-5f) << s.by.x << "," << s.by.y;
        EXPECT_EQ(a->orientation, s.orientation) << s.by.x << "," << s.by.y;
        EXPECT_EQ(renderer->flipX, s.flipped) << s.by.x << "," << s.by.y;
    }
}

TEST_F(CharacterAppearanceTest, TheSheetPicksTheSkinOfTheSpriteTheControllerShows) {
    CharacterAppearance* a = Make("chara_02", "chara_01_walk_1");
    Frame();
    EXPECT_EQ(renderer->sprite, "chara_02_walk_1");
    // The frame before replaced the name with the chara_02 one, so a name from the first sheet has
    // to be written again.
    renderer->sprite = "chara_01_walk_0";  // the controller's next frame
    Frame();
    EXPECT_EQ(renderer->sprite, "chara_02_walk_0");

    // One frame must both reload the sheet and swap the sprite: "chara_02_walk_0" is matched by
    // "walk_0" and becomes "chara_03_walk_0".
    a->SpriteSheetName = "chara_03";
    Frame();
    EXPECT_EQ(a->loadedSheetName(), "chara_03");
    EXPECT_EQ(renderer->sprite, "chara_03_walk_0");

    renderer->sprite = "Tinker_Idle_0";  // not a sprite of any sheet: left alone
    Frame();
    EXPECT_EQ(renderer->sprite, "Tinker_Idle_0");
}

// The starting sprite comes from chara_02, so ending on a chara_01 sprite shows that the fallback
// sheet was applied and the sprite was not just left alone.
TEST_F(CharacterAppearanceTest, ASheetWithoutSpritesFallsBackToTheFirstCharacter) {
    CharacterAppearance* a = Make("chara_99", "chara_02_walk_1");
    EXPECT_EQ(a->sheet().at("walk_1"), "chara_01_walk_1");
    Frame();
    EXPECT_EQ(renderer->sprite, "chara_01_walk_1");
}

// KeyOf returns the key, not the mapped sprite name. Suffixes start after an underscore and the
// longest known one wins: "a_walk_0" could match "walk_0" or "0" and gives "walk_0", whereas for
// "a_run_0" the suffix "run_0" is unknown and "0" remains. No match gives an empty string.
TEST(CharacterAppearanceKeys, ASpriteIsMatchedByItsNameOrItsLongestKnownSuffix) {
    const CharacterAppearance::SpriteSheet sheet = {{"walk_0", "b_walk_0"}, {"0", "b_0"}, {"idle", "b_idle"}};
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, "walk_0"), "walk_0");
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, "a_walk_0"), "walk_0");
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, "chara_01_walk_0"), "walk_0");
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, "a_run_0"), "0");
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, "a_run"), "");
    EXPECT_EQ(CharacterAppearance::KeyOf(sheet, ""), "");
}

TEST_F(PresentationWorld, AnimTestReportsEachAnimationEventAsAnError) {
    LogCapture log;
    auto* probe = engine.world.CreateObject("Probe")->AddComponent<AnimTest>();
    probe->OnAnimationEvent("Footstep");
    probe->OnAnimationEvent();
    // The text has to match the logged message letter for letter, spelling included.
    EXPECT_EQ(log.Count("Recieve Animation Event"), 2u);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace cb::test
