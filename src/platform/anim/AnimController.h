// An animation controller: named parameters, states that each play a clip, and transitions
// between states on parameter conditions. Read from a JSON document:
//
//   { "parameters": [ { "name": "step", "type": "int", "default": 0 },      // int | float | bool | trigger
//                     { "name": "open", "type": "bool" } ],
//     "defaultState": "Idle",                    // optional: the first state otherwise
//     "states": [ { "name": "Idle", "clip": "Panel_Idle" },                 // a clip document by name
//                 { "name": "Show", "clip": { "length": 0.3, "tracks": [ … ] },  // or written in place
//                   "speed": 1 } ],                                            // optional, default 1
//     "transitions": [ { "from": "Idle", "to": "Show",                        // "from": "*" = any state
//                        "conditions": [ { "parameter": "step", "mode": "equals", "value": 1 } ],
//                        "exitTime": 0.9 } ] }  // optional: only once the state has played that share
//
// Condition modes: "greater", "less", "equals", "notEquals" (int and float parameters, with a
// "value"), "true", "false" (bool parameters; "true" also fires on a set trigger, which the
// transition then consumes). All conditions of a transition must hold. Transitions are tried in
// the order written, from-any ones and the current state's alike; at most one is taken a frame,
// and a from-any transition never re-enters the state it would leave. A state change is immediate
// (no blending).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimClip.h"

namespace cb {

enum class AnimParamType { Int, Float, Bool, Trigger };

struct AnimParamDef {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0;  // ints and bools as numbers
};

enum class AnimConditionMode { Greater, Less, Equals, NotEquals, True, False };

struct AnimCondition {
    int parameter = -1;  // index into parameters
    AnimConditionMode mode = AnimConditionMode::True;
    float value = 0;
};

struct AnimTransition {
    int from = -1;  // state index; -1 = any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    std::optional<float> exitTime;  // normalised progress of the current state
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimClip> clip;  // may be null: a state that plays nothing
    float speed = 1;
};

struct AnimController {
    std::string name;
    std::vector<AnimParamDef> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;

    int FindParameter(std::string_view parameterName) const;
    int FindState(std::string_view stateName) const;

    // Reads a controller document. `clipByName` loads a clip referenced by name (null when there
    // is none; the caller logs that). Returns null with `error` for a document that is not a
    // controller; unusable parts (a transition to an unknown state, a condition on an unknown
    // parameter or of the wrong mode) are left out and described in `warnings`.
    using ClipLoader = std::function<std::shared_ptr<const AnimClip>(const std::string& name)>;
    static std::shared_ptr<AnimController> Parse(const nlohmann::json& doc, const std::string& name,
                                                 const ClipLoader& clipByName, std::string& error,
                                                 std::vector<std::string>& warnings);
};

}  // namespace cb
