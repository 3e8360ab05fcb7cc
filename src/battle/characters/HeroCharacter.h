// Every combatant of a battle — the player's hero and each monster — is a HeroCharacter on the
// root of its template. Init attaches and wires the attribute block, the buff list, the movement,
// the health and the weapon store. The character itself owns its identity and state, the
// per-frame step along the movement segment with the charge dash, the knock-back, the two glow
// flashes of its sprite (red when hurt, yellow while a skill gets ready), the death sequence,
// pick-ups of dropped items, the hero's support buffs and the hero's passives.
//
// Template layout (paths below the root): "Model" (the sprite whose material has the glow floats
// and whose alpha fades at death; it carries the body's circle trigger), "Model/WeaponAttachment"
// (the shoot position layouts), "BloodBar" (hero: a BloodBar on it; monsters: on its first child),
// "DamageTrigger" (where damage numbers appear), "PickUpTrigger" (hero), and on a monster a
// HeroAIMoveController.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "battle/characters/CharacterTypes.h"
#include "battle/characters/HeroHealth.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/routine/Routine.h"

namespace cb {

class CharacterAttribute;
class CharacterBuff;
struct CharacterLinks;
class HeroHealth;
class HeroMovement;
class HeroWeaponStore;
class HeroSkillAnimations;
class Transform;
class SpriteRenderer;
struct BattleReward;

// The values of the "Model" sprite's material and colour that the combat rules drive. Kept on the
// character so the rules run without a renderer; when the sprite has a renderer they are written
// through to its material floats "_GlowIntensityHurt" / "_GlowIntensityReady" and its colour alpha.
struct ModelMaterialValues {
    float GlowIntensityHurt = 0;
    float GlowIntensityReady = 0;
    float Alpha = 1;
};

class HeroCharacter : public Component {
public:
    int64_t Unique = 0;  // 0 the hero; monsters 1, 2, 3 … in creation order
    int32_t RoleID = 0;  // Player row key (hero) or Monster row key (monster)
    int32_t Level = 0;
    HeroCharacterState State = HeroCharacterState::IDLE;
    Ref<CharacterAttribute> attribute;
    Ref<CharacterBuff> buffs;
    Ref<HeroWeaponStore> weapons;  // set by the weapon store when it attaches itself
    HeroCharacterType CharacterType = HeroCharacterType::Monster;  // set in the template
    float LastBeHitedTime = 0;  // game time of the last damaging hit on the hero

    std::function<void(bool)> StopMovement;   // the movement's SetStop
    std::function<void(bool)> Forwarding;     // the movement's Forwarding
    std::function<void()> RefreshRandomMove;  // wandering monsters: the AI's RefreshRandomState

    float _forward_speed = 0;  // dash speed, world units per second
    Vec2 _forward_endPos;      // dash end point

    // Name of the animation template: "Player" or "Monster", "_", the row's Prefab, "_anim".
    std::string AnimationName;

    // The battle's hero (the last Player-type character initialised), or null.
    static HeroCharacter* Hero() { return s_hero.Get(); }

    void Init();
    void SetSupportBuff();
    void ResetHp();
    void ChangeState(HeroCharacterState s);
    void SetMove(Vec2 start, Vec2 end);
    void StartForward();
    void BeatBack(Vec3 StartPos, int32_t trust);
    void ShareRed();
    bool ShareYellow() const { return bShareYellow; }
    void SetShareYellow(bool on);
    void UseSkill(HeroSkillAnimations* anim);
    void PickUp(const BattleReward& data);
    void OnUpdateCurrentHealth(int32_t cur);
    void Death(bool drop);
    void OnDeath(bool drop);
    Vec2 BloodStartPosition() const;

