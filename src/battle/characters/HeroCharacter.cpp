/*
 * Sets up a hero or monster and runs its life: buffs from passives and supports, pick-ups, walking
 * and dashing, knock-back, glow flashes and death. Init must come first, since it creates the
 * attribute, buff, movement and health components and connects them through callbacks. The
 * movement component then drives SetMove, while Update advances only the knock-back and the
 * flashes. Health reports reach the attribute block, and a death report enters Death, which fires
 * the death weapons and starts the closing routine. State decides which movement is allowed and
 * changes through ChangeState, which also informs the animation.
 */
#include "battle/characters/HeroCharacter.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/level/BattleHost.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

constexpr int64_t kDeathTrigger = 3;   // WeaponSlot TriggerType: fires when the owner dies
constexpr int64_t kRewardGold = 1;     // DropItemType GOLD
constexpr int64_t kRewardRestore = 2;  // DropItemType RESTORE

template <typename T>
T* GetOrAdd(GameObject& go) {
    // An existing component is reused, so one placed on the object beforehand keeps its settings
    // and a repeated Init adds no second one.
    if (T* c = go.GetComponent<T>()) return c;
    return go.AddComponent<T>();
}

// The fraction of the segment start → end reached after moving `step` beyond the distance already
// covered from start.
float SegmentFraction(Vec2 start, Vec2 end, Vec2 position, float step) {
    float length = (end - start).Magnitude();
    // A segment without length counts as finished; this also avoids a division by zero.
    if (length <= 1e-6f) return 1.0f;
    float covered = (position - start).Magnitude();
    // With a length of 10, 4 already covered and a step of 1, the result is 0.5. The clamp keeps a
    // long step from passing the end.
    return Clamp01((step + covered) / length);
}

float Now() {
    return static_cast<float>(Time::time());
}

}  // namespace

// --- Init -------------------------------------------------------------------------------------

