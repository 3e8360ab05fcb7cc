// The battle's idle floating numbers, one pool per kind (hit, critical hit, healing). A number is
// taken from its pool (the oldest idle one still alive) or instanced from its template below the
// numbers' root; once shown it goes back into the pool it came from when it has run its course.
// The pools outlive nothing: a number that finishes after them is simply not pooled again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "battle/characters/CharacterLinks.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class BloodText;
class Transform;

class FloatingNumberPools {
public:
    FloatingNumberPools();

    // A number of `kind`: an idle one, else a new one from `templateName` under `root` (none when
    // the template cannot be instanced or has no child "Text" with a BloodText, logged). Hit numbers
    // keep the template's anchor; the others start at the root's origin.
    BloodText* Take(BloodTextKind kind, const std::string& templateName, Transform* root);
    // Takes a number, shows `amount` over the world point and lets it come back to its pool.
    void Show(BloodTextKind kind, const std::string& templateName, Transform* root, Vec3 position,
              int32_t amount);
    // Puts a number that has run its course back into the pool of `kind`.
    void Release(BloodTextKind kind, BloodText& text);
    size_t IdleCount(BloodTextKind kind) const;

private:
    using Pool = std::deque<Ref<BloodText>>;
    static size_t Slot(BloodTextKind kind);

    std::shared_ptr<std::array<Pool, 3>> _pools;
};

}  // namespace cb
