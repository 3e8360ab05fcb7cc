// A combatant's frame animation over real headless frames: the state table, the walking-speed rule,
// skill poses with and without a skill set, and the game's own animation templates from the built
// archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/weapons/HeroSkillAnimations.h"
#include "config/ResourceManager.h"
#include "platform/app/Settings.h"
#include "platform/log/Log.h"
#include "presentation/HeroAnimationContainer.h"
#include "presentation/HeroAnimator.h"
#include "presentation/HeroCharacterAnimation.h"
#include "presentation/PresentationFixture.h"
#include "support/TempDir.h"

namespace cb::test {
namespace {

using Frames_ = std::vector<std::string>;

// These lists repeat what the template Player_Tinker_anim contains, so a change to its sprites has
// to be made here as well.
const Frames_ kTinkerIdle = {"Tinker_Idle_0", "Tinker_Idle_1"};
const Frames_ kTinkerWalk = {"Tinker_Walk_0", "Tinker_Walk_1", "Tinker_Walk_2", "Tinker_Walk_3"};
const Frames_ kTinkerDeath = {"Tinker_Death_0", "Tinker_Death_1", "Tinker_Death_2"};

// Spawns the table's hero and keeps pointers to the parts of its animation chain: a state change
// on the hero reaches `animation`, which gives `animator` a sequence, and the picture ends up on
// `model`. ChangeState swaps the sequence at once; the sprite follows in the next Frame().
class CharacterAnimationTest : public PresentationWorld {
protected:
    void SetUp() override {
        // The hero is steered through the joystick link, as the player steers it.
        CharacterLinks::Of(engine.world).input.FindJoystick = [this] {
            // The link returns a reader, not a value. It looks at `stick` on each call, so a test
            // steers simply by assigning that field.
            return std::function<Vec2()>([this] { return stick; });
        };
        // Tables must be loaded before the spawn, which takes the hero's data from them.
        LoadTables();
        hero = SpawnHero();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use these
        // pointers without checking them again.
        ASSERT_NE(hero, nullptr);
        animation = hero->gameObject().GetComponent<HeroCharacterAnimation>();
        ASSERT_NE(animation, nullptr) << "the combatant's Init gives it a character animation";
        animator = animation->anim.Get();
        ASSERT_NE(animator, nullptr);
        model = ModelSprite(hero);
        ASSERT_NE(model, nullptr);
    }

    // The distinct sprites the model shows over `n` frames, in order.
    Frames_ Watch(int n) {
        Frames_ seen;
        for (int i = 0; i < n; ++i) {
            Frame();
            // Only neighbouring repeats are folded: a sprite that comes back after another one is
            // listed again, which is how loops become visible.
            if (seen.empty() || seen.back() != model->sprite) seen.push_back(model->sprite);
        }
        return seen;
    }
    // Frames between consecutive sprite changes over `n` frames.
    std::vector<int> Intervals(int n) {
        std::vector<int> gaps;
        std::string last = model->sprite;
        int since = 0;
        bool first = true;
        for (int i = 0; i < n; ++i) {
            Frame();
            ++since;
            if (model->sprite != last) {
                // The first change only starts the count, because the frames before it belong to
                // an unfinished interval. Changes on frames 1, 9 and 17 give {8, 8}, one gap fewer
                // than changes.
                if (!first) gaps.push_back(since);
                first = false;
                since = 0;
                last = model->sprite;
            }
        }
        return gaps;
    }

