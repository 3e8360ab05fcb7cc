#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "platform/app/Engine.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/CircleSync.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeCache.h"

namespace cb {

using physics_detail::Contact;
using physics_detail::FromB2;
using physics_detail::ToB2;

namespace {

struct PairKey {
    uint64_t a, b;  // a < b
    bool operator<(const PairKey& o) const { return a < o.a || (a == o.a && b < o.b); }
    bool operator==(const PairKey& o) const = default;
};

PairKey KeyOf(const Contact& c) {
    return {c.idA, c.idB};
}

// A candidate pair in the sorted list, with its key beside it: sorting and merging never have to
// reach into the records, which lie all over the pool.
struct Ordered {
    PairKey key;
    Contact* contact;
};

bool KeyLess(const Ordered& x, const Ordered& y) {
    return x.key < y.key;
}

enum class Kind { Enter, Stay, Exit };

struct Event {
    PairKey key;
    Ref<Collider2D> a, b;
    uint8_t heard = 3;  // Exit: the sides that heard Enter
};

std::vector<std::pair<const World*, PhysicsWorld*>>& Registry() {
    static std::vector<std::pair<const World*, PhysicsWorld*>> registry;
    return registry;
}

void Call(Component& c, Kind kind, Collider2D& other) {
    switch (kind) {
        case Kind::Enter:
            c.OnTriggerEnter2D(other);
            break;
        case Kind::Stay:
            c.OnTriggerStay2D(other);
            break;
        case Kind::Exit:
            c.OnTriggerExit2D(other);
            break;
    }
}

// Every component of `self`'s object hears the event, in component order. Components added by a
// callback wait for the next event.
// Components whose type does not override the message are passed over (they would do nothing).
// `removals` (null: not known) counts the shapes that have left the world, and both shapes are in
// it when the delivery starts. An object is destroyed only together with the shapes it has in the
// world, so while that count stands still the two objects do too; once it has grown, the two are
// looked up through their handles before every component.
void DeliverTo(Collider2D& self, Collider2D& other, Kind kind, const uint64_t* removals) {
    const uint8_t wanted = kind == Kind::Enter  ? kTriggerEnterMessage
                           : kind == Kind::Stay ? kTriggerStayMessage
                                                : kTriggerExitMessage;
    GameObject* go = &self.gameObject();
    // Most objects in a crowd have no component that listens: nothing to guard then.
    if (!(go->componentPasses() & wanted)) return;
    Ref<GameObject> object(go);
    Ref<Collider2D> otherRef(&other);
    Collider2D* o = &other;
    const uint64_t start = removals ? *removals : 0;
    const size_t count = go->components().size();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && (!removals || *removals != start)) {
            removals = nullptr;
            go = object.Get();
            o = otherRef.Get();
            if (!go || !o) return;
        }
        if (i >= go->components().size()) return;
        Component& c = *go->components()[i];
        if (c.updatePasses() & wanted) Call(c, kind, *o);
    }
}

}  // namespace

// The broad phase keeps each layer apart: a shape searches only the layers it meets, and a query
// only the layers in its mask.
struct PhysicsWorld::Impl {
    physics_detail::BroadPhase broad;
    // Candidate pairs: `order` keeps them sorted by key (dead records are dropped at the next
    // step), `pool` owns them all. A live pair is also in its two shapes' lists.
    std::deque<Contact> pool;
    std::vector<Contact*> spare;
    std::vector<Ordered> order;
    std::vector<Ordered> merged;  // room for the merge, kept between steps
    size_t sortedCount = 0;       // entries of `order` known to be in key order
    std::vector<Collider2D*> colliders;

