// A headless world for the presentation tests: a real engine stepping 1/60 s frames, the game's
// built resource archive (its templates, including the animation and sound templates, and its
// sound clips for clip lengths), templates written inline by a test taking precedence, the
// presentation installed into the combatants' links, and, for combatants, a data manager built
// from inline Player and Monster rows.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/ComponentTypes.h"
#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
#include "config/HeroDataManager.h"
#include "config/TableFixture.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/PresentationLinks.h"

namespace cb::test {

// Hero 1 walks 3 units/s with 120 ms walking frames; monster 1 walks 2 units/s with 150 ms frames.
inline const char* kPresentationPlayers = R"({"Data": [
  {"ID": 1, "RoleID": 1, "Prefab": "Tinker", "Hp": 100, "MoveSpeed": 30000, "Attack": 10,
   "MoveAnimationSpeed": 120, "WeaponSlot": "0", "Weapon": "0", "MaxWeaponSlot": 10},
  {"ID": 2, "RoleID": 2, "Prefab": "Nobody", "Hp": 100, "MoveSpeed": 30000, "Attack": 10,
   "MoveAnimationSpeed": 120, "WeaponSlot": "0", "Weapon": "0", "MaxWeaponSlot": 10}]})";
// The only monster row, so SpawnMonster needs role 1 unless a test replaces the table before
// LoadTables.
inline const char* kPresentationMonsters = R"({"Data": [
  {"ID": 1, "MonsterID": 1, "MonsterType": 0, "Prefab": "SwarmRat", "MovAI": 1, "MovAIValue": "0|0|0",
   "Hp": 50, "Atk": 5, "Mov": 20000, "MoveAnimationSpeed": 150, "DropID": "0_100", "Weapon": "0",
   "WeaponSlot": "0"}]})";

// The game's hero and monster layouts, reduced to what the combatant core looks for.
inline const char* kPresentationHero = R"({
  "name": "Hero", "layer": "Player",
  "components": [ {"type": "HeroCharacter", "CharacterType": 1}, {"type": "PlayerMoveController"} ],
  "children": [
    {"name": "Model", "layer": "Player",
     "components": [ {"type": "SpriteRenderer", "sprite": "Tinker_Idle_0", "order": 20} ],
     "children": [ {"name": "WeaponAttachment"} ]},
    {"name": "DamageTrigger"}
  ]})";
// Differs from the hero in its layer, its CharacterType and its move controller. The child must
// keep the name "Model", since ModelSprite finds the renderer through it.
inline const char* kPresentationMonster = R"({
  "name": "Monster", "layer": "Enemy",
  "components": [ {"type": "HeroCharacter", "CharacterType": 2}, {"type": "HeroAIMoveController", "AI_Type": 1} ],
  "children": [
    {"name": "Model", "layer": "Enemy",
     "components": [ {"type": "SpriteRenderer", "sprite": "SwarmRat_Idle_0", "order": 10} ],
     "children": [ {"name": "WeaponAttachment"} ]},
    {"name": "DamageTrigger"}
  ]})";

// The constructor is enough for tests that build their own objects. Tests with combatants call
// LoadTables first, then SpawnHero or SpawnMonster, and then step time with Frame or Frames.
class PresentationWorld : public ::testing::Test {
protected:
    PresentationWorld() {
        // The inline templates name their layers "Player" and "Enemy", so both have to be defined
        // before a template is instantiated. The same holds for the component types registered
        // below, which templates also name by text.
        Layers::Define(8, "Player");
        Layers::Define(9, "Enemy");
        RegisterTypes();
        PresentationLinks::Install();
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        EXPECT_TRUE(archive) << error;
        // A plain pointer for the two lookups below, which do not own the archive. It is null when
        // opening failed; the EXPECT above does not stop the constructor, so both lookups check
        // it.
        Archive* a = archive.get();
        // The map is searched on each request, so a test can add or replace an entry after
        // construction, for example templates["Hero"], as long as it does so before instantiating.
        engine.templates.SetSource([this, a](const std::string& name) -> std::optional<std::string> {
            if (auto it = templates.find(name); it != templates.end()) return it->second;
            return a ? a->ReadText(AssetKind::Template, name) : std::nullopt;
        });
        // The default clip library is shared by the whole process and outlives the fixture, which
        // is why the destructor takes this source away again.
        AudioClipLibrary::Default().SetSource(
            [a](std::string_view name) -> std::optional<std::vector<uint8_t>> {
                return a ? a->ReadBytes(AssetKind::Sound, name) : std::nullopt;
            });
        templates["Hero"] = kPresentationHero;
        templates["Monster"] = kPresentationMonster;
        // Rows are handed over only when LoadTables runs, so a test may set other tables before
        // that call.
        tables.Set("Player", kPresentationPlayers).Set("Monster", kPresentationMonsters);
    }
    ~PresentationWorld() override {
        // Objects go first, while the physics world and the archive still exist. The clip source
        // is cleared last but before the members are destroyed, because it holds a plain pointer
        // to the archive.
        engine.world.DestroyAll();
        physics.reset();
        AudioClipLibrary::Default().SetSource(nullptr);
    }

    static void RegisterTypes() { RegisterGameComponentTypes(); }

    // The data and game managers for combatants (hero 1 unless `heroId` says otherwise).
    void LoadTables(int32_t heroId = 1) {
        // Physics exists only after LoadTables; a test that never calls it steps frames without a
        // PhysicsWorld.
        physics = std::make_unique<PhysicsWorld>(engine);
        GameObject* managers = engine.world.CreateObject("Managers");
        data = managers->AddComponent<HeroDataManager>();
        // A failed ASSERT leaves only this helper, not the calling test, and then constants and
        // game stay null.
        ASSERT_TRUE(data->Init(tables.Provider()));
        constants = managers->AddComponent<Const>();
        game = managers->AddComponent<HeroGameManager>();
        game->SetEnabled(false);  // only the hero id and the constants are used, not the start-up
        game->HeroID = heroId;
        game->_const = Ref<Const>(constants);
    }

    HeroCharacter* SpawnHero() {
        GameObject* obj = engine.Instantiate("Hero");
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        // The hero gets no RoleID here, unlike a monster: which hero it is comes from
        // game->HeroID, so LoadTables has to run first.
        auto* hero = obj->GetComponent<HeroCharacter>();
        hero->Init();
        return hero;
    }
    HeroCharacter* SpawnMonster(int32_t roleId) {
        GameObject* obj = engine.Instantiate("Monster");
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        auto* monster = obj->GetComponent<HeroCharacter>();
        // Has to be set before Init, so that Init already sees which monster this is.
        monster->RoleID = roleId;
        monster->Init();
        return monster;
    }

    void Frame() { engine.Frame(kStep); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Gives null when there is no "Model" child or when that child has no SpriteRenderer, so
    // callers can assert on the result. The character itself must not be null.
    static SpriteRenderer* ModelSprite(const HeroCharacter* c) {
        Transform* model = c->transform().Find("Model");
        return model ? model->gameObject().GetComponent<SpriteRenderer>() : nullptr;
    }

    // Frame counts worked out from seconds elsewhere in the tests assume 60 frames per second, so
    // they have to change together with this value.
    static constexpr double kStep = 1.0 / 60;

    // Declared first and therefore destroyed last, after the physics world that was built on it.
    Engine engine;
    std::unique_ptr<Archive> archive;
    std::map<std::string, std::string> templates;
    std::unique_ptr<PhysicsWorld> physics;
    TableSet tables;
    // These three are owned by the world as components and stay null until LoadTables has run.
    HeroDataManager* data = nullptr;
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
};

}  // namespace cb::test