    // Passives: passive ID → (upgrade entry ID → times taken).
    using PassiveEntries = std::map<int32_t, int32_t>;
    using PassiveMap = std::map<int32_t, PassiveEntries>;
    static constexpr int32_t MAX_PASSIVE_CNT = 4;  // the battle manager's limit
    int32_t PassiveLevel(int32_t passiveID) const;
    void UpgradePassive(int32_t passiveID, int32_t entryId);
    bool AddPassive(int32_t pid);
    int32_t PassiveCount() const { return static_cast<int32_t>(PassiveList.size()); }
    PassiveMap& GetPassiveList() { return PassiveList; }
    const PassiveEntries* GetPassives(int32_t pid) const;

    // Components Init attached (null before Init).
    HeroHealth* Health() const { return _health.Get(); }
    // In its death state or with its health run out: no search, bite or chase counts it.
    bool IsDead() const {
        if (State == HeroCharacterState::DEATH) return true;
        const HeroHealth* h = Health();
        return h && h->Dead();
    }
    HeroMovement* Movement() const;
    // The "Model" node, or null when the template has none. Looked up once and again only when the
    // character's children change.
    GameObject* Model() const {
        if (_modelKnown && _modelChildren == transform().childrenVersion()) {
            if (!_modelFound) return nullptr;
            if (Transform* node = _modelNode.Get()) return &node->gameObject();
        }
        return FindModel();
    }
    // Where the character is aimed at and measured from: its "DamageTrigger" node, else its root.
    // Looked up once and again only when the character's children change.
    Transform* DamageNode() const {
        if (_damageNodeKnown && _damageNodeChildren == transform().childrenVersion())
            if (Transform* node = _damageNode.Get()) return node;
        return FindDamageNode();
    }
    const ModelMaterialValues& ModelMaterial() const { return _material; }
    bool BeatingBack() const { return bBeatBack; }
    bool Dashing() const { return bForward; }
    bool ShareRedRunning() const { return bShareRed; }

    // Whether the "Model" node's circle trigger is on (false when there is none).
    bool ModelTriggerEnabled() const;

    void Update() override;

    static void Register();

private:
    Transform* FindDamageNode() const;
    GameObject* FindModel() const;
    CharacterLinks& Links();  // this world's, looked up once
    Routine DeathRoutine(bool drop);
    void DestroyBody();
    void StopDash();
    void SetModelTrigger(bool enabled);
    void SetGlowHurt(float v);
    void SetGlowReady(float v);
    void SetModelAlpha(float a);
    float ModelAlpha() const;
    SpriteRenderer* ModelSprite() const;
    bool ApplyRowBuff(int64_t buffId, int32_t source);
    // One flash step; answers the new glow value.
    static void FlashStep(bool& running, int32_t& totalFrame, int32_t& changeFrame, int32_t frames,
                          int32_t changeFrames, float& glow);

    PassiveMap PassiveList;
    Ref<Transform> weaponAttachment;  // "Model/WeaponAttachment"
    bool bForward = false;
    bool bShareRed = false, bShareYellow = false;
    int32_t shareTotalFrame = 0, shareChangeFrame = 0;
    int32_t shareYellowTotalFrame = 0, shareYellowChangeFrame = 0;
    bool bBeatBack = false;
    Vec2 _beatBackDir;
    float _beatBackDuration = 0, _beatBackSpeed = 0, _beatBackTotal = 0;
    float _last_beatback_time = 0;

    ModelMaterialValues _material;
    Ref<HeroHealth> _health;
    mutable Ref<Transform> _damageNode;
    mutable uint32_t _damageNodeChildren = 0;  // the root's childrenVersion when it was looked up
    mutable bool _damageNodeKnown = false;
    mutable Ref<Transform> _modelNode;
    mutable uint32_t _modelChildren = 0;  // the root's childrenVersion when "Model" was looked up
    mutable bool _modelKnown = false;
    mutable bool _modelFound = false;
    Ref<HeroMovement> _movement;
    bool _deathStarted = false;  // Death ran in this life
    bool _deathRoutine = false;  // the death routine is under way
    CharacterLinks* _links = nullptr;

    static inline Ref<HeroCharacter> s_hero;
};

}  // namespace cb
