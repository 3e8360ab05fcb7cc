// One running game: the clock, the objects, routines, templates and scenes, and the frame order
//   input → physics step (FixedUpdate, trigger contacts) → Update → frame/time routines →
//   LateUpdate → render → end-of-frame routines → deferred destroys → scene swap.
// Backends (window, physics, renderer, audio, net) plug into the stages with hooks, so the engine
// core does not depend on them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/events/EventBus.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/time/Time.h"

namespace cb {

enum class FrameStage { Input, Physics, Render, EndOfFrame };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine constructed last and still alive.
    static Engine* Current() { return s_current; }

    Clock clock;
    EventBus events;
    World world;
    RoutineScheduler routines{clock};
    TemplateLibrary templates;
    SceneManager scenes{world, templates};

    // Runs one frame that lasted `unscaledDelta` seconds.
    void Frame(double unscaledDelta);

    int AddStageHook(FrameStage stage, std::function<void()> hook);
    void RemoveStageHook(int id);

    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr) {
        return templates.Instantiate(world, templateName, parent);
    }

    void RequestQuit(int exitCode = 0) {
        _quit = true;
        _exitCode = exitCode;
    }
    bool quitRequested() const { return _quit; }
    int exitCode() const { return _exitCode; }

private:
    void RunHooks(FrameStage stage);

    struct Hook {
        int id;
        FrameStage stage;
        std::function<void()> fn;
    };
    std::vector<Hook> _hooks;
    int _nextHookId = 1;
    bool _quit = false;
    int _exitCode = 0;
    Engine* _previous = nullptr;
    static inline Engine* s_current = nullptr;
};

// Game-facing shorthands on the current engine.
GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
GameObject* CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component, float delaySeconds = 0);
void DontDestroyOnLoad(GameObject* object);

}  // namespace cb
