#include "battle/weapons/EmitterBase.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "battle/weapons/BounceBullet.h"
#include "battle/weapons/Bullet.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/CircleRoundBullet.h"
#include "battle/weapons/CollisionBullet.h"
#include "battle/weapons/DropBullet.h"
#include "battle/weapons/EnemyRoster.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/LineBullet.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/physics/Collider2D.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

constexpr double kReleaseAtOnce = 99999;  // IntervalTime that releases a queued shot at once
constexpr float kMinAim = 0.00001f;

const char* kEnemyProjectileLayer = "EnemyProjectile";
const char* kPlayerProjectileLayer = "PlayerProjectile";

Vec2 NormalizedAim(Vec2 v) {
    float m = v.Magnitude();
    return m > kMinAim ? Vec2(v.x / m, v.y / m) : Vec2{};
}

// Where a character is aimed at and measured from: its "DamageTrigger" node, else its root.
Transform* AimNode(HeroCharacter& c) {
    return c.DamageNode();
}

// Where a shot at `target` is aimed: the centre of the target character's body shape (the trigger
// on its "Model"). Our character templates keep "DamageTrigger" above the body, where the damage
// numbers rise; aimed there, small bullets would pass over small monsters and over the hero.
Vec3 AimPoint(Transform& target) {
    if (HeroCharacter* c = target.gameObject().GetComponentInParent<HeroCharacter>())
        if (GameObject* model = c->Model())
            if (Collider2D* body = model->GetComponent<Collider2D>())
                if (body->enabled() && body->HasShape()) return Vec3(body->bounds().center(), 0);
    return target.position();
}

}  // namespace

bool BulletInfo::operator==(const BulletInfo& o) const {
    return !_slot.owner_before(o._slot) && !o._slot.owner_before(_slot) && _startPos == o._startPos &&
           attr == o.attr && projectNum == o.projectNum && _whiteEnemy == o._whiteEnemy &&
           bTriggered == o.bTriggered && _unique == o._unique;
}

EmitterBase::EmitterBase() = default;
EmitterBase::~EmitterBase() = default;

std::map<std::string, Ref<HeroSkillAnimations>>& EmitterBase::skill_anims() {
    static std::map<std::string, Ref<HeroSkillAnimations>> cache;
    return cache;
}

HeroSkillAnimations* EmitterBase::_skill_anim() const {
    return _skillAnim.Get();
}

// --- Pure rules -----------------------------------------------------------------------------------

