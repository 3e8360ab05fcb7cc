/*
 * Gives an object its handle slot and instance id on construction, and on destruction empties the
 * slot and raises its generation before offering it for reuse.
 */
#include "platform/core/Object.h"

namespace cb {

namespace {
uint64_t g_nextInstanceId = 1;
}

std::vector<HandleTable::Entry>& HandleTable::Entries() {
    static auto* entries = new std::vector<Entry>();
    return *entries;
}

std::vector<uint32_t>& HandleTable::FreeSlots() {
    static auto* slots = new std::vector<uint32_t>();
    return *slots;
}

size_t HandleTable::LiveCount() {
    // A slot is either occupied or on the free list, so the difference is the number of living
    // objects.
    return HandleTable::Entries().size() - HandleTable::FreeSlots().size();
}

Object::Object() : _instanceId(g_nextInstanceId++) {
    auto& entries = HandleTable::Entries();
    auto& free = HandleTable::FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<uint32_t>(entries.size());
        entries.push_back({});
        // push_back may have moved the storage, so the plain pointer Resolve reads is refreshed;
        // reusing a slot leaves it valid.
        HandleTable::s_data = entries.data();
        HandleTable::s_count = static_cast<uint32_t>(entries.size());
    }
    entries[_slot].object = this;
    _generation = entries[_slot].generation;
}

Object::~Object() {
    auto& e = HandleTable::Entries()[_slot];
    e.object = nullptr;
    ++e.generation;
    if (e.generation == 0) e.generation = 1;  // 0 is never a live generation
    HandleTable::FreeSlots().push_back(_slot);
}

}  // namespace cb
