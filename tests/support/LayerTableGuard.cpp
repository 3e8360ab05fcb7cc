/*
 * Copies every layer name when constructed and defines each index again under its saved name when
 * destroyed.
 */
#include "support/LayerTableGuard.h"

namespace cb::test {

LayerTableGuard::LayerTableGuard() {
    for (int i = 0; i < Layers::kCount; ++i) _names[static_cast<size_t>(i)] = Layers::LayerToName(i);
}

LayerTableGuard::~LayerTableGuard() {
    for (int i = 0; i < Layers::kCount; ++i) Layers::Define(i, _names[static_cast<size_t>(i)]);
}

}  // namespace cb::test
