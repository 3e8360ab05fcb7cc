// A behaviour attached to a scene object. The engine calls its lifecycle in this order:
// Awake → OnEnable → Start → (FixedUpdate, Update, LateUpdate every frame) → OnDisable → OnDestroy,
// plus the trigger hooks when the physics world reports contacts of the object's shapes.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace cb {

class GameObject;
class Transform;
class Collider2D;
class World;
class Routine;
class RoutineHandle;
struct RoutineTask;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    // A disabled component keeps its object but gets no updates.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return _live; }

    // Starts a routine owned by this component; it stops when the object is destroyed or
    // deactivated. Runs synchronously up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;  // OnEnable delivered and not yet OnDisable
    bool _destroyRequested = false;
    bool _startQueued = false;
    size_t _liveIndex = 0;
    std::vector<RoutineTask*> _routines;
};

}  // namespace cb
