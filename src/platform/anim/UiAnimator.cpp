/*
 * Steps a controller's states over time and pushes sampled clip values through property setters.
 * Each LateUpdate runs Advance: at most one transition, then the clock, then WritePose. EnterState
 * changes only the state, its clock and the _bound flag; the tracks are matched to nodes later, by
 * the next WritePose. _stateClips and _params run parallel to the controller's states and
 * parameters, so one index serves both sides. While setters run, _writing makes SetController and
 * SetCurve refuse, because both would pull tracks from under the loop.
 */
#include "platform/anim/UiAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimLibrary.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

const char* TypeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Int:
            return "int";
        case AnimParamType::Float:
            return "float";
        case AnimParamType::Bool:
            return "bool";
        case AnimParamType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

// The strings are the keys that templates use, so renaming one breaks the templates that set it.
void UiAnimator::Register() {
    ComponentRegistry::Instance()
        .Register<UiAnimator>("UiAnimator")
        .Field("controller", &UiAnimator::controller)
        .Field("speed", &UiAnimator::speed)
        .Field("unscaledTime", &UiAnimator::unscaledTime);
}

void UiAnimator::Awake() {
    if (!controller.empty()) SetController(controller);
}

// On a failed load the wanted name stays in `controller`, but clips, bindings and parameters are
// empty and _state is -1, which turns Advance into a no-op.
bool UiAnimator::SetController(std::string_view name) {
    if (_writing) return false;  // not from inside one of its own property setters
    // `name` may view `controller` itself (Awake passes it): copy before overwriting.
    std::string wanted(name);
    controller = wanted;
    _controller = AnimLibrary::Default().Controller(wanted);
    _stateClips.clear();
    _bindings.clear();
    _params.clear();
    _state = -1;
    _bound = false;
    if (!_controller) return false;
    // One entry per state, null where a state has no clip. This has to be filled before
    // EnterState, which reads the clip length to place a backwards start.
    for (const AnimState& s : _controller->states) _stateClips.push_back(s.clip);
    ResetParameters();
    EnterState(_controller->defaultState, std::nullopt);
    return true;
}

void UiAnimator::ResetParameters() {
    _params.clear();
    if (!_controller) return;
    // Pushed in the controller's order: conditions and FindParameter address _params by that
    // index.
    for (const AnimParamDef& p : _controller->parameters) _params.push_back({p.type, p.defaultValue});
}

void UiAnimator::OnDisable() {
    // A track that deactivates its own node lands here while the pose is being written; that
    // write goes on with the bindings it has, they are only rebuilt on the next one.
    ResetParameters();
    if (_controller) EnterState(_controller->defaultState, std::nullopt);
}

void UiAnimator::LateUpdate() {
    Advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// The sign gives the direction of play, so two negative speeds cancel out: -1 × -1 plays forwards.
float UiAnimator::Rate() const {
    float stateSpeed = (_controller && _state >= 0) ? _controller->states[_state].speed : 1;
    return speed * stateSpeed;
}

const AnimClip* UiAnimator::StateClip() const {
    if (_state < 0 || _state >= static_cast<int>(_stateClips.size())) return nullptr;
    return _stateClips[_state].get();
}

// Sets _state first, since StateClip() and Rate() both read it. For a clip of 2 s, a normalized
// time of 0.25 starts at 0.5 s and one of 3 is clamped to 2 s; without one, a negative rate starts
// at 2 s and any other at 0.
void UiAnimator::EnterState(int index, std::optional<float> normalized) {
    _state = index;
    _loops = 0;
    const AnimClip* clip = StateClip();
    float length = clip ? clip->length : 0;
    if (normalized)
        _time = static_cast<double>(Clamp01(*normalized)) * length;
    else
        _time = Rate() < 0 ? length : 0;
    _bound = false;  // bound on the next write, when the nodes below have woken up too
}

// Bindings keep raw pointers to tracks inside the current clip, so they must be rebuilt whenever
// that clip object is replaced. _bound is set even if targets are missing: a node added later is
// not picked up until the next EnterState or SetCurve on the playing clip.
void UiAnimator::Bind() {
    _bound = true;
    _bindings.clear();
    const AnimClip* clip = StateClip();
    if (!clip) return;
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        const AnimTrack& track = clip->tracks[i];
        Binding b;
        b.track = &track;
        b.property = AnimProperties::Instance().Find(track.type, track.property);
        Transform* node = transform().Find(track.path);
        Object* target = (node && b.property) ? b.property->locate(node->gameObject()) : nullptr;
        // An unknown property, a missing node or a node without the wanted object all end here;
        // only this track is dropped and the rest of the clip still plays.
        if (!target) {
            WarnOnce(fmt::format("Animation clip '{}' of '{}' animates {}.{} of '{}', which is not there",
                                 clip->name, transform().Path(), track.type, track.property, track.path));
            continue;
        }
        b.target = Ref<Object>(target);
        _bindings.push_back(b);
    }
}

