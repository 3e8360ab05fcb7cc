// A headless battle for the firing tests: the game's own tables (each test may edit rows before
// the world is built), templates from content/templates (plus inline ones), the physics world with
// the game's layers, the weapon store installed on every combatant, and a battle manager whose
// level is a plain open grid with its "Enemies" container and the hero's check point. The battle
// runs (state Running, an endless wave) unless a test says otherwise.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/Bullet.h"
#include "battle/weapons/WeaponAddition.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {
class HeroWeaponStore;
class CharacterWeaponSlot;
class EmitterBase;
}  // namespace cb

namespace cb::test {

// The game's tables as JSON, editable row by row.
class ContentTables {
public:
    ContentTables();
    // The row of `table` whose `key` field equals `id` (a test failure and a dummy when missing).
    nlohmann::json& Row(const std::string& table, int64_t id, const std::string& key = "ID");
    // Appends a row (copied from the row `copyOf` when given, then `fields` applied).
    nlohmann::json& AddRow(const std::string& table, const nlohmann::json& fields, int64_t copyOf = -1,
                           const std::string& key = "ID");
    TableTextProvider Provider() const;

    std::map<std::string, nlohmann::json> tables;

private:
    nlohmann::json _missing;
};

void RegisterFiringTypes();

class FiringWorld {
public:
    explicit FiringWorld(const ContentTables& tables = ContentTables());
    ~FiringWorld();

    // The hero (the "Tinker" template, Player row 1) at `pos`, steered by a joystick that stands
    // still. Its row starts with no slots unless the table says otherwise.
    HeroCharacter* MakeHero(Vec2 pos);
    // A monster of Monster row `id` at `pos` (through the battle manager, so it joins "Enemies").
    HeroCharacter* MakeMonster(Vec2 pos, int32_t id);
    // A slot of WeaponSlot row `slotId` holding weapon `wid` appended to `who`'s row.
    std::shared_ptr<CharacterWeaponSlot> AddSlot(HeroCharacter& who, int32_t slotId, int32_t wid);
    EmitterBase* Emitter(const std::shared_ptr<CharacterWeaponSlot>& slot) const;

    // The bullet row `id` of the tables (a copy to edit).
    Weapon_Bullet BulletRow(int32_t id) const;
    // A bullet of class T shot by `owner` (its attribute block sizes it) and registered with the
    // battle manager, as an emitter would spawn it; `slot` is the slot it reports triggers to.
    template <typename T>
    std::shared_ptr<T> Spawn(const Weapon_Bullet& row, HeroCharacter* owner, Vec2 dir, Vec2 start,
                             std::shared_ptr<CharacterWeaponSlot> slot = nullptr, int64_t weaponRange = 0,
                             const WeaponAddition& addition = {}, float emitterRange = 0) {
        auto b = std::make_shared<T>();
        b->_owner = Ref<HeroCharacter>(owner);
        b->_weaponAddition = addition;
        b->weaponRange = weaponRange;
        b->emitterRange = emitterRange;
        const bool monster = owner && owner->CharacterType == HeroCharacterType::Monster;
        b->Init(row, slot, nullptr, owner ? owner->attribute.Get() : nullptr, dir, start, 0,
                monster ? "EnemyProjectile" : "PlayerProjectile",
                [this](Bullet& x) { level->DestroyBullet(&x); });
        level->AddBullet(b);
        return b;
    }

    void Frames(int n);
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Scene objects (roots) with this name that are not being destroyed.
    std::vector<GameObject*> Objects(const std::string& name) const;
    size_t Bullets() const { return level->BulletCount(); }

    Engine engine;
    std::map<std::string, std::string> templates;  // inline templates, by name
    std::unique_ptr<PhysicsWorld> physics;
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    GameObject* levelRoot = nullptr;
    HeroCharacter* hero = nullptr;
    std::vector<std::string> sounds;                             // every sound the battle asked for, in order
    std::vector<std::pair<HeroCharacter*, std::string>> skills;  // UseSkill: who, first Prepare frame
};

}  // namespace cb::test
