/*
 * Reads animation clips from JSON and samples their tracks at a given time. Every value is held as
 * a Color, with floats and booleans in the red channel, so one sampling path serves all kinds. The
 * property registry supplies each track's kind, which decides how its key values are read, so
 * properties must be registered before a clip is parsed. Parsing and SetCurve both sort the keys
 * by time, and Sample relies on that order. Faults in the clip itself reject it, while a faulty
 * track is dropped with a warning.
 */
#include "platform/anim/AnimClip.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

// Blends each channel separately. For a scalar the unused channels are 0 on both sides and stay 0.
Color LerpColour(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Leaves `out` unchanged when the text is not a known mode.
bool ParseInterpolation(const nlohmann::json& j, AnimInterpolation& out) {
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "linear")
        out = AnimInterpolation::Linear;
    else if (s == "stepped")
        out = AnimInterpolation::Stepped;
    else
        return false;
    return true;
}

bool ParseKeyValue(const nlohmann::json& j, AnimValueKind kind, Color& out) {
    switch (kind) {
        case AnimValueKind::Float:
            if (!j.is_number()) return false;
            out = {j.get<float>(), 0, 0, 0};
            return true;
        // Accepts numbers as well as true and false; anything but 0 counts as true, so 0.5 is
        // stored as 1.
        case AnimValueKind::Bool:
            if (j.is_boolean())
                out = {j.get<bool>() ? 1.0f : 0.0f, 0, 0, 0};
            else if (j.is_number())
                out = {j.get<double>() != 0 ? 1.0f : 0.0f, 0, 0, 0};
            else
                return false;
            return true;
        case AnimValueKind::Colour:
            return field_detail::ParseColor(j, out);
    }
    return false;
}

// Reads one track; on a problem returns false with a description in `why`.
bool ParseTrack(const nlohmann::json& t, AnimTrack& track, std::string& why) {
    if (!t.is_object()) {
        why = "a track is not an object";
        return false;
    }
    track.path = t.value("path", std::string());
    track.type = t.value("type", std::string());
    track.property = t.value("property", std::string());
    std::string label = "track '" + track.path + "' " + track.type + "." + track.property;
    const AnimProperty* property = AnimProperties::Instance().Find(track.type, track.property);
    if (!property) {
        why = label + ": no such animatable property";
        return false;
    }
    track.kind = property->kind;
    // The track's own mode is the default for its keys; a key written as an object can override
    // it.
    AnimInterpolation defaultMode = AnimInterpolation::Linear;
    if (auto it = t.find("interpolation"); it != t.end() && !ParseInterpolation(*it, defaultMode)) {
        why = label + ": interpolation must be \"linear\" or \"stepped\"";
        return false;
    }
    auto keys = t.find("keys");
    // At least one key is required, which lets Parse read the last key's time without a check.
    if (keys == t.end() || !keys->is_array() || keys->empty()) {
        why = label + ": no keys";
        return false;
    }
    for (const auto& k : *keys) {
        AnimKey key;
        key.interpolation = defaultMode;
        const nlohmann::json* time = nullptr;
        const nlohmann::json* value = nullptr;
        // A key is either a pair such as [0.5, 3] or an object with "time" and "value". Any other
        // shape leaves both pointers null and fails the test below.
        if (k.is_array() && k.size() == 2) {
            time = &k[0];
            value = &k[1];
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            time = &k["time"];
            value = &k["value"];
            if (auto it = k.find("interpolation");
                it != k.end() && !ParseInterpolation(*it, key.interpolation)) {
                why = label + ": interpolation must be \"linear\" or \"stepped\"";
                return false;
            }
        }
        if (!time || !time->is_number() || time->get<double>() < 0) {
            why = label + ": a key needs a time of 0 or more and a value: " + k.dump();
            return false;
        }
        key.time = time->get<float>();
        if (!ParseKeyValue(*value, track.kind, key.value)) {
            why = label + ": a key's value is of the wrong kind: " + k.dump();
            return false;
        }
        // Overrides whatever mode the clip asks for, as a blend would give values between false
        // and true.
        if (track.kind == AnimValueKind::Bool) key.interpolation = AnimInterpolation::Stepped;
        track.keys.push_back(key);
    }
    // A stable sort keeps keys of equal time in file order. Two keys at one time make a jump: the
    // blend before it runs towards the first, and from that time on the last one applies.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    return true;
}

}  // namespace

