// Managers are single instances reached through a global accessor. The accessor reads through a
// Ref, so once the manager's object is gone (a scene change, the end of a test) it reads as none.
#pragma once

#include "platform/core/Ref.h"

namespace cb {

template <typename T>
class SingleInstance {
public:
    static T* Instance() { return s_instance.Get(); }

protected:
    // The most recently created instance is the one the accessor returns.
    void ClaimInstance(T* self) { s_instance = Ref<T>(self); }

private:
    static inline Ref<T> s_instance;
};

}  // namespace cb
