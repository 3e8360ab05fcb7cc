/*
 * Keeps a sound's state on game time and mirrors it to the audio device when one is open. Play
 * stores the start time and length that isPlaying and time work from, and keeps the device's
 * number in _voice so that Stop can end the right sound. A device answer of 0 leaves the timing as
 * it is.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

double AudioSource::clipLength() const {
    if (length > 0) return length;
    return AudioClipLibrary::Default().Length(clip);
}

void AudioSource::Play() {
    Stop();
    // Fixed here for the whole run of the sound, so a later change of `length` or `clip` does not
    // shift its timing.
    _playLength = clipLength();
    if (_playLength <= 0) return;
    _playing = true;
    _startTime = Time::time();
    if (AudioDevice* device = AudioDevice::Active())
        _voice = music ? device->PlayMusic(clip, volume) : device->Play(clip, loop, volume);
}

void AudioSource::Stop() {
    _playing = false;
    if (_voice != 0) {
        if (AudioDevice* device = AudioDevice::Active()) {
            if (music)
                device->StopMusic(_voice);
            else
                device->Stop(_voice);
        }
        _voice = 0;
    }
}

bool AudioSource::isPlaying() const {
    if (!_playing) return false;
    // _playing stays set after a one-shot sound has run out; the clock decides here.
    return loop || music || Time::time() - _startTime < _playLength;
}

double AudioSource::time() const {
    if (!isPlaying()) return 0;
    double elapsed = Time::time() - _startTime;
    // Play sets _playing only with a length above 0, so the divisor is valid: 5 s into a 2 s loop
    // gives 1.
    return loop || music ? std::fmod(elapsed, _playLength) : elapsed;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::Register() {
    ComponentRegistry::Instance()
        .Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("length", &AudioSource::length)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume)
        .Field("music", &AudioSource::music);
}

}  // namespace cb