// Keyed by the whole message, so the same problem on another node or name is still reported. The
// set outlives a change of controller.
void UiAnimator::WarnOnce(const std::string& message) {
    if (_warned.insert(message).second) Log::Warning(message);
}

void UiAnimator::Advance(float delta) {
    if (!_controller || _state < 0) return;
    if (delta > 0) {
        // Comes before the clock moves, so exit times are checked against the progress of the
        // previous frame, and a state entered now already receives this frame's time.
        TryTransitions();
        const AnimClip* clip = StateClip();
        double length = clip ? clip->length : 0;
        if (length > 0) {
            _time += static_cast<double>(delta) * Rate();
            if (clip->loop) {
                // floor counts whole passes in either direction. With length 1, 0.9 + 0.3 = 1.2
                // gives one wrap and time 0.2; backwards, 0.1 - 0.3 = -0.2 gives -1 wraps and time
                // 0.8.
                double wraps = std::floor(_time / length);
                _time -= wraps * length;
                if (_time >= length) {  // a hair below a whole number of loops, rounded up to it
                    _time = 0;
                    // For a time of -1e-20 and length 1, floor gave -1 and the subtraction rounded
                    // to 1; taking the wrap back leaves the loop count unchanged.
                    wraps += 1;
                }
                _loops += static_cast<long>(wraps);
            } else {
                // Stops exactly on 0 or length, which is what lets progress() reach exactly 1 and
                // finished() turn true.
                _time = std::clamp(_time, 0.0, length);
            }
        }
    }
    // Also reached when delta is 0, so a state picked by Play() while time stands still shows its
    // pose.
    WritePose();
}