void HeroCharacter::Init() {
    auto& links = CharacterLinks::Of(gameObject().world());
    GameObject& go = gameObject();
    HeroDataManager* data = HeroDataManager::Instance();
    const bool hero = CharacterType == HeroCharacterType::Player;
    // The callbacks below hold Refs instead of plain pointers and test them on each call, so a
    // callback that outlives its target does nothing.
    Ref<HeroCharacter> self(this);

    // Identity.
    if (hero) {
        // The chosen hero replaces RoleID only when the host has an answer; otherwise the value
        // already set stays. This must happen before the table rows are read by RoleID further
        // down.
        if (const auto& chosen = BattleHost::Installed().ChosenHero)
            if (std::optional<int32_t> id = chosen()) RoleID = *id;
        GetOrAdd<DetectionCtrl>(go);
        s_hero = self;
    } else if (links.level.GetMonsterUnique) {
        Unique = links.level.GetMonsterUnique();
    }
    Level = 1;

    // Attribute block and buff list, each bound to the other.
    CharacterAttribute* attr = GetOrAdd<CharacterAttribute>(go);
    CharacterBuff* buffList = GetOrAdd<CharacterBuff>(go);
    attribute = Ref<CharacterAttribute>(attr);
    buffs = Ref<CharacterBuff>(buffList);
    Ref<CharacterAttribute> attrRef = attribute;
    Ref<CharacterBuff> buffRef = buffs;
    // The two callbacks form a loop: the attribute block asks for a refresh through
    // reqRefreshBuff, the buff list hands itself over through BuffUpdate, and the block recomputes
    // from it.
    buffList->BuffUpdate = [attrRef](const BuffList& list) {
        if (CharacterAttribute* a = attrRef.Get()) a->UpdateAttributes(list);
    };
    attr->reqRefreshBuff = [buffRef]() {
        if (CharacterBuff* b = buffRef.Get()) b->RefreshBuffByQuest();
    };

    // Base values from the table row.
    attr->UpdateBaseAttrs(CharacterType, RoleID);

    // Movement.
    HeroMovement* movement = GetOrAdd<HeroMovement>(go);
    _movement = Ref<HeroMovement>(movement);
    movement->Drive(*this);
    Ref<HeroMovement> movementRef = _movement;
    StopMovement = [movementRef](bool stop) {
        if (HeroMovement* m = movementRef.Get()) m->SetStop(stop);
    };
    Forwarding = [movementRef](bool forwarding) {
        if (HeroMovement* m = movementRef.Get()) m->Forwarding(forwarding);
    };

    // Health.
    HeroHealth* health = GetOrAdd<HeroHealth>(go);
    _health = Ref<HeroHealth>(health);
    // Every health report is passed on to the attribute block, and the death report enters Death
    // with its drop flag unchanged.
    health->OnUpdateHealth = [self](int32_t cur) {
        if (HeroCharacter* c = self.Get()) c->OnUpdateCurrentHealth(cur);
    };
    health->OnDeath = [self](bool drop) {
        if (HeroCharacter* c = self.Get()) c->Death(drop);
    };

    // Needs both the health component and the base values from the table row, because the starting
    // health is taken from RealMaxHp.
    ResetHp();

    // Weapon store.
    weaponAttachment = Ref<Transform>(transform().Find("Model/WeaponAttachment"));
    if (links.weapons.Attach) links.weapons.Attach(*this, weaponAttachment.Get(), *attr);

    // Health bar, monster sensors and behaviour.
    std::string prefab;
    // The hero's bar component sits on the "BloodBar" node itself, while a monster's sits on that
    // node's first child. A missing node or component leaves the health without a bar callback.
    if (hero) {
        const Player* row = data ? data->GetPlayerBaseData(RoleID) : nullptr;
        if (row) prefab = row->Prefab;
        Transform* barNode = transform().Find("BloodBar");
        if (BloodBar* bar = barNode ? barNode->gameObject().GetComponent<BloodBar>() : nullptr) {
            Ref<BloodBar> barRef(bar);
            health->SetBloodBar = [barRef](float cur, float max) {
                if (BloodBar* b = barRef.Get()) b->SetBar(cur, max);
            };
        }
    } else {
        const Monster* row = data ? data->GetMonsterConfig(RoleID) : nullptr;
        if (row) prefab = row->Prefab;
        // The attachment was found under "Model", so its parent is the model node; the search by
        // name covers a model that has no attachment.
        Transform* modelNode = weaponAttachment ? weaponAttachment->parent() : transform().Find("Model");
        if (modelNode) GetOrAdd<NearCheck>(modelNode->gameObject())->_owner = self;
        // Only monsters of type 1 or 2 get their health bar connected.
        if (row && (row->MonsterType == 1 || row->MonsterType == 2)) {
            Transform* barNode = transform().Find("BloodBar");
            Transform* first = barNode ? barNode->GetChild(0) : nullptr;
            if (BloodBar* bar = first ? first->gameObject().GetComponent<BloodBar>() : nullptr) {
                Ref<BloodBar> barRef(bar);
                health->SetBloodBar = [barRef](float cur, float max) {
                    if (BloodBar* b = barRef.Get()) b->SetBar(cur, max);
                };
            }
        }
        HeroAIMoveController* ai = go.GetComponent<HeroAIMoveController>();
        if (ai && row) {
            if (row->MovAI != 2) {
                // The three pieces are the near, stop and far distances in ten-thousandths of a
                // world unit: "15000|20000|50000" becomes 1.5, 2 and 5.
                std::vector<std::string> parts = ReadPieces(row->MovAIValue, '|');
                if (parts.size() >= 3) {
                    // A piece that is not a number counts as 0 (logged).
                    auto distance = [&](const std::string& piece) {
                        const TextSource source{"Monster", row->ID, "MovAIValue"};
                        return static_cast<float>(ReadDecimalOr(piece, 0, source)) / 10000.0f;
                    };
                    ai->NearDis = distance(parts[0]);
                    ai->StopDis = distance(parts[1]);
                    ai->FarDis = distance(parts[2]);
                } else {
                    // With all three at 0 the monster approaches until it stands exactly on the
                    // hero's position.
                    ai->NearDis = ai->StopDis = ai->FarDis = 0;
                }
            } else {
                // The raw text is kept because the controller reads it again for each new wait and
                // wander point.
                ai->AI_Type = 2;
                ai->param = row->MovAIValue;
                Ref<HeroAIMoveController> aiRef(ai);
                // ChangeState calls this whenever the monster turns IDLE. For chasing monsters
                // Init leaves it unset.
                RefreshRandomMove = [aiRef]() {
                    if (HeroAIMoveController* a = aiRef.Get()) a->RefreshRandomState();
                };
            }
        }
    }

    // Animation.
    AnimationName = std::string(CharacterTypeName(CharacterType)) + "_" + prefab + "_anim";
    if (links.presentation.AnimationInit) links.presentation.AnimationInit(*this);
}

