// The speakers: plays clips from the clip library through SDL_mixer. Opened only in windowed runs
// (headless runs, tests and bots stay silent and sound sources keep their timing on game time
// alone). At most one device is open at a time; sound sources reach it through Active().
//
// Each Play gives a voice number that stays unique for the run, so stopping a voice that already
// ended (or whose mixer channel has since been reused) does nothing. The master level is the
// sound-volume setting, and the whole output is muted while the window does not have focus.
//
// Beside the voices runs one music track, looping at its own level (the music-volume setting),
// which the sound level does not touch; starting a track replaces the one playing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace cb {

struct AudioDeviceOptions {
    int frequency = 44100;
    int channels = 2;      // output channels (stereo)
    int chunkSize = 1024;  // samples per mixing buffer: lower is quicker to react, higher is safer
    int voices = 32;       // sounds that may play at once; grows up to maxVoices when needed
    int maxVoices = 128;
    float volume = 1.0f;       // master level 0..1 (the sound-volume setting)
    float musicVolume = 1.0f;  // level of the music track 0..1 (the music-volume setting)
};

class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the output. Fails (null, with the reason in `error`) when a device is already open or
    // the system has no usable audio output; the game then runs silent.
    static std::unique_ptr<AudioDevice> Open(AudioClipLibrary& clips, const AudioDeviceOptions& options,
                                             std::string* error);
    // The open device, or null.
    static AudioDevice* Active() { return s_active; }

    // Starts the clip (looping until stopped when `loop`) at `volume` 0..1. Returns the voice
    // number, or 0 when the clip is unknown or undecodable, or every voice is busy.
    uint64_t Play(std::string_view clip, bool loop, float volume = 1.0f);
    void Stop(uint64_t voice);
    void StopAll();
    bool IsPlaying(uint64_t voice) const;
    // Voices sounding now.
    int PlayingCount() const;

    // Loops `clip` as the music track at `volume` 0..1 (times the music level), replacing the
    // track playing. Returns its voice number (0 when the clip is unknown or undecodable).
    uint64_t PlayMusic(std::string_view clip, float volume = 1.0f);
    // Stops the track when `voice` is still the one playing; a replaced track's number does nothing.
    void StopMusic(uint64_t voice);
    bool IsMusicPlaying(uint64_t voice) const;
    // The track started last and not stopped since (0 = none).
    uint64_t musicVoice() const { return _musicVoice; }
    // Music level 0..1; values outside are clamped.
    void SetMusicVolume(float volume);
    float musicVolume() const { return _musicVolume; }
    // The mixer's music level as it is set now, 0..128.
    int musicMixerLevel() const;

    // Master level 0..1; values outside are clamped.
    void SetVolume(float volume);
    float volume() const { return _volume; }
    // Losing focus mutes everything until focus comes back; sounds keep running silently.
    void SetFocused(bool focused);
    bool focused() const { return _focused; }
    bool muted() const { return !_focused || _volume <= 0; }
    // The mixer's master level as it is set now, 0..128.
    int mixerLevel() const;

    // What the output really runs at (may differ from the options).
    int frequency() const { return _frequency; }
    int outputChannels() const { return _outputChannels; }

private:
    AudioDevice(AudioClipLibrary& clips) : _clips(clips) {}
    Mix_Chunk* Chunk(std::string_view clip);
    void ApplyMasterVolume();
    void ReleaseChunks();
    void ReleaseMusic();

    AudioClipLibrary& _clips;
    uint64_t _libraryGeneration = 0;
    std::map<uint64_t, Mix_Chunk*> _chunks;  // by clip id; null = could not be decoded
    std::vector<uint64_t> _voiceOnChannel;   // voice number last started on each mixer channel
    uint64_t _nextVoice = 1;
    int _maxVoices = 128;
    float _volume = 1.0f;
    bool _focused = true;
    Mix_Music* _music = nullptr;
    std::vector<uint8_t> _musicBytes;  // the track's own copy: the mixer reads it while it plays
    uint64_t _musicVoice = 0;
    float _trackVolume = 1.0f;
    float _musicVolume = 1.0f;
    int _frequency = 0;
    int _outputChannels = 0;
    static inline AudioDevice* s_active = nullptr;
};

}  // namespace cb
