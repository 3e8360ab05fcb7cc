// libFuzzer driver of one target, chosen at build time (CB_FUZZ_TARGET, see CMakeLists.txt).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return cb::fuzz::CB_FUZZ_TARGET(data, size);
}