    // A new pair, in both shapes' lists.
    Contact& NewContact(Collider2D& a, Collider2D& b) {  // a.id() < b.id()
        Contact* c;
        if (!spare.empty()) {
            c = spare.back();
            spare.pop_back();
            *c = Contact{};
        } else {
            c = &pool.emplace_back();
        }
        c->a = &a;
        c->b = &b;
        c->idA = a.id();
        c->idB = b.id();
        c->alive = true;
        c->slotA = static_cast<uint32_t>(a._contacts.size());
        a._contacts.push_back(c);
        c->slotB = static_cast<uint32_t>(b._contacts.size());
        b._contacts.push_back(c);
        order.push_back({{c->idA, c->idB}, c});
        return *c;
    }
    // Out of the two shapes' lists; the record stays in `order` until the next step.
    void Kill(Contact& c);
    // Out of one shape's list (each record knows its place in both).
    static void Unlink(Collider2D& shape, Contact* c);
    // Puts the pairs added since the last step into key order among themselves; the step merges
    // them with the rest as it walks the list.
    void SortNew() { std::sort(order.begin() + static_cast<ptrdiff_t>(sortedCount), order.end(), KeyLess); }
    // The shapes that look for new neighbours in a step, and the events of one step, kept to save
    // their allocations.
    std::vector<Collider2D*> searching;
    // By proxy: the number of the search that found the proxy's shape already paired with the
    // searching one.
    std::vector<uint32_t> paired;
    uint32_t search = 0;
    std::vector<Event> exits;
    std::vector<Contact*> enters, stays;
};

namespace {

// How much larger than its shape (in width and in height) a broad-phase box may be kept.
constexpr float kBoxSlack = 2.0f;
// How many of its steps a moving shape's broad-phase box reaches ahead, beyond the broad phase's
// own lead, and the most it is stretched by on each axis (four times this, plus the margin on both
// sides, stays within kBoxSlack).
constexpr float kBoxLead = 3.0f;
constexpr float kBoxLeadMax = 0.4f;

}  // namespace

void PhysicsWorld::Impl::Unlink(Collider2D& shape, Contact* c) {
    auto& list = shape._contacts;
    const uint32_t at = c->a == &shape ? c->slotA : c->slotB;
    // Not there when the shape's list has been taken away already (a shape leaving the world).
    if (at >= list.size() || list[at] != c) return;
    Contact* last = list.back();
    list[at] = last;
    list.pop_back();
    if (last != c) (last->a == &shape ? last->slotA : last->slotB) = at;
}

void PhysicsWorld::Impl::Kill(Contact& c) {
    if (!c.alive) return;
    c.alive = false;
    Unlink(*c.a, &c);
    Unlink(*c.b, &c);
}

PhysicsWorld::PhysicsWorld(Engine& engine)
    : _impl(std::make_unique<Impl>()), _world(&engine.world), _engine(&engine) {
    Init();
    if (_active) _hookId = engine.AddStageHook(FrameStage::Physics, [this] { Step(); });
}

PhysicsWorld::PhysicsWorld(World& world) : _impl(std::make_unique<Impl>()), _world(&world) {
    Init();
}

void PhysicsWorld::Init() {
    auto& reg = Registry();
    for (auto& [w, p] : reg) {
        if (w == _world) {
            Log::Error("A second physics world for the same scene world is ignored");
            return;
        }
    }
    reg.emplace_back(_world, this);
    _active = true;
    // Shapes that were enabled before this world existed join now.
    for (GameObject* root : _world->Roots())
        for (Collider2D* c : root->GetComponentsInChildren<Collider2D>())
            if (c->isActiveAndEnabled()) Add(*c);
}

PhysicsWorld::~PhysicsWorld() {
    if (_engine && _hookId) _engine->RemoveStageHook(_hookId);
    if (!_active) return;
    for (Collider2D* c : _impl->colliders) {
        c->_physics = nullptr;
        c->_proxy = -1;
        c->_contacts.clear();
    }
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [this](auto& e) { return e.second == this; }),
              reg.end());
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    for (auto& [w, p] : Registry())
        if (w == &world) return p;
    return nullptr;
}

void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& matrix) {
    if (matrix == _matrix) return;
    _matrix = matrix;
    ++_matrixSerial;
    // Pairs that were filtered out may meet now.
    for (Collider2D* c : _impl->colliders) c->_needsPairSearch = true;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    CollisionMatrix m = _matrix;
    m.Set(layerA, layerB, collide);
    SetCollisionMatrix(m);
}

