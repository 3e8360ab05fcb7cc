#include "platform/ui/UiComponents.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDragDrop.h"

namespace cb {

void RegisterUiComponentTypes() {
    RectTransform::Register();
    Canvas::Register();

    // Drawing: pictures, texts, group alpha and masks.
    UiImage::Register();
    Text::Register();
    CanvasGroup::Register();
    RectMask::Register();

    // Interaction: buttons, scrolling, grids, drag and drop.
    Button::Register();
    ScrollView::Register();
    GridLayout::Register();
    UiDraggable::Register();
    UiDropTarget::Register();
}

}  // namespace cb