    Vec2 stick;  // the joystick's handle offset
    HeroCharacter* hero = nullptr;
    HeroCharacterAnimation* animation = nullptr;
    HeroAnimator* animator = nullptr;
    SpriteRenderer* model = nullptr;
};

TEST_F(CharacterAnimationTest, InitLoadsTheGamesTemplateAndPlaysIdleFromTheFirstFrame) {
    // The name is made from the kind, the row's Prefab and "_anim".
    EXPECT_EQ(animation->AnimationName, "Player_Tinker_anim");
    ASSERT_TRUE(animation->animContainer);
    EXPECT_EQ(animation->animContainer->Walking, kTinkerWalk);
    EXPECT_EQ(animation->animContainer->Death, kTinkerDeath);
    ASSERT_NE(animation->ContainerObject(), nullptr);
    EXPECT_EQ(animation->ContainerObject()->transform().parent(), &hero->transform())
        << "the animation template is put under the combatant";
    EXPECT_TRUE(animation->bRun);
    EXPECT_TRUE(animator->isPlay);
    EXPECT_TRUE(animator->isLoop);
    EXPECT_EQ(animator->Frames, kTinkerIdle);
    // 0.2 s is 12 frames, so the pictures change on frames 1, 13 and 25; with 24 frames the loop
    // back would not be seen.
    EXPECT_EQ(Watch(25), (Frames_{"Tinker_Idle_0", "Tinker_Idle_1", "Tinker_Idle_0"}))
        << "0.2 s per idle frame, looping";
}

TEST_F(CharacterAnimationTest, EachStateGetsItsRowOfTheTable) {
    struct Row {
        HeroCharacterState state;
        Frames_ frames;
        float space;
        bool loop;
    };
    // The movement is held so that only the test changes the state. Walking: 120 ms × (3 units/s
    // base ÷ 3 units/s now).
    hero->StopMovement(true);
    const Row rows[] = {
        {HeroCharacterState::WALKING, kTinkerWalk, 0.12f, true},
        {HeroCharacterState::IDLE, kTinkerIdle, 0.2f, true},
        {HeroCharacterState::DEATH, kTinkerDeath, 0.2f, false},
    };
    // The sequence, interval and loop flag are checked before Frame(), since ChangeState has to
    // set them itself.
    for (const Row& row : rows) {
        hero->ChangeState(row.state);
        EXPECT_EQ(animation->_currentState, row.state);
        EXPECT_EQ(animator->Frames, row.frames) << static_cast<int>(row.state);
        EXPECT_FLOAT_EQ(animator->_frameSpace, row.space) << static_cast<int>(row.state);
        EXPECT_EQ(animator->isLoop, row.loop) << static_cast<int>(row.state);
        Frame();
        EXPECT_EQ(model->sprite, row.frames.front()) << "a new state shows its first frame at once";
    }
}

TEST_F(CharacterAnimationTest, RepeatingTheCurrentStateDoesNotRestartItsSequence) {
    stick = {1, 0};
    // Walking pictures last 8 frames, so after 12 the index has left 0 and a restart would be
    // noticed.
    Frames(12);
    ASSERT_EQ(hero->State, HeroCharacterState::WALKING);
    const int index = animator->CurIndex;
    // Called by hand with the state unchanged; it must leave the running sequence where it is.
    animation->Excute();
    EXPECT_EQ(animator->CurIndex, index);
}

TEST_F(CharacterAnimationTest, WalkingFramesFollowTheCurrentMoveSpeed) {
    ASSERT_FLOAT_EQ(hero->attribute->RealMoveSpeed, 3.0f);
    stick = {0, 1};
    // Seven gaps of 8 frames take 56 frames after the first change, which fits into 61; an eighth
    // would not.
    EXPECT_EQ(Intervals(61), std::vector<int>(7, 8)) << "0.12 s is 7.2 frames: every 8th";
    EXPECT_EQ(hero->State, HeroCharacterState::WALKING);
    EXPECT_FLOAT_EQ(animation->_moveFrameSpace, 0.12f);
    // 61 frames at 3 units/s cover about 3.05 units, so 2.5 leaves some room.
    EXPECT_GT(hero->transform().position().y, 2.5f) << "the hero really walked";

    // Twice as fast as its base speed: frames half as long as MoveAnimationSpeed ÷ 1000.
    stick = {};
    // The hero has to stand first: the walking interval is computed on entering the walk, so a new
    // speed during one would not show.
    Frame();
    ASSERT_EQ(hero->State, HeroCharacterState::IDLE);
    hero->attribute->RealMoveSpeed = 6.0f;
    stick = {-1, 0};
    // Nine gaps of 4 frames are 36 frames after the first change, within the 40 watched.
    EXPECT_EQ(Intervals(40), std::vector<int>(9, 4)) << "0.06 s is 3.6 frames: every 4th";
    EXPECT_FLOAT_EQ(animation->_moveFrameSpace, 0.06f);
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.06f);
}

// The interval is animationSpeed ÷ 1000 × (base ÷ 10000) ÷ now. For 150, 20000 and 1.0 that is
// 0.15 × 2 ÷ 1 = 0.30 s. When the base or the current speed is zero the ratio is left out and 200
// gives 0.20 s.
TEST(WalkingFrameSpace, ScalesWithBaseOverCurrentSpeed) {
    struct Case {
        int64_t animationSpeed;
        double base;  // ten-thousandths of a unit per second
        float now;    // units per second
        float want;
    };
    const Case cases[] = {
        {120, 30000, 3.0f, 0.12f},  // at its base speed: MoveAnimationSpeed ÷ 1000
        {120, 30000, 6.0f, 0.06f},  // twice as fast: half as long
        {150, 20000, 1.0f, 0.30f},  // slowed to half: twice as long
        {200, 10000, 0.0f, 0.20f},  // standing still: the configured interval, no division by zero
        {200, 0, 2.0f, 0.20f},      // no base speed in the row: likewise
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HeroCharacterAnimation::WalkingFrameSpace(c.animationSpeed, c.base, c.now), c.want)
            << c.animationSpeed << " " << c.base << " " << c.now;
}

TEST_F(CharacterAnimationTest, AFinishedDeathStaysOnItsLastFrameThroughLaterStateChanges) {
    hero->Death(false);
    EXPECT_EQ(hero->State, HeroCharacterState::DEATH);
    // The three pictures show on frames 1, 13 and 25 and the player stops on frame 37, so 40
    // frames take in the whole sequence and its end.
    EXPECT_EQ(Watch(40), kTinkerDeath);
    EXPECT_FALSE(animator->isPlay);
    // This does give the animator the idle sequence, but the player has stopped and setting a
    // sequence does not start it.
    hero->ChangeState(HeroCharacterState::IDLE);
    Frames(30);
    EXPECT_EQ(model->sprite, "Tinker_Death_2")
        << "state changes swap sequences without restarting the player";
}

TEST_F(CharacterAnimationTest, ASkillStateWithoutSkillPosesReturnsToThePreviousStateAndSequence) {
    stick = {1, 1};
    Frames(20);
    ASSERT_EQ(hero->State, HeroCharacterState::WALKING);
    // The index must have moved on, or the reset to 0 checked below would prove nothing.
    ASSERT_NE(animator->CurIndex, 0);
    for (HeroCharacterState skill : {HeroCharacterState::PREPARE_SKILL, HeroCharacterState::USE_SKILL}) {
        hero->ChangeState(skill);
        // The fallback happens inside ChangeState itself: the hero is walking again before any
        // frame has run.
        EXPECT_EQ(hero->State, HeroCharacterState::WALKING);
        EXPECT_EQ(animation->_currentState, HeroCharacterState::WALKING);
        EXPECT_EQ(animator->Frames, kTinkerWalk);
        EXPECT_EQ(animator->CurIndex, 0) << "the walking sequence is set again from its start";
        Frame();
        EXPECT_EQ(model->sprite, "Tinker_Walk_0");
    }
}

// Adds a skill set with two-picture lists for preparing and using. Its sprite names do not occur
// in the hero's own lists, so a pose cannot be mistaken for idle or walk.
class SkillPosesTest : public CharacterAnimationTest {
protected:
    void SetUp() override {
        CharacterAnimationTest::SetUp();
        // The set sits on an object of its own, so a test can destroy it while the hero lives on.
        GameObject* holder = engine.world.CreateObject("Skill_Test");
        skill = holder->AddComponent<HeroSkillAnimations>();
        skill->Prepare = {"IronbarkBrute_Prepare_0", "IronbarkBrute_Prepare_1"};
        skill->Use = {"IronbarkBrute_Use_0", "IronbarkBrute_Use_1"};
    }
    HeroSkillAnimations* skill = nullptr;
};

TEST_F(SkillPosesTest, PrepareAndUseLoopTheSkillSetAtTheLastWalkingInterval) {
    stick = {1, 0};
    Frames(2);  // walking: 0.12 s
    ASSERT_EQ(hero->State, HeroCharacterState::WALKING);
    // Hands the set to the animation; the poses appear only once the state changes.
    hero->UseSkill(skill);
    EXPECT_EQ(animation->_skillAnimContainer.Get(), skill);
    hero->attribute->RealMoveSpeed = 1.5f;  // not looked at again until the next walk
    hero->ChangeState(HeroCharacterState::PREPARE_SKILL);
    EXPECT_EQ(hero->State, HeroCharacterState::PREPARE_SKILL);
    EXPECT_EQ(animator->Frames, skill->Prepare);
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.12f);
    EXPECT_TRUE(animator->isLoop);
    // At 0.12 s a picture lasts 8 frames, so changes fall on 1, 9 and 17.
    EXPECT_EQ(Watch(17),
              (Frames_{"IronbarkBrute_Prepare_0", "IronbarkBrute_Prepare_1", "IronbarkBrute_Prepare_0"}));
    // The stick is still held at {1, 0} here, which would otherwise put the hero back into
    // walking.
    EXPECT_EQ(hero->State, HeroCharacterState::PREPARE_SKILL) << "the movement leaves skill states alone";

