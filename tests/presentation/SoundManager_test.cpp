// The scene's sound effects over real headless frames, with the game's sound templates and clips
// from the built archive: the once-per-frame filter, reuse from the pool, the cap of 5 per name,
// recycling after the clip's length on game time, and names the archive does not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "presentation/HeroSoundManager.h"
#include "presentation/PresentationFixture.h"

namespace cb::test {
namespace {

// The constructor puts one HeroSoundManager in the world, and the tests start sounds either
// directly or through the Player component, which plays from inside a frame's update. Each sound
// is an object under the manager that moves from SoundPlayingList to SoundPool once its clip has
// run out, so the tests follow it by counting playing, pooled and child objects.
class SoundManagerTest : public PresentationWorld {
protected:
    SoundManagerTest() {
        GameObject* obj = engine.world.CreateObject("HeroSoundManager");
        sounds = obj->AddComponent<HeroSoundManager>();
    }
    // Sound objects that exist under the manager (pooled or playing).
    size_t Objects() const { return sounds->transform().childCount(); }
    // Frames of 1/60 s until a clip of `seconds` has run out.
    static int FramesFor(double seconds) { return static_cast<int>(std::ceil(seconds * 60 - 1e-6)); }

    // Owned by the world; the pointer is dead once a test destroys the manager's object.
    HeroSoundManager* sounds = nullptr;
};

// Plays `name` from inside the frame, as the game's callers do (a hit, a button), once per frame.
class Player : public Component {
public:
    std::string name;
    // Above 1, the further calls repeat the name within one frame and so exercise the filter.
    int timesPerFrame = 1;
    bool on = false;
    // Uses the manager without a null check, so `on` may only be set while the manager exists.
    void Update() override {
        if (!on) return;
        for (int i = 0; i < timesPerFrame; ++i) HeroSoundManager::Instance()->PlaySoundEffects(name, false);
    }
};

TEST_F(SoundManagerTest, IsTheScenesSingleInstanceAndTheCombatantsSoundLink) {
    EXPECT_EQ(HeroSoundManager::Instance(), sounds);
    // ASSERT, because the next line calls the link and an empty one could not be called.
    ASSERT_TRUE(CharacterLinks::Of(engine.world).presentation.PlaySound);
    CharacterLinks::Of(engine.world).presentation.PlaySound("SE_Battle_Pick up Crystal");
    EXPECT_EQ(sounds->PlayingCount("SE_Battle_Pick up Crystal"), 1u);
    // After this `sounds` dangles, so the rest of the test goes through Instance() and the link
    // only.
    engine.world.DestroyImmediate(&sounds->gameObject());
    EXPECT_EQ(HeroSoundManager::Instance(), nullptr);
    CharacterLinks::Of(engine.world)
        .presentation.PlaySound("SE_Battle_Pick up Crystal");  // no manager: nothing
}

TEST_F(SoundManagerTest, TheSameNameTwiceInOneFrameStartsOneSoundAndTheNextFrameASecond) {
    // Two calls per frame count as one: the first frame starts one sound and the second frame
    // another. The first is still playing then, so the second needs an object of its own.
    auto* player = engine.world.CreateObject("Caller")->AddComponent<Player>();
    player->name = "SE_UI_Decide";
    player->timesPerFrame = 2;
    player->on = true;
    Frame();
    EXPECT_EQ(sounds->PlayingCount("SE_UI_Decide"), 1u);
    EXPECT_EQ(Objects(), 1u);
    EXPECT_TRUE(sounds->Filter.empty()) << "the filter is cleared after every frame";
    Frame();
    EXPECT_EQ(sounds->PlayingCount("SE_UI_Decide"), 2u);
    EXPECT_EQ(Objects(), 2u);

    // Another name in the same frame is not held back by the first.
    player->on = false;
    // The last frame left the filter empty, so this call starts the third sound. No frame runs
    // between the three calls, so the repeat at the end is held back and the count stays at 3.
    sounds->PlaySoundEffects("SE_UI_Decide");
    sounds->PlaySoundEffects("SE_Battle_Pick up Item");
    sounds->PlaySoundEffects("SE_UI_Decide");
    EXPECT_EQ(sounds->PlayingCount("SE_UI_Decide"), 3u);
    EXPECT_EQ(sounds->PlayingCount("SE_Battle_Pick up Item"), 1u);
}

TEST_F(SoundManagerTest, AnEffectPlaysItsClipOnGameTimeAndThenWaitsInThePool) {
    const std::string name = "SE_UI_Decide";
    const double length = AudioClipLibrary::Default().Length(name);
    ASSERT_GT(length, 0.0) << "the built archive holds the clip";
    sounds->PlaySoundEffects(name);
    ASSERT_EQ(sounds->SoundPlayingList.size(), 1u);
    // Kept to check later that the very same object rests in the pool and is handed out again.
    GameObject* se = sounds->SoundPlayingList[0].se.Get();
    AudioSource* source = se->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(source->loop);

    // Paused: the clip does not run out.
    engine.clock.SetTimeScale(0);
    // Frames still run at time scale 0, but game time stands still, so even three clip lengths of
    // them must not use up the clip.
    Frames(FramesFor(length) * 3);
    EXPECT_EQ(sounds->PlayingCount(name), 1u);
    engine.clock.SetTimeScale(1);

    // The paused frames do not count. A clip of 0.5 s takes 30 frames: after 29 it still plays and
    // the 30th ends it. FramesFor subtracts a tiny amount before rounding up, so a product a hair
    // above a whole number does not add a frame.
    Frames(FramesFor(length) - 1);
    EXPECT_EQ(sounds->PlayingCount(name), 1u) << "still within its clip";
    Frame();
    EXPECT_EQ(sounds->PlayingCount(name), 0u);
    EXPECT_EQ(sounds->PooledCount(name), 1u);
    EXPECT_FALSE(se->activeSelf()) << "a resting object is inactive";

    // The next play takes it from the pool rather than making another.
    sounds->PlaySoundEffects(name);
    EXPECT_EQ(sounds->SoundPlayingList.back().se.Get(), se);
    EXPECT_TRUE(se->activeSelf());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(sounds->PooledCount(name), 0u);
    EXPECT_EQ(Objects(), 1u);
}

TEST_F(SoundManagerTest, SevenOverlappingPlaysMakeSevenObjectsAndLeaveFivePooled) {
    const std::string name = "SE_Battle_Fire_Boss";
    const double length = AudioClipLibrary::Default().Length(name);
    // Without this overlap an early sound would return to the pool and be reused, and fewer than
    // seven objects would be made.
    ASSERT_GT(length, 7.0 / 60) << "the clip outlasts seven frames, so the plays overlap";
    auto* player = engine.world.CreateObject("Caller")->AddComponent<Player>();
    player->name = name;
    player->on = true;
    Frames(7);
    player->on = false;
    EXPECT_EQ(sounds->PlayingCount(name), 7u);
    EXPECT_EQ(Objects(), 7u);

    // Counted from the last play, so the earlier six have run out as well. Five objects fill the
    // pool for this name and the other two have nowhere to rest.
    Frames(FramesFor(length) + 1);
    EXPECT_EQ(sounds->PlayingCount(name), 0u);
    EXPECT_EQ(sounds->PooledCount(name), 5u);
    EXPECT_EQ(Objects(), 5u) << "the two beyond the cap are destroyed";

    // The pool hands out its oldest object first.
    GameObject* oldest = sounds->SoundPool[name].front().Get();
    sounds->PlaySoundEffects(name);
    EXPECT_EQ(sounds->SoundPlayingList.back().se.Get(), oldest);
    EXPECT_EQ(sounds->PooledCount(name), 4u);
}

TEST_F(SoundManagerTest, ANameTheArchiveDoesNotHoldIsIgnoredSilently) {
    LogCapture log;
    sounds->PlaySoundEffects("SE_No_Such_Sound");
    sounds->PlaySoundEffects("");
    Frames(2);
    // Asked again after frames have cleared the filter, so this call is a fresh lookup and not
    // just a filtered repeat.
    sounds->PlaySoundEffects("SE_No_Such_Sound");
    EXPECT_TRUE(sounds->SoundPlayingList.empty());
    EXPECT_EQ(Objects(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundManagerTest, APooledObjectThatWasDestroyedIsSkipped) {
    const std::string name = "SE_UI_Decide";
    sounds->PlaySoundEffects(name);
    GameObject* first = sounds->SoundPlayingList[0].se.Get();
    Frames(FramesFor(AudioClipLibrary::Default().Length(name)) + 1);
    ASSERT_EQ(sounds->PooledCount(name), 1u);
    // Destroys the object behind the manager's back, so its entry stays in the pool but refers to
    // nothing. The next play has to pass over that entry.
    engine.world.DestroyImmediate(first);
    sounds->PlaySoundEffects(name);
    ASSERT_EQ(sounds->SoundPlayingList.size(), 1u);
    EXPECT_NE(sounds->SoundPlayingList[0].se.Get(), nullptr) << "a new object is made";
    EXPECT_EQ(Objects(), 1u);
}

TEST_F(SoundManagerTest, EveryFixedAndTableSoundHasATemplateWithItsClip) {
    std::vector<std::string> names = {"SE_UI_Decide", "SE_Battle_Pick up Crystal", "SE_Battle_Pick up Item"};
    auto bullets = archive->ReadText(AssetKind::Text, "Weapon_Bullet");
    ASSERT_TRUE(bullets);
    const Json table = Json::parse(*bullets);
    for (const Json& row : table.at("Data"))
        for (const char* field : {"FireSound", "HitSound", "HitCrtSound"})
            if (row.contains(field) && !row[field].get<std::string>().empty())
                names.push_back(row[field].get<std::string>());
    // Three names are fixed, so at least eight must come from the table. This keeps the test from
    // passing on almost nothing if the sound fields were renamed.
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        // Bullets may share a sound, and a name can then come up twice. No frame runs in this
        // loop, so the filter drops the repeat and the count of 1 holds for it too.
        sounds->PlaySoundEffects(name);
        EXPECT_EQ(sounds->PlayingCount(name), 1u) << name;
        // Sounds of earlier names are still in the list, so the entry is searched by name.
        for (const SoundEffects& e : sounds->SoundPlayingList)
            if (e.name == name) {
                AudioSource* source = e.se->GetComponent<AudioSource>();
                ASSERT_NE(source, nullptr) << name;
                EXPECT_EQ(source->clip, name);
                EXPECT_GT(source->clipLength(), 0.0) << name;
            }
    }
}

}  // namespace
}  // namespace cb::test
