// Named layers (up to 32) shared by physics, drawing and the game. Index 0 is "Default".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cb {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static bool Define(int layer, std::string name);
    static void Reset();  // back to just "Default"
    // Grows with every change of the table, so a holder of a looked-up index knows when to look again.
    static uint32_t Generation() { return s_generation; }
    static uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

private:
    static inline uint32_t s_generation = 1;
};

// A layer index looked up by name once, and again only after the table has changed.
class LayerByName {
public:
    explicit constexpr LayerByName(std::string_view name) : _name(name) {}
    int Get() {
        const uint32_t generation = Layers::Generation();
        if (_generation != generation) {
            _layer = Layers::NameToLayer(_name);
            _generation = generation;
        }
        return _layer;
    }

private:
    std::string_view _name;
    uint32_t _generation = 0;  // the table's generations start at 1: the first Get looks up
    int _layer = -1;
};

}  // namespace cb
