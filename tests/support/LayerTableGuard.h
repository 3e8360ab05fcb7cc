// Keeps the engine's layer names from leaking out of a test: the table is read when the guard is
// made and written back when it goes. Every test runs under one (the test entry point installs
// it), so a test or fixture that names layers needs no clean-up of its own.
#pragma once

#include <array>
#include <string>

#include "platform/core/Layers.h"

namespace cb::test {

class LayerTableGuard {
public:
    LayerTableGuard();
    ~LayerTableGuard();
    LayerTableGuard(const LayerTableGuard&) = delete;
    LayerTableGuard& operator=(const LayerTableGuard&) = delete;

private:
    std::array<std::string, Layers::kCount> _names;
};

}  // namespace cb::test
