// The audio device over SDL_mixer, opened on SDL's "dummy" output so the tests need no sound card:
// the mixer runs for real (voices start, end and stop), only nothing reaches a speaker.
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/app/Engine.h"
#include "platform/audio/AudioFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

// Waits (up to a generous limit, so a loaded machine does not fail the test) until `done` holds.
template <typename F>
bool Eventually(F done) {
    // 500 rounds of 10 ms allow at least 5 seconds, but the wait ends as soon as the condition
    // holds, so a passing test stays quick.
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
}

class AudioDeviceTest : public ::testing::Test {
protected:
    // Blip is short enough to end while a test waits, and Long at 3 seconds outlasts the checks
    // made on it. Bad is only the first four bytes of a WAV header, so it is found by name but
    // cannot be decoded.
    AudioDeviceTest()
        : clips(
              {{"Blip", test::ToneWav(0.05)}, {"Long", test::ToneWav(3.0)}, {"Bad", {'R', 'I', 'F', 'F'}}}) {
        // Has to be set before SDL opens its audio, which happens when a test calls OpenDevice.
        // The final 1 overwrites a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Returns null on failure after recording the error. ASSERT macros cannot be used in a
    // function that returns a value, so callers that use the device assert on it themselves.
    std::unique_ptr<AudioDevice> OpenDevice(AudioDeviceOptions options = {}) {
        std::string error;
        auto device = AudioDevice::Open(AudioClipLibrary::Default(), options, &error);
        EXPECT_TRUE(device) << error;
        return device;
    }
    // Outlives the devices, which are locals of the test bodies, so the clip source stays
    // installed until they are closed.
    test::ClipSet clips;
};

TEST_F(AudioDeviceTest, OpensOnceAndClosesCleanly) {
    {
        auto device = OpenDevice();
        ASSERT_TRUE(device);
        EXPECT_EQ(AudioDevice::Active(), device.get());
        EXPECT_GT(device->frequency(), 0);
        EXPECT_GT(device->outputChannels(), 0);
        std::string error;
        // The first device is still alive, so this open must fail with its own message and leave
        // the first one in place.
        EXPECT_FALSE(AudioDevice::Open(AudioClipLibrary::Default(), {}, &error));
        EXPECT_EQ(error, "an audio device is already open");
    }
    // The inner block has destroyed the device, which must also clear the active pointer or no
    // later open could succeed.
    EXPECT_EQ(AudioDevice::Active(), nullptr);
    auto again = OpenDevice();
    EXPECT_TRUE(again) << "a closed device can be opened again";
}

TEST_F(AudioDeviceTest, VoicesStartEndAndStop) {
    auto device = OpenDevice();
    ASSERT_TRUE(device);
    uint64_t blip = device->Play("Blip", false);
    // Zero means that nothing was started, so a real voice never has that number.
    ASSERT_NE(blip, 0u);
    uint64_t loop = device->Play("Long", true);
    ASSERT_NE(loop, 0u);
    EXPECT_NE(blip, loop);
    EXPECT_TRUE(device->IsPlaying(loop));
    // The mixer runs in real time on its own, so the end of the clip has to be waited for.
    EXPECT_TRUE(Eventually([&] { return !device->IsPlaying(blip); })) << "a short clip ends by itself";
    EXPECT_TRUE(device->IsPlaying(loop));
    device->Stop(loop);
    EXPECT_FALSE(device->IsPlaying(loop));
    EXPECT_EQ(device->PlayingCount(), 0);

    LogCapture log;
    EXPECT_EQ(device->Play("Missing", false), 0u);
    EXPECT_EQ(device->Play("Bad", false), 0u);
    EXPECT_EQ(device->PlayingCount(), 0);
}

TEST_F(AudioDeviceTest, StoppingAnEndedVoiceLeavesTheChannelsNewSoundAlone) {
    AudioDeviceOptions one;
    // One channel and no room to grow forces the second sound onto the channel of the first.
    one.voices = 1;
    one.maxVoices = 1;
    auto device = OpenDevice(one);
    ASSERT_TRUE(device);
    uint64_t first = device->Play("Blip", false);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(Eventually([&] { return !device->IsPlaying(first); }));
    uint64_t second = device->Play("Long", false);  // reuses the only channel
    ASSERT_NE(second, 0u);
    // The number belongs to the ended sound, not to the channel. If Stop looked only at the
    // channel, it would cut off the second sound here.
    device->Stop(first);
    EXPECT_TRUE(device->IsPlaying(second));
    // With the one voice busy, a further sound is dropped rather than cutting the running one.
    EXPECT_EQ(device->Play("Blip", false), 0u);
    EXPECT_TRUE(device->IsPlaying(second));
}

TEST_F(AudioDeviceTest, VoicesGrowUpToTheLimitWhenABurstNeedsThem) {
    AudioDeviceOptions few;
    few.voices = 2;
    few.maxVoices = 5;
    auto device = OpenDevice(few);
    ASSERT_TRUE(device);
    int started = 0;
    // The comparison adds 1 for each sound that started. Of the 8 requests, 2 fit the initial
    // voices, 3 more come from growing to the limit of 5, and the last 3 return 0.
    for (int i = 0; i < 8; ++i) started += device->Play("Long", false) != 0;
    EXPECT_EQ(started, 5);
    EXPECT_EQ(device->PlayingCount(), 5);
    device->StopAll();
    EXPECT_EQ(device->PlayingCount(), 0);
}

TEST_F(AudioDeviceTest, FocusMutesAndVolumeIsClamped) {
    AudioDeviceOptions quiet;
    quiet.volume = 0.5f;
    auto device = OpenDevice(quiet);
    ASSERT_TRUE(device);
    EXPECT_FLOAT_EQ(device->volume(), 0.5f);
    // SDL_mixer levels run from 0 to 128, so 0.5 gives 64.
    EXPECT_EQ(device->mixerLevel(), 64);
    uint64_t voice = device->Play("Long", true);
    device->SetFocused(false);
    EXPECT_TRUE(device->muted());
    EXPECT_EQ(device->mixerLevel(), 0);
    EXPECT_TRUE(device->IsPlaying(voice)) << "muted, not stopped";
    device->SetFocused(true);
    EXPECT_EQ(device->mixerLevel(), 64);
    // 7 is clamped to 1, which is level 128; the -1 below is clamped to 0.
    device->SetVolume(7);
    EXPECT_FLOAT_EQ(device->volume(), 1);
    EXPECT_EQ(device->mixerLevel(), 128);
    device->SetVolume(-1);
    // The device has focus again here, so a volume of zero alone also counts as muted.
    EXPECT_TRUE(device->muted());
    EXPECT_EQ(device->mixerLevel(), 0);
}

TEST_F(AudioDeviceTest, SourcesPlayThroughTheOpenDevice) {
    auto device = OpenDevice();
    ASSERT_TRUE(device);
    Engine engine;
    GameObject* go = engine.world.CreateObject("Music");
    auto* source = go->AddComponent<AudioSource>();
    source->clip = "Long";
    source->loop = true;
    // The source is never handed the device; it finds the open one by itself.
    source->Play();
    EXPECT_EQ(device->PlayingCount(), 1);
    source->Stop();
    EXPECT_EQ(device->PlayingCount(), 0);
    source->Play();
    engine.world.Destroy(go);
    // Destruction is followed by a frame before the check, so the loop has to be gone by the end
    // of that frame.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(device->PlayingCount(), 0) << "a destroyed object's loop stops";
}

TEST_F(AudioDeviceTest, TheMusicTrackLoopsAtItsOwnLevelAndIsReplacedByTheNext) {
    AudioDeviceOptions levels;
    levels.volume = 0.5f;
    levels.musicVolume = 0.25f;
    auto device = OpenDevice(levels);
    ASSERT_TRUE(device);
    // 0.25 of 128 is 32. The sound volume of 0.5 plays no part, or this would be 16.
    EXPECT_EQ(device->musicMixerLevel(), 32);
    const uint64_t first = device->PlayMusic("Blip");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(device->PlayingCount(), 0) << "the track is not one of the voices";
    // A short clip keeps looping as music.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // 200 ms is four times the length of Blip, so only a looping track can still be playing.
    EXPECT_TRUE(device->IsMusicPlaying(first));

    // The sound level and the music level do not touch each other; focus mutes both.
    device->SetVolume(1);
    EXPECT_EQ(device->musicMixerLevel(), 32);
    device->SetMusicVolume(1);
    EXPECT_EQ(device->musicMixerLevel(), 128);
    EXPECT_EQ(device->mixerLevel(), 128);
    device->SetFocused(false);
    EXPECT_EQ(device->musicMixerLevel(), 0);
    device->SetFocused(true);
    EXPECT_EQ(device->musicMixerLevel(), 128);

    // A new track replaces the old; the old one's number no longer stops anything.
    const uint64_t second = device->PlayMusic("Long", 0.5f);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(device->IsMusicPlaying(first));
    EXPECT_EQ(device->musicMixerLevel(), 64) << "the track's own volume scales the music level";
    // The old number must be ignored, so an owner that stops its track late cannot silence the one
    // that replaced it.
    device->StopMusic(first);
    EXPECT_TRUE(device->IsMusicPlaying(second));
    device->StopMusic(second);
    EXPECT_FALSE(device->IsMusicPlaying(second));

    LogCapture log;
    EXPECT_EQ(device->PlayMusic("Missing"), 0u);
    EXPECT_EQ(device->PlayMusic("Bad"), 0u);
}

TEST_F(AudioDeviceTest, AMusicSourcePlaysTheTrackUntilItsObjectGoes) {
    auto device = OpenDevice();
    ASSERT_TRUE(device);
    Engine engine;
    GameObject* go = engine.world.CreateObject("Music");
    auto* source = go->AddComponent<AudioSource>();
    source->clip = "Blip";
    // Sends Play to the music track instead of a voice, which is why PlayingCount stays at 0
    // below.
    source->music = true;
    source->Play();
    EXPECT_EQ(device->PlayingCount(), 0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(device->IsMusicPlaying(device->musicVoice()));
    engine.world.Destroy(go);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(device->musicVoice(), 0u) << "a destroyed object's music stops";
}

}  // namespace
}  // namespace cb
