/*
 * Carries one shot from spawn to removal. Init copies the weapon row and the shooter's figures,
 * instances the template and attaches a contact that points back at the bullet. Each frame
 * BaseUpdate ages the shot and tests whether it has to end, and a moving subclass steps only when
 * it answers true. Hit filters the target, then deals damage or healing, the buff and the on-hit
 * trigger. All of these share canHit: once it is cleared, hits are ignored and the end callback is
 * not run again.
 */
#include "battle/weapons/Bullet.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "battle/weapons/BulletDamage.h"
#include "battle/weapons/BulletTriggers.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EnemyRoster.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

constexpr float kMinDirection = 0.00001f;

// Converting an out-of-range double to an integer is undefined in C++, so NaN becomes 0 and large
// values stop at the int32 limits. The fraction is cut toward zero: -3.7 gives -3.
int32_t TruncateToInt(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

HeroCharacter* CharacterOf(CharacterAttribute* attr) {
    return attr ? attr->gameObject().GetComponent<HeroCharacter>() : nullptr;
}

}  // namespace

Bullet::Bullet() = default;
Bullet::~Bullet() = default;

// --- Pure rules -----------------------------------------------------------------------------------

float Bullet::Scale(int64_t weaponSize, float realWeaponSize, int32_t additionSize) {
    // Sizes count in ten-thousandths. A weapon size of 10000 with 2000 from the shooter and 500
    // from additions gives 10000 × 1.25 / 10000 = 1.25.
    return static_cast<float>(static_cast<double>(weaponSize) *
                              ((static_cast<double>(realWeaponSize) + additionSize) / 10000.0 + 1.0) /
                              10000.0);
}

float Bullet::FacingAngle(Vec2 dir) {
    // The arc cosine covers only 0 to 180 degrees, so the sign of y picks the half: (0, 1) gives
    // 90 and (0, -1) gives -90. A direction of no length gives 0 instead of a division by zero.
    const double len = std::sqrt(static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y);
    if (len < 1e-15) return 0;
    double c = dir.x / len;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    const double deg = std::acos(c) * 180.0 / 3.14159265358979323846;
    return static_cast<float>(dir.y < 0 ? -deg : deg);
}

// --- Spawn ----------------------------------------------------------------------------------------

void Bullet::Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
                  HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos,
                  float /*angle*/, const std::string& layer, std::function<void(Bullet&)> destroyFunc) {
    // Who may not be hit, when auto-triggering starts, and what the shot carries.
    _whiteEnemy = Ref<HeroCharacter>(whithEnemy);
    LastAutoTriggerStartTime = Time::time();
    _data = data;
    _slot = slot;
    _dir = dir;
    // The shooter's figures, set before the object so a failed template still leaves a consistent bullet.
    _attr = Ref<CharacterAttribute>(attr);
    // Kept so that damage can still be worked out once the shooter's attribute is gone;
    // ComputeDamage prefers the live value while there is one.
    _atk = attr ? attr->RealAtk : 0;
    HeroCharacter* shooter = CharacterOf(attr);
    _heroWeapon = shooter && shooter->CharacterType == HeroCharacterType::Player;
    _startPos = startPos;
    _destroy = std::move(destroyFunc);
    _damage_cnt = 0;
    // Set before the template is loaded, so that after a failed load the next BaseUpdate finds the
    // object missing and retires the bullet.
    _expectsObject = true;
    // The bullet's object from its template.
    GameObject* obj = LoadLevelAsset(data.Prefab);
    if (!obj) {
        RepeatedLog::Errorf("Weapon_Bullet {}: bullet template '{}' could not be instanced; the shot is lost",
                            data.ID, data.Prefab);
        return;
    }
    _bullet = Ref<GameObject>(obj);
    // Size from the weapon, the shooter and the slot's additions.
    const float s = Scale(data.Weapon_Size, attr ? attr->RealWeaponSize : 0, _weaponAddition.size);
    // The scale is fixed here, so _weaponAddition must be filled in before Init for its size to
    // count.
    obj->transform().SetLocalScale({s, s, s});
    // Start position and collision layer.
    obj->transform().SetPosition(Vec3(startPos, 0));
    const int layerIndex = Layers::NameToLayer(layer);
    if (layerIndex < 0)
        RepeatedLog::Errorf("Bullet layer \"{}\" is not defined; the bullet keeps its template's layer",
                            layer);
    else
        obj->layer = layerIndex;
    // The "Model" child takes the contacts and reports hits back to this bullet.
    Transform* model = obj->transform().Find("Model");
    if (!model) {
        RepeatedLog::Warningf("Bullet template '{}' has no child \"Model\"; its root takes the contacts",
                              data.Prefab);
        model = &obj->transform();
    }
    _model = Ref<Transform>(model);
    BulletDamage* contact = model->gameObject().AddComponent<BulletDamage>();
    contact->_character = Ref<HeroCharacter>(shooter);
    // A weak reference, so the contact does not keep the bullet alive. It is empty unless a
    // shared_ptr already owns the bullet when Init runs.
    contact->bullet = weak_from_this();
    // Rotating bullets face their direction of flight.
    if (data.IsRotate == 1) model->SetLocalRotation(FacingAngle(_dir));
    // The contact child shares the bullet's layer.
    if (layerIndex >= 0) model->gameObject().layer = layerIndex;
}

