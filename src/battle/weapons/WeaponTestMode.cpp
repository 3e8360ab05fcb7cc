#include "battle/weapons/WeaponTestMode.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/app/Engine.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

// A scene object by name anywhere in the world, hidden ones included (the displays start hidden).
GameObject* FindAnywhere(World& world, const std::string& name) {
    for (GameObject* root : world.Roots()) {
        std::vector<Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->gameObject().name == name && !t->gameObject().destroyRequested()) return &t->gameObject();
            for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
        }
    }
    return nullptr;
}

}  // namespace

HeroLevelManager* WeaponTestMode::Level() const {
    if (HeroLevelManager* here = gameObject().GetComponent<HeroLevelManager>()) return here;
    return HeroLevelManager::Instance();
}

void WeaponTestMode::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) {
        if (e.EventType == HeroGameEventTypes::GameTestMode)
            OnTestMode();
        else if (e.EventType == HeroGameEventTypes::ExitTestMode)
            OnExitTestMode();
    });
}

void WeaponTestMode::OnDisable() {
    _events.Stop();
}

void WeaponTestMode::Update() {
    UpdateTestData();
}

bool WeaponTestMode::OnTestMode() {
    HeroLevelManager* level = Level();
    if (!level) {
        Log::Error("The weapon test mode needs the battle manager; it does not start");
        return false;
    }
    const LevelStates from = level->CurrentLevelState;
    if (from != LevelStates::Prepare && from != LevelStates::Fix) {
        Log::Warningf(
            "The weapon test starts only before the first wave or between waves, not in level state {}",
            static_cast<int>(from));
        return false;
    }
    // The wave's end is still collecting its drops: the break (and its test button) is not open yet.
    if (level->CollectingDrops()) {
        Log::Warning("The weapon test starts once the wave's drops have been collected");
        return false;
    }
    _returnState = from;
    level->CurrentLevelState = LevelStates::Test_Running;
    weaponTestInfos.clear();
    LastRefreshTestDataTime = 0;
    // One sample list per weapon in the hero's slots, fed by its emitter.
    HeroCharacter* hero = level->_character.Get();
    HeroWeaponStore* store = hero ? hero->weapons.Get() : nullptr;
    if (store) {
        for (const std::shared_ptr<CharacterWeaponSlot>& slot : store->slots) {
            if (!slot || !slot->weapon) continue;
            auto info = std::make_shared<WeaponTestInfo>();
            info->slot_icon = slot->_data.Icon;
            info->weapon_icon = slot->weapon->_data.Icon;
            if (EmitterBase* emitter = slot->weapon->_emitter.get()) {
                std::weak_ptr<WeaponTestInfo> weak = info;
                emitter->damageStatistics = [weak](int32_t amount) {
                    if (std::shared_ptr<WeaponTestInfo> i = weak.lock()) i->UpdateDps(amount);
                };
            }
            weaponTestInfos.push_back(std::move(info));
        }
    }
    SetDisplays(true);
    // The targets.
    if (GameObject* old = testNodes.Get()) Destroy(old);
    Transform* levelRoot = level->Level ? &level->Level->transform() : nullptr;
    GameObject* nodes = LoadLevelAsset(HeroLevelManager::kTestNodesTemplate, levelRoot);
    testNodes = Ref<GameObject>(nodes);
    // The layout is drawn around the hero's check point, where the hero stands for the test.
    Transform* checkPoint = levelRoot ? levelRoot->Find(HeroLevelManager::kPlayerCheckPoint) : nullptr;
    if (nodes && checkPoint) nodes->transform().SetPosition(checkPoint->position());
    if (nodes) {
        std::vector<Vec2> positions;
        for (Transform* child : nodes->transform().children()) positions.push_back(child->position().xy());
        for (Vec2 p : positions) level->CreateMonster(p, kTargetMonsterId);
    } else {
        Log::Errorf("The test targets' layout \"{}\" could not be instanced",
                    HeroLevelManager::kTestNodesTemplate);
    }
    // The hero back at the check point.
    if (hero && checkPoint) hero->transform().SetPosition(checkPoint->position());
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestModeUIUpdate);
    TestModeRun = true;
    return true;
}

void WeaponTestMode::OnExitTestMode() {
    HeroLevelManager* level = Level();
    // Only a running test ends here: mid-wave, paused or after the battle's end nothing changes.
    if (!level || level->CurrentLevelState != LevelStates::Test_Running) return;
    TestModeRun = false;
    // The statistics belong to the test: the emitters stop reporting.
    if (HeroCharacter* hero = level->_character.Get())
        if (HeroWeaponStore* store = hero->weapons.Get())
            for (const auto& slot : store->slots)
                if (slot && slot->weapon && slot->weapon->_emitter)
                    slot->weapon->_emitter->damageStatistics = {};
    // Back to where the test started: before the first wave or the wave break.
    level->CurrentLevelState = _returnState;
    // No monsters and no bullets left.
    level->ClearMonster(false);
    level->ClearBulltes();
    if (HeroCharacter* hero = level->_character.Get()) hero->ChangeState(HeroCharacterState::IDLE);
    SetDisplays(false);
    if (GameObject* nodes = testNodes.Get()) Destroy(nodes);
    testNodes.Reset();
}

void WeaponTestMode::UpdateTestData() {
    if (!TestModeRun) return;
    const double now = Time::time();
    if (now - LastRefreshTestDataTime < kSampleSeconds) return;
    LastRefreshTestDataTime = static_cast<float>(now);
    for (auto& info : weaponTestInfos)
        if (info) info->Sample();
    if (UpdateTestModeUI) UpdateTestModeUI();
}

void WeaponTestMode::SetDisplays(bool shown) {
    const std::pair<Ref<GameObject>*, const char*> displays[] = {
        {&TestModeTop, "TestModeTop"}, {&TestModeDps, "TestModeDps"}, {&TestModeText, "TestModeText"}};
    for (auto [display, name] : displays) {
        // Unset in the scene data: the battle screen's node of that name, when it has one.
        if (!*display)
            if (GameObject* found = FindAnywhere(gameObject().world(), name))
                *display = Ref<GameObject>(found);
        if (GameObject* obj = display->Get()) obj->SetActive(shown);
    }
}

void WeaponTestMode::Register() {
    ComponentRegistry::Instance()
        .Register<WeaponTestMode>("WeaponTestMode")
        .Field("TestModeTop", &WeaponTestMode::TestModeTop)
        .Field("TestModeDps", &WeaponTestMode::TestModeDps)
        .Field("TestModeText", &WeaponTestMode::TestModeText);
}

}  // namespace cb
