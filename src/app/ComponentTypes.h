// Makes every component type that template and scene documents may name known to the registry.
#pragma once

namespace cb {

void RegisterGameComponentTypes();

}  // namespace cb
