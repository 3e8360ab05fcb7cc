/*
 * Registers the text component's fields under the names scene data uses, and keeps the component
 * in the render list while it is enabled. The destructor also removes it, so the list keeps no
 * dangling pointer.
 */
#include "platform/render/WorldText.h"

#include "platform/scene/ComponentRegistry.h"

namespace cb {

void WorldText::Register() {
    ComponentRegistry::Instance()
        .Register<WorldText>("WorldText")
        .Field("text", &WorldText::text)
        .Field("font", &WorldText::font)
        .Field("fontSize", &WorldText::fontSize)
        .Field("color", &WorldText::color)
        .Field("anchor", &WorldText::anchor)
        .Field("order", &WorldText::order);
}

void WorldText::OnEnable() {
    RenderList<WorldText>::Add(this);
}
void WorldText::OnDisable() {
    RenderList<WorldText>::Remove(this);
}
WorldText::~WorldText() {
    RenderList<WorldText>::Remove(this);
}

}  // namespace cb