// --- Frame ----------------------------------------------------------------------------------------

Vec2 Bullet::Position() const {
    if (GameObject* obj = _bullet.Get()) return obj->transform().position().xy();
    return _startPos;
}

Vec2 Bullet::WorkOutDirection() const {
    const float m = _dir.Magnitude();
    // A direction of (3, 4) becomes (0.6, 0.8). One shorter than kMinDirection becomes the zero
    // vector, which avoids dividing by almost nothing and leaves the bullet standing still.
    _unit = m >= kMinDirection ? Vec2(_dir.x / m, _dir.y / m) : Vec2{};
    // Remembers which _dir the cached unit vector was worked out from.
    _unitFor = _dir;
    _unitKnown = true;
    return _unit;
}

void Bullet::MoveBy(Vec2 step) {
    if (GameObject* obj = _bullet.Get()) obj->transform().Translate(Vec3(step, 0));
}

void Bullet::OnUpdate() {
    // The result is dropped because the base class only runs the checks and moves nothing.
    BaseUpdate();
}

bool Bullet::BaseUpdate() {
    // Age grows before any check, so the lifetime test below already includes this frame.
    passedTime += Time::deltaTime();
    GameObject* obj = _bullet.Get();
    if (!obj) {
        // A bullet whose object never came or was taken away leaves the registry quietly.
        if (_expectsObject) RetireQuietly();
        return false;
    }
    if (!canHit) return false;
    // Lifetime.
    const int64_t d = _data.Weapon_Duration == 0 ? kDefaultDurationMs : _data.Weapon_Duration;
    // Milliseconds against seconds: a duration of 1500 plus an addition of 500 ends the bullet at
    // 2.0 seconds. A duration of -1 never expires, whatever the addition.
    if (d != -1 && passedTime >= static_cast<double>(d + _weaponAddition.duration) / 1000.0) {
        Disappear(nullptr);
        return false;
    }
    // Pierce limit.
    if (_data.Weapon_Through != -1 && _damage_cnt >= _data.Weapon_Through + _weaponAddition.through) {
        // With a limit of 2 and an addition of 1, the frame after the third counted hit ends here.
        // The last target goes along for the disappear trigger.
        Disappear(_lastEnemy.Get());
        return false;
    }
    // Bounds and range.
    const Vec2 pos = obj->transform().position().xy();
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (level && level->CheckBulletDisapare(pos)) {
        Disappear(nullptr);
        return false;
    }
    if (_data.BulletDisappearMode != 0) {
        // A weaponRange of 50000 is 5 units; 2000 from the shooter and 500 from additions raise it
        // to 5 × 1.25 = 6.25. The shooter's part is read every frame, so the reach can change in
        // flight.
        const double reach =
            (1.0 + (static_cast<double>(OwnerAtkRange()) + _weaponAddition.range) / 10000.0) *
            static_cast<double>(weaponRange) / 10000.0;
        // This is the straight distance from _startPos, not the length of the path flown.
        if (static_cast<double>(Vec2::Distance(_startPos, pos)) >= reach) {
            Disappear(nullptr);
            return false;
        }
    }
    // Still flying: auto-triggers and spinning. A trigger may end the bullet or take its object;
    // without one (most shots) both stand as checked above.
    if (AutoTrigger(pos) && (!canHit || !_bullet.Get())) return false;
    // The angle comes from the common clock, so spinning bullets turn in step. Reducing it to
    // under 360 before narrowing to float keeps its precision as the time grows.
    if (_data.IsRotate == 2)
        if (Transform* model = _model.Get())
            model->SetLocalRotation(static_cast<float>(std::fmod(Time::time() * kRotateSpeed, 360.0)));
    return true;
}

