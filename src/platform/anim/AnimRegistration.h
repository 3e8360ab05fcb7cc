// Registers the animator component and the engine's own animatable properties. Called once at
// start-up with the other component types (it may run again, e.g. in tests).
#pragma once

namespace cb {

void RegisterAnimComponentTypes();

}  // namespace cb