void HeroCharacter::ResetHp() {
    // Both flags are cleared before the early return, so Death and OnDeath can each run again in
    // the new life even when health or attributes are absent.
    _deathStarted = false;
    _deathRoutine = false;
    HeroHealth* health = Health();
    CharacterAttribute* attr = attribute.Get();
    if (!health || !attr) return;
    health->Init(attr->RealMaxHp);
}

void HeroCharacter::OnUpdateCurrentHealth(int32_t cur) {
    if (CharacterAttribute* attr = attribute.Get()) attr->OnRefreshHealth(cur);
}

HeroMovement* HeroCharacter::Movement() const {
    return _movement.Get();
}

GameObject* HeroCharacter::FindModel() const {
    Transform& root = transform();
    Transform* model = root.Find("Model");
    // A miss is remembered as well as a hit: _modelKnown is set either way and _modelFound tells
    // them apart. The children version records which state of the child list the result belongs
    // to.
    _modelNode = Ref<Transform>(model);
    _modelChildren = root.childrenVersion();
    _modelKnown = true;
    _modelFound = model != nullptr;
    return model ? &model->gameObject() : nullptr;
}

Transform* HeroCharacter::FindDamageNode() const {
    Transform& root = transform();
    Transform* found = root.Find("DamageTrigger");
    // The fallback to the object's own transform is cached like a real node, so callers get a
    // usable transform on either path.
    _damageNode = Ref<Transform>(found ? found : &root);
    _damageNodeChildren = root.childrenVersion();
    _damageNodeKnown = true;
    return found ? found : &root;
}

Vec2 HeroCharacter::BloodStartPosition() const {
    return DamageNode()->position().xy();
}

// --- Support buffs and passives ------------------------------------------------------------------

bool HeroCharacter::ApplyRowBuff(int64_t buffId, int32_t source) {
    HeroDataManager* data = HeroDataManager::Instance();
    const Buff* buff = data ? data->GetBuffConfig(buffId) : nullptr;
    CharacterBuff* list = buffs.Get();
    // False covers a missing row or buff list here, and a row whose Value cannot be read in
    // ApplyRow.
    if (!buff || !list) return false;
    return list->ApplyRow(*buff, static_cast<BuffSourceEnum>(source));
}

void HeroCharacter::SetSupportBuff() {
    auto& record = CharacterLinks::Of(gameObject().world()).record;
    HeroDataManager* data = HeroDataManager::Instance();
    if (!record.SupportLevels || !data) return;
    for (auto [supportId, level] : record.SupportLevels()) {
        // The row is chosen by ID and level together; a pair without a row is skipped and the
        // remaining supports still apply.
        const Support* row = data->GetSupport(supportId, level);
        if (!row) continue;
        ApplyRowBuff(row->Buff, static_cast<int32_t>(BuffSourceEnum::SUPPORT));
    }
}

