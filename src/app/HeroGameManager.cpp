#include "app/HeroGameManager.h"

#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void HeroGameManager::PlayAd(const std::function<void()>& callback, const std::string& /*channel*/) {
    if (callback) callback();
}

void HeroGameManager::Awake() {}
void HeroGameManager::Start() {}
void HeroGameManager::Update() {}
void HeroGameManager::StartGame() {}
void HeroGameManager::InitGame() {}

void HeroGameManager::Register() { ComponentRegistry::Instance().Register<HeroGameManager>("HeroGameManager"); }

}  // namespace cb
