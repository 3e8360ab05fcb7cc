// Plays an animation controller (see AnimController.h) on the node it sits on: keeps the
// controller's parameters, takes its transitions, advances the current state's clip and writes the
// clip's tracks into the properties of the node and the nodes below it (see AnimProperties.h).
//
// In templates: { "type": "UiAnimator", "controller": "Battle_Main_Shop",   // an "anim" asset
//                 "speed": 1,             // playback speed; -1 plays states backwards from their end
//                 "unscaledTime": false } // true: runs on real time, so also while the game is paused
//
// Each frame (LateUpdate, after Update and the frame's routines): when some time passed, the first
// transition that holds is taken, then the current state's time moves by the frame time × speed ×
// the state's speed, and the pose at that time is written. Game time is used unless unscaledTime is
// set, so a time scale of 0 freezes the animator (no time passes, no transition is taken).
//
// Time in a state: a non-looping clip stops at its ends, a looping one wraps around. A state
// entered while the playback speed is negative starts at its clip's end and runs towards 0.
//   normalizedTime(): where the state is in its clip, time / length. Going forwards a non-looping
//     state reports exactly 1 at its end, going backwards exactly 0 at its start; a looping one
//     wraps within [0, 1).
//   progress(): the share played in the direction of play, exactly 1 at either end of a
//     non-looping clip; a looping one adds 1 per completed loop (1.5 = halfway through the second
//     pass). Exit times compare against it.
//   finished(): a non-looping state that has reached its end in the direction of play.
// A state without a clip (or an animator without a controller) counts as finished with
// normalizedTime() = progress() = 1, so whoever waits for it is not held up forever.
//
// Deactivating the node (or disabling the animator) puts its parameters back to their defaults and
// its state back to the default state at its start, so it plays afresh when shown again; values
// set or a Play() made while it is inactive are kept. Each animator has its own copy of a clip as soon as it
// changes one (SetCurve), so other instances of the same controller are not affected.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class UiAnimator : public Component {
public:
    static void Register();

    // Template fields.
    std::string controller;
    float speed = 1;
    bool unscaledTime = false;

    // Loads another controller by name (from AnimLibrary::Default()); parameters and state start
    // over. False (logged once per name) when it cannot be loaded.
    bool SetController(std::string_view name);
    const AnimController* controllerAsset() const { return _controller.get(); }

    // --- parameters (an unknown name or a value of the wrong type is logged once and ignored) ---
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // --- playback ---
    // Jumps to a state (by state name, else by the name of the clip it plays). Without a time it
    // starts at the beginning in the direction of play (the end when the speed is negative);
    // `normalizedTime` places it at that share of the clip. False when there is no such state.
    bool Play(std::string_view stateOrClip, std::optional<float> normalizedTime = std::nullopt);
    // The current state's name ("" without a controller).
    std::string_view currentState() const;
    bool IsInState(std::string_view name) const { return currentState() == name; }
    float normalizedTime() const;
    float progress() const;
    bool finished() const;
    // Seconds into the current state's clip, and that clip's length (0 without a clip).
    float stateTime() const;
    float stateLength() const;

    // --- clips ---
    // The controller's clips in the order of its states, each once (this animator's copies).
    std::vector<const AnimClip*> clips() const;
    const AnimClip* FindClip(std::string_view name) const;
    // Replaces (or adds) a Float track of the named clip with the given keys, on this animator
    // only; takes effect at once, also in the state being played. False when the animator has no
    // clip of that name.
    bool SetCurve(std::string_view clipName, std::string_view path, std::string_view type,
                  std::string_view property, std::vector<AnimKey> keys);
    // Both anchored-position tracks of `path` in the named clip, linear from `from` at 0 to `to`
    // at the clip's end: aims a fly-in or fly-out at run time.
    bool SetAnchoredPositionCurves(std::string_view clipName, std::string_view path, Vec2 from, Vec2 to);

    // Moves the animator on by `deltaSeconds` and writes the pose: what every frame does with the
    // frame's time.
    void Advance(float deltaSeconds);

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Param {
        AnimParamType type;
        float value;
    };
    struct Binding {
        const AnimTrack* track = nullptr;
        const AnimProperty* property = nullptr;
        Ref<Object> target;
    };

    void ResetParameters();
    void EnterState(int index, std::optional<float> normalizedTime);
    bool TryTransitions();
    bool ConditionsHold(const AnimTransition& t) const;
    void Bind();
    void WritePose();
    Param* FindParam(std::string_view name, AnimParamType wanted, bool logUnknown);
    const Param* PeekParam(std::string_view name) const;
    void WarnOnce(const std::string& message);
    const AnimClip* StateClip() const;
    float Rate() const;

    std::shared_ptr<const AnimController> _controller;
    std::vector<std::shared_ptr<const AnimClip>> _stateClips;  // per state; this animator's view
    std::vector<Param> _params;
    std::vector<Binding> _bindings;
    int _state = -1;
    double _time = 0;  // seconds into the state's clip
    long _loops = 0;   // completed loops of a looping state (negative when running backwards)
    bool _bound = false;
    bool _writing = false;
    std::set<std::string> _warned;
};

}  // namespace cb
