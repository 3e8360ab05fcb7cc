/*
 * Turns the settings text into layer names and a collision matrix, and installs them on request.
 * Load takes the text from the archive and hands it to Parse, which builds a local result and
 * moves it out only once the whole document has passed. Layers are read before collisions, because
 * the pairs are resolved through the name index that the layers fill. The named layers of the run
 * stay as they are until DefineLayers or Apply is called.
 */
#include "platform/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "platform/archive/Archive.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

namespace {

// Writes `out` only on success. The number must use up the whole text: "8x" stops at the x and
// fails the end check, while "-1" parses but fails the range check.
bool ParseLayerNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 2) return false;
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < 0 || value >= Layers::kCount) return false;
    out = value;
    return true;
}

}  // namespace

bool PhysicsSettings::Parse(std::string_view json, PhysicsSettings& out, std::string& error) {
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = "physics settings: the document is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "physics settings: the document must be an object";
        return false;
    }
    auto layersIt = doc.find("layers");
    if (layersIt == doc.end() || !layersIt->is_object()) {
        error = "physics settings: \"layers\" must be an object of layer number → name";
        return false;
    }
    PhysicsSettings result;
    result.layers[0] = "Default";
    // Seeded so that pairs can name "Default" even when layer 0 is left out, and so that a second
    // claim is caught: "3": "Default" clashes with layer 0.
    std::map<std::string, int, std::less<>> byName{{"Default", 0}};
    for (auto& [key, value] : layersIt->items()) {
        int number = -1;
        if (!ParseLayerNumber(key, number)) {
            error = "physics settings: layer number \"" + key + "\" is not a whole number from 0 to 31";
            return false;
        }
        if (!value.is_string() || value.get<std::string>().empty()) {
            error = "physics settings: layer " + key + " needs a non-empty name";
            return false;
        }
        std::string name = value.get<std::string>();
        if (number == 0) {
            if (name != "Default") {
                error = "physics settings: layer 0 is \"Default\" and cannot be renamed to \"" + name + "\"";
                return false;
            }
            // Already entered above; going on would report layer 0 as a duplicate of itself.
            continue;
        }
        if (auto it = byName.find(name); it != byName.end()) {
            error = "physics settings: layers " + std::to_string(it->second) + " and " + key +
                    " are both named \"" + name + "\"";
            return false;
        }
        byName.emplace(name, number);
        result.layers[number] = name;
    }

    auto pairsIt = doc.find("collisions");
    if (pairsIt == doc.end() || !pairsIt->is_array()) {
        error = "physics settings: \"collisions\" must be a list of [layer, layer] pairs";
        return false;
    }
    for (size_t i = 0; i < pairsIt->size(); ++i) {
        const auto& pair = (*pairsIt)[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            error = "physics settings: collision entry " + std::to_string(i) +
                    " is not a pair of layer names: " + pair.dump();
            return false;
        }
        int ab[2];
        for (int k = 0; k < 2; ++k) {
            std::string name = pair[static_cast<size_t>(k)].get<std::string>();
            auto it = byName.find(name);
            if (it == byName.end()) {
                error = "physics settings: collision entry " + std::to_string(i) +
                        " names the unknown layer \"" + name + "\"";
                return false;
            }
            ab[k] = it->second;
        }
        // The matrix starts empty, so only listed pairs collide; a repeated or reversed pair sets
        // the same bits again.
        result.matrix.Set(ab[0], ab[1], true);
    }
    out = std::move(result);
    return true;
}

bool PhysicsSettings::Load(Archive& archive, PhysicsSettings& out, std::string& error) {
    std::optional<std::string> text = archive.ReadText(AssetKind::Text, "settings");
    if (!text) {
        error = "physics settings: the archive '" + archive.Path() + "' holds no text \"settings\"";
        return false;
    }
    return Parse(*text, out, error);
}

void PhysicsSettings::DefineLayers() const {
    Layers::Reset();
    for (auto& [number, name] : layers) Layers::Define(number, name);
}

void PhysicsSettings::Apply(PhysicsWorld& world) const {
    DefineLayers();
    // A matrix equal to the world's current one changes nothing there; a different one makes every
    // collider search for pairs again at the next step.
    world.SetCollisionMatrix(matrix);
}

}  // namespace cb
