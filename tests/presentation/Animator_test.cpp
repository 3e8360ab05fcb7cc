// The frame player on real headless frames: when each frame shows, looping and stopping, what a
// new sequence does to a running or stopped player, and the bullet animation built from a template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/weapons/Bullet.h"
#include "presentation/HeroAnimator.h"
#include "presentation/HeroBulletAnimation.h"
#include "presentation/PresentationFixture.h"

namespace cb::test {
namespace {

// Runs a frame player step by step and compares what it showed, and on which engine frame, with a
// worked-out timetable. The fixture hooks OnFrameChange and records a pair of frame number and
// sprite for each call, so the list holds changes, not one entry per frame. Tests give a sequence
// with Set(), start it with Play() and then advance the engine. The bullet tests skip the
// recorder: they build an object from a JSON template and read the sprite on its "Model" child.
const std::vector<std::string> kFour = {"F0", "F1", "F2", "F3"};

class AnimatorTest : public PresentationWorld {
protected:
    AnimatorTest() {
        GameObject* obj = engine.world.CreateObject("Animated");
        animator = obj->AddComponent<HeroAnimator>();
        animator->OnFrameChange = [this](const std::string& sprite) {
            shown.push_back({engine.clock.frameCount(), sprite});
        };
    }
    // Equality covers the frame number as well as the sprite, so the right picture at the wrong
    // time fails too.
    struct Shown {
        uint64_t frame;
        std::string sprite;
        bool operator==(const Shown&) const = default;
    };
    // Frames run so far, counted by the engine (the first Frame() is frame 1).
    uint64_t Now() const { return engine.clock.frameCount(); }