float Bullet::OwnerAtkRange() const {
    // The owner's attribute comes first, then the one given to Init; with both gone the shooter
    // adds nothing to the range.
    if (HeroCharacter* owner = _owner.Get())
        if (CharacterAttribute* a = owner->attribute.Get()) return a->RealAtkRange;
    if (CharacterAttribute* a = _attr.Get()) return a->RealAtkRange;
    return 0;
}

void Bullet::Disappear(HeroCharacter* enemy) {
    if (!canHit) return;
    // The trigger runs first, while the object can still supply the end position. canHit is
    // cleared before the callback, so a further Disappear from there returns at once.
    DisapearTrigger(enemy);
    canHit = false;
    AnimatorStop();
    if (_destroy) _destroy(*this);
}

// Ends the bullet as Disappear does, but without the trigger and the animation stop, since there
// is no object left to act on.
void Bullet::RetireQuietly() {
    if (!canHit) return;
    canHit = false;
    if (_destroy) _destroy(*this);
}

void Bullet::AnimatorStop() {
    GameObject* obj = _bullet.Get();
    if (obj && StopAnimation) StopAnimation(*obj);
}

// --- Triggers -------------------------------------------------------------------------------------

void Bullet::HitTrigger(HeroCharacter& enemy) {
    if (_slot) BulletTriggers::HitTrigger(_slot.get(), enemy);
}

void Bullet::DisapearTrigger(HeroCharacter* enemy) {
    // The enemy is null when BaseUpdate ends the bullet by age, bounds or range; _lastEnemy is
    // passed separately in each case.
    if (_slot) BulletTriggers::DisapearTrigger(_slot.get(), Vec3(Position(), 0), enemy, _lastEnemy);
}

bool Bullet::AutoTrigger(Vec2 position) {
    // Most shots come from slots that hook nothing: no call for those.
    if (!_slot || _slot->GetTriggerList().empty()) return false;
    BulletTriggers::AutoTrigger(_slot.get(), Vec3(position, 0), _weaponAddition.cooldown,
                                LastAutoTriggerStartTime);
    // True means the triggers were consulted, not that one fired; it tells BaseUpdate to test
    // canHit and the object again.
    return true;
}

void Bullet::PlaySound(const std::string& name) const {
    GameObject* bullet = _bullet.Get();
    if (name.empty() || !bullet) return;
    auto& presentation = CharacterLinks::Of(bullet->world()).presentation;
    if (presentation.PlaySound) presentation.PlaySound(name);
}

// --- Hits -----------------------------------------------------------------------------------------