bool HeroCharacter::AddPassive(int32_t pid) {
    if (PassiveList.count(pid) || PassiveCount() >= MAX_PASSIVE_CNT) return false;
    // The passive is recorded with no entries before its row is looked up. It therefore takes up a
    // place and blocks a second add even when the row is missing, so a false result does not
    // always mean that the passive is not held.
    PassiveList[pid];
    HeroDataManager* data = HeroDataManager::Instance();
    const Passive* row = data ? data->GetPassiveData(pid) : nullptr;
    if (!row) {
        Log::Warningf("No Passive row for passive {}; it is held without a buff", pid);
        return false;
    }
    return ApplyRowBuff(row->Buff, static_cast<int32_t>(BuffSourceEnum::PASSIVE));
}

void HeroCharacter::UpgradePassive(int32_t passiveID, int32_t entryId) {
    // Both lookups create what is absent, the entry starting from 0. The count rises even when the
    // upgrade has no row or its buff is not applied.
    PassiveList[passiveID][entryId] += 1;
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Passive_Upgrade* row = data ? data->GetWeapon_Passive_Upgrade(entryId) : nullptr;
    if (!row) return;
    ApplyRowBuff(row->Buff, static_cast<int32_t>(BuffSourceEnum::ENTRY));
}

int32_t HeroCharacter::PassiveLevel(int32_t passiveID) const {
    auto it = PassiveList.find(passiveID);
    if (it == PassiveList.end()) return 0;
    int32_t sum = 0;
    // The level is the total of all entry counts: one entry taken twice and another taken once
    // give 3. A held passive without upgrades is level 0, the same as one not held.
    for (auto& [entry, count] : it->second) sum += count;
    return sum;
}

const HeroCharacter::PassiveEntries* HeroCharacter::GetPassives(int32_t pid) const {
    auto it = PassiveList.find(pid);
    return it == PassiveList.end() ? nullptr : &it->second;
}

// --- Pick-ups -------------------------------------------------------------------------------------

void HeroCharacter::PickUp(const BattleReward& data) {
    auto& links = CharacterLinks::Of(gameObject().world());
    // Reward types other than gold and restore are ignored.
    if (data.Type == kRewardGold) {
        if (links.record.AddBattleGold)
            links.record.AddBattleGold(data.Parameter);
        else
            Log::Errorf("Picked up {} gold with no battle record to keep it", data.Parameter);
        HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold, Ref<HeroCharacter>(this));
        if (links.presentation.PlaySound) links.presentation.PlaySound("SE_Battle_Pick up Crystal");
    } else if (data.Type == kRewardRestore) {
        if (links.presentation.PlaySound) links.presentation.PlaySound("SE_Battle_Pick up Item");
        // Healing goes through OnDamage as a negative amount: a Parameter of 20 with a
        // RealHpRestore of 5 is passed as -25.
        int64_t heal = data.Parameter + (attribute ? attribute->RealHpRestore : 0);
        if (HeroHealth* health = Health()) health->OnDamage(*this, static_cast<int32_t>(-heal), false, 0);
    }
}

// --- State, movement, dash, knock-back ---------------------------------------------------------

CharacterLinks& HeroCharacter::Links() {
    // The links live as long as the world, which outlives its objects.
    if (!_links) _links = &CharacterLinks::Of(gameObject().world());
    return *_links;
}

void HeroCharacter::ChangeState(HeroCharacterState s) {
    // Repeating the current state must change nothing, or the clip would be evaluated again and a
    // wandering monster would pick a new point on every call.
    if (s == State) return;
    State = s;
    auto& presentation = Links().presentation;
    if (presentation.AnimationExcute) presentation.AnimationExcute(*this);
    if (s == HeroCharacterState::IDLE && RefreshRandomMove) RefreshRandomMove();
}

