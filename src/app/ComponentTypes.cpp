#include "app/ComponentTypes.h"

#include "app/Const.h"
#include "app/HeroGameManager.h"

namespace cb {

void RegisterGameComponentTypes() {
    Const::Register();
    HeroGameManager::Register();
}

}  // namespace cb
