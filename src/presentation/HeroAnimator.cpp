/*
 * Update feeds game time to Step, which counts until a frame is due and then calls ShowNext. That
 * sends out the frame at `CurIndex` and moves the index on, so the index may stand one past the
 * end.
 */
#include "presentation/HeroAnimator.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

// `isPlay` is left alone: a player that has run out or was stopped needs Play as well.
void HeroAnimator::Set(float space, const std::vector<std::string>& list, bool loop) {
    if (list.empty()) return;
    Frames = list;
    isLoop = loop;
    totalTime = kShowNow;
    CurIndex = 0;
    _frameSpace = space;
}

void HeroAnimator::Play() {
    isPlay = true;
    CurIndex = 0;
    totalTime = kShowNow;
}

void HeroAnimator::Stop() {
    isPlay = false;
    if (OnFrameChange) OnFrameChange(std::string());
}

void HeroAnimator::ShowNext() {
    // Time beyond the frame length is dropped: at 0.2 s per frame and steps of 0.15 s, a frame
    // changes every 0.3 s.
    totalTime = 0;
    if (CurIndex < 0) CurIndex = 0;
    if (CurIndex >= static_cast<int>(Frames.size())) {
        if (!isLoop) {
            isPlay = false;  // the last frame stays shown
            return;
        }
        CurIndex = 0;
    }
    // Copied (into a kept buffer): the receiver may load another sequence while it handles this
    // frame.
    _shownFrame.assign(Frames[static_cast<size_t>(CurIndex)]);
    // Advanced before the callback, so a receiver that calls Set keeps its index of 0.
    ++CurIndex;
    if (OnFrameChange) OnFrameChange(_shownFrame);
}

void HeroAnimator::Update() {
    Step(Time::deltaTime());
}

void HeroAnimator::Register() {
    ComponentRegistry::Instance()
        .Register<HeroAnimator>("HeroAnimator")
        .Field("isLoop", &HeroAnimator::isLoop)
        .Field("isPlay", &HeroAnimator::isPlay)
        .Field("_frameSpace", &HeroAnimator::_frameSpace)
        .Field("Frames", &HeroAnimator::Frames);
}

}  // namespace cb