    hero->ChangeState(HeroCharacterState::USE_SKILL);
    EXPECT_EQ(animator->Frames, skill->Use);
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.12f);
    Frame();
    EXPECT_EQ(model->sprite, "IronbarkBrute_Use_0");

    hero->ChangeState(HeroCharacterState::WALKING);
    // 0.12 s × 3 ÷ 1.5: the slower speed set earlier counts only now.
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.24f) << "walking recomputes the interval";
}

TEST_F(SkillPosesTest, ASkillBeforeAnyWalkGetsANewFrameEveryGameFrame) {
    hero->UseSkill(skill);
    hero->ChangeState(HeroCharacterState::PREPARE_SKILL);
    // Skill poses borrow the interval of the last walk. Without one it is still 0, and the player
    // then advances once per game frame.
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.0f);
    EXPECT_EQ(Watch(3),
              (Frames_{"IronbarkBrute_Prepare_0", "IronbarkBrute_Prepare_1", "IronbarkBrute_Prepare_0"}));
}

TEST_F(SkillPosesTest, ASkillSetThatHasGoneCountsAsNone) {
    hero->UseSkill(skill);
    hero->ChangeState(HeroCharacterState::PREPARE_SKILL);
    // The animation's reference to the set becomes null with this, just as if no skill had been
    // given.
    engine.world.DestroyImmediate(&skill->gameObject());
    // From one skill state to the other with the set gone: back to standing, not back and forth.
    hero->ChangeState(HeroCharacterState::USE_SKILL);
    EXPECT_EQ(hero->State, HeroCharacterState::IDLE);
    EXPECT_EQ(animator->Frames, kTinkerIdle);
}