float Bullet::ComputeDamage(HeroCharacter& enemy, bool& critical) {
    critical = false;
    const WeaponAddition& added = _weaponAddition;
    CharacterAttribute* A = _attr.Get();
    const int64_t atk = A ? A->RealAtk : _atk;
    const int64_t power = _data.Weapon_Power + added.power;
    float damage = 0;
    // Hero shots scale attack by power and ignore defence: attack 100, power 15000 and a revise of
    // 2000 give 150 × 1.2 = 180.
    if (_heroWeapon) {
        const int64_t base = atk * power;
        damage =
            static_cast<float>(base) / 10000.0f * (static_cast<float>(added.damageRevise) / 10000.0f + 1.0f);
        const int32_t r = Util::Random(0, 10000);
        // Chance and roll are both in ten-thousandths: 2000 plus 500 added beats a roll of 2400. A
        // critical damage of 15000 then turns 180 into 270.
        if (_data.Weapon_Critical + added.critical >= r) {
            critical = true;
            damage *= static_cast<float>(_data.Weapon_CriticalDamage + added.criticalDamage) / 10000.0f;
        }
    } else {
        CharacterAttribute* target = enemy.attribute.Get();
        const int64_t def = target ? target->RealDef : 0;
        const float injury = target ? target->GetInjuryRate() : 0.0f;
        // Other shooters subtract defence, then the injury rate: attack 50, defence 20 and a rate
        // of 0.1 give 27. Power has no part in this amount.
        damage = static_cast<float>(atk - def) * (1.0f - injury);
    }
    // A shot with any power deals at least 1, even against a defence above its attack. Without
    // power the result may be zero or negative, and Hit then skips the damage step.
    if (damage < 1 && power > 0) damage = 1;
    return damage;
}

void Bullet::Hit(HeroCharacter& enemy) {
    // A spent bullet and the one character it must spare are not hit.
    if (!canHit || _whiteEnemy == &enemy) return;
    // Only the kinds the bullet targets are hit; the kinds in its effect tag are healed.
    const int64_t type = static_cast<int64_t>(enemy.CharacterType);
    // Every bit of the type must be in the tag: type 2 passes a tag of 3 but not a tag of 1.
    if ((type & _data.TargetTag) != type) return;
    const bool heals = (type & _data.EffectTag) == type;
    // The hero takes at most one damaging hit per cool-down.
    if (enemy.CharacterType == HeroCharacterType::Player && !heals) {
        const float now = static_cast<float>(Time::time());
        // The time is stored on the target, so all bullets share one cool-down. A hit refused here
        // does not use up any of the pierce limit.
        if (now - enemy.LastBeHitedTime < GameConst().PLAYER_BE_HITTED_COOLDOWN) return;
        enemy.LastBeHitedTime = now;
    }
    // A bullet that has gone through as many targets as it may hits no more.
    if (_data.Weapon_Through != -1 && _damage_cnt >= _data.Weapon_Through + _weaponAddition.through) return;
    // Taken before the damage, so the end of the method can tell whether the character is still
    // there before firing the trigger.
    Ref<HeroCharacter> enemyRef(&enemy);
    // Damage or healing, the knock-back of monsters, the statistics and the hit sound.
    if (HeroHealth* health = enemy.Health()) {
        bool critical = false;
        float damage = ComputeDamage(enemy, critical);
        if (damage > 0) {
            if (heals) {
                // Healing goes to OnDamage as a negative amount. It is never reported as critical,
                // though a critical roll has already raised the amount.
                critical = false;
                damage = -damage;
            }
            if (enemy.CharacterType == HeroCharacterType::Monster) {
                HeroDataManager* data = HeroDataManager::Instance();
                const Monster* row = data ? data->GetMonsterConfig(enemy.RoleID) : nullptr;
                // Weight works against thrust: 300 plus 100 added against a weight of 250 leaves
                // 150. A monster without a row counts as weightless.
                const int64_t strength =
                    _data.Weapon_Thrust + _weaponAddition.thrust - (row ? row->Weight : 0);
                HeroCharacter* owner = _owner.Get();
                // Knock-back is reckoned from where the shooter stands now, or from the bullet's
                // start point once the shooter is gone.
                const Vec3 from = owner ? owner->transform().position() : Vec3(_startPos, 0);
                enemy.BeatBack(from, static_cast<int32_t>(strength));
            }
            // The absolute value makes healing count as a positive amount in the statistics.
            if (damageStatistics) damageStatistics(TruncateToInt(std::fabs(static_cast<double>(damage))));
            health->OnDamage(enemy, TruncateToInt(damage), critical, _weaponType);
        }
        PlaySound(critical ? _data.HitCrtSound : _data.HitSound);
        // A hit that dealt no damage counts toward the pierce limit too; a target without health
        // does not.
        _damage_cnt += 1;
    }
    // The on-hit buff.
    ApplyHitBuff(enemy);
    _lastEnemy = enemyRef;
    // Damaging hits fire the weapon's on-hit trigger.
    if (!heals && enemyRef) HitTrigger(enemy);
}