void HeroCharacter::SetMove(Vec2 start, Vec2 end) {
    // IDLE and DEATH do not move, so a dash also stands still in these states.
    if (State != HeroCharacterState::WALKING && State != HeroCharacterState::PREPARE_SKILL &&
        State != HeroCharacterState::USE_SKILL)
        return;
    auto& level = Links().level;
    const float dt = Time::deltaTime();
    const Vec2 position = transform().position().xy();

    if (!bForward) {
        // The first step taken during preparation ends it: the prepare UI goes away and the next
        // wave is announced. This happens before the speed test, so a speed of 0 does not hold it
        // back.
        if (level.State() == LevelStates::Prepare) {
            if (level.RemovePrepareUI) level.RemovePrepareUI();
            HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
        }
        const CharacterAttribute* attr = attribute.Get();
        float speed = attr ? attr->RealMoveSpeed : 0;
        if (speed == 0) return;
        // The position is worked out from the segment and not added to the old one. A body pushed
        // off the line returns to it, at the same distance from start plus this frame's step.
        float t = SegmentFraction(start, end, position, speed * dt);
        transform().SetPosition(Vec3(start + (end - start) * t, 0));
        return;
    }

    // A dash uses its own end point and speed; the end argument and RealMoveSpeed play no part.
    float t = SegmentFraction(start, _forward_endPos, position, _forward_speed * dt);
    Vec2 candidate = start + (_forward_endPos - start) * t;
    // The point is tested before the move, so a blocked dash ends at the last position it reached.
    if (level.IsValidePosition && !level.IsValidePosition(Vec3(candidate, 0))) {
        StopDash();
        return;
    }
    transform().SetPosition(Vec3(candidate, 0));
    // Within 0.01 units the dash counts as arrived and is set exactly on its end point.
    if (Vec2::Distance(candidate, _forward_endPos) > 0.01f) return;
    transform().SetPosition(Vec3(_forward_endPos, 0));
    StopDash();
}

void HeroCharacter::StartForward() {
    // SetMove reads _forward_endPos and _forward_speed as soon as this flag is set, so both must
    // hold the values of the new dash by then.
    bForward = true;
    SetModelTrigger(false);
}

void HeroCharacter::StopDash() {
    // Undoes StartForward and tells the movement component. The state becomes WALKING, so a dash
    // made during a skill state leaves that state here.
    bForward = false;
    if (Forwarding) Forwarding(false);
    SetModelTrigger(true);
    ChangeState(HeroCharacterState::WALKING);
}

void HeroCharacter::SetModelTrigger(bool enabled) {
    // The circle on the "Model" node (the parent of the weapon attachment).
    Transform* model = weaponAttachment ? weaponAttachment->parent() : transform().Find("Model");
    if (!model) return;
    if (CircleCollider2D* circle = model->gameObject().GetComponent<CircleCollider2D>())
        circle->SetEnabled(enabled);
}

bool HeroCharacter::ModelTriggerEnabled() const {
    Transform* model = weaponAttachment ? weaponAttachment->parent() : transform().Find("Model");
    CircleCollider2D* circle = model ? model->gameObject().GetComponent<CircleCollider2D>() : nullptr;
    return circle && circle->enabled();
}

void HeroCharacter::BeatBack(Vec3 StartPos, int32_t trust) {
    const float now = Now();
    // A last time of 0 means no knock-back yet, so the first one is never held up by the cooldown.
    // A call within the cooldown changes nothing.
    if (_last_beatback_time != 0 && now - _last_beatback_time < GameConst().BEAT_BACK_COOLDOWN) return;
    _last_beatback_time = now;
    if (StopMovement) StopMovement(true);
    bBeatBack = true;
    Vec3 d = transform().position() - StartPos;
    float length = d.Magnitude();
    // The push points away from StartPos. On the same spot the direction is zero: the body stays
    // put, but its own movement is still stopped for the duration.
    _beatBackDir = length > 0.00001f ? Vec2(d.x / length, d.y / length) : Vec2{};
    _beatBackTotal = 0;
    if (trust >= 0) {
        _beatBackDuration = 0.08f;
        // A trust of 3 gives a speed of 7 for 0.08 seconds, about 0.56 units. Whole frames are
        // applied, so the real distance can be slightly more.
        _beatBackSpeed = 2.0f * static_cast<float>(trust) + 1.0f;
    } else {
        // A negative trust moves nothing, and the next Update releases the movement again unless
        // the character is dead.
        _beatBackDuration = 0;
        _beatBackSpeed = 0;
    }
}

// --- Flashes ----------------------------------------------------------------------------------------

