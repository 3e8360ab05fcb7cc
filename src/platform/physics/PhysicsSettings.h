// The shared physics settings of the game: the named layers and which of them collide. They live in
// content/settings.json, packed into the archive as the text "settings", and are read at start-up:
//
//   { "layers":     { "0": "Default", "8": "Player", "9": "Enemy", ... },
//     "collisions": [ ["Player", "Enemy"], ["Enemy", "PlayerProjectile"], ... ] }
//
// "layers" maps a layer number (0–31, written as text) to its name; layer 0 is always "Default"
// and may be left out. "collisions" lists the pairs of layer names that meet; every pair not
// listed does not (a layer meets itself only when the pair [X, X] is listed). Other top-level keys
// ("_comment", settings of other systems) are ignored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/physics/CollisionMatrix.h"

namespace cb {

class Archive;
class PhysicsWorld;

struct PhysicsSettings {
    std::map<int, std::string> layers;  // number → name, always holding 0 → "Default"
    CollisionMatrix matrix = CollisionMatrix::None();

    // Reads the settings document. On a fault nothing is filled in and `error` says what is wrong
    // (an unreadable document, a layer number out of range, a name used twice, a pair naming an
    // unknown layer, ...).
    static bool Parse(std::string_view json, PhysicsSettings& out, std::string& error);
    // Reads the text "settings" from the archive.
    static bool Load(Archive& archive, PhysicsSettings& out, std::string& error);

    // Makes these the named layers of the run (every other number loses its name).
    void DefineLayers() const;
    // DefineLayers, and the collision matrix of `world`.
    void Apply(PhysicsWorld& world) const;
};

}  // namespace cb
