/*
 * Registers Rigidbody2D with the component registry, with bodyType as its one template field.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/scene/ComponentRegistry.h"

namespace cb {

void Rigidbody2D::Register() {
    ComponentRegistry::Instance()
        .Register<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::bodyType);
}

}  // namespace cb