    // Not owned here; the component belongs to the object in the engine's world.
    HeroAnimator* animator = nullptr;
    std::vector<Shown> shown;
};

TEST_F(AnimatorTest, FourFramesOnceShowTheFirstAtOnceThenEveryFifthOfASecondAndStopOnTheLast) {
    animator->Set(0.2f, kFour, false);
    animator->Play();
    Frames(60);
    // 0.2 s is 12 frames of 1/60 s: the first frame on the next game frame, then 12 frames apart.
    std::vector<Shown> want = {{1, "F0"}, {13, "F1"}, {25, "F2"}, {37, "F3"}};
    EXPECT_EQ(shown, want);
    EXPECT_FALSE(animator->isPlay) << "0.2 s after the fourth frame the player stops";
    // One past the last index (0..3) is where a finished sequence that does not loop leaves the
    // counter.
    EXPECT_EQ(animator->CurIndex, 4);
}

TEST_F(AnimatorTest, StopsExactlyOneIntervalAfterTheLastFrame) {
    animator->Set(0.2f, kFour, false);
    animator->Play();
    Frames(48);
    EXPECT_TRUE(animator->isPlay) << "frame 48 is 11 frames after the fourth";
    // This is frame 49: the last picture came on frame 37 and gets its full 12 frames.
    Frame();
    EXPECT_FALSE(animator->isPlay);
    EXPECT_EQ(shown.size(), 4u) << "stopping at the end shows nothing new: the last frame stays";
}

TEST_F(AnimatorTest, LoopingWrapsToTheFirstFrame) {
    // 0.1 s is 6 game frames, which gives changes on 1, 7, 13, 19 and 25.
    animator->Set(0.1f, {"A", "B"}, true);
    animator->Play();
    Frames(25);
    std::vector<Shown> want = {{1, "A"}, {7, "B"}, {13, "A"}, {19, "B"}, {25, "A"}};
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(animator->isPlay);
}

TEST_F(AnimatorTest, FramesShorterThanAGameFrameAdvanceOncePerFrame) {
    // With no interval at all the player still moves by a single picture per update, so it neither
    // hangs nor skips pictures.
    animator->Set(0.0f, kFour, true);
    animator->Play();
    Frames(5);
    std::vector<Shown> want = {{1, "F0"}, {2, "F1"}, {3, "F2"}, {4, "F3"}, {5, "F0"}};
    EXPECT_EQ(shown, want);
}

TEST_F(AnimatorTest, SetWithAnEmptyListKeepsTheRunningSequence) {
    animator->Set(0.1f, {"A", "B"}, true);
    animator->Play();
    Frames(7);  // A at 1, B at 7
    // The empty list voids the whole call: the new interval and loop flag are dropped along with
    // it.
    animator->Set(0.5f, {}, false);
    EXPECT_EQ(animator->Frames, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(animator->isLoop);
    EXPECT_FLOAT_EQ(animator->_frameSpace, 0.1f);
    Frames(6);
    EXPECT_EQ(shown.back(), (Shown{13, "A"})) << "the old sequence goes on at its old pace";
}

TEST_F(AnimatorTest, SetSwapsTheSequenceAtOnceWithoutStartingAStoppedPlayer) {
    animator->Set(0.1f, {"A", "B"}, true);
    animator->Play();
    Frames(3);
    // "B" was not due until frame 7, yet "X" shows on frame 4, so Set also discards the wait that
    // was running.
    animator->Set(0.2f, {"X", "Y"}, true);
    Frame();
    EXPECT_EQ(shown.back(), (Shown{4, "X"})) << "a running player shows the new first frame on the next step";

    // The flag is cleared directly because Stop() would report an empty sprite and add an entry to
    // `shown`.
    animator->isPlay = false;
    animator->Set(0.2f, {"P", "Q"}, true);
    Frames(30);
    EXPECT_EQ(shown.back().sprite, "X") << "Set does not start a stopped player";
    animator->Play();
    Frame();
    // Now() is 35 here: 4 frames before, 30 while stopped and 1 after Play().
    EXPECT_EQ(shown.back(), (Shown{Now(), "P"}));
}

TEST_F(AnimatorTest, StopSendsNoSpriteAndHoldsThePlayer) {
    animator->Set(0.1f, {"A", "B"}, true);
    animator->Play();
    Frames(2);
    animator->Stop();
    // Stop reports the empty sprite through the same hook, at once and without a further frame,
    // hence still frame 2.
    EXPECT_EQ(shown.back(), (Shown{2, ""}));
    Frames(20);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(AnimatorTest, AStoppedClockHoldsTheFrame) {
    animator->Set(0.1f, {"A", "B"}, true);
    animator->Play();
    Frame();
    engine.clock.SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(shown.size(), 1u) << "frames run on game time";
    engine.clock.SetTimeScale(1);
    // None of the 30 held frames counts towards the 0.1 s, so "B" still needs its six frames.
    Frames(6);
    EXPECT_EQ(shown.back().sprite, "B");
}

// A bullet template the way the projectile templates are laid out: the animation on the root, the
// picture on "Model".
const char* kBulletTemplate = R"({
  "name": "Bullet_Test",
  "components": [ {"type": "HeroBulletAnimation", "sprites": ["Bullet_RivetGun_0", "Bullet_RivetGun_1"],
                   "bLoop": true} ],
  "children": [ {"name": "Model", "components": [ {"type": "SpriteRenderer", "sprite": "Bullet_RivetGun_0"} ]} ]})";

TEST_F(PresentationWorld, BulletAnimationLoopsItsSpritesFromCreationUntilStop) {
    // The template has to be registered under its name before Instantiate can look it up.
    templates["Bullet_Test"] = kBulletTemplate;
    GameObject* bullet = engine.Instantiate("Bullet_Test");
    ASSERT_NE(bullet, nullptr);
    auto* animation = bullet->GetComponent<HeroBulletAnimation>();
    ASSERT_NE(animation, nullptr);
    SpriteRenderer* model = bullet->transform().Find("Model")->gameObject().GetComponent<SpriteRenderer>();
    ASSERT_TRUE(animation->anim);
    EXPECT_TRUE(animation->anim->isPlay);
    EXPECT_TRUE(animation->anim->isLoop);

    std::vector<std::string> seen;
    // Nothing calls Play() here: the animation must already run from creation. Repeated sprites
    // are folded, so `seen` lists changes only.
    for (int i = 0; i < 36; ++i) {
        Frame();
        if (seen.empty() || seen.back() != model->sprite) seen.push_back(model->sprite);
    }
    // 0.2 s per frame over 0.6 s: 0, 1, 0, then 1 again at frame 37.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Bullet_RivetGun_0", "Bullet_RivetGun_1", "Bullet_RivetGun_0"}));

    // Ending the bullet stops the animation and clears the picture, through the hook bullets call.
    ASSERT_TRUE(Bullet::StopAnimation);
    Bullet::StopAnimation(*bullet);
    EXPECT_FALSE(animation->anim->isPlay);
    EXPECT_EQ(model->sprite, "");
    // Thirty frames are two and a half intervals, enough for an animation that still ran to put a
    // sprite back.
    Frames(30);
    EXPECT_EQ(model->sprite, "");
}

TEST_F(PresentationWorld, BulletAnimationThatDoesNotLoopStaysOnItsLastSprite) {
    std::string once = kBulletTemplate;
    // 13 is the length of the text "bLoop": true with its quotes. If the template's spacing
    // changes, find() fails and replace() throws.
    once.replace(once.find("\"bLoop\": true"), 13, "\"bLoop\": false");
    templates["Bullet_Test"] = once;
    GameObject* bullet = engine.Instantiate("Bullet_Test");
    ASSERT_NE(bullet, nullptr);
    auto* animation = bullet->GetComponent<HeroBulletAnimation>();
    SpriteRenderer* model = bullet->transform().Find("Model")->gameObject().GetComponent<SpriteRenderer>();
    // The second sprite shows on frame 13 and the player ends on frame 25. Ending by itself keeps
    // the picture, whereas stopping through the bullet hook clears it.
    Frames(60);
    EXPECT_FALSE(animation->anim->isPlay);
    EXPECT_EQ(model->sprite, "Bullet_RivetGun_1");
}

}  // namespace
}  // namespace cb::test
