// Base of everything a Ref can point at (scene objects and their components). Each object owns a
// slot in the handle table; destroying the object bumps the slot's generation so that every Ref
// taken earlier reads as empty from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/core/BlockPool.h"

namespace cb {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components come and go by the hundred a frame: their memory comes from the
    // object block pool (plain new and delete in sanitizer builds). The sized delete is given the
    // size of the most derived type, through the virtual destructor.
    static void* operator new(size_t size) { return BlockPool::AllocateObject(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockPool::ReleaseObject(block, size); }
    // Over-aligned types take the general heap's aligned forms.
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, size_t size, std::align_val_t align) noexcept {
        ::operator delete(block, size, align);
    }

    uint32_t HandleSlot() const { return _slot; }
    uint32_t HandleGeneration() const { return _generation; }
    // Unique for the whole run, never reused.
    uint64_t InstanceId() const { return _instanceId; }

private:
    uint32_t _slot;
    uint32_t _generation;
    uint64_t _instanceId;
};

// The table behind Ref: slot → (object, generation). Slots are reused, generations never repeat
// for a slot, so a stale handle can never resolve to a newer object.
// Resolving is on the path of every Ref read, so it is inline and reads a plain pointer to the
// table's storage (constant-initialised, so it is valid before and after static construction).
class HandleTable {
public:
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        if (slot >= s_count) return nullptr;
        const Entry& e = s_data[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    static size_t LiveCount();

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Entry>& Entries();
    static std::vector<uint32_t>& FreeSlots();
    static inline Entry* s_data = nullptr;  // Entries().data(), refreshed when the table grows
    static inline uint32_t s_count = 0;     // Entries().size()
};

}  // namespace cb
