// A behaviour attached to a scene object. The engine calls its lifecycle in this order:
// Awake → OnEnable → Start → (FixedUpdate, Update, LateUpdate every frame) → OnDisable → OnDestroy,
// plus the trigger hooks when the physics world reports contacts of the object's shapes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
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

// The frame passes a component takes part in and the trigger messages it hears; the world visits
// and the physics world calls only those a type overrides.
enum UpdatePass : uint8_t {
    kFixedUpdatePass = 1,
    kUpdatePass = 2,
    kLateUpdatePass = 4,
    kAllUpdatePasses = 7,
    kTriggerEnterMessage = 8,
    kTriggerStayMessage = 16,
    kTriggerExitMessage = 32,
    kAllTriggerMessages = 56,
};

class Component;

namespace component_detail {
// True unless T plainly inherits the base's empty method (an override that cannot be named from
// here counts as one).
#define CB_OVERRIDES_PASS(T, Method, Signature)                      \
    [] {                                                             \
        if constexpr (requires { &T::Method; })                      \
            return !std::is_same_v<decltype(&T::Method), Signature>; \
        else                                                         \
            return true;                                             \
    }()
}  // namespace component_detail

// The passes and messages a component of exactly type T needs.
template <typename T>
constexpr uint8_t UpdatePassesOf() {
    using Pass = void (Component::*)();
    using Message = void (Component::*)(Collider2D&);
    return static_cast<uint8_t>((CB_OVERRIDES_PASS(T, FixedUpdate, Pass) ? kFixedUpdatePass : 0) |
                                (CB_OVERRIDES_PASS(T, Update, Pass) ? kUpdatePass : 0) |
                                (CB_OVERRIDES_PASS(T, LateUpdate, Pass) ? kLateUpdatePass : 0) |
                                (CB_OVERRIDES_PASS(T, OnTriggerEnter2D, Message) ? kTriggerEnterMessage : 0) |
                                (CB_OVERRIDES_PASS(T, OnTriggerStay2D, Message) ? kTriggerStayMessage : 0) |
                                (CB_OVERRIDES_PASS(T, OnTriggerExit2D, Message) ? kTriggerExitMessage : 0));
}
#undef CB_OVERRIDES_PASS

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const { return *_transform; }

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

    // The frame passes this component is visited in (all, unless its type is known to skip some).
    uint8_t updatePasses() const { return _passes; }

    // A small number for the component's own (most derived) type, the same for every component of
    // that type in the run; given when the component is made for an object (AddComponent, a
    // template) or at the latest when it joins one (kNoTypeNumber before).
    static constexpr uint32_t kNoTypeNumber = 0xffffffffu;
    uint32_t typeNumber() const { return _typeNumber; }
    // The number of a component type (numbers are handed out in the order the types are first met).
    static uint32_t TypeNumberOf(const std::type_info& type);

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;
    friend class ComponentRegistry;

    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;  // the object's, kept here so that reaching it is one load
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;  // OnEnable delivered and not yet OnDisable
    bool _destroyRequested = false;
    bool _startQueued = false;
    uint8_t _passes = kAllUpdatePasses | kAllTriggerMessages;
    size_t _passIndex[3] = {0, 0, 0};  // place in the world's list of each pass it is in
    uint32_t _typeNumber = kNoTypeNumber;
    std::vector<RoutineTask*> _routines;
};

namespace component_detail {

// What a cast of a component of one type to T gives, by the component's type number: 0 not worked
// out yet, else bit 0 set, bit 1 whether it is a T, and the rest the distance (in bytes) from the
// Component part of the object to its T part. That distance depends on the most derived type only,
// so it is worked out once per type with a dynamic_cast and read after that. Relaxed atomics: every
// thread that works a value out finds the same one.
constexpr uint32_t kCastTypes = 512;  // component types beyond this many are cast the slow way
template <typename T>
inline std::atomic<int32_t> castTable[kCastTypes];

// The type number of T, asked for once per type (a spawned bullet adds several components).
template <typename T>
uint32_t TypeNumberFor() {
    static const uint32_t number = Component::TypeNumberOf(typeid(T));
    return number;
}

}  // namespace component_detail

// dynamic_cast<T*>(c) for components (null stays null), without the run-time type walk after the
// first cast of a type: GetComponent and the per-frame walks over objects' components cast a few
// dozen types millions of times.
template <typename T>
T* ComponentCast(std::conditional_t<std::is_const_v<T>, const Component*, Component*> c) {
    using Plain = std::remove_cv_t<T>;
    static_assert(std::is_polymorphic_v<Plain>);
    if constexpr (std::is_base_of_v<Plain, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const uint32_t n = c->typeNumber();
        if (n >= component_detail::kCastTypes) return dynamic_cast<T*>(c);
        using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
        std::atomic<int32_t>& entry = component_detail::castTable<Plain>[n];
        int32_t known = entry.load(std::memory_order_relaxed);
        if (known == 0) {
            T* t = dynamic_cast<T*>(c);
            const auto offset = t ? reinterpret_cast<Byte*>(t) - reinterpret_cast<Byte*>(c) : 0;
            known = static_cast<int32_t>(offset * 4) | (t ? 3 : 1);
            entry.store(known, std::memory_order_relaxed);
            return t;
        }
        if (!(known & 2)) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(c) + (known >> 2));
    }
}

}  // namespace cb
