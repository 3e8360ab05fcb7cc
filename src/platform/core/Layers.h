// Named layers (up to 32) shared by physics, drawing and the game. Index 0 is "Default".
#pragma once

#include <array>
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
    static uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
};

}  // namespace cb