TEST_F(PresentationWorld, AMonsterWalksAtItsRowsPaceAndUsesItsOwnTemplate) {
    LoadTables();
    HeroCharacter* monster = SpawnMonster(1);
    ASSERT_NE(monster, nullptr);
    auto* animation = monster->gameObject().GetComponent<HeroCharacterAnimation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->AnimationName, "Monster_SwarmRat_anim");
    ASSERT_TRUE(animation->animContainer);
    monster->StopMovement(true);               // the test sets the state itself
    monster->attribute->RealMoveSpeed = 4.0f;  // twice its 2 units/s
    monster->ChangeState(HeroCharacterState::WALKING);
    // The base of 2 units/s over the current 4 halves the row's interval of 0.15 s.
    EXPECT_FLOAT_EQ(animation->_moveFrameSpace, 0.075f);
    Frame();
    EXPECT_EQ(ModelSprite(monster)->sprite, "SwarmRat_Walk_0");
}

TEST_F(PresentationWorld, ACombatantWithoutAnAnimationTemplateKeepsItsPictureAndItsStates) {
    LoadTables(2);  // hero 2's Prefab "Nobody" has no animation template
    // Capturing starts before the spawn because the missing template is reported while the hero is
    // being set up.
    LogCapture log;
    HeroCharacter* hero = SpawnHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(log.ContainsText("Player_Nobody_anim"));
    auto* animation = hero->gameObject().GetComponent<HeroCharacterAnimation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->animContainer);
    hero->StopMovement(true);
    // Without a container there is no list for any of these states; the changes must pass without
    // touching the sprite.
    for (HeroCharacterState s : {HeroCharacterState::WALKING, HeroCharacterState::PREPARE_SKILL,
                                 HeroCharacterState::DEATH, HeroCharacterState::IDLE}) {
        hero->ChangeState(s);
        Frames(3);
    }
    EXPECT_EQ(ModelSprite(hero)->sprite, "Tinker_Idle_0") << "the template's own picture stays";
}

