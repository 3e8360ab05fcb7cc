// Which layers meet which: a symmetric 32 × 32 table of the named layers. Two trigger shapes only
// report contacts when their objects' layers collide here. Also the layer-mask helpers that the
// queries take ("hit only these layers").
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/core/Layers.h"

namespace cb {

class CollisionMatrix {
public:
    // Every layer collides with every layer (the state of a fresh physics world).
    static CollisionMatrix All();
    // No layer collides with any.
    static CollisionMatrix None();

    // Symmetric: Set(a, b, x) also sets (b, a). Out-of-range layers are ignored.
    void Set(int layerA, int layerB, bool collide);
    bool Collides(int layerA, int layerB) const {
        return layerA >= 0 && layerA < Layers::kCount && layerB >= 0 && layerB < Layers::kCount &&
               (_masks[static_cast<size_t>(layerA)] >> layerB & 1u) != 0;
    }
    // Bit i set when `layer` collides with layer i.
    uint32_t MaskFor(int layer) const {
        return layer >= 0 && layer < Layers::kCount ? _masks[static_cast<size_t>(layer)] : 0u;
    }

    bool operator==(const CollisionMatrix&) const = default;

private:
    std::array<uint32_t, Layers::kCount> _masks{};
};

struct LayerMask {
    static constexpr uint32_t kAll = 0xFFFFFFFFu;
    static constexpr uint32_t kNone = 0;
    // The mask of the named layers; a name no layer carries adds nothing and is logged as a warning.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static bool Contains(uint32_t mask, int layer) { return (mask & Layers::Mask(layer)) != 0; }
};

}  // namespace cb
