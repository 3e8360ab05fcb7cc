// Owns every scene object of the run and drives their lifecycle: creation, activation, the
// per-frame update passes and destruction at the end of the frame (or after a delay).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class RoutineScheduler;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A new active object (under `parent` when given). Components added to it get Awake and
    // OnEnable at once.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a tree whose lifecycle waits: objects made with CreateBuildingObject get no callbacks
    // until FinishBuilding(root) delivers Awake and OnEnable to the whole tree.
    GameObject* CreateBuildingObject(std::string name, Transform* parent = nullptr);
    void FinishBuilding(GameObject* root);

    // Destroys at the end of the current frame, or once `delaySeconds` of game time have passed.
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    // Destroys now; for scene swaps, shutdown and tests.
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    // Destroys every root that is not persistent (a scene change).
    void DestroyScene();
    void DestroyAll();

    // The first active root with that name, or the path "Root/Child/..." below it.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> Roots() const;
    size_t ObjectCount() const { return _objects.size(); }
    size_t LiveComponentCount() const;

    // Frame passes, in the order the frame loop calls them.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Carries out destroys that are due at `gameTime`.
    void ProcessDestroys(double gameTime);

    void SetScheduler(RoutineScheduler* scheduler) { _scheduler = scheduler; }
    RoutineScheduler* scheduler() const { return _scheduler; }
    void SetGameTimeSource(const double* gameTime) { _gameTime = gameTime; }

    // State that code above the engine keeps per world, one object per type T (default-constructible):
    // made on first use, destroyed with the world after its objects. Two worlds never share one.
    // Read on hot paths (every character, every frame): the last world asked for a T on this
    // thread is remembered by its serial, which no other world ever takes.
    template <typename T>
    T& Context() {
        struct Last {
            uint64_t serial = 0;
            T* context = nullptr;
        };
        static thread_local Last last;
        if (last.serial == _serial) return *last.context;
        const void* key = &kContextKey<T>;
        for (auto& [k, value] : _contexts) {
            if (k == key) {
                last = {_serial, static_cast<T*>(value.get())};
                return *last.context;
            }
        }
        std::shared_ptr<T> made = std::make_shared<T>();
        T& ref = *made;
        _contexts.emplace_back(key, std::move(made));
        last = {_serial, &ref};
        return ref;
    }

private:
    template <typename T>
    static constexpr char kContextKey = 0;
    friend class GameObject;
    friend class Component;

    GameObject* NewObject(std::string name, Transform* parent, bool building);
    void UpdateLiveState(Component* c);
    void ObjectDeactivated(GameObject& go);
    void RunStarts();
    void RunPass(int pass, void (Component::*method)());
    void Join(Component* c);
    void Leave(Component* c);
    void Compact();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void Free(GameObject* object);

    // The lists a tree walk (building, destroying) fills, kept from walk to walk so that making and
    // destroying a bullet a frame costs no allocation; a walk begun inside another (a callback that
    // builds or destroys) takes the next set. A deque: taking one never moves those in use.
    struct TreeWalk {
        std::vector<Transform*> stack;
        std::vector<Ref<GameObject>> tree;
    };
    class TreeWalkLease {
    public:
        explicit TreeWalkLease(World& world);
        ~TreeWalkLease();
        TreeWalkLease(const TreeWalkLease&) = delete;
        TreeWalkLease& operator=(const TreeWalkLease&) = delete;
        // The subtree of `root`, parents before children, in child order.
        std::vector<Ref<GameObject>>& Collect(GameObject& root);

    private:
        World& _world;
        TreeWalk& _walk;
    };

    const uint64_t _serial;  // unique to this world for the whole run (never 0)
    // Declared first: destroyed after the objects, whose OnDestroy may still read a context.
    std::vector<std::pair<const void*, std::shared_ptr<void>>> _contexts;
    std::vector<std::unique_ptr<GameObject>> _objects;
    size_t _liveCount = 0;
    // Per frame pass (FixedUpdate, Update, LateUpdate): the live components that override it, in
    // the order they went live, with gaps (nulls) where some left. A list is closed up once its
    // gaps are a good share of it, so a crowd that loses a few members a frame is not copied
    // every frame; closing up keeps the order.
    std::vector<Component*> _passLists[3];
    size_t _passGaps[3] = {0, 0, 0};
    int _iterating = 0;
    std::vector<Ref<Component>> _startQueue;
    struct Pending {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
        uint64_t order = 0;  // when it was asked for, among the delayed ones
    };
    // Destroys asked for with a delay, from _delayedHead on, by when they are due (those due at the
    // same time in the order asked for); the ones before _delayedHead are carried out already. A
    // frame takes the due ones from the front instead of walking every one still waiting.
    void AddDelayed(Pending pending);
    std::vector<Pending> _delayed;
    size_t _delayedHead = 0;
    uint64_t _nextDelayOrder = 0;
    std::vector<Pending> _dueNow;
    std::vector<Pending> _destroyBatch;  // the one being carried out (kept for its room)
    bool _destroying = false;
    RoutineScheduler* _scheduler = nullptr;
    const double* _gameTime = nullptr;
    std::deque<TreeWalk> _treeWalks;
    size_t _treeWalksInUse = 0;
};

}  // namespace cb
