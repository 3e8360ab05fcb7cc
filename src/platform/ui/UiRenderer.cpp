#include "platform/ui/UiRenderer.h"

namespace cb {

void UiRenderer::DrawCanvas(Canvas&, Renderer&) {
    (void)_ui;
}

}  // namespace cb
