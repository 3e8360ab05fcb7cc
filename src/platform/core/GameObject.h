// A scene object: a name, an active flag, a layer, a tag, a transform and the components it owns.
// Created and destroyed through the World; a deactivated object disables its whole subtree.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace cb {

class World;

class GameObject : public Object {
public:
    // An object's components, in the order they were added (the list's room comes from the object
    // block pool, as the components do).
    using ComponentList = std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>>;

    ~GameObject() override;

    std::string name;
    std::string tag;
    int layer = 0;

    Transform& transform() const { return *_transform; }
    World& world() const { return *_world; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Survives scene changes (applies to the object's root).
    bool persistent() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        static_cast<Component*>(raw)->_passes = UpdatePassesOf<T>();
        static_cast<Component*>(raw)->_typeNumber = component_detail::TypeNumberFor<T>();
        Attach(std::move(c));
        return raw;
    }
    // Room for `count` components in all, so that adding them does not grow the list step by step.
    void ReserveComponents(size_t count) { _components.reserve(count); }
    // Takes a component made elsewhere (by the template registry, say).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyRequested)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->_destroyRequested)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object and then its descendants depth-first, in child order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (Transform* t = _transform; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const ComponentList& components() const { return _components; }
    // Every update pass and trigger message some component of this object takes (or took: a
    // component that leaves keeps its bits here), so a caller can pass the object over at once.
    uint8_t componentPasses() const { return _componentPasses; }

    bool destroyRequested() const { return _destroyRequested; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World& world, std::string name);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : _transform->children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    // Recomputes activeInHierarchy down the subtree and delivers OnEnable/OnDisable.
    void RefreshActive();
    void OnHierarchyChanged(bool wasActive);

    World* _world;
    Transform _ownTransform;  // made with the object, in the same allocation
    Transform* const _transform = &_ownTransform;
    ComponentList _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _persistent = false;
    bool _destroyRequested = false;
    bool _building = false;  // being built by a template: lifecycle waits for the whole tree
    uint8_t _componentPasses = 0;
    size_t _worldIndex = 0;
};

}  // namespace cb
