/*
 * Both switches go through the root's active flag; with no root nothing happens.
 */
#include "ui/framework/UIAreaBase.h"

namespace cb {

void UIAreaBase::Hide() {
    if (GameObject* r = root.Get()) r->SetActive(false);
}

void UIAreaBase::Show(const std::any& /*o*/) {
    if (GameObject* r = root.Get()) r->SetActive(true);
}

}  // namespace cb
