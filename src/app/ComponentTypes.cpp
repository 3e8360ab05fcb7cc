#include "app/ComponentTypes.h"

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "services/HttpManager.h"

namespace cb {

void RegisterGameComponentTypes() {
    Const::Register();
    HeroGameManager::Register();
    HttpManager::Register();
}

}  // namespace cb
