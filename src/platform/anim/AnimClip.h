// An animation clip: keyframe tracks, each driving one property of one node below the animated
// node, over the clip's length in seconds. Read from a JSON document:
//
//   { "length": 0.5,                 // seconds; optional, defaults to the last key's time
//     "loop": false,                 // optional, default false
//     "tracks": [
//       { "path": "Icon/Glow",       // node below the animated one; "" (or absent) = the node itself
//         "type": "RectTransform",   // component type name as registered in AnimProperties
//         "property": "anchoredPosition.x",
//         "interpolation": "linear", // default of the track's keys: "linear" or "stepped"
//         "keys": [ [0, -300], [0.5, 0],                       // [time, value]
//                   { "time": 0.6, "value": 10, "interpolation": "stepped" } ] } ] }
//
// Values: a number for Float properties, a colour ([r, g, b] / [r, g, b, a] in 0..1, or
// "#RRGGBB" / "#RRGGBBAA") for Colour properties, true / false (or 0 / 1) for Bool properties.
// A key's interpolation governs the span from that key to the next one: linear blends, stepped
// holds the key's value until the next key. Bool tracks are always stepped. Before its first key
// a track holds the first value, after its last key the last value.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimProperties.h"
#include "platform/core/Math.h"

namespace cb {

enum class AnimInterpolation { Linear, Stepped };

struct AnimKey {
    float time = 0;
    Color value;  // Float and Bool use value.r (Bool: 0 or 1)
    AnimInterpolation interpolation = AnimInterpolation::Linear;
};

struct AnimTrack {
    std::string path;
    std::string type;
    std::string property;
    AnimValueKind kind = AnimValueKind::Float;
    std::vector<AnimKey> keys;  // sorted by time

    // The value at `time` (seconds into the clip). A track without keys gives the default colour.
    Color Sample(float time) const;
    float SampleFloat(float time) const { return Sample(time).r; }
};

struct AnimClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // The track on that node and property, or null.
    AnimTrack* FindTrack(std::string_view path, std::string_view type, std::string_view property);
    // Replaces (or adds) the Float track on that node and property with the given keys. Used to
    // aim a clip at run time, e.g. a window flying in from wherever its button sits today.
    void SetCurve(std::string_view path, std::string_view type, std::string_view property,
                  std::vector<AnimKey> keys);

    // Reads a clip document; returns null and fills `error` when it is not a clip at all. A track
    // that cannot be used (unknown type / property, a value of the wrong kind) is left out and
    // described in `warnings`, so a typo is reported once, when the clip is loaded.
    static std::shared_ptr<AnimClip> Parse(const nlohmann::json& doc, const std::string& name,
                                           std::string& error, std::vector<std::string>& warnings);
};

// Two keys that blend linearly from `from` at 0 to `to` at `length`: the usual run-time curve.
std::vector<AnimKey> LinearKeys(float from, float to, float length);

}  // namespace cb
