/*
 * Ties the clock, world, routines and scenes together and advances them one frame at a time. The
 * newest engine makes itself current and binds its clock to Time, remembering the engine before it
 * so that the destructor can put that one back. The free functions at the end forward to the
 * current engine and do nothing, or return null, when there is none.
 */
#include "platform/app/Engine.h"

#include <algorithm>

namespace cb {

Engine::Engine() {
    world.SetScheduler(&routines);
    world.SetGameTimeSource(clock.timePointer());
    _previous = s_current;
    s_current = this;
    Time::Bind(&clock);
}

Engine::~Engine() {
    // Objects first (their OnDestroy may still look at the clock), then routines.
    world.DestroyAll();
    routines.Clear();
    if (s_current == this) s_current = _previous;
    if (Time::Bound() == &clock) Time::Bind(_previous ? &_previous->clock : nullptr);
}

void Engine::Frame(double unscaledDelta) {
    clock.BeginFrame(unscaledDelta);
    RunHooks(FrameStage::Input);
    // When no game time passes, fixed updates and physics hooks are skipped, while Update,
    // LateUpdate and rendering still run.
    if (clock.deltaTime() > 0) {
        world.RunFixedUpdate();
        RunHooks(FrameStage::Physics);
    }
    world.RunUpdate();
    routines.ResumeFrameWaiters();
    world.RunLateUpdate();
    RunHooks(FrameStage::Render);
    routines.ResumeEndOfFrame();
    RunHooks(FrameStage::EndOfFrame);
    world.ProcessDestroys(clock.time());
    scenes.ProcessPending();
}

int Engine::AddStageHook(FrameStage stage, std::function<void()> hook) {
    int id = _nextHookId++;
    _hooks.push_back({id, stage, std::move(hook)});
    return id;
}

// Erasing keeps the remaining hooks in the order they were added, which is the order they run in
// within a stage.
void Engine::RemoveStageHook(int id) {
    _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [id](const Hook& h) { return h.id == id; }),
                 _hooks.end());
}

void Engine::RunHooks(FrameStage stage) {
    // Hooks may add or remove hooks: call by id over a snapshot.
    std::vector<int> ids;
    for (auto& h : _hooks)
        if (h.stage == stage) ids.push_back(h.id);
    for (int id : ids) {
        // A hook removed by an earlier one in this pass is no longer found and is skipped; one
        // added during the pass waits for the stage's next run.
        auto it = std::find_if(_hooks.begin(), _hooks.end(), [id](const Hook& h) { return h.id == id; });
        if (it != _hooks.end()) {
            // Call a copy, because the hook may remove itself or make _hooks reallocate while it
            // runs.
            auto fn = it->fn;
            fn();
        }
    }
}

GameObject* Instantiate(std::string_view templateName, Transform* parent) {
    Engine* e = Engine::Current();
    return e ? e->Instantiate(templateName, parent) : nullptr;
}

GameObject* CreateObject(std::string name, Transform* parent) {
    Engine* e = Engine::Current();
    return e ? e->world.CreateObject(std::move(name), parent) : nullptr;
}

void Destroy(GameObject* object, float delaySeconds) {
    if (Engine* e = Engine::Current()) e->world.Destroy(object, delaySeconds);
}

void Destroy(Component* component, float delaySeconds) {
    if (Engine* e = Engine::Current()) e->world.Destroy(component, delaySeconds);
}

void DontDestroyOnLoad(GameObject* object) {
    if (Engine* e = Engine::Current()) e->world.DontDestroyOnLoad(object);
}

}  // namespace cb
