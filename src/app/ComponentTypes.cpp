#include "app/ComponentTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/scene/ComponentRegistry.h"

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "app/TestUI.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "services/HttpManager.h"

namespace cb {

void RegisterGameComponentTypes() {
    Const::Register();
    AudioSource::Register();
    Joystick::Register();
    HeroGameManager::Register();
    TestUI::Register();
    HttpManager::Register();
    ResourceManager::Register();
    ComponentRegistry::Instance().Register<HeroDataManager>("HeroDataManager");
}

}  // namespace cb