// Holds the first value before the track begins and the last one after it ends. In between, linear
// keys of 0 at 0 s and 10 at 2 s give 2.5 at 0.5 s, a quarter of the way.
Color AnimTrack::Sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The last key at or before `time`.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimKey& k) { return t < k.time; });
    // The two range tests above ensure that `next` is neither the first key nor the end, so both
    // neighbours exist.
    const AnimKey& a = *(next - 1);
    const AnimKey& b = *next;
    // The earlier key's mode governs the whole stretch up to the next key. The time test also
    // keeps the division below from dividing by zero.
    if (a.interpolation == AnimInterpolation::Stepped || b.time <= a.time) return a.value;
    return LerpColour(a.value, b.value, (time - a.time) / (b.time - a.time));
}

// The pointer refers into the track list, so adding a track can invalidate it.
AnimTrack* AnimClip::FindTrack(std::string_view path, std::string_view type, std::string_view property) {
    for (AnimTrack& t : tracks)
        if (t.path == path && t.type == type && t.property == property) return &t;
    return nullptr;
}

// Replaces all keys of the matching track, or appends a new track. The keys may come in any order
// and keep their interpolation modes; the clip's length is not changed.
void AnimClip::SetCurve(std::string_view path, std::string_view type, std::string_view property,
                        std::vector<AnimKey> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    AnimTrack* track = FindTrack(path, type, property);
    if (!track) {
        track = &tracks.emplace_back();
        track->path = std::string(path);
        track->type = std::string(type);
        track->property = std::string(property);
    }
    const AnimProperty* p = AnimProperties::Instance().Find(type, property);
    // An unregistered property is accepted here as a float, whereas ParseTrack refuses it.
    track->kind = p ? p->kind : AnimValueKind::Float;
    track->keys = std::move(keys);
}

// Null comes with a text in `error`. A returned clip may still lack tracks, each one explained in
// `warnings`. The given name applies only when the document has none.
std::shared_ptr<AnimClip> AnimClip::Parse(const nlohmann::json& doc, const std::string& name,
                                          std::string& error, std::vector<std::string>& warnings) {
    if (!doc.is_object()) {
        error = "a clip must be a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimClip>();
    clip->name = doc.value("name", name);
    if (auto it = doc.find("loop"); it != doc.end()) {
        if (!it->is_boolean()) {
            error = "\"loop\" must be true or false";
            return nullptr;
        }
        clip->loop = it->get<bool>();
    }
    auto tracks = doc.find("tracks");
    if (tracks != doc.end() && !tracks->is_array()) {
        error = "\"tracks\" must be a list";
        return nullptr;
    }
    float lastKey = 0;
    // A clip without "tracks" is valid and simply has nothing to animate.
    if (tracks != doc.end()) {
        for (const auto& t : *tracks) {
            AnimTrack track;
            std::string why;
            // One bad track does not cost the clip its other tracks.
            if (!ParseTrack(t, track, why)) {
                warnings.push_back(why);
                continue;
            }
            lastKey = std::max(lastKey, track.keys.back().time);
            clip->tracks.push_back(std::move(track));
        }
    }
    // Without an explicit length the clip ends at its latest key: tracks ending at 0.8 s and 1.5 s
    // give 1.5 s. A "length" in the document wins, whether shorter or longer.
    clip->length = lastKey;
    if (auto it = doc.find("length"); it != doc.end()) {
        if (!it->is_number() || it->get<double>() < 0) {
            error = "\"length\" must be a number of seconds, 0 or more";
            return nullptr;
        }
        clip->length = it->get<float>();
    }
    return clip;
}

// Two keys in time order for a length of 0 or more, with the scalar in the red channel as Sample
// expects. With length 0, sampling at 0 gives `from` and later times give `to`.
std::vector<AnimKey> LinearKeys(float from, float to, float length) {
    AnimKey a, b;
    a.time = 0;
    a.value = {from, 0, 0, 0};
    b.time = length;
    b.value = {to, 0, 0, 0};
    return {a, b};
}

}  // namespace cb
