// Animation controllers and clips by name. The library asks a text source (the game's resource
// manager, reading the archive's "anim" assets: content/anim/*.json) for a document the first
// time its name is used, reads it once and shares the result for the rest of the run. Clips and
// controllers share one name space.
//
// A name the source does not have, or a document that cannot be read, is logged once as an error
// and then answered with null without asking again (until Clear or a new source). Problems inside
// a readable document (an unknown property, a transition to a missing state) are logged once as
// warnings when it is read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/anim/AnimClip.h"
#include "platform/anim/AnimController.h"

namespace cb {

class AnimLibrary {
public:
    using Source = std::function<std::optional<std::string>(const std::string& name)>;

    AnimLibrary() = default;
    AnimLibrary(const AnimLibrary&) = delete;
    AnimLibrary& operator=(const AnimLibrary&) = delete;

    // The library animators use: one per run.
    static AnimLibrary& Default();

    // Replaces the source and forgets everything read and every remembered miss.
    void SetSource(Source source);
    void Clear();

    // The shared, read-only definitions; null when missing or unreadable (logged once).
    std::shared_ptr<const AnimController> Controller(std::string_view name);
    std::shared_ptr<const AnimClip> Clip(std::string_view name);

private:
    std::optional<nlohmann::json> Read(const std::string& name, const char* what);

    Source _source;
    std::map<std::string, std::shared_ptr<const AnimController>, std::less<>> _controllers;
    std::map<std::string, std::shared_ptr<const AnimClip>, std::less<>> _clips;
    std::set<std::string, std::less<>> _missing;  // "controller:Name" / "clip:Name"
};

}  // namespace cb
