/*
 * Owns the game objects and takes their components through Awake, OnEnable, Start, the frame
 * passes and destruction. UpdateLiveState decides whether a component is live; Join and Leave keep
 * the pass lists in step, with null gaps that Compact closes once no pass is running.
 * RunFixedUpdate and RunUpdate deliver waiting Starts before walking their list. Destroy puts
 * requests in a queue, ProcessDestroys carries them out, and DestroyNow takes a subtree apart in
 * stages. Callbacks can change the world at nearly every step, hence the Refs, the loops by index
 * and the flags set ahead of calls.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>

#include "platform/log/Log.h"
#include "platform/routine/RoutineScheduler.h"

namespace cb {

namespace {
uint64_t NextWorldSerial() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}
}  // namespace

World::World() : _serial(NextWorldSerial()) {}

World::~World() {
    // Done in the destructor's body, while the members that the callbacks may reach still exist.
    DestroyAll();
}

GameObject* World::NewObject(std::string name, Transform* parent, bool building) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* go = owned.get();
    // Set before the active state is settled below, because UpdateLiveState holds callbacks back
    // while an object is being built.
    go->_building = building;
    go->_worldIndex = _objects.size();
    _objects.push_back(std::move(owned));
    if (parent) {
        // false keeps the local values, so the new object sits at its parent's origin.
        go->_transform->SetParent(parent, false);  // also settles activeInHierarchy
    } else {
        go->RefreshActive();
    }
    return go;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject* World::CreateBuildingObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

// Lends out a pair of buffers for one tree walk. A walk started inside another's callbacks takes
// the next pair, so leases must end in reverse order. The outer lease holds a reference while a
// nested one may append, so `_treeWalks` must be a container that does not move its elements when
// it grows.
World::TreeWalkLease::TreeWalkLease(World& world)
    : _world(world),
      _walk(world._treeWalksInUse < world._treeWalks.size() ? world._treeWalks[world._treeWalksInUse]
                                                            : world._treeWalks.emplace_back()) {
    ++_world._treeWalksInUse;
}

World::TreeWalkLease::~TreeWalkLease() {
    // Clearing keeps the capacity, so later walks seldom allocate.
    _walk.stack.clear();
    _walk.tree.clear();
    --_world._treeWalksInUse;
}

std::vector<Ref<GameObject>>& World::TreeWalkLease::Collect(GameObject& root) {
    std::vector<Transform*>& stack = _walk.stack;
    std::vector<Ref<GameObject>>& tree = _walk.tree;
    stack.clear();
    tree.clear();
    stack.push_back(&root.transform());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        tree.emplace_back(&t->gameObject());
        auto& ch = t->children();
        // Pushed in reverse so that the first child is popped first. A root with children A and B,
        // where A has a child A1, is listed as root, A, A1, B.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return tree;
}

void World::FinishBuilding(GameObject* root) {
    // Clear the flag on the whole tree first so that callbacks see a finished tree, then deliver
    // Awake to every component before any OnEnable, in tree order.
    TreeWalkLease walk(*this);
    std::vector<Ref<GameObject>>& refs = walk.Collect(*root);
    for (auto& r : refs) r.Get()->_building = false;
    for (auto& r : refs) {
        GameObject* go = r.Get();
        // An Awake earlier in the walk may have destroyed or deactivated this object.
        if (!go || !go->_activeInHierarchy) continue;
        // By index, with the size read again each round, because Awake may add components and move
        // the vector's storage.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (!c->_awoken && !c->_destroyRequested && go->_activeInHierarchy) {
                c->_awoken = true;
                c->Awake();
            }
        }
    }
    for (auto& r : refs) {
        GameObject* go = r.Get();
        if (!go) continue;
        // Also wakes components that the walk above passed over, such as those of an object
        // activated since.
        for (size_t i = 0; i < go->_components.size(); ++i) UpdateLiveState(go->_components[i].get());
    }
}

// Brings a component into line with its object's active state and its own enabled flag. Calling it
// again with nothing changed does nothing, so it can follow any change of either.
void World::UpdateLiveState(Component* c) {
    GameObject& go = *c->_gameObject;
    if (go._building) return;
    if (go._activeInHierarchy && !c->_awoken && !c->_destroyRequested) {
        c->_awoken = true;
        c->Awake();
    }
    // Read after Awake, which may have disabled the component or deactivated its object.
    bool shouldLive = go._activeInHierarchy && c->_enabled && c->_awoken && !go._building;
    if (shouldLive && !c->_live) {
        // Joins before OnEnable, so a nested call from inside the callback finds the component
        // live and does not enable it twice. Leave comes before OnDisable for the same reason.
        Join(c);
        // A component switched off and on again before its Start is still in the queue and is not
        // added twice.
        if (!c->_started && !c->_startQueued) {
            c->_startQueued = true;
            _startQueue.emplace_back(c);
        }
        c->OnEnable();
    } else if (!shouldLive && c->_live) {
        Leave(c);
        c->OnDisable();
    }
}

// Bits 0, 1 and 2 of `_passes` stand for FixedUpdate, Update and LateUpdate: a value of 6 joins
// the last two lists. The bits must not change while the component is live, since Leave uses them
// to find its slots.
void World::Join(Component* c) {
    c->_live = true;
    ++_liveCount;
    for (int p = 0; p < 3; ++p) {
        if (!(c->_passes & (1u << p))) continue;
        c->_passIndex[p] = _passLists[p].size();
        _passLists[p].push_back(c);
    }
}

void World::Leave(Component* c) {
    c->_live = false;
    --_liveCount;
    for (int p = 0; p < 3; ++p) {
        if (!(c->_passes & (1u << p))) continue;
        // Nulled rather than erased: a running pass walks this list by index, and the other
        // components' `_passIndex` values must stay right.
        _passLists[p][c->_passIndex[p]] = nullptr;
        ++_passGaps[p];
    }
}

// Stops the routines of the object's components. UpdateLiveState does not do this, so disabling a
// single component does not by itself end its routines.
void World::ObjectDeactivated(GameObject& go) {
    if (!_scheduler) return;
    for (auto& c : go._components)
        if (!c->_routines.empty()) _scheduler->StopAll(c.get());
}

void World::RunStarts() {
    // A Start may make more components live; they are appended to the queue and started in this
    // same call.
    for (size_t i = 0; i < _startQueue.size(); ++i) {
        Component* c = _startQueue[i].Get();
        if (!c) continue;
        c->_startQueued = false;
        // One that is not live leaves the queue unstarted. Its `_startQueued` is already cleared,
        // so going live again queues it anew.
        if (c->_started || !c->_live) continue;
        c->_started = true;
        c->Start();
    }
    _startQueue.clear();
}

void World::Compact() {
    if (_iterating) return;
    for (int p = 0; p < 3; ++p) {
        auto& list = _passLists[p];
        // Gaps cost a skipped slot per pass; closing up costs a walk of the whole list.
        if (_passGaps[p] == 0 || _passGaps[p] * 4 < list.size()) continue;
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            Component* c = list[r];
            if (!c) continue;
            // Leave finds the slot through this index, so it has to follow the component.
            // Survivors keep their order.
            c->_passIndex[p] = w;
            list[w++] = c;
        }
        list.resize(w);
        _passGaps[p] = 0;
    }
}

// Calls one method on the started components of a list. The list cannot be compacted meanwhile,
// even by a pass nested in a callback, because `_iterating` counts the passes under way.
void World::RunPass(int pass, void (Component::*method)()) {
    ++_iterating;
    auto& list = _passLists[pass];
    // The length is fixed at the start: components that join during the pass wait for the next
    // one.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c && c->_started) (c->*method)();
    }
    --_iterating;
    Compact();
}

void World::RunFixedUpdate() {
    RunStarts();
    RunPass(0, &Component::FixedUpdate);
}

void World::RunUpdate() {
    RunStarts();
    RunPass(1, &Component::Update);
}

// Components that have not started yet wait for the next FixedUpdate or Update pass.
void World::RunLateUpdate() {
    RunPass(2, &Component::LateUpdate);
}

size_t World::LiveComponentCount() const {
    return _liveCount;
}

void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    double now = _gameTime ? *_gameTime : 0;
    if (delaySeconds > 0) {
        AddDelayed({object, nullptr, now + delaySeconds});
    } else {
        // The object stays until ProcessDestroys but is marked now, so Find passes over it as a
        // root and it gets no first Awake. A delayed request leaves it unmarked until it is
        // carried out.
        object->_destroyRequested = true;
        _dueNow.push_back({object, nullptr, now});
    }
}

void World::Destroy(Component* component, float delaySeconds) {
    if (!component) return;
    double now = _gameTime ? *_gameTime : 0;
    if (delaySeconds > 0) {
        AddDelayed({nullptr, component, now + delaySeconds});
    } else {
        component->_destroyRequested = true;
        _dueNow.push_back({nullptr, component, now});
    }
}

void World::AddDelayed(Pending pending) {
    // `order` records when the request was made, since the list itself is sorted by due time.
    pending.order = _nextDelayOrder++;
    // After every one due at the same time or sooner: a crowd's destroys mostly come with one
    // delay, so this is mostly the end.
    auto at = std::upper_bound(_delayed.begin() + static_cast<std::ptrdiff_t>(_delayedHead), _delayed.end(),
                               pending.due, [](double due, const Pending& p) { return due < p.due; });
    _delayed.insert(at, pending);
}

void World::ProcessDestroys(double gameTime) {
    // The due ones are at the front; they move over in the order they were asked for (a crowd
    // keeps thousands waiting, and walking them all every frame cost more than the destroys).
    size_t end = _delayedHead;
    while (end < _delayed.size() && _delayed[end].due <= gameTime) ++end;
    if (end != _delayedHead) {
        const auto first = static_cast<std::ptrdiff_t>(_dueNow.size());
        _dueNow.insert(_dueNow.end(), _delayed.begin() + static_cast<std::ptrdiff_t>(_delayedHead),
                       _delayed.begin() + static_cast<std::ptrdiff_t>(end));
        // Sorts just the part that was moved over, by request order. If the first request was due
        // at 2.0 and the second at 1.5, a call at 2.0 carries out the first one first. Requests
        // already in `_dueNow` stay ahead of both.
        std::sort(_dueNow.begin() + first, _dueNow.end(),
                  [](const Pending& a, const Pending& b) { return a.order < b.order; });
        _delayedHead = end;
        if (_delayedHead == _delayed.size()) {
            _delayed.clear();
            _delayedHead = 0;
        } else if (_delayedHead * 2 > _delayed.size()) {
            _delayed.erase(_delayed.begin(), _delayed.begin() + static_cast<std::ptrdiff_t>(_delayedHead));
            _delayedHead = 0;
        }
    }
    // Callbacks may ask for more destroys; those are carried out in this same pass. The batch list
    // is kept from frame to frame (a pass begun inside a callback uses one of its own).
    std::vector<Pending> nested;
    // The outer pass is still walking `_destroyBatch`, so a nested one must not clear it.
    std::vector<Pending>& batch = _destroying ? nested : _destroyBatch;
    struct Mark {
        bool& flag;
        // Reads the flag before the constructor sets it, so a nested pass leaves it set for the
        // outer one.
        const bool outer = !flag;
        explicit Mark(bool& f) : flag(f) { flag = true; }
        ~Mark() {
            if (outer) flag = false;
        }
    } mark(_destroying);
    // Each round takes the whole queue and leaves an empty one for the callbacks to fill. After 64
    // rounds the remainder waits for the next call, so callbacks that keep asking cannot hang the
    // frame.
    for (size_t guard = 0; !_dueNow.empty() && guard < 64; ++guard) {
        batch.clear();
        batch.swap(_dueNow);
        for (auto& p : batch) {
            // A target destroyed since it was queued reads as empty, so asking twice does no harm.
            if (GameObject* go = p.object.Get())
                DestroyNow(go);
            else if (Component* c = p.component.Get())
                DestroyComponentNow(c);
        }
    }
    batch.clear();
}

void World::DestroyImmediate(GameObject* object) {
    if (object) DestroyNow(object);
}

void World::DestroyComponentNow(Component* c) {
    c->_destroyRequested = true;
    if (c->_live) {
        Leave(c);
        c->OnDisable();
    }
    if (_scheduler && !c->_routines.empty()) _scheduler->StopAll(c);
    // A component that never had its Awake gets no OnDestroy.
    if (c->_awoken) c->OnDestroy();
    GameObject& go = *c->_gameObject;
    // Looked up only now, because the callbacks above may have added or removed components.
    // Erasing it deletes the component, so `c` must not be used afterwards.
    auto it =
        std::find_if(go._components.begin(), go._components.end(), [c](auto& p) { return p.get() == c; });
    if (it != go._components.end()) go._components.erase(it);
}

void World::DestroyNow(GameObject* object) {
    // Whole subtree, parents before children.
    TreeWalkLease walk(*this);
    std::vector<Ref<GameObject>>& tree = walk.Collect(*object);
    // The first round disables the whole tree and the second delivers OnDestroy; memory is freed
    // after both, so a callback can still reach the rest of the tree.
    for (auto& r : tree) {
        GameObject* go = r.Get();
        if (!go) continue;
        go->_destroyRequested = true;
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            c->_destroyRequested = true;
            if (c->_live) {
                Leave(c);
                c->OnDisable();
            }
            if (_scheduler && !c->_routines.empty()) _scheduler->StopAll(c);
        }
    }
    for (auto& r : tree) {
        GameObject* go = r.Get();
        if (!go) continue;
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_awoken) {
                c->_awoken = false;  // OnDestroy once
                c->OnDestroy();
            }
        }
    }
    // Unhooks the subtree from its surviving parent directly. SetParent would work out a new
    // placement and report a hierarchy change for an object about to go.
    if (GameObject* root = tree.front().Get()) {
        if (Transform* p = root->_transform->parent()) {
            auto& s = p->_children;
            s.erase(std::find(s.begin(), s.end(), root->_transform));
            ++p->_childrenVersion;
            root->_transform->_parent = nullptr;
        }
    }
    // Backwards, so children are freed before their parents and Free seldom finds any still
    // attached.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (GameObject* go = it->Get()) Free(go);
    // The live list keeps the gaps until the next update pass compacts it once.
}

void World::Free(GameObject* go) {
    // Children still attached (created during OnDestroy, say) are freed with it.
    while (!go->_transform->children().empty()) {
        Transform* child = go->_transform->children().back();
        DestroyNow(&child->gameObject());
    }
    if (Transform* p = go->_transform->parent()) {
        auto& s = p->_children;
        s.erase(std::find(s.begin(), s.end(), go->_transform));
        ++p->_childrenVersion;
        go->_transform->_parent = nullptr;
    }
    size_t index = go->_worldIndex;
    std::unique_ptr<GameObject> owned = std::move(_objects[index]);
    // Fills the hole with the last object: freeing index 2 of 5 moves the one at 4 into it. This
    // keeps removal cheap but loses creation order, which Roots restores by sorting.
    if (index + 1 != _objects.size()) {
        _objects[index] = std::move(_objects.back());
        _objects[index]->_worldIndex = index;
    }
    _objects.pop_back();
    // Deleted last, when the table no longer lists the object and the indexes are right again.
    owned.reset();
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* t = &object->transform();
    if (t->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects; keeping its root instead");
        t = t->root();
    }
    // The mark goes on the root because DestroyScene tests roots alone; the whole tree below it is
    // kept.
    t->gameObject()._persistent = true;
}

void World::DestroyScene() {
    for (GameObject* root : Roots())
        if (!root->_persistent) DestroyNow(root);
    _delayed.erase(_delayed.begin(), _delayed.begin() + static_cast<std::ptrdiff_t>(_delayedHead));
    _delayedHead = 0;
    // Requests for surviving objects stay, and remove_if keeps their order, so the list remains
    // sorted by due time.
    _delayed.erase(
        std::remove_if(_delayed.begin(), _delayed.end(),
                       [](const Pending& p) { return p.object.IsEmpty() && p.component.IsEmpty(); }),
        _delayed.end());
}

void World::DestroyAll() {
    // Repeats because an OnDestroy may create new objects.
    while (!_objects.empty()) {
        std::vector<GameObject*> roots = Roots();
        if (roots.empty()) break;
        for (GameObject* root : roots) DestroyNow(root);
    }
    _delayed.clear();
    _delayedHead = 0;
    _dueNow.clear();
    _startQueue.clear();
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (!o->_transform->parent()) roots.push_back(o.get());
    // Creation order, so that scene listings and searches are stable.
    std::sort(roots.begin(), roots.end(),
              [](GameObject* a, GameObject* b) { return a->InstanceId() < b->InstanceId(); });
    return roots;
}

GameObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : Roots()) {
        // Only the root is tested for being active and not marked for destruction; a descendant is
        // returned whatever its state.
        if (!root->activeInHierarchy() || root->name != rootName || root->_destroyRequested) continue;
        if (slash == std::string_view::npos) return root;
        // If the rest of the path is not under this root, the search goes on to the next root of
        // the same name.
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace cb
