/*
 * Keeps the layer names in one table that lookups scan and that Define and Reset rewrite. Both
 * raise the generation, which makes a LayerByName look its index up again.
 */
#include "platform/core/Layers.h"

namespace cb {

namespace {
std::array<std::string, Layers::kCount>& Names() {
    // Never deleted, so code running in static destructors can still read the names.
    static auto* names = [] {
        auto* n = new std::array<std::string, Layers::kCount>();
        (*n)[0] = "Default";
        return n;
    }();
    return *names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    auto& n = Names();
    // When two layers share a name, the lower index wins.
    for (int i = 0; i < kCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return Names()[layer];
}

bool Layers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    Names()[layer] = std::move(name);
    ++s_generation;
    return true;
}

void Layers::Reset() {
    auto& n = Names();
    for (auto& s : n) s.clear();
    n[0] = "Default";
    ++s_generation;
}

}  // namespace cb
