// A sound on a scene object: a clip by name, its length, a loop flag, Play and Stop. The sound
// template of every effect carries one.
//
// Timing runs on game time in every run: a source is playing from Play until its clip length has
// passed in game time (forever when looping, until Stop), so it pauses with a time scale of 0 and a
// headless run is reproducible frame for frame. When an audio device is open (windowed runs) the
// clip is also sent to the speakers; without one the source plays silently with the same timing.
// Deactivating or destroying the object stops the sound. A source marked `music` plays as the
// device's music track (at the music level, replacing the track before it) instead of as a voice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace cb {

class AudioSource : public Component {
public:
    std::string clip;  // name of the sound in the archive
    float length = 0;  // seconds; 0 = the clip's own length
    bool loop = false;
    bool playOnAwake = false;  // start when the object becomes active
    float volume = 1.0f;       // 0..1
    bool music = false;        // the scene's music track (always looping) rather than a sound effect

    // Starts the clip from its beginning (restarting it when it was already playing). A clip that
    // has no length (an unknown name and no `length` given) does not play.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds of game time since Play (within the current round when looping); 0 when stopped.
    double time() const;
    // The length that timing uses: `length` when set, else the clip's (0 for an unknown clip).
    double clipLength() const;

    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;

    static void Register();

private:
    bool _playing = false;
    double _startTime = 0;
    double _playLength = 0;
    uint64_t _voice = 0;  // on the audio device, when one is open
};

}  // namespace cb
