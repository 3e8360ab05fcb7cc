// Plays a list of sprite frames on game time: one frame every `_frameSpace` seconds, looping or
// stopping on the last frame. Each new frame goes to `OnFrameChange`, which puts it on a sprite
// renderer; stopping sends none (an empty name) so the picture is cleared.
//
// At most one frame advances per game frame, so frames shorter than a game frame play at the
// game's frame rate. `Set` loads a new sequence without starting a stopped player; `Play` starts
// from the first frame. Both make the first frame show on the next frame step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace cb {

class HeroAnimator : public Component {
public:
    bool isLoop = true;
    bool isPlay = false;
    float _frameSpace = 0;            // seconds per frame
    std::vector<std::string> Frames;  // sprite names
    int CurIndex = 0;                 // next frame to show
    // Receives each frame's sprite name; receives an empty name when the player stops.
    std::function<void(const std::string& sprite)> OnFrameChange;
    float totalTime = 0;  // seconds since the last frame change

    // Loads a new sequence; an empty list leaves the current one as it is.
    void Set(float space, const std::vector<std::string>& list, bool loop);
    void SetLoop(bool loop) { isLoop = loop; }
    void Play();
    void Stop();

    // One frame step with `deltaTime` seconds of game time. (Every animator of a crowd steps every
    // frame and most steps only count time: showing the next frame is out of line.)
    void Step(float deltaTime) {
        if (!isPlay || Frames.empty()) return;
        totalTime += deltaTime;
        if (totalTime < _frameSpace) return;
        ShowNext();
    }
    void Update() override;

    static void Register();

    // What `Set` and `Play` put into `totalTime` so the next step changes the sprite at once.
    static constexpr float kShowNow = 10000.0f;

private:
    [[gnu::noinline]] void ShowNext();  // kept out of the counting path above

    std::string _shownFrame;  // the name handed to OnFrameChange
};

}  // namespace cb
