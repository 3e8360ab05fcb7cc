#include "platform/ui/UiComponents.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cb {

void RegisterUiComponentTypes() {
    RectTransform::Register();
    Canvas::Register();
}

}  // namespace cb