bool PhysicsWorld::CanContact(const Collider2D& a, const Collider2D& b) const {
    if (&a == &b || &a.gameObject() == &b.gameObject()) return false;
    if (!a.isTrigger && !b.isTrigger) return false;
    if (!_matrix.Collides(a.layer(), b.layer())) return false;
    // Shapes in two separate object trees cannot share a body: no need to look for one.
    if (a.transform().root() != b.transform().root()) return true;
    Rigidbody2D* body = a.attachedRigidbody();
    return !body || body != b.attachedRigidbody();
}

bool PhysicsWorld::InWorld(const Collider2D& a, const Collider2D& b) const {
    return a._physics == this && b._physics == this;
}

bool PhysicsWorld::ShapesOverlap(const Collider2D& a, const Collider2D& b) {
    return physics_detail::CachesOverlap(*a._cache, *b._cache);
}

size_t PhysicsWorld::ColliderCount() const {
    return _impl->colliders.size();
}

size_t PhysicsWorld::ContactCount() const {
    size_t n = 0;
    for (const Ordered& o : _impl->order)
        if (o.contact->alive && o.contact->reported()) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Add(Collider2D& c) {
    if (!_active || c._physics == this) return;
    c._physics = this;
    c._worldIndex = _impl->colliders.size();
    _impl->colliders.push_back(&c);
    c._proxy = -1;
    c._filterLayer = -1;
    c._needsPairSearch = true;
}

void PhysicsWorld::Remove(Collider2D& c) {
    Detach(c, true);
}

void PhysicsWorld::Forget(Collider2D& c) {
    Detach(c, false);
}

void PhysicsWorld::Detach(Collider2D& c, bool deliver) {
    if (c._physics != this) return;
    // Out of the world first, so that callbacks below see it gone.
    auto& list = _impl->colliders;
    size_t index = c._worldIndex;
    if (index < list.size() && list[index] == &c) {
        list[index] = list.back();
        list[index]->_worldIndex = index;
        list.pop_back();
    }
    if (c._proxy >= 0) _impl->broad.DestroyProxy(c._proxy);
    c._proxy = -1;
    c._physics = nullptr;

    std::vector<Event> ended;
    std::vector<Contact*> mine;
    mine.swap(c._contacts);
    for (Contact* ct : mine) {
        if (deliver && ct->reported()) ended.push_back({KeyOf(*ct), ct->a, ct->b, ct->heard});
        _impl->Kill(*ct);
    }
    ++_removals;
    if (!deliver || ended.empty()) return;

    std::sort(ended.begin(), ended.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
    Ref<Collider2D> self(&c);
    // An object on its way out hears nothing more itself; the other side still hears the Exit.
    bool selfDying = c.gameObject().destroyRequested();
    for (Event& e : ended) {
        for (int side = 0; side < 2; ++side) {
            Collider2D* a = e.a.Get();
            Collider2D* b = e.b.Get();
            if (!a || !b) break;
            Collider2D* me = side == 0 ? a : b;
            Collider2D* other = side == 0 ? b : a;
            if (selfDying && me == self.Get()) continue;
            if (!(e.heard & (1u << side))) continue;  // it never heard the Enter
            DeliverTo(*me, *other, Kind::Exit, nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes and the broad phase

void PhysicsWorld::SyncCollider(Collider2D& c) {
    // A circle that only moved, or did not, is synced here without a call; the rest goes through
    // RefreshShape.
    if (!c._isCircle ||
        static_cast<const CircleCollider2D&>(c).RefreshMovedCircle(*c._cache, c.transform()) < 0)
        c.RefreshShape();
    const physics_detail::ShapeCache& cache = *c._cache;
    const int layer = c.layer();
    // The usual case, kept short: a shape in the broad phase whose layer and trigger flag are as
    // they were (then its proxy is on its layer: the layer was in range and the proxy went there).
    if (c._proxy >= 0 && cache.valid && layer == c._filterLayer && c.isTrigger == c._filterTrigger) {
        if (c._proxyVersion != cache.version) MoveInBroadPhase(c);
        return;
    }
    SyncMembership(c);
}

void PhysicsWorld::SyncMembership(Collider2D& c) {
    const physics_detail::ShapeCache& cache = *c._cache;
    int layer = c.layer();
    if (layer != c._filterLayer || c.isTrigger != c._filterTrigger) {
        c._filterLayer = layer;
        c._filterTrigger = c.isTrigger;
        c._needsPairSearch = true;
        ++c._boxStamp;
    }
    // A shape without area, or on a layer number outside 0–31, takes no part.
    bool takesPart = cache.valid && layer >= 0 && layer < Layers::kCount;
    if (c._proxy >= 0 && (!takesPart || c._proxyLayer != layer)) {
        _impl->broad.DestroyProxy(c._proxy);
        c._proxy = -1;
        ++c._boxStamp;
    }
    if (!takesPart) return;
    if (c._proxy < 0) {
        c._proxyLayer = layer;
        c._proxy = _impl->broad.CreateProxy(cache.aabb, layer, &c);
        c._proxyVersion = cache.version;
        c._proxyCenter = FromB2(cache.aabb.GetCenter());
        c._needsPairSearch = true;
        ++c._boxStamp;
        ++_stats.treeMoves;
        return;
    }
    if (c._proxyVersion != cache.version) MoveInBroadPhase(c);
}

void PhysicsWorld::MoveInBroadPhase(Collider2D& c) {
    const physics_detail::ShapeCache& cache = *c._cache;
    b2Vec2 center = cache.aabb.GetCenter();
    b2Vec2 displacement = center - b2Vec2(c._proxyCenter.x, c._proxyCenter.y);
    c._proxyCenter = FromB2(center);
    c._proxyVersion = cache.version;
    // The broad phase re-makes a box with a margin, stretched along the move. It would also re-make
    // a box that still holds the shape but trails far behind it, which for anything fast happens
    // every two or three steps; that box stays as long as it is not much larger than the shape.
    // (Wider margins of our own were tried: they cost more in candidate pairs than they save.)
    const b2AABB& held = _impl->broad.FatBox(c._proxy);
    if (held.Contains(cache.aabb)) {
        b2Vec2 slack = (held.upperBound - held.lowerBound) - (cache.aabb.upperBound - cache.aabb.lowerBound);
        if (slack.x <= kBoxSlack && slack.y <= kBoxSlack) return;
    }
    Reinsert(c, displacement);
}

void PhysicsWorld::Reinsert(Collider2D& c, b2Vec2 displacement) {
    // The broad phase stretches a re-made box four steps of the move ahead; a few steps more (within
    // what a kept box may be larger by) make a fast shape outrun its box a third as often, for a
    // few more candidate pairs that fail the box test cheaply.
    b2Vec2 ahead = kBoxLead * displacement;
    ahead.x = std::clamp(ahead.x, -kBoxLeadMax, kBoxLeadMax);
    ahead.y = std::clamp(ahead.y, -kBoxLeadMax, kBoxLeadMax);
    if (_impl->broad.MoveProxy(c._proxy, c._cache->aabb, ahead)) {
        c._needsPairSearch = true;
        ++c._boxStamp;
        ++_stats.treeMoves;
    }
}

void PhysicsWorld::SyncTransforms() {
    auto& list = _impl->colliders;
    // The shapes, their objects, transforms and caches lie all over the heap: each is asked for
    // a few shapes ahead, so that the walk does not wait on memory shape after shape.
    constexpr size_t kAheadShape = 16, kAheadParts = 8;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAheadShape < n) __builtin_prefetch(list[i + kAheadShape]);
        if (i + kAheadParts < n) {
            const Collider2D* ahead = list[i + kAheadParts];
            __builtin_prefetch(&ahead->transform());
            __builtin_prefetch(&ahead->gameObject());
            __builtin_prefetch(ahead->_cache.get());
        }
        SyncCollider(*list[i]);
    }
}

bool PhysicsWorld::ShapeBounds(b2AABB& box) const {
    // Asked for by rays only: worked out when asked rather than on every sync.
    bool have = false;
    for (const Collider2D* c : _impl->colliders) {
        if (c->_proxy < 0) continue;
        const b2AABB& a = c->_cache->aabb;
        if (!have) {
            box = a;
            have = true;
        } else {
            box.Combine(a);
        }
    }
    return have;
}

void PhysicsWorld::FindNewPairs() {
    auto& impl = *_impl;
    const physics_detail::BroadPhase& broad = impl.broad;
    // Search in id order, so that "the lower id finds it" holds whatever the list order.
    std::vector<Collider2D*>& searching = impl.searching;
    searching.clear();
    for (Collider2D* c : impl.colliders) {
        if (!c->_needsPairSearch) continue;
        if (c->_proxy < 0) {
            c->_needsPairSearch = false;
            continue;
        }
        searching.push_back(c);
    }
    std::sort(searching.begin(), searching.end(),
              [](Collider2D* x, Collider2D* y) { return x->id() < y->id(); });
    std::vector<uint32_t>& paired = impl.paired;
    paired.resize(broad.ProxyCapacity());
    for (Collider2D* self : searching) {
        if (++impl.search == 0) {  // the numbers went round: forget the old ones
            std::fill(paired.begin(), paired.end(), 0u);
            impl.search = 1;
        }
        const uint32_t search = impl.search;
        // The shapes it is already paired with are marked first.
        for (const Contact* known : self->_contacts) {
            const Collider2D* other = known->a == self ? known->b : known->a;
            if (other->_proxy >= 0) paired[static_cast<size_t>(other->_proxy)] = search;
        }
        const b2AABB box = broad.FatBox(self->_proxy);
        broad.Query(_matrix.MaskFor(self->_proxyLayer), box, [&](int32_t proxy) {
            if (paired[static_cast<size_t>(proxy)] == search) return;
            auto* other = static_cast<Collider2D*>(broad.UserData(proxy));
            if (other == self) return;
            // When both search, the one with the lower id (which searched first) found the pair.
            if (other->_needsPairSearch && other->id() < self->id()) return;
            if (!self->isTrigger && !other->isTrigger) return;
            if (!CanContact(*self, *other)) return;
            const bool selfFirst = self->id() < other->id();
            impl.NewContact(selfFirst ? *self : *other, selfFirst ? *other : *self);
            ++_stats.newPairs;
        });
    }
    for (Collider2D* c : searching) c->_needsPairSearch = false;
    impl.SortNew();
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Step() {
    if (!_active) return;
    if (_stepping) {
        Log::Warning("Physics step asked for from inside a contact callback; ignored");
        return;
    }
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{_stepping};
    _stepping = true;

    _stats = PhysicsStepStats{};
    SyncTransforms();
    FindNewPairs();

    auto& impl = *_impl;
    std::vector<Event>& exits = impl.exits;
    std::vector<Contact*>& enters = impl.enters;
    std::vector<Contact*>& stays = impl.stays;
    exits.clear();
    enters.clear();
    stays.clear();
    // The pairs in key order: the ones of the last step and the new ones, each sorted, merged on
    // the way (on equal keys the older record first); the pairs that stand go on to the next step.
    const std::vector<Ordered>& order = impl.order;
    std::vector<Ordered>& next = impl.merged;
    next.clear();
    next.reserve(order.size());
    const size_t olds = impl.sortedCount, all = order.size();
    size_t i = 0, j = olds;
    // The records and their shapes lie all over the heap: each is asked for a few pairs ahead.
    constexpr size_t kAheadPair = 12, kAheadShapes = 6;
    auto prefetch = [&](size_t at, size_t end) {
        if (at + kAheadPair < end) __builtin_prefetch(order[at + kAheadPair].contact);
        if (at + kAheadShapes < end) {
            const Contact* ahead = order[at + kAheadShapes].contact;
            __builtin_prefetch(&ahead->a->_boxStamp);
            __builtin_prefetch(&ahead->b->_boxStamp);
        }
    };
    while (i < olds || j < all) {
        const bool old = i < olds && (j == all || !KeyLess(order[j], order[i]));
        const Ordered entry = old ? order[i] : order[j];
        if (old) {
            prefetch(i, olds);
            ++i;
        } else {
            prefetch(j, all);
            ++j;
        }
        Contact& ct = *entry.contact;
        if (!ct.alive) {
            impl.spare.push_back(&ct);
            continue;
        }
        Collider2D* a = ct.a;
        Collider2D* b = ct.b;
        // A pair that stood at the last step still stands while neither broad-phase box, layer nor
        // trigger flag changed (every shape was synced above, nothing has run since).
        bool keep = ct.checked && ct.stampA == a->_boxStamp && ct.stampB == b->_boxStamp &&
                    ct.matrixSerial == _matrixSerial;
        if (!keep) {
            keep = a->_proxy >= 0 && b->_proxy >= 0 &&
                   b2TestOverlap(impl.broad.FatBox(a->_proxy), impl.broad.FatBox(b->_proxy)) &&
                   (a->isTrigger || b->isTrigger) && _matrix.Collides(a->layer(), b->layer());
            ct.checked = true;
            ct.stampA = a->_boxStamp;
            ct.stampB = b->_boxStamp;
            ct.matrixSerial = _matrixSerial;
        }
        if (!keep) {
            if (ct.reported()) exits.push_back({KeyOf(ct), a, b, ct.heard});
            impl.Kill(ct);
            impl.spare.push_back(&ct);
            continue;
        }
        next.push_back(entry);
        uint32_t va = a->_proxyVersion, vb = b->_proxyVersion;  // the shape versions, as synced
        if (!ct.tested || ct.versionA != va || ct.versionB != vb) {
            ct.touching = physics_detail::CachesOverlap(*a->_cache, *b->_cache);
            ct.tested = true;
            ct.versionA = va;
            ct.versionB = vb;
            ++_stats.overlapTests;
        }
        if (ct.touching) {
            (ct.reported() ? stays : enters).push_back(&ct);
        } else if (ct.reported()) {
            exits.push_back({KeyOf(ct), a, b, ct.heard});
            ct.heard = 0;
        }
    }
    impl.order.swap(next);
    const size_t kept = impl.order.size();
    impl.sortedCount = kept;
    _stats.colliders = impl.colliders.size();
    _stats.candidatePairs = kept;
    _stats.exits = exits.size();
    _stats.enters = enters.size();
    _stats.stays = stays.size();

    for (Event& e : exits) {
        Collider2D* a = e.a.Get();
        Collider2D* b = e.b.Get();
        if (!a || !b) continue;
        if (e.heard & 1u) DeliverTo(*a, *b, Kind::Exit, InWorld(*a, *b) ? &_removals : nullptr);
        a = e.a.Get();
        b = e.b.Get();
        if (a && b && (e.heard & 2u)) DeliverTo(*b, *a, Kind::Exit, InWorld(*a, *b) ? &_removals : nullptr);
    }
    // Enter and Stay go out only while the pair still stands: a callback that ends it (by
    // disabling or destroying a side) has already sent its Exit.
    // `heard` is what the pair must have heard so far for the next message to go out. Records
    // that end during the deliveries stay readable (marked dead) until the next step.
    auto live = [](Contact* ct, uint8_t heard) { return ct->alive && ct->touching && ct->heard == heard; };
    auto deliver = [&](std::vector<Contact*>& events, Kind kind) {
        const bool entering = kind == Kind::Enter;
        for (Contact* ct : events) {
            if (!live(ct, entering ? 0 : 3)) continue;
            if (entering) ct->heard = 1;
            uint64_t removals = _removals;
            DeliverTo(*ct->a, *ct->b, kind, &_removals);  // a live pair's shapes are in
            if (removals != _removals && !live(ct, entering ? 1 : 3)) continue;
            if (entering) ct->heard = 3;
            DeliverTo(*ct->b, *ct->a, kind, &_removals);
        }
    };
    deliver(enters, Kind::Enter);
    deliver(stays, Kind::Stay);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

template <typename Accept>
std::vector<Collider2D*> QueryBox(const physics_detail::BroadPhase& broad, uint32_t layerMask,
                                  const b2AABB& box, Accept&& accept) {
    std::vector<Collider2D*> found;
    broad.Query(layerMask, box, [&](int32_t proxy) {
        auto* c = static_cast<Collider2D*>(broad.UserData(proxy));
        if (accept(*c)) found.push_back(c);
    });
    std::sort(found.begin(), found.end(), [](Collider2D* x, Collider2D* y) { return x->id() < y->id(); });
    return found;
}

}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vec2 point, uint32_t layerMask) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return {};
    SyncTransforms();
    b2Vec2 p = ToB2(point);
    b2AABB box{p, p};
    return QueryBox(_impl->broad, layerMask, box,
                    [&](Collider2D& c) { return physics_detail::CacheContainsPoint(*c._cache, p); });
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, uint32_t layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask) {
    if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return {};
    SyncTransforms();
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    circle.m_radius = radius;
    b2AABB box{b2Vec2(center.x - radius, center.y - radius), b2Vec2(center.x + radius, center.y + radius)};
    return QueryBox(_impl->broad, layerMask, box,
                    [&](Collider2D& c) { return physics_detail::CacheOverlapsShape(*c._cache, circle); });
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    RaycastHit2D none;
    float len = direction.Magnitude();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !(len > 1e-6f) || !std::isfinite(len) ||
        !(distance >= 0))
        return none;
    Vec2 dir = direction / len;

    // A ray that starts inside a shape hits it where it starts.
    if (Collider2D* inside = OverlapPoint(origin, layerMask)) {  // also syncs
        RaycastHit2D hit;
        hit.collider = inside;
        hit.point = origin;
        hit.normal = -dir;
        return hit;
    }
    // An endless ray is cut where it leaves the box around every shape.
    b2AABB b;
    if (!ShapeBounds(b)) return none;
    float reach = 0;
    for (b2Vec2 corner : {b.lowerBound, b.upperBound, b2Vec2(b.lowerBound.x, b.upperBound.y),
                          b2Vec2(b.upperBound.x, b.lowerBound.y)})
        reach = std::max(reach, (FromB2(corner) - origin).Magnitude());
    float length = std::min(distance, reach + 1.0f);
    if (!(length > 1e-5f)) return none;

    b2RayCastInput input;
    input.p1 = ToB2(origin);
    input.p2 = ToB2(origin + dir * length);
    input.maxFraction = 1;

    // Every shape whose box meets the segment's box is tested against the whole segment: the
    // nearest crossing wins, the lower id on a tie.
    const b2AABB box{b2Min(input.p1, input.p2), b2Max(input.p1, input.p2)};
    struct {
        Collider2D* best = nullptr;
        b2RayCastOutput bestOut{};
    } r;
    const physics_detail::BroadPhase& broad = _impl->broad;
    broad.Query(layerMask, box, [&](int32_t proxy) {
        auto* c = static_cast<Collider2D*>(broad.UserData(proxy));
        b2RayCastOutput out;
        if (!physics_detail::CacheRayCast(*c->_cache, input, out)) return;
        if (!r.best || out.fraction < r.bestOut.fraction ||
            (out.fraction == r.bestOut.fraction && c->id() < r.best->id())) {
            r.best = c;
            r.bestOut = out;
        }
    });
    if (!r.best) return none;
    RaycastHit2D hit;
    hit.collider = r.best;
    hit.fraction = r.bestOut.fraction;
    hit.distance = length * r.bestOut.fraction;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromB2(r.bestOut.normal);
    hit.fraction = std::isfinite(distance) ? hit.distance / distance : 0.0f;
    return hit;
}

}  // namespace cb
