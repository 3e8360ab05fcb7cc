/*
 * Attaches components and carries active-state changes down the object tree. Changes to an object
 * or a component end in World::UpdateLiveState, except while _building is set.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace cb {

GameObject::GameObject(World& world, std::string name_)
    : name(std::move(name_)), _world(&world), _ownTransform(*this) {}

GameObject::~GameObject() {
    // Components go before the transform they may still look at in their destructors.
    _components.clear();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    c->_transform = _transform;
    // typeid on the object gives its most derived type, which a component passed in as a plain
    // Component pointer has not been numbered by yet.
    if (c->_typeNumber == Component::kNoTypeNumber) c->_typeNumber = Component::TypeNumberOf(typeid(*c));
    _componentPasses |= c->_passes;
    _components.push_back(std::move(component));
    if (!_building) _world->UpdateLiveState(c);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

// Only the root's flag counts; one set on a child has no effect.
bool GameObject::persistent() const {
    Transform* t = _transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()._persistent;
}

void GameObject::RefreshActive() {
    bool parentActive = true;
    if (Transform* p = _transform->parent()) parentActive = p->gameObject()._activeInHierarchy;
    bool now = _activeSelf && parentActive;
    bool was = _activeInHierarchy;
    // Stored before any callback or child runs, since children read their parent's flag from here.
    _activeInHierarchy = now;
    if (was && !now) _world->ObjectDeactivated(*this);
    if (!_building) {
        // Indexed, with the size read again each time, so that a list grown by a callback does not
        // invalidate the loop.
        for (size_t i = 0; i < _components.size(); ++i) _world->UpdateLiveState(_components[i].get());
    }
    // Children may be added or moved by the callbacks above: walk a copy.
    std::vector<Transform*> children = _transform->children();
    for (Transform* child : children) {
        // Skips a child that a callback has moved to another parent.
        if (child->parent() == _transform) child->gameObject().RefreshActive();
    }
}

void GameObject::OnHierarchyChanged(bool /*wasActive*/) {
    RefreshActive();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_gameObject && !_gameObject->_building) _gameObject->_world->UpdateLiveState(this);
}

}  // namespace cb
