#include "platform/ui/UiEventRouter.h"

namespace cb {

bool UiEventRouter::Handle(const InputEvent&) {
    (void)_ui;
    return false;
}

}  // namespace cb
