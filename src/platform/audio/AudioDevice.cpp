/*
 * Hands clips to SDL_mixer in two ways: sounds are decoded once and cached by clip id, while the
 * music track is read from a private copy of the clip's bytes. Open sets up the mixer and
 * publishes the device in s_active, which the destructor clears. Play and PlayMusic draw their
 * numbers from one counter, and _voiceOnChannel holds the number last started on each mixer
 * channel, which is how Stop and IsPlaying recognise a stale one. Changes of focus, sound level
 * and music level all end in ApplyMasterVolume, where they are combined.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace cb {

namespace {

// Turns a 0..1 share into the mixer's whole-number scale, whose top is 128: 0.5 gives 64, and
// shares beyond either end land on 0 or 128.
int MixerLevel(float share) {
    return static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioClipLibrary& clips, const AudioDeviceOptions& options,
                                               std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<AudioDevice> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (s_active) return fail("an audio device is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(std::string("no audio output: ") + SDL_GetError());
    if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, std::max(1, options.channels),
                      std::max(256, options.chunkSize)) != 0) {
        // The message is copied before the shutdown call, and the subsystem started above is
        // closed again so that a failed Open leaves no audio running.
        std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("cannot open the audio output: " + reason);
    }

    std::unique_ptr<AudioDevice> device(new AudioDevice(clips));
    Uint16 format = 0;
    Mix_QuerySpec(&device->_frequency, &format, &device->_outputChannels);
    // Raised to at least 1 first, because the clamp below needs an upper bound that is not under
    // its lower one.
    device->_maxVoices = std::max(1, options.maxVoices);
    const int voices = std::clamp(options.voices, 1, device->_maxVoices);
    Mix_AllocateChannels(voices);
    // One entry per mixer channel, 0 meaning none started yet; Play takes this vector's size as
    // the channel count, so the two must change together.
    device->_voiceOnChannel.assign(static_cast<size_t>(voices), 0);
    device->_libraryGeneration = clips.generation();
    device->SetVolume(options.volume);
    device->SetMusicVolume(options.musicVolume);
    s_active = device.get();
    Log::Infof("Audio output open: {} Hz, {} channels, {} voices", device->_frequency,
               device->_outputChannels, voices);
    return device;
}

// Playback stops and the chunks and music are freed while the mixer is still open; only then is
// the output closed.
AudioDevice::~AudioDevice() {
    Mix_HaltChannel(-1);
    ReleaseMusic();
    ReleaseChunks();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (s_active == this) s_active = nullptr;
}

void AudioDevice::ReleaseChunks() {
    for (auto& [id, chunk] : _chunks)
        if (chunk) Mix_FreeChunk(chunk);
    _chunks.clear();
}

// The order matters: the track reads from _musicBytes, so it is halted and freed before the buffer
// is cleared.
void AudioDevice::ReleaseMusic() {
    if (_music) {
        Mix_HaltMusic();
        Mix_FreeMusic(_music);
    }
    _music = nullptr;
    _musicBytes.clear();
    _musicVoice = 0;
}

Mix_Chunk* AudioDevice::Chunk(std::string_view name) {
    if (_clips.generation() != _libraryGeneration) {
        // The library dropped its clips (a new archive): nothing decoded from them may keep playing.
        Mix_HaltChannel(-1);
        ReleaseChunks();
        _libraryGeneration = _clips.generation();
    }
    const AudioClip* clip = _clips.Find(name);
    if (!clip) return nullptr;
    if (auto it = _chunks.find(clip->id); it != _chunks.end()) return it->second;
    SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes.data(), static_cast<int>(clip->bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) Log::Warningf("Sound clip '{}' cannot be decoded for playback: {}", name, Mix_GetError());
    // A failed decode is stored as null too, so later calls return from the lookup above without a
    // second attempt or warning.
    _chunks.emplace(clip->id, chunk);
    return chunk;
}

uint64_t AudioDevice::Play(std::string_view clip, bool loop, float volume) {
    // Comes before the channel search, since it halts every channel when the library has changed.
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return 0;

    int channel = -1;
    // The mixer is asked rather than _voiceOnChannel, because an entry keeps its number after its
    // sound has ended.
    for (size_t i = 0; i < _voiceOnChannel.size() && channel < 0; ++i)
        if (!Mix_Playing(static_cast<int>(i))) channel = static_cast<int>(i);
    if (channel < 0) {
        const int have = static_cast<int>(_voiceOnChannel.size());
        if (have >= _maxVoices) return 0;  // a burst this large: the extra sound is dropped
        // Doubles up to the limit: with the defaults 32 becomes 64, then 128, and after that a
        // sound finding no free channel is dropped. The first new channel has index `have`.
        const int grown = std::min(_maxVoices, have * 2);
        Mix_AllocateChannels(grown);
        _voiceOnChannel.resize(static_cast<size_t>(grown), 0);
        channel = have;
    }
    Mix_Volume(channel, MixerLevel(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    const uint64_t voice = _nextVoice++;
    _voiceOnChannel[static_cast<size_t>(channel)] = voice;
    return voice;
}

void AudioDevice::Stop(uint64_t voice) {
    if (voice == 0) return;
    // Once a channel has been given to a newer sound, the old number is no longer in the table, so
    // the loop ends without touching that sound.
    for (size_t i = 0; i < _voiceOnChannel.size(); ++i) {
        if (_voiceOnChannel[i] == voice) {
            Mix_HaltChannel(static_cast<int>(i));
            _voiceOnChannel[i] = 0;
            return;
        }
    }
}

void AudioDevice::StopAll() {
    Mix_HaltChannel(-1);
    std::fill(_voiceOnChannel.begin(), _voiceOnChannel.end(), 0);
}

bool AudioDevice::IsPlaying(uint64_t voice) const {
    if (voice == 0) return false;
    for (size_t i = 0; i < _voiceOnChannel.size(); ++i)
        if (_voiceOnChannel[i] == voice) return Mix_Playing(static_cast<int>(i)) != 0;
    return false;
}

int AudioDevice::PlayingCount() const {
    return Mix_Playing(-1);
}

uint64_t AudioDevice::PlayMusic(std::string_view clip, float volume) {
    // The old track goes first, even if the new clip turns out to be unknown: refilling
    // _musicBytes under a loaded track would pull away the memory it reads.
    ReleaseMusic();
    const AudioClip* found = _clips.Find(clip);
    if (!found) return 0;
    _musicBytes = found->bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(_musicBytes.data(), static_cast<int>(_musicBytes.size()));
    _music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!_music) {
        Log::Warningf("Music '{}' cannot be decoded for playback: {}", clip, Mix_GetError());
        _musicBytes.clear();
        return 0;
    }
    _trackVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    // Set before the start so the track begins at its proper level, or silent when the window has
    // no focus.
    ApplyMasterVolume();
    if (Mix_PlayMusic(_music, -1) != 0) {
        Log::Warningf("Music '{}' cannot be played: {}", clip, Mix_GetError());
        ReleaseMusic();
        return 0;
    }
    _musicVoice = _nextVoice++;
    return _musicVoice;
}

void AudioDevice::StopMusic(uint64_t voice) {
    if (voice != 0 && voice == _musicVoice) ReleaseMusic();
}

bool AudioDevice::IsMusicPlaying(uint64_t voice) const {
    return voice != 0 && voice == _musicVoice && Mix_PlayingMusic() != 0;
}

void AudioDevice::SetMusicVolume(float volume) {
    _musicVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyMasterVolume();
}

int AudioDevice::musicMixerLevel() const {
    return Mix_VolumeMusic(-1);
}

void AudioDevice::SetVolume(float volume) {
    // Clamping cannot bring a NaN into range, so a value that is not finite counts as full level.
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyMasterVolume();
}

void AudioDevice::SetFocused(bool focused) {
    _focused = focused;
    ApplyMasterVolume();
}

int AudioDevice::mixerLevel() const {
    return Mix_MasterVolume(-1);
}

void AudioDevice::ApplyMasterVolume() {
    // The master level reaches the voices only; the music track has its own.
    Mix_MasterVolume(_focused ? MixerLevel(_volume) : 0);
    // The two music shares multiply: a music level of 0.5 and a track volume of 0.5 give 0.25,
    // which is mixer level 32.
    Mix_VolumeMusic(_focused ? MixerLevel(_musicVolume * _trackVolume) : 0);
}

}  // namespace cb
