// Ref<T>: a handle to a scene object or component that is held across frames. It reads as empty
// once its target has been destroyed, so it can never dangle.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Object.h"

namespace cb {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        if (target) {
            const Object* o = target;
            _slot = o->HandleSlot();
            _generation = o->HandleGeneration();
        } else {
            _slot = 0;
            _generation = 0;
        }
    }

    T* Get() const {
        if (_generation == 0) return nullptr;
        return static_cast<T*>(HandleTable::Resolve(_slot, _generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }

    // Two refs are equal when they name the same target, or are both empty.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

}  // namespace cb
