/*
 * Does the pool's less frequent work: carving new blocks from chunks, passing unpooled sizes to
 * the general heap, and keeping poison marks in sanitizer builds, where every call comes through
 * here. A block's size picks its free list on both allocation and release, so the two sizes must
 * agree.
 */
#include "platform/core/BlockPool.h"

#include <new>

#if defined(CB_BLOCK_POOL_SANITIZED)
#include <sanitizer/asan_interface.h>
#define CB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define CB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define CB_POISON(p, n) ((void)(p), (void)(n))
#define CB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace cb {

// Whole steps keep each carved block aligned, and one fresh chunk is enough for even the largest
// block.
static_assert(BlockPool::kChunkBytes % BlockPool::kStep == 0 &&
              BlockPool::kChunkBytes >= BlockPool::kMaxBlock);
// A free block stores its list link in its own first bytes.
static_assert(sizeof(void*) <= BlockPool::kStep);

BlockPool::~BlockPool() {
    for (void* chunk : _chunks) {
        CB_UNPOISON(chunk, kChunkBytes);
        ::operator delete (chunk, std::align_val_t{kStep});
    }
}

BlockPool& BlockPool::MakeObjects() {
    // Never destroyed: objects with static lifetime may still give their blocks back at exit.
    if (!s_objects) s_objects = new BlockPool();
    return *s_objects;
}

void* BlockPool::Carve(size_t stepBytes) {
    // Both pointers start null, so the first call takes a chunk.
    if (static_cast<size_t>(_bumpEnd - _bump) < stepBytes) {
        // The rest of the old chunk (less than one block of this size) stays unused.
        _chunks.reserve(_chunks.size() + 1);
        // Room in _chunks is reserved already, so push_back cannot throw and leave this chunk
        // without an owner.
        auto* chunk = static_cast<char*>(::operator new (kChunkBytes, std::align_val_t{kStep}));
        _chunks.push_back(chunk);
        CB_POISON(chunk, kChunkBytes);
        _bump = chunk;
        _bumpEnd = chunk + kChunkBytes;
    }
    void* block = _bump;
    _bump += stepBytes;
    return block;
}

void* BlockPool::AllocateSlow(size_t size) {
    if (!Pooled(size)) return ::operator new(size == 0 ? 1 : size);
    Step& step = _steps[StepOf(size)];
    void* block;
    if (FreeBlock* f = step.free) {
        CB_UNPOISON(f, sizeof(FreeBlock));
        step.free = f->next;
        --step.freeCount;
        block = f;
    } else {
        block = Carve((StepOf(size) + 1) * kStep);
    }
    // Only the requested bytes are opened: for a request of 20, the last 12 of the 32-byte block
    // stay poisoned.
    CB_UNPOISON(block, size);
    return block;
}

void BlockPool::ReleaseSlow(void* block, size_t size) noexcept {
    if (!block) return;
    if (!Pooled(size)) {
        ::operator delete(block);
        return;
    }
    Step& step = _steps[StepOf(size)];
    auto* f = static_cast<FreeBlock*>(block);
    f->next = step.free;
    step.free = f;
    ++step.freeCount;
    // Comes last, because the link above is written inside the block.
    CB_POISON(block, (StepOf(size) + 1) * kStep);
}

// Counts the whole step, so 17 and 32 give the same answer.
size_t BlockPool::FreeCount(size_t size) const {
    return Pooled(size) ? _steps[StepOf(size)].freeCount : 0;
}

}  // namespace cb