void HeroCharacter::ShareRed() {
    shareTotalFrame = 0;
    bShareRed = true;
    // Starting with a full counter makes the first FlashStep switch the glow on at once instead of
    // waiting a whole interval.
    shareChangeFrame = GameConst().SHARE_RED_CHANGE_FRAME;
}

void HeroCharacter::SetShareYellow(bool on) {
    bShareYellow = on;
    if (on) {
        shareYellowTotalFrame = 0;
        shareYellowChangeFrame = GameConst().SHARE_YELLOW_CHANGE_FRAME;
    } else {
        // FlashStep returns early once the flag is off, so the glow has to be cleared here or it
        // could stay lit.
        SetGlowReady(0);
    }
}

void HeroCharacter::FlashStep(bool& running, int32_t& totalFrame, int32_t& changeFrame, int32_t frames,
                              int32_t changeFrames, float& glow) {
    if (!running) return;
    // frames counts the glow switches and changeFrames the steps between them. With 4 and 3, and a
    // counter that starts full, the glow becomes 10, 0, 10, 0 on steps 1, 4, 7 and 10, and step 11
    // ends the flash.
    if (totalFrame < frames) {
        if (changeFrame < changeFrames) {
            ++changeFrame;
        } else {
            glow = glow != 0 ? 0.0f : 10.0f;
            ++totalFrame;
            changeFrame = 1;
        }
    } else {
        glow = 0;
        running = false;
    }
}

SpriteRenderer* HeroCharacter::ModelSprite() const {
    GameObject* model = Model();
    return model ? model->GetComponent<SpriteRenderer>() : nullptr;
}

void HeroCharacter::SetGlowHurt(float v) {
    // The value is kept here as well, so the flash can go on when there is no sprite and Update
    // can tell whether the glow changed.
    _material.GlowIntensityHurt = v;
    if (SpriteRenderer* sprite = ModelSprite()) sprite->SetMaterialFloat(kGlowIntensityHurt, v);
}

void HeroCharacter::SetGlowReady(float v) {
    _material.GlowIntensityReady = v;
    if (SpriteRenderer* sprite = ModelSprite()) sprite->SetMaterialFloat(kGlowIntensityReady, v);
}

float HeroCharacter::ModelAlpha() const {
    if (SpriteRenderer* sprite = ModelSprite()) return sprite->color.a;
    return _material.Alpha;
}

void HeroCharacter::SetModelAlpha(float a) {
    _material.Alpha = a;
    if (SpriteRenderer* sprite = ModelSprite()) sprite->color.a = a;
}

void HeroCharacter::UseSkill(HeroSkillAnimations* anim) {
    auto& presentation = CharacterLinks::Of(gameObject().world()).presentation;
    if (presentation.UseSkill) presentation.UseSkill(*this, anim);
}

void HeroCharacter::Update() {
    // Most frames of most combatants: no knock-back and no flash.
    if (!bBeatBack && !bShareRed && !bShareYellow) return;
    const float dt = Time::deltaTime();
    // Death leaves a running knock-back unfinished, so its end cannot release the movement stop
    // that Death has set.
    if (bBeatBack && State != HeroCharacterState::DEATH) {
        Vec2 step = _beatBackDir * (_beatBackSpeed * dt);
        transform().Translate(Vec3(step, 0));
        _beatBackTotal += dt;
        if (_beatBackTotal >= _beatBackDuration) {
            bBeatBack = false;
            if (StopMovement) StopMovement(false);
            // The frame that ends a knock-back skips the flash step; a running flash continues on
            // the next frame.
            return;
        }
    }
    if (!bShareRed && !bShareYellow) return;  // no flash running: nothing below changes
    const Const& c = GameConst();
    float hurt = _material.GlowIntensityHurt;
    FlashStep(bShareRed, shareTotalFrame, shareChangeFrame, c.SHARE_RED_FRAME, c.SHARE_RED_CHANGE_FRAME,
              hurt);
    // The sprite's material is written only when the glow has switched, not on each frame of the
    // flash.
    if (hurt != _material.GlowIntensityHurt) SetGlowHurt(hurt);
    float ready = _material.GlowIntensityReady;
    FlashStep(bShareYellow, shareYellowTotalFrame, shareYellowChangeFrame, c.SHARE_YELLOW_FRAME,
              c.SHARE_YELLOW_CHANGE_FRAME, ready);
    if (ready != _material.GlowIntensityReady) SetGlowReady(ready);
}

