// Registers the UI toolkit's component types for templates and scenes.
#pragma once

namespace cb {

void RegisterUiComponentTypes();

}  // namespace cb