void Bullet::ApplyHitBuff(HeroCharacter& enemy) {
    // The Buff text: a decimal ID; an empty or unreadable one gives no buff.
    std::optional<int64_t> buffId = ParseInt64(_data.Buff);
    if (!buffId) return;
    HeroDataManager* data = HeroDataManager::Instance();
    const Buff* row = data ? data->GetBuffConfig(*buffId) : nullptr;
    if (!row) return;
    int32_t type = 0, amount = 0;
    if (!CharacterBuff::ParseBuffValue(row->Value, type, amount)) {
        RepeatedLog::Errorf("Buff {} has an unreadable Value \"{}\"; the hit applies no buff", row->ID,
                            row->Value);
        return;
    }
    int64_t value = amount;
    int64_t duration = row->Time;
    int64_t interval = row->Interval;
    // Upgrade entries of this weapon that strengthen this buff.
    const CharacterWeapon* weapon = _slot ? _slot->weapon.get() : nullptr;
    HeroCharacter* owner = _owner.Get();
    HeroWeaponStore* store = owner ? owner->weapons.Get() : nullptr;
    if (weapon) {
        auto add = [&](const WeaponAddition& a) {
            // Both the weapon and the buff must match. A buff value of 100 with two matching
            // additions of 20 and 30 becomes 150.
            if (a.weaponId != weapon->WeaponID() || a.buffId != row->ID) return;
            value += a.buffValue;
            duration += a.buffDuration;
            interval += a.buffInterval;
        };
        // Reading the store at the moment of the hit lets additions gained while the bullet was
        // flying count as well.
        if (store)
            for (const WeaponAddition& a : store->additions) add(a);
        else
            add(_weaponAddition);  // the shooter is gone: the additions it fired with
    }
    // For this type the value is a share of attack in ten-thousandths: attack 200 and value 1500
    // give 30, with any fraction dropped. The attack is the one saved at spawn, so later changes
    // to the shooter do not alter it.
    if (static_cast<BuffAttrbuteTypeEnum>(type) == BuffAttrbuteTypeEnum::Dot) value = _atk * value / 10000;
    CharacterBuff* buffs = enemy.buffs.Get();
    if (!buffs) return;
    buffs->UpdateBuff(*row, BuffSourceEnum::WEAPON, static_cast<BuffAttrbuteTypeEnum>(type),
                      TruncateToInt(value), TruncateToInt(duration), TruncateToInt(interval));
}

Transform* Bullet::FindTarget(HeroCharacter& enemy) {
    // With any other target tag there is no search, and BounceBullet then takes a random
    // direction.
    if (_data.TargetTag != 0 && _data.TargetTag != 2) return nullptr;
    HeroLevelManager* level = HeroLevelManager::Instance();
    Transform* enemies = level ? level->EnemiesRoot.Get() : nullptr;
    if (!enemies) return nullptr;
    // The hit character's Unique is passed along so that the search can leave it out; otherwise it
    // would be the nearest itself.
    return EnemyRoster::NearestOther(*enemies, enemy.transform().position().xy(), enemy.Unique);
}

}  // namespace cb