// --- Death ------------------------------------------------------------------------------------------

void HeroCharacter::Death(bool drop) {
    if (_deathStarted) return;  // once per life
    _deathStarted = true;
    ChangeState(HeroCharacterState::DEATH);
    if (StopMovement) StopMovement(true);
    DestroyBody();

    auto& weapons = CharacterLinks::Of(gameObject().world()).weapons;
    if (weapons.Slots) {
        for (const TriggerSlotView& slot : weapons.Slots(*this)) {
            if (slot.triggerType != kDeathTrigger) continue;
            // The upper bound is exclusive, so r runs from 0 to 9999. A value of 2500 fires in a
            // quarter of deaths, 10000 in all of them and 0 in none.
            int32_t r = Util::Random(0, 10000);
            if (slot.triggerValue2 > r && slot.fire) slot.fire();
        }
    }
    OnDeath(drop);
}

void HeroCharacter::OnDeath(bool drop) {
    // This flag is separate from the one in Death, so a direct call also starts the routine only
    // once per life.
    if (_deathRoutine) return;
    _deathRoutine = true;
    StartRoutine(DeathRoutine(drop));
}

void HeroCharacter::DestroyBody() {
    if (Rigidbody2D* body = gameObject().GetComponent<Rigidbody2D>()) Destroy(body);
}

Routine HeroCharacter::DeathRoutine(bool drop) {
    auto& level = CharacterLinks::Of(gameObject().world()).level;
    if (CharacterType == HeroCharacterType::Player) {
        // Changes nothing when coming from Death; it matters when OnDeath was called directly.
        ChangeState(HeroCharacterState::DEATH);
        // The level ends at once, while the failure is reported only after the 3.5 second wait.
        if (level.SetLevelState) level.SetLevelState(LevelStates::End);
        co_await Seconds(3.5);
        if (level.GameFailed)
            level.GameFailed();
        else
            HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed, Ref<HeroCharacter>(this));
        co_await NextFrame();
        co_return;
    }
    // The fade runs for a few hundred frames: the model's sprite is looked up once (again only if
    // it goes).
    Ref<SpriteRenderer> sprite;
    while (true) {
        co_await EndOfFrame();
        SpriteRenderer* model = sprite.Get();
        if (!model) {
            model = ModelSprite();
            sprite = Ref<SpriteRenderer>(model);
        }
        // The loss is per frame, not per second, so the fade lasts longer at a lower frame rate. A
        // DEAD_ALPHA_DEC of 0.005 would take about 200 frames from full alpha.
        const float alpha = (model ? model->color.a : _material.Alpha) - GameConst().DEAD_ALPHA_DEC;
        _material.Alpha = alpha;
        if (model) model->color.a = alpha;
        if (_material.Alpha <= 0) {
            // Position and role are copied before the object is destroyed, because the drop is
            // made afterwards and must not read from it.
            Vec3 lastPosition = transform().position();
            int64_t roleId = RoleID;
            Destroy(&gameObject());
            if (drop && level.DropItemAt) level.DropItemAt(roleId, lastPosition);
            co_return;
        }
    }
}

void HeroCharacter::Register() {
    // The registered values are only starting points: Init may replace a hero's RoleID with the
    // chosen one and a monster's Unique with a new one.
    ComponentRegistry::Instance()
        .Register<HeroCharacter>("HeroCharacter")
        .Field("CharacterType", &HeroCharacter::CharacterType)
        .Field("Unique", &HeroCharacter::Unique)
        .Field("RoleID", &HeroCharacter::RoleID);
}

}  // namespace cb