// Guards the game's data rather than code: a new row in either table fails here until its template
// and sprites are in the archive.
TEST_F(PresentationWorld, EveryHeroAndMonsterOfTheTablesHasAnAnimationTemplateWithAllThreeLists) {
    // The first of each pair names the table to read, the second is the prefix of its template
    // names.
    for (const auto& [table, kind] : {std::pair{"Player", "Player"}, std::pair{"Monster", "Monster"}}) {
        auto text = archive->ReadText(AssetKind::Text, table);
        ASSERT_TRUE(text) << table;
        Json rows = Json::parse(*text).at("Data");
        ASSERT_FALSE(rows.empty());
        for (const Json& row : rows) {
            // A Player row with Prefab "Tinker" gives "Player_Tinker_anim".
            const std::string name = std::string(kind) + "_" + row.at("Prefab").get<std::string>() + "_anim";
            GameObject* obj = engine.Instantiate(name);
            ASSERT_NE(obj, nullptr) << name;
            auto* container = obj->GetComponent<HeroAnimationContainer>();
            ASSERT_NE(container, nullptr) << name;
            EXPECT_FALSE(container->Idle.empty() || container->Walking.empty() || container->Death.empty())
                << name;
            // Looks up each listed sprite too, so a misspelt name in a template fails with the
            // template and the sprite in the message.
            for (const auto* list : {&container->Idle, &container->Walking, &container->Death})
                for (const std::string& sprite : *list)
                    EXPECT_TRUE(archive->Has(AssetKind::Sprite, sprite)) << name << ": " << sprite;
        }
    }
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// The game's path: the resource manager opens its copy of the built archive and the real hero
// template gets its animation through it.
TEST_F(PresentationWorld, TheGamesHeroTemplateAnimatesThroughTheResourceManager) {
    // A temporary data folder keeps the manager's files away from a real one.
    TempDir dataFolder;
    GameObject* managers = engine.world.CreateObject("ResourceManager");
    auto* resources = managers->AddComponent<ResourceManager>();
    resources->Configure(CB_ARCHIVE_PATH, dataFolder.Path().string(), Settings{});
    resources->Init();
    // The manager becomes ready only after some frames. The limit of ten turns a failure into the
    // assert below, with its reason, instead of an endless wait.
    for (int i = 0; i < 10 && !resources->OK; ++i) Frame();
    ASSERT_TRUE(resources->OK) << resources->releaseError;

    LoadTables();
    GameObject* obj = resources->LoadCharacter("Tinker");
    ASSERT_NE(obj, nullptr);
    auto* hero = obj->GetComponent<HeroCharacter>();
    // LoadCharacter does not set the combatant up; Init does, and it adds the animation component,
    // so the lookup must come after it.
    hero->Init();
    auto* animation = obj->GetComponent<HeroCharacterAnimation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->animContainer);
    // The second idle picture is due on the 13th frame, after 12 frames of 0.2 s.
    Frames(13);
    EXPECT_EQ(ModelSprite(hero)->sprite, "Tinker_Idle_1");

    // A combatant whose animation template is missing is reported the resource manager's way.
    LogCapture log;
    // Renaming and running Init again takes the failing path on a combatant that already worked;
    // Init reports failure by returning false.
    animation->AnimationName = "Player_Nobody_anim";
    EXPECT_FALSE(animation->Init());
    EXPECT_TRUE(log.Contains("path:Player_Nobody_anim null object"));
}

}  // namespace
}  // namespace cb::test
