#include "platform/ui/UiComponents.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cb {

void RegisterUiComponentTypes() {
    RectTransform::Register();
    Canvas::Register();

    // Drawing: pictures, texts, group alpha and masks.
    UiImage::Register();
    Text::Register();
    CanvasGroup::Register();
    RectMask::Register();
}

}  // namespace cb
