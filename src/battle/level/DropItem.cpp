/*
 * Moves a dropped reward through its life. Init places it; touching the hero's pick-up trigger
 * starts a hop and a flight to the hero, and touching the hero's body applies the reward through
 * OnPickUp. Collected starts the other path, a flight in screen space to the store point, where
 * gold is booked. Update picks the flight from _isPicking and _isCollecting, the first taking
 * precedence, and both paths hand the item back through the level manager's RecoveryDropItem.
 */
#include "battle/level/DropItem.h"

#include <string>

#include "app/Const.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "record/LevelRecord.h"

namespace cb {

namespace {

// Half a second into its phase a hop frame covers at most 0.4 units and a flight frame at most
// 0.75.
constexpr float kHopSpeedGrowth = 0.8f;     // hop-away distance per frame = time in phase × this
constexpr float kFlightSpeedGrowth = 1.5f;  // flight distance per frame = time in phase × this
constexpr float kArrived = 0.0001f;
constexpr float kStoreReached = 2.0f;  // screen points

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float len = d.Magnitude();
    // Answering `to` itself prevents overshooting, and the zero test keeps the division below from
    // a zero length.
    if (len <= maxStep || len == 0) return to;
    return from + d * (maxStep / len);
}

Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep) {
    Vec2 d = to - from;
    float len = d.Magnitude();
    if (len <= maxStep || len == 0) return to;
    return from + d * (maxStep / len);
}

void PlaySound(World& world, const std::string& name) {
    if (auto& play = CharacterLinks::Of(world).presentation.PlaySound) play(name);
}

}  // namespace

HeroCharacter* DropItem::Hero() const {
    if (HeroLevelManager* level = HeroLevelManager::Instance())
        if (HeroCharacter* hero = level->_character.Get()) return hero;
    return HeroCharacter::Hero();
}

void DropItem::Init(Vec3 pos) {
    // Pooled items come back with the flags and time of their last flight, so these are reset
    // before the item is shown.
    bForward = false;
    _isPicking = false;
    _isCollecting = false;
    totalTime = 0;
    transform().SetPosition(pos);
    gameObject().SetActive(true);
    Ref<HeroCharacter> hero(Hero());
    // The Ref lets a pick-up after the hero has gone do nothing.
    OnPickUp = [hero](const BattleReward& data) {
        if (HeroCharacter* h = hero.Get()) h->PickUp(data);
    };
}

void DropItem::Collected(Transform* t) {
    if (_data.Type == static_cast<int64_t>(DropItemType::RESTORE)) return;
    // A first aim only: AimAtStore replaces it when the level manager supplies a point, and leaves
    // it alone otherwise.
    endPos = t ? t->position() : Vec3{};
    AimAtStore();
    _isCollecting = true;
}

void DropItem::AimAtStore() {
    // The button's drawn place, asked anew each frame: the screen may lay it out or move it later.
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!level || !level->CollectTargetPoint) return;
    if (const std::optional<Vec3> world = level->CollectTargetPoint())
        endPos = level->WorldToScreenPoint(*world);
}

int64_t DropItem::GoldCount() const {
    return _data.Type == static_cast<int64_t>(DropItemType::GOLD) ? _data.Parameter : 0;
}

void DropItem::OnTriggerEnter2D(Collider2D& other) {
    HeroCharacter* hero = Hero();
    if (!hero) return;
    Transform* parent = other.transform().parent();
    // Only colliders on direct children of the hero count; those of monsters or deeper nodes are
    // ignored.
    if (!parent || &parent->gameObject() != &hero->gameObject()) return;
    const bool isPickUpRange = other.gameObject().GetComponent<PickUpCheck>() != nullptr ||
                               other.gameObject().name == "PickUpTrigger";
    if (!isPickUpRange) {
        // The hero's body: the item is applied.
        if (_isCollecting) return;
        _isPicking = false;
        // OnPickUp runs the hero's code, which might destroy this item, so the Ref is tested
        // before the item is touched again.
        Ref<DropItem> self(this);
        if (OnPickUp) OnPickUp(_data);
        if (!self) return;
        if (HeroLevelManager* level = HeroLevelManager::Instance())
            level->RecoveryDropItem(*this);
        else
            gameObject().SetActive(false);
        return;
    }
    if (_isCollecting || _isPicking) return;
    totalTime = 0;
    bForward = false;
    _isPicking = true;
    const Vec3 pos = transform().position();
    const Vec3 trigger = other.transform().position();
    // The item's position mirrored away from the trigger: an item at x 3 with the trigger at x 1
    // hops to x 5, doubling its distance.
    _target = {pos.x + (pos.x - trigger.x), pos.y + (pos.y - trigger.y), pos.z};
}

void DropItem::Update() {
    const float dt = Time::deltaTime();
    if (_isPicking)
        FlyToHero(dt);
    else if (_isCollecting)
        FlyToStore(dt);
}

void DropItem::FlyToHero(float dt) {
    totalTime += dt;
    Vec3 pos = transform().position();
    if (!bForward) {
        pos = MoveTowards(pos, _target, totalTime * kHopSpeedGrowth);
        transform().SetPosition(pos);
        if ((pos - _target).Magnitude() < kArrived) {
            bForward = true;
            // The flight speeds up from zero again instead of carrying on at the hop's pace.
            totalTime = 0;
        }
        return;
    }
    HeroCharacter* hero = Hero();
    if (!hero) return;
    Transform* trigger = hero->transform().Find("PickUpTrigger");
    // Read anew each frame, so the item chases a moving hero. The flight has no arrival test of
    // its own; contact with the hero's body in OnTriggerEnter2D ends it.
    const Vec3 goal = trigger ? trigger->position() : hero->transform().position();
    transform().SetPosition(MoveTowards(pos, goal, totalTime * kFlightSpeedGrowth));
}

void DropItem::FlyToStore(float dt) {
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (!level) return;
    AimAtStore();
    const Vec3 world = transform().position();
    const Vec3 p = level->WorldToScreenPoint(world);
    const Vec2 next = MoveTowards(p.xy(), endPos.xy(), GameConst().COLLECT_DROP_ITEM_SPEED * dt);
    // The z kept from WorldToScreenPoint goes back in, so the item stays at its depth.
    transform().SetPosition(level->ScreenToWorldPoint(Vec3(next, p.z)));
    // Measures from the position before this frame's step, so arrival is noticed on the frame
    // after the item comes within range.
    if (Vec2::Distance(p.xy(), endPos.xy()) > kStoreReached) return;

    _isCollecting = false;
    // Copied first, because after RecoveryDropItem the item belongs to the pool.
    const BattleReward data = _data;
    level->RecoveryDropItem(*this);
    if (data.Type == static_cast<int64_t>(DropItemType::GOLD)) {
        if (LevelRecord* r = HeroLevelManager::CurrentLevelRecord()) r->AddGoldStore(data.Parameter);
        PlaySound(gameObject().world(), "SE_Battle_Pick up Crystal");
        HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGoldStore);
    }
}

void DropItem::Register() {
    ComponentRegistry::Instance().Register<DropItem>("DropItem");
}

}  // namespace cb