// All conditions must hold, and an empty list holds at once. Values of every parameter type are
// compared as floats, with bools and triggers as 0 or 1.
bool UiAnimator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = _params[c.parameter].value;
        bool ok = false;
        switch (c.mode) {
            case AnimConditionMode::Greater:
                ok = v > c.value;
                break;
            case AnimConditionMode::Less:
                ok = v < c.value;
                break;
            case AnimConditionMode::Equals:
                ok = v == c.value;
                break;
            case AnimConditionMode::NotEquals:
                ok = v != c.value;
                break;
            case AnimConditionMode::True:
                ok = v != 0;
                break;
            case AnimConditionMode::False:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// The controller's list order is the priority: the first transition that passes wins and the later
// ones are not looked at.
bool UiAnimator::TryTransitions() {
    for (const AnimTransition& t : _controller->transitions) {
        // A negative `from` matches any state except the target itself; without that exception a
        // lasting condition would restart the target every frame. A transition with a concrete
        // `from` may lead back to its own state.
        if (t.from >= 0 ? t.from != _state : t.to == _state) continue;
        // Progress keeps growing over loops, so an exit time of 1.5 on a looping clip passes
        // halfway through the second pass.
        if (t.exitTime && progress() < *t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Uses up only the triggers tested by the transition being taken; a trigger whose
        // transition was held back stays set for a later frame.
        for (const AnimCondition& c : t.conditions)
            if (_params[c.parameter].type == AnimParamType::Trigger) _params[c.parameter].value = 0;
        EnterState(t.to, std::nullopt);
        return true;
    }
    return false;
}

// A state without a clip writes nothing, so the properties keep whatever they had last.
void UiAnimator::WritePose() {
    const AnimClip* clip = StateClip();
    if (!clip) return;
    if (!_bound) Bind();
    // Fixed before the loop: a setter that ends up in EnterState changes _time, but the rest of
    // this pose is still sampled at the old time.
    float t = static_cast<float>(_time);
    _writing = true;
    for (size_t i = 0; i < _bindings.size(); ++i) {
        const Binding& b = _bindings[i];
        Object* target = b.target.Get();
        // The binding stays in the list and is skipped on each write until the next Bind().
        if (!target) continue;
        switch (b.property->kind) {
            case AnimValueKind::Float: {
                float v = b.track->SampleFloat(t);
                // Setters are called only for a changed value, so a constant track does not set
                // off their side effects every frame.
                if (b.property->getFloat(*target) != v) b.property->setFloat(*target, v);
                break;
            }
            case AnimValueKind::Colour: {
                Color v = b.track->Sample(t);
                if (!(b.property->getColour(*target) == v)) b.property->setColour(*target, v);
                break;
            }
            case AnimValueKind::Bool: {
                // Bool tracks carry their value in the first channel of the sample; anything but 0
                // is true.
                bool v = b.track->Sample(t).r != 0;
                if (b.property->getBool(*target) != v) b.property->setBool(*target, v);
                break;
            }
        }
    }
    _writing = false;
}

// --- parameters ---

UiAnimator::Param* UiAnimator::FindParam(std::string_view name, AnimParamType wanted, bool logUnknown) {
    if (!_controller) return nullptr;
    int index = _controller->FindParameter(name);
    if (index < 0) {
        if (logUnknown)
            WarnOnce(fmt::format("Animator of '{}' has no parameter '{}'", transform().Path(), name));
        return nullptr;
    }
    Param& p = _params[index];
    // The types must match, except that SetBool may also write a trigger. The reverse does not
    // hold: SetTrigger on a bool is refused with a warning.
    bool fits = p.type == wanted || (wanted == AnimParamType::Bool && p.type == AnimParamType::Trigger);
    if (!fits) {
        WarnOnce(fmt::format("Animator of '{}': parameter '{}' is a {}, not a {}", transform().Path(), name,
                             TypeName(p.type), TypeName(wanted)));
        return nullptr;
    }
    // Points into _params, so it is good only until ResetParameters() rebuilds that list.
    return &p;
}

// Reads without checking the type or logging. The getters therefore convert: GetInteger on a float
// of 2.7 gives 2, and an unknown name gives 0 or false.
const UiAnimator::Param* UiAnimator::PeekParam(std::string_view name) const {
    if (!_controller) return nullptr;
    int index = _controller->FindParameter(name);
    return index < 0 ? nullptr : &_params[index];
}

void UiAnimator::SetFloat(std::string_view name, float value) {
    if (Param* p = FindParam(name, AnimParamType::Float, true)) p->value = value;
}
void UiAnimator::SetInteger(std::string_view name, int value) {
    if (Param* p = FindParam(name, AnimParamType::Int, true)) p->value = static_cast<float>(value);
}
void UiAnimator::SetBool(std::string_view name, bool value) {
    if (Param* p = FindParam(name, AnimParamType::Bool, true)) p->value = value ? 1.0f : 0.0f;
}
void UiAnimator::SetTrigger(std::string_view name) {
    // Stays set over any number of frames until a transition that tests it is taken, or it is
    // cleared through a setter or a reset of the parameters.
    if (Param* p = FindParam(name, AnimParamType::Trigger, true)) p->value = 1;
}
void UiAnimator::ResetTrigger(std::string_view name) {
    if (Param* p = FindParam(name, AnimParamType::Trigger, true)) p->value = 0;
}
float UiAnimator::GetFloat(std::string_view name) const {
    const Param* p = PeekParam(name);
    return p ? p->value : 0;
}
int UiAnimator::GetInteger(std::string_view name) const {
    const Param* p = PeekParam(name);
    return p ? static_cast<int>(p->value) : 0;
}
bool UiAnimator::GetBool(std::string_view name) const {
    const Param* p = PeekParam(name);
    return p && p->value != 0;
}
bool UiAnimator::HasParameter(std::string_view name) const {
    return PeekParam(name) != nullptr;
}

// --- playback ---

bool UiAnimator::Play(std::string_view name, std::optional<float> normalized) {
    if (!_controller) return false;
    int index = _controller->FindState(name);
    if (index < 0) {
        // Falls back to clip names; if several states play the clip, the first in the controller's
        // order is used.
        for (size_t i = 0; i < _stateClips.size(); ++i)
            if (_stateClips[i] && _stateClips[i]->name == name) {
                index = static_cast<int>(i);
                break;
            }
    }
    if (index < 0) {
        WarnOnce(fmt::format("Animator of '{}' has no state or clip '{}' to play", transform().Path(), name));
        return false;
    }
    // Restarts the state even when it is already the current one. The pose follows with the next
    // Advance().
    EnterState(index, normalized);
    return true;
}

std::string_view UiAnimator::currentState() const {
    if (!_controller || _state < 0) return {};
    return _controller->states[_state].name;
}

float UiAnimator::stateTime() const {
    return static_cast<float>(_time);
}

float UiAnimator::stateLength() const {
    const AnimClip* clip = StateClip();
    return clip ? clip->length : 0;
}

float UiAnimator::normalizedTime() const {
    const AnimClip* clip = StateClip();
    if (!_controller || !clip) return 1;
    // A clip without length is at its end at once: 0 when played backwards, 1 otherwise.
    if (clip->length <= 0) return Rate() < 0 ? 0 : 1;
    return static_cast<float>(_time / clip->length);
}

// For a looping clip played backwards _loops counts down, so it is negated: after one wrap, at
// 0.75 of the clip, the result is 1 + (1 - 0.75) = 1.25. A fresh backwards start has f = 1 and no
// loops, which gives 0.
float UiAnimator::progress() const {
    const AnimClip* clip = StateClip();
    if (!_controller || !clip) return 1;
    if (clip->length <= 0) return 1;
    float f = normalizedTime();
    if (!clip->loop) return Rate() < 0 ? 1 - f : f;
    return Rate() < 0 ? static_cast<float>(-_loops) + (1 - f) : static_cast<float>(_loops) + f;
}

bool UiAnimator::finished() const {
    const AnimClip* clip = StateClip();
    if (!_controller || !clip) return true;
    // A looping clip never finishes, unless its length is 0; that one falls through to progress(),
    // which reports 1.
    if (clip->loop && clip->length > 0) return false;
    return progress() >= 1;
}

// --- clips ---

std::vector<const AnimClip*> UiAnimator::clips() const {
    std::vector<const AnimClip*> out;
    // States may share a clip, so duplicates are dropped by address. The returned pointers are
    // borrowed: a later SetCurve can replace and free the clip behind one.
    for (auto& c : _stateClips)
        if (c && std::find(out.begin(), out.end(), c.get()) == out.end()) out.push_back(c.get());
    return out;
}

const AnimClip* UiAnimator::FindClip(std::string_view name) const {
    for (auto& c : _stateClips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

// Copies the whole clip on each call, edits the copy and swaps it in, so the clip object held by
// the controller is not modified.
bool UiAnimator::SetCurve(std::string_view clipName, std::string_view path, std::string_view type,
                          std::string_view property, std::vector<AnimKey> keys) {
    const AnimClip* found = FindClip(clipName);
    if (!found || _writing) return false;  // never while the pose is written from that clip
    // This animator's own copy, shared by every state of it that plays the clip.
    auto copy = std::make_shared<AnimClip>(*found);
    copy->SetCurve(path, type, property, std::move(keys));
    // The assignment may release the old clip, so from here on `found` serves only as an address
    // to compare.
    for (auto& c : _stateClips)
        if (c.get() == found) c = copy;
    // The bindings still point at tracks of the replaced clip, so they are rebuilt now. States
    // playing other clips are unaffected.
    if (StateClip() == copy.get()) Bind();
    return true;
}

bool UiAnimator::SetAnchoredPositionCurves(std::string_view clipName, std::string_view path, Vec2 from,
                                           Vec2 to) {
    const AnimClip* clip = FindClip(clipName);
    if (!clip) return false;
    // Read before the first SetCurve, which swaps out the clip that `clip` points to.
    float length = clip->length;
    return SetCurve(clipName, path, "RectTransform", "anchoredPosition.x",
                    LinearKeys(from.x, to.x, length)) &&
           SetCurve(clipName, path, "RectTransform", "anchoredPosition.y", LinearKeys(from.y, to.y, length));
}

}  // namespace cb
