// Sound sources in headless runs: silent, and timed on game time only, so that pooling by clip
// length behaves the same on every run.
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/Engine.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixture.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {
namespace {

// Steps an Engine frame by frame with no audio device open and checks when AudioSource components
// report that they are playing. Tests create sources with Make, advance game time with Frames,
// then read isPlaying and time. The fixture's clip set serves clips by name and counts the
// requests. One step is a sixtieth of a second, so the half-second clip lasts 30 frames, and
// checks sit a frame or so either side of an end to keep rounding out of the result.
constexpr double kStep = 1.0 / 60;

class AudioSourceTest : public ::testing::Test {
protected:
    // Broken is found by name but its four bytes are no WAV file, so it tests a failed read, not a
    // missing clip.
    AudioSourceTest()
        : clips({{"Half", test::ToneWav(0.5)}, {"Short", test::ToneWav(0.1)}, {"Broken", {1, 2, 3, 4}}}) {}

    AudioSource* Make(const std::string& clip, bool loop = false) {
        GameObject* go = engine.world.CreateObject("Sound");
        auto* source = go->AddComponent<AudioSource>();
        source->clip = clip;
        source->loop = loop;
        return source;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }

    // Declared before engine so that it is destroyed after it: the clip source stays installed
    // while the engine and its sources go away.
    test::ClipSet clips;
    Engine engine;
};

TEST_F(AudioSourceTest, HeadlessRunsHaveNoDevice) {
    EXPECT_EQ(AudioDevice::Active(), nullptr);
}

TEST_F(AudioSourceTest, PlaysForTheClipLengthInGameTime) {
    // Moves the clock off zero first, so a source that counted from the start of the game and not
    // from Play would fail.
    Frames(3);
    AudioSource* s = Make("Half");
    EXPECT_DOUBLE_EQ(s->clipLength(), 0.5);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(29);  // 0.483 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29 * kStep, 1e-9);
    Frames(2);  // 0.517 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
    // Played again, it starts over.
    s->Play();
    Frames(20);
    EXPECT_TRUE(s->isPlaying());
    s->Play();
    // 20 + 20 frames are 0.667 s, longer than the clip, so it would have ended if the second Play
    // had not restarted the count.
    Frames(20);
    EXPECT_TRUE(s->isPlaying()) << "a restart counts from the new start";
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStopped) {
    AudioSource* s = Make("Short", /*loop=*/true);
    s->Play();
    Frames(190);
    EXPECT_TRUE(s->isPlaying());
    // 190 frames are 3.167 s: 31 full rounds of 0.1 s and about 0.067 s into the next. time()
    // gives the position in the clip, not the total.
    EXPECT_NEAR(s->time(), std::fmod(190 * kStep, 0.1), 1e-6);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, TimeScaleZeroHoldsTheSoundWhereItIs) {
    AudioSource* s = Make("Half");
    s->Play();
    Frames(15);
    engine.clock.SetTimeScale(0);
    Frames(600);  // ten seconds of real time, none of game time
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 15 * kStep, 1e-9);
    engine.clock.SetTimeScale(1);
    // Continues from the 15 frames before the pause: 29 frames in all are still inside the clip,
    // and the 2 below make 31, past its end.
    Frames(14);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
    // Half speed: twice as many frames.
    engine.clock.SetTimeScale(0.5f);
    s->Play();
    // At half speed 58 frames count as 29, and 3 more make 30.5, just past the 30 the clip lasts.
    Frames(58);
    EXPECT_TRUE(s->isPlaying());
    Frames(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LengthFieldOverridesTheClip) {
    AudioSource* s = Make("Half");
    s->length = 0.2f;
    s->Play();
    // 0.2 s is 12 frames, so the sound still plays at 11 and has ended at 13, well before the
    // clip's own 30.
    Frames(11);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
    // A named clip that does not exist still plays silently for a given length.
    AudioSource* silent = Make("NoSuchClip");
    silent->length = 0.1f;
    silent->Play();
    EXPECT_TRUE(silent->isPlaying());
}

TEST_F(AudioSourceTest, UnknownOrDamagedClipsDoNotPlayAndAreReportedOnce) {
    LogCapture log;
    for (const char* name : {"NoSuchClip", "Broken", ""}) {
        AudioSource* s = Make(name);
        s->Play();
        EXPECT_FALSE(s->isPlaying()) << name;
        // A second Play on the same clip, so that a repeated report or a repeated lookup would
        // show in the counts below.
        s->Play();
        EXPECT_EQ(s->clipLength(), 0) << name;
    }
    EXPECT_EQ(log.Count("Sound clip 'NoSuchClip' is not in the archive"), 1u);
    EXPECT_TRUE(log.ContainsText("Sound clip 'Broken' cannot be read: "));
    EXPECT_EQ(clips.asked["NoSuchClip"], 1) << "a miss is remembered";
    EXPECT_EQ(clips.asked.count(""), 0u) << "an empty name is never looked up";
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsItAndPlayOnAwakeStartsIt) {
    AudioSource* s = Make("Half", /*loop=*/true);
    s->Play();
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());

    GameObject* go = engine.world.CreateObject("Auto");
    // Inactive before the component is added, so clip and playOnAwake can be set first and
    // activation is what starts the sound.
    go->SetActive(false);
    auto* autoSource = go->AddComponent<AudioSource>();
    autoSource->clip = "Half";
    autoSource->playOnAwake = true;
    EXPECT_FALSE(autoSource->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(autoSource->isPlaying());
}

TEST_F(AudioSourceTest, TemplatesSetTheFields) {
    // Makes the type name "AudioSource" known, so it has to come before the template that uses it
    // is instantiated.
    AudioSource::Register();
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "SE_Test") return std::nullopt;
        return R"({"name": "SE_Test", "components": [{"type": "AudioSource", "clip": "Short", "loop": true,
                   "length": 0.25, "volume": 0.5, "playOnAwake": false}]})";
    });
    GameObject* go = engine.Instantiate("SE_Test");
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, "Short");
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->length, 0.25f);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace cb
