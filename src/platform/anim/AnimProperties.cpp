/*
 * Keeps a table of animatable properties under the key "Type.property" and fills it with the
 * engine's own entries. Lookups work only for pairs registered beforehand, so registration has to
 * come before clips are parsed or bound.
 */
#include "platform/anim/AnimProperties.h"

#include "platform/ui/RectTransform.h"

namespace cb {

AnimProperties& AnimProperties::Instance() {
    static AnimProperties instance;
    return instance;
}

void AnimProperties::Add(AnimProperty property) {
    // The key must be built before the move below empties the strings. Assigning through []
    // replaces an existing entry in place.
    std::string key = property.type + "." + property.name;
    _properties[key] = std::move(property);
}

// The returned pointer refers to the map's own entry. Adding other properties does not move map
// nodes, so it stays valid; registering the same pair again changes what it points to.
const AnimProperty* AnimProperties::Find(std::string_view type, std::string_view name) const {
    std::string key;
    key.reserve(type.size() + name.size() + 1);
    key.append(type).append(".").append(name);
    auto it = _properties.find(key);
    return it == _properties.end() ? nullptr : &it->second;
}

std::vector<std::string> AnimProperties::Names() const {
    std::vector<std::string> out;
    // The map iterates in key order, which is what makes the list sorted.
    for (auto& [key, p] : _properties) out.push_back(key);
    return out;
}

void RegisterCoreAnimProperties() {
    auto& props = AnimProperties::Instance();
    props.Bool<GameObject>(
        "GameObject", "active", [](const GameObject& go) { return go.activeSelf(); },
        [](GameObject& go, bool v) { go.SetActive(v); });

    props.Float<Transform>(
        "Transform", "localScale.x", [](const Transform& t) { return t.localScale().x; },
        [](Transform& t, float v) {
            // Scale is set as a whole vector, so the current one is read, changed in one component
            // and written back. That lets separate x and y tracks run together: with (1, 1), x = 2
            // gives (2, 1) and leaves y alone.
            Vec3 s = t.localScale();
            s.x = v;
            t.SetLocalScale(s);
        });
    props.Float<Transform>(
        "Transform", "localScale.y", [](const Transform& t) { return t.localScale().y; },
        [](Transform& t, float v) {
            Vec3 s = t.localScale();
            s.y = v;
            t.SetLocalScale(s);
        });
    props.Float<Transform>(
        "Transform", "localRotation", [](const Transform& t) { return t.localRotation(); },
        [](Transform& t, float v) { t.SetLocalRotation(v); });

    props.Float<RectTransform>(
        "RectTransform", "anchoredPosition.x", [](const RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
    props.Float<RectTransform>(
        "RectTransform", "anchoredPosition.y", [](const RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
    props.Float<RectTransform>(
        "RectTransform", "sizeDelta.x", [](const RectTransform& r) { return r.sizeDelta.x; },
        [](RectTransform& r, float v) { r.sizeDelta.x = v; });
    props.Float<RectTransform>(
        "RectTransform", "sizeDelta.y", [](const RectTransform& r) { return r.sizeDelta.y; },
        [](RectTransform& r, float v) { r.sizeDelta.y = v; });
}

}  // namespace cb
