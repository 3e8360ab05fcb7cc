/*
 * Keeps one 32-bit row of colliding layers per layer, and builds layer masks from the names Layers
 * holds at the time of the call, so a mask is not updated when those names change later.
 */
#include "platform/physics/CollisionMatrix.h"

#include "platform/log/Log.h"

namespace cb {

CollisionMatrix CollisionMatrix::All() {
    CollisionMatrix m;
    m._masks.fill(0xFFFFFFFFu);
    return m;
}

CollisionMatrix CollisionMatrix::None() {
    return CollisionMatrix();
}

void CollisionMatrix::Set(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount) return;
    auto a = static_cast<size_t>(layerA), b = static_cast<size_t>(layerB);
    if (collide) {
        // Both rows are written to keep the table symmetric: Set(8, 9, true) sets bit 9 in row 8
        // and bit 8 in row 9.
        _masks[a] |= 1u << layerB;
        _masks[b] |= 1u << layerA;
    } else {
        _masks[a] &= ~(1u << layerB);
        _masks[b] &= ~(1u << layerA);
    }
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Warningf("Layer mask: no layer is named '{}'", name);
            continue;
        }
        mask |= Layers::Mask(layer);
    }
    return mask;
}

}  // namespace cb
