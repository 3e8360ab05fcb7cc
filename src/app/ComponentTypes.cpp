#include "app/ComponentTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/scene/ComponentRegistry.h"

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "app/TestUI.h"
#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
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
    HeroCharacter::Register();
    CharacterAttribute::Register();
    CharacterBuff::Register();
    HeroHealth::Register();
    HeroCharacterHealth::Register();
    BloodBar::Register();
    HeroMovement::Register();
    PlayerMoveController::Register();
    HeroAIMoveController::Register();
    DetectionCtrl::Register();
    NearCheck::Register();
    PickUpCheck::Register();
    HttpManager::Register();
    ResourceManager::Register();
    ComponentRegistry::Instance().Register<HeroDataManager>("HeroDataManager");
}

}  // namespace cb
