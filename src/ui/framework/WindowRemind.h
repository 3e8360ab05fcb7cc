// The notice bar's motion, on the root of the "Window_Remind" template: once run, the bar rises
// slowly while it fades in, holds at full alpha for a moment, fades out and then hands itself back
// through `Close` (the panel manager queues it for reuse).
//
// With the defaults a bar fades in for 1 s, holds for 0.1 s and fades out for 1 s, rising half a
// unit per second all the while. Speeds are in the UI camera's world units (the camera shows 16.875
// units across the 1080-unit canvas, so one unit is 64 canvas units). It runs on the frames' real
// time, like the rest of the UI, so a notice finishes while the battle is paused.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class CanvasGroup;

class WindowRemind : public Component {
public:
    static constexpr float kCanvasUnitsPerUnit = 1080.0f / 16.875f;

    // Settings (the template may change them).
    float UpSpeed = 0.5f;     // upward speed, units per second, for the whole run
    float InSpeed = 1;        // alpha gained per second while fading in
    float OutSpeed = 1;       // alpha lost per second while fading out
    float ChangeTime = 0.1f;  // seconds held at full alpha before fading out

    float totalTime = 0;                     // seconds held at full alpha so far
    bool bRun = false;                       // moving and fading
    std::function<void(GameObject*)> Close;  // called once when the bar has faded out
    Ref<CanvasGroup> group;                  // the bar's own group alpha, taken at Run
    bool bIn = true;                         // fading in or holding (false: fading out)

    // Starts a run: invisible, 120 units above the middle of its parent, spanning its width.
    void Run();

    void Update() override;

    static void Register();
};

}  // namespace cb
