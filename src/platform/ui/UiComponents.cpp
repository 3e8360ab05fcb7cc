#include "platform/ui/UiComponents.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiDragDrop.h"

namespace cb {

void RegisterUiComponentTypes() {
    RectTransform::Register();
    Canvas::Register();
    // Interaction: buttons, scrolling, grids, drag and drop.
    Button::Register();
    ScrollView::Register();
    GridLayout::Register();
    UiDraggable::Register();
    UiDropTarget::Register();
}

}  // namespace cb
