// Memory for the scene's objects and components (and their component lists): a free list per
// block size, fed from large chunks, so that making and destroying hundreds of bullets a frame
// costs a few pointer moves instead of the general heap's bookkeeping, and the blocks made one
// after another lie side by side.
//
// Blocks go in size steps of 16 bytes up to kMaxBlock; a bigger request goes to the general heap.
// A released block is handed out again (last released, first given) to the next request of its
// size step; chunks are kept for the whole run. Like the handle table, a pool is used from one
// thread at a time.
//
// Built with AddressSanitizer, the scene's objects do not use the pool (plain new and delete, so a
// use after free is caught as such); a pool made on its own still works there and poisons the
// blocks it holds free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cb {

#if defined(__SANITIZE_ADDRESS__)
#define CB_BLOCK_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CB_BLOCK_POOL_SANITIZED 1
#endif
#endif

class BlockPool {
public:
    static constexpr size_t kStep = 16;
    static constexpr size_t kMaxBlock = 1024;
    static constexpr size_t kChunkBytes = 64 * 1024;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes, aligned to 16. Never null (throws std::bad_alloc as new does).
    void* Allocate(size_t size) {
#if !defined(CB_BLOCK_POOL_SANITIZED)
        if (Pooled(size)) {
            Step& step = _steps[StepOf(size)];
            if (FreeBlock* f = step.free) {
                step.free = f->next;
                --step.freeCount;
                return f;
            }
        }
#endif
        return AllocateSlow(size);
    }
    // Gives back a block that Allocate(size) returned, with the same size.
    void Release(void* block, size_t size) noexcept {
#if !defined(CB_BLOCK_POOL_SANITIZED)
        if (block && Pooled(size)) {
            Step& step = _steps[StepOf(size)];
            auto* f = static_cast<FreeBlock*>(block);
            f->next = step.free;
            step.free = f;
            ++step.freeCount;
            return;
        }
#endif
        ReleaseSlow(block, size);
    }

    // Whether a request of `size` bytes is served from the pool (else from the general heap).
    static constexpr bool Pooled(size_t size) {
        return size != 0 && size <= kMaxBlock;
    }
    // Blocks of `size`'s step waiting to be handed out again.
    size_t FreeCount(size_t size) const;
    // Bytes taken from the general heap for chunks so far.
    size_t ChunkBytes() const {
        return _chunks.size() * kChunkBytes;
    }

    // The pool behind Object; see UseForObjects.
    static BlockPool& Objects() {
        return s_objects ? *s_objects : MakeObjects();
    }
    // False in sanitizer builds: there the scene's objects use plain new and delete.
    static constexpr bool UseForObjects() {
#if defined(CB_BLOCK_POOL_SANITIZED)
        return false;
#else
        return true;
#endif
    }
    // operator new / delete for the scene's types: through Objects() unless sanitized.
    static void* AllocateObject(size_t size) {
        if constexpr (UseForObjects()) return Objects().Allocate(size);
        return ::operator new(size);
    }
    static void ReleaseObject(void* block, size_t size) noexcept {
        if constexpr (UseForObjects())
            Objects().Release(block, size);
        else
            ::operator delete(block, size);
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Step {
        FreeBlock* free = nullptr;
        size_t freeCount = 0;
    };
    static constexpr size_t kSteps = kMaxBlock / kStep;
    static constexpr size_t StepOf(size_t size) {
        return (size - 1) / kStep;
    }
    void* AllocateSlow(size_t size);
    void ReleaseSlow(void* block, size_t size) noexcept;
    void* Carve(size_t stepBytes);
    static BlockPool& MakeObjects();
    static inline BlockPool* s_objects = nullptr;  // made on first use, never destroyed

    Step _steps[kSteps];
    char* _bump = nullptr;  // the unused end of the newest chunk
    char* _bumpEnd = nullptr;
    std::vector<void*> _chunks;
};

// A standard allocator over the object block pool, for the small lists that come and go with the
// scene's objects (an object's components, say).
template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::AllocateObject(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::ReleaseObject(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace cb