float EmitterBase::CooldownSeconds(int64_t weaponCooldownMs, float realCoolDown, int32_t additionCooldown,
                                   float slotTriggerValue) {
    const double speed = 1.0 + (static_cast<double>(realCoolDown) + additionCooldown) / 10000.0;
    const double value = static_cast<double>(slotTriggerValue) / 10000.0;
    // A trigger value of 0 (or a cool-down bonus that cancels the whole rate) never fires.
    if (value <= 0 || speed <= 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(static_cast<double>(weaponCooldownMs) / speed / value / 1000.0);
}

float EmitterBase::SearchRange(int64_t weaponRange, float realAtkRange, int32_t additionRange) {
    const double r = static_cast<double>(weaponRange) *
                     ((static_cast<double>(realAtkRange) + additionRange) / 10000.0 + 1.0);
    return r > 0 ? static_cast<float>(r) : 10000.0f;
}

float EmitterBase::FanAngle(int32_t i, int32_t count, float spread) {
    const float sign = (i % 2 == 1) ? -1.0f : 1.0f;
    if (count % 2 == 1) return sign * spread * static_cast<float>((i + 1) / 2);
    return sign * (spread / 2 + spread * static_cast<float>(i / 2));
}

float EmitterBase::MuzzleOffset(float realWeaponSize, int32_t additionSize, int64_t weaponSize,
                                int64_t deviation) {
    const double f = 1.0 + (static_cast<double>(realWeaponSize) + additionSize) / 10000.0;
    return static_cast<float>(f * static_cast<double>(weaponSize) / 10000.0 * static_cast<double>(deviation) /
                              10000.0);
}

// --- Set-up ---------------------------------------------------------------------------------------

void EmitterBase::Init(HeroCharacter* owner, const std::shared_ptr<CharacterWeapon>& weapon) {
    _owner = Ref<HeroCharacter>(owner);
    _weapon = weapon;
    _weaponRaw = weapon.get();
    bRun = false;
    if (!weapon) {
        Log::Error("An emitter was initialised without a weapon; it stays idle");
        return;
    }
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Launcher* launcher =
        data ? data->GetWeapon_LauncherData(static_cast<int32_t>(weapon->_data.Launcher)) : nullptr;
    if (!launcher) {
        Log::Errorf("Weapon {}: no Weapon_Launcher row {}; the weapon never fires", weapon->_data.ID,
                    weapon->_data.Launcher);
        return;
    }
    _data = *launcher;

    // The skill animation set, loaded once per Animation name for all emitters.
    _skillAnim.Reset();
    if (!_data.Animation.empty()) {
        Ref<HeroSkillAnimations>& cached = skill_anims()[_data.Animation];
        if (!cached) {
            if (GameObject* obj = LoadLevelAsset(_data.Animation)) {
                obj->SetActive(false);  // a holder of sprite lists; nothing of it runs or draws
                HeroSkillAnimations* set = obj->GetComponent<HeroSkillAnimations>();
                if (!set) {
                    Log::Errorf("Skill animation template '{}' has no HeroSkillAnimations", _data.Animation);
                    Destroy(obj);
                }
                cached = Ref<HeroSkillAnimations>(set);
            }
        }
        _skillAnim = cached;
    }

    if (!AddBullet(static_cast<int32_t>(weapon->_data.Bullet))) {
        Log::Errorf("Weapon {}: no Weapon_Bullet row {}; the weapon never fires", weapon->_data.ID,
                    weapon->_data.Bullet);
        return;
    }
    bRun = true;
}

bool EmitterBase::AddBullet(int32_t id) {
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Bullet* row = data ? data->GetWeapon_BulletData(id) : nullptr;
    if (!row) return false;
    _bullet = *row;
    return true;
}

std::shared_ptr<Bullet> EmitterBase::NewBullet(int32_t type) {
    switch (static_cast<BulletType>(type)) {
        case BulletType::DROP:
            return std::make_shared<DropBullet>();
        case BulletType::LINE:
            return std::make_shared<LineBullet>();
        case BulletType::BOUNCE:
            return std::make_shared<BounceBullet>();
        case BulletType::CIRCLE_ROUND:
            return std::make_shared<CircleRoundBullet>();
        case BulletType::COLLISION:
            return std::make_shared<CollisionBullet>();
    }
    return nullptr;
}

const WeaponAddition* EmitterBase::StoreAddition() const {
    // One atomic read instead of taking and dropping a share of the weapon on every look-up.
    if (_weapon.expired() || !_weaponRaw) return nullptr;
    return StoreAdditionOf(*_weaponRaw);
}

const WeaponAddition* EmitterBase::StoreAdditionOf(const CharacterWeapon& weapon) const {
    HeroCharacter* owner = _owner.Get();
    HeroWeaponStore* store = owner ? owner->weapons.Get() : nullptr;
    return store ? store->FindAddition(weapon.WeaponID()) : nullptr;
}

WeaponAddition EmitterBase::weaponAddition() const {
    if (const WeaponAddition* a = StoreAddition()) return *a;
    WeaponAddition zero;
    if (std::shared_ptr<CharacterWeapon> weapon = _weapon.lock()) zero.weaponId = weapon->WeaponID();
    return zero;
}

int32_t EmitterBase::AdditionRange() const {
    const WeaponAddition* a = StoreAddition();
    return a ? a->range : 0;
}

float EmitterBase::RangeFor(float realAtkRange, int32_t additionRange) {
    // Compared bit for bit: the same inputs give the same answer.
    if (!_rangeKnown || _rangeWeapon != _data.Weapon_Range ||
        std::memcmp(&_rangeAtk, &realAtkRange, sizeof realAtkRange) != 0 || _rangeAddition != additionRange) {
        _rangeValue = SearchRange(_data.Weapon_Range, realAtkRange, additionRange);
        _rangeWorld = _rangeValue / 10000.0f;
        _rangeWeapon = _data.Weapon_Range;
        _rangeAtk = realAtkRange;
        _rangeAddition = additionRange;
        _rangeKnown = true;
    }
    return _rangeValue;
}

Vec3 EmitterBase::ShootPosition(CharacterWeaponSlot& slot) const {
    HeroCharacter* owner = _owner.Get();
    HeroWeaponStore* store = owner ? owner->weapons.Get() : nullptr;
    return store ? store->GetShootPosition(slot) : Vec3{};
}

// --- Uses and releases ----------------------------------------------------------------------------

void EmitterBase::OnUse(CharacterWeaponSlot& slot, HeroCharacter* whiteEnemy, Vec3 start, int64_t unique,
                        CharacterAttribute* attr, bool isTriggered) {
    _target.Reset();
    if (!bRun) return;
    const int64_t n = _data.ProjectileNum + weaponAddition().projectileNum;
    BulletInfo info;
    info._slot = slot.weak_from_this();
    info._startPos = start;
    info.attr = Ref<CharacterAttribute>(attr);
    info._whiteEnemy = Ref<HeroCharacter>(whiteEnemy);
    info.bTriggered = isTriggered;
    info._unique = unique;
    if (_data.Weapon_Interval != 0) {
        info.projectNum = 1;
        for (int64_t i = 0; i < n; ++i) prepareList.push_back(info);
    } else {
        info.projectNum = static_cast<int32_t>(n);
        prepareList.push_back(info);
    }
}

void EmitterBase::OnUpdate(CharacterWeaponSlot& self,
                           const std::vector<std::shared_ptr<CharacterWeaponSlot>>&) {
    if (!bRun) return;
    HeroCharacter* owner = _owner.Get();
    if (!owner) return;
    const double now = Time::time();
    HeroWeaponStore* store = owner->weapons.Get();
    // The store's additions for this weapon, looked up once for the frame: only the shop changes
    // them, never a step of the emitter.
    const WeaponAddition* addition = nullptr;
    if (_weaponRaw && self.weapon.get() == _weaponRaw)
        addition = store ? store->FindAddition(_weaponRaw->WeaponID()) : nullptr;
    else
        addition = StoreAddition();

    // A new use of an auto slot is queued only once the queue is empty: the cool-down waits till
    // then, and a dead owner uses nothing.
    const bool triggerSlot = self.TriggerType() != 0;
    if ((triggerSlot || prepareList.empty()) && !owner->IsDead()) {
        if (triggerSlot) {
            IntervalTime = kReleaseAtOnce;
        } else if (store) {
            CharacterAttribute* attr = owner->attribute.Get();
            cooldown = CooldownSeconds(_data.Weapon_Cooldown, attr ? attr->RealCoolDown : 0,
                                       addition ? addition->cooldown : 0, store->GetSlotTriggerValue2(&self));
            if (now - NextShootStartTime >= cooldown) {
                IntervalTime = kReleaseAtOnce;
                store->TriggerEvent(store->GetShootPosition(self), -1, nullptr, self, false);
            }
        }
    }

    IntervalTime += Time::deltaTime();
    if (prepareList.empty()) return;
    const double interval =
        (static_cast<double>(_data.Weapon_Interval) + (addition ? addition->interval : 0)) / 1000.0;
    // Nothing is released before the interval has passed.
    if (IntervalTime < interval) return;
    // Shots of a weapon aimed at the hero wait, frame after frame, for the hero to come in reach.
    // While it certainly is not, every queued shot would stay where it is: one check does for all.
    if (MayWaitForHero() && AllQueuedWaitForHero() &&
        HeroCertainlyOutOfReach(*owner, addition ? addition->range : 0)) {
        _target.Reset();
        return;
    }
    // Fire may reach other code (wind-ups, bullet set-up): this emitter, its weapon and the slot
    // that runs it stay alive through it, whatever that code does to the row.
    const std::shared_ptr<EmitterBase> keepEmitter = weak_from_this().lock();
    const std::shared_ptr<CharacterWeapon> keepWeapon = _weapon.lock();
    const std::shared_ptr<CharacterWeaponSlot> keepSlot = self.weak_from_this().lock();
    // That code may queue more shots; those are only ever appended and wait for the next frame. The shots
    // queued before are walked by position, each copied before it is fired, and those that left are removed
    // afterwards.
    const size_t queuedCount = prepareList.size();
    std::vector<BulletInfo> released;
    // A shot that waits for its target fails as the one tried just before it failed when it fires
    // from the same slot and leaves out the same character: a failed try changes nothing, so the
    // world it would search is the same.
    std::weak_ptr<CharacterWeaponSlot> failedSlot;
    int64_t failedUnique = 0;
    bool failed = false;
    for (size_t i = 0; i < queuedCount; ++i) {
        // Only a release restarts the interval: once it has, the rest of the queue waits.
        if (IntervalTime < interval) break;
        {
            const BulletInfo& queued = prepareList[i];
            if (failed && !queued.bTriggered && queued._unique == failedUnique &&
                !queued._slot.owner_before(failedSlot) && !failedSlot.owner_before(queued._slot))
                continue;
        }
        const BulletInfo info = prepareList[i];
        if (Fire(info)) {
            released.push_back(info);
            NextShootStartTime = Time::time();
            IntervalTime = 0;
            failed = false;
        } else if (!info.bTriggered) {
            failed = true;
            failedSlot = info._slot;
            failedUnique = info._unique;
        }
    }
    for (auto it = released.rbegin(); it != released.rend(); ++it) {
        // Remove by equality: the first queued record equal to the one that left.
        for (size_t k = 0; k < prepareList.size(); ++k) {
            if (prepareList[k] == *it) {
                prepareList.erase(prepareList.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
    }
}

void EmitterBase::FindTarget(Vec3 startPos, int64_t unique) {
    _target.Reset();
    HeroCharacter* owner = _owner.Get();
    CharacterAttribute* ownerAttr = owner ? owner->attribute.Get() : nullptr;
    range = RangeFor(ownerAttr ? ownerAttr->RealAtkRange : 0, AdditionRange());
    const float R = range / 10000.0f;
    const Vec2 start = startPos.xy();
    HeroLevelManager* level = HeroLevelManager::Instance();

    if (_data.TargetTag & kTargetMonsters) {
        Transform* enemies = level ? level->EnemiesRoot.Get() : nullptr;
        if (!enemies) return;
        const Vec2 ownerPos = owner ? owner->transform().position().xy() : start;
        _target = Ref<Transform>(EnemyRoster::EmitterTarget(*enemies, start, ownerPos, R, unique));
    } else if (_data.TargetTag & kTargetHero) {
        HeroCharacter* hero = level ? level->_character.Get() : nullptr;
        if (!hero) hero = HeroCharacter::Hero();
        if (!hero || hero->IsDead()) return;
        Transform* node = AimNode(*hero);
        if (Vec2::Distance(node->position().xy(), start) <= R) _target = Ref<Transform>(node);
    }
}

bool EmitterBase::HeroCertainlyOutOfReach(HeroCharacter& owner, int32_t additionRange) {
    if (!SearchesOnlyTheHero() || _shootReach < 0) return false;
    // What FindTarget would work out first.
    CharacterAttribute* ownerAttr = owner.attribute.Get();
    range = RangeFor(ownerAttr ? ownerAttr->RealAtkRange : 0, additionRange);
    const float R = _rangeWorld;  // range / 10000, kept with it
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroCharacter* hero = level ? level->_character.Get() : nullptr;
    if (!hero) hero = HeroCharacter::Hero();
    if (!hero || hero->IsDead()) return true;
    // The shoot point moves with the owner's model; twice its last distance and a unit more
    // leaves room for any turn, flip or change of layout.
    const float reach = 2.0f * _shootReach + 1.0f;
    const float d = Vec2::Distance(AimNode(*hero)->position().xy(), owner.transform().position().xy());
    return d > R + reach;
}

bool EmitterBase::Fire(const BulletInfo& info) {
    _target.Reset();
    std::shared_ptr<CharacterWeaponSlot> slot = info._slot.lock();
    HeroCharacter* owner = _owner.Get();
    if (!slot || !owner) return true;  // nothing left to fire from: the record goes
    const bool waitsForTarget = !info.bTriggered && _data.TargetMode != 0;
    if (waitsForTarget && HeroCertainlyOutOfReach(*owner, AdditionRange())) return false;
    const Vec3 start = info.bTriggered ? info._startPos : ShootPosition(*slot);
    if (!info.bTriggered) _shootReach = Vec2::Distance(start.xy(), owner->transform().position().xy());
    FindTarget(Vec3(start.x, start.y, 0), info._unique);
    if (!info.bTriggered && !_target && _data.TargetMode != 0) return false;

    if (HeroSkillAnimations* anim = _skillAnim.Get()) owner->UseSkill(anim);

    // The wind-up: "stop|milliseconds".
    if (!_data.Ready.empty()) {
        if (std::optional<ReadyInfo> ready = ReadReady(_data.Ready)) {
            owner->StartRoutine(FireProcess(weak_from_this(), Ref<HeroCharacter>(owner), info, _target,
                                            ready->mode == 0, static_cast<float>(ready->timeMs) / 1000.0f));
            return true;
        }
        RepeatedLog::Warningf("Weapon_Launcher {}: Ready \"{}\" is not two numbers; the weapon fires at once",
                              _data.ID, _data.Ready);
    }
    SpawnBullets(info, start, _target.Get());
    return true;
}

Routine EmitterBase::FireProcess(std::weak_ptr<EmitterBase> self, Ref<HeroCharacter> owner, BulletInfo info,
                                 Ref<Transform> target, bool stop, float prepareTime) {
    bool skill = false;
    if (std::shared_ptr<EmitterBase> e = self.lock()) skill = e->_skillAnim.Get() != nullptr;
    if (HeroCharacter* c = owner.Get()) {
        if (c->StopMovement) c->StopMovement(stop);
        c->SetShareYellow(true);
        if (skill) c->ChangeState(HeroCharacterState::PREPARE_SKILL);
    }
    co_await Seconds(prepareTime);

    HeroCharacter* c = owner.Get();
    if (!c) co_return;
    if (skill) c->ChangeState(HeroCharacterState::USE_SKILL);
    c->SetShareYellow(false);
    if (c->StopMovement) c->StopMovement(false);
    // A weapon that was re-initialised meanwhile has a fresh emitter: this shot is dropped.
    if (std::shared_ptr<EmitterBase> e = self.lock()) {
        std::shared_ptr<CharacterWeaponSlot> slot = info._slot.lock();
        if (slot) {
            const Vec3 start = info.bTriggered ? info._startPos : e->ShootPosition(*slot);
            e->SpawnBullets(info, start, target.Get());
        }
    }
    co_await NextFrame();
}

void EmitterBase::SpawnBullets(const BulletInfo& info, Vec3 start, Transform* target) {
    HeroCharacter* owner = _owner.Get();
    HeroLevelManager* level = HeroLevelManager::Instance();
    std::shared_ptr<CharacterWeapon> weapon = _weapon.lock();
    if (!owner || !weapon) return;
    if (!level) {
        RepeatedLog::Errorf("Weapon {} fired with no battle manager to keep its bullets; nothing is spawned",
                            weapon->_data.ID);
        return;
    }
    const int32_t count = info.projectNum < 1 ? 1 : info.projectNum;
    double spread = 0;
    std::optional<double> launchValue = ParseDecimal(_data.LaunchValue);
    if (launchValue) spread = *launchValue;
    if (!_data.LaunchValue.empty() && !launchValue) {
        RepeatedLog::Warningf("Weapon_Launcher {}: LaunchValue \"{}\" is not a number; 0 is used", _data.ID,
                              _data.LaunchValue);
        spread = 0;
    }

    Vec2 aim;
    if (target)
        aim = (AimPoint(*target) - start).xy();
    else
        aim = Vec2(Util::Random(-1.0f, 1.0f), Util::Random(-1.0f, 1.0f));
    aim = NormalizedAim(aim);

    const WeaponAddition addition = weaponAddition();
    CharacterAttribute* attr = info.attr.Get();
    const float offset = MuzzleOffset(attr ? attr->RealWeaponSize : 0, addition.size, _bullet.Weapon_Size,
                                      _data.LauncherDeviation);
    const std::string layer =
        owner->CharacterType == HeroCharacterType::Monster ? kEnemyProjectileLayer : kPlayerProjectileLayer;
    // The weapon's current slot; the one that queued the shot when the weapon has left its slot.
    std::shared_ptr<CharacterWeaponSlot> slot =
        weapon->slot ? weapon->slot->shared_from_this() : info._slot.lock();
    auto destroy = [](Bullet& b) {
        if (HeroLevelManager* l = HeroLevelManager::Instance()) l->DestroyBullet(&b);
    };

    for (int32_t i = 0; i < count; ++i) {
        const float angle = FanAngle(i, count, static_cast<float>(spread));
        const Vec2 dir = Util::RotationVec2(aim, angle);
        std::shared_ptr<Bullet> bullet = NewBullet(static_cast<int32_t>(_bullet.TrackType));
        if (!bullet) {
            RepeatedLog::Errorf("Weapon_Bullet {}: TrackType {} is not a bullet class; nothing is spawned",
                                _bullet.ID, _bullet.TrackType);
            return;
        }
        bullet->damageStatistics = damageStatistics;
        bullet->_owner = _owner;
        bullet->_weaponAddition = addition;
        bullet->_weaponType = static_cast<int32_t>(weapon->_data.DamageType);
        bullet->weaponRange = _data.Weapon_Range;
        bullet->emitterRange = range;
        const Vec2 pos = start.xy() + dir * offset;
        bullet->Init(_bullet, slot, info._whiteEnemy.Get(), attr, dir, pos, angle, layer, destroy);
        level->AddBullet(bullet);
        ++_spawned;
    }
    if (!_bullet.FireSound.empty()) {
        auto& presentation = CharacterLinks::Of(owner->gameObject().world()).presentation;
        if (presentation.PlaySound) presentation.PlaySound(_bullet.FireSound);
    }
}

}  // namespace cb
