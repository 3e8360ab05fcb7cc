/*
 * Checks how BlockPool hands out, takes back and reuses memory, judged by the pointers it returns
 * and by its FreeCount and ChunkBytes. Small requests are grouped in steps of 16 bytes, and a
 * released block waits for the next request of its step; larger ones than kMaxBlock leave the
 * chunks alone. Release is told the size again, so the tests pass the size each block was last
 * asked for with. Every test gives its blocks back before its pool goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/BlockPool.h"

#if defined(CB_BLOCK_POOL_SANITIZED)
#include <sanitizer/asan_interface.h>
#endif

namespace cb {
namespace {

// kStep is both the size step and the alignment expected of each block.
bool Aligned(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % BlockPool::kStep == 0;
}

TEST(BlockPool, AReleasedBlockGoesToTheNextRequestOfItsSizeStepOnly) {
    struct Case {
        size_t released, asked;
        bool reused;
    };
    const Case cases[] = {
        {24, 24, true},      // the same size
        {24, 32, true},      // the same step of 16 bytes (17..32)
        {32, 17, true},      //
        {32, 33, false},     // the next step up
        {48, 32, false},     // the step below
        {1024, 1020, true},  // the largest pooled step
    };
    for (const Case& c : cases) {
        // A new pool for each case starts with nothing free, so the count of 1 below can only be
        // the block just released.
        BlockPool pool;
        void* keep = pool.Allocate(c.released);  // something in front, so the block is not the chunk's start
        void* block = pool.Allocate(c.released);
        pool.Release(block, c.released);
        EXPECT_EQ(pool.FreeCount(c.released), 1u) << c.released;
        void* next = pool.Allocate(c.asked);
        EXPECT_EQ(next == block, c.reused) << c.released << " then " << c.asked;
        EXPECT_TRUE(Aligned(next));
        // When the block was reused, `next` is that same block; when not, `block` is already back
        // in the pool. Either way nothing is released twice.
        pool.Release(next, c.asked);
        pool.Release(keep, c.released);
    }
}

TEST(BlockPool, ReleasedBlocksComeBackLastFirstAndBigOnesGoToTheHeap) {
    BlockPool pool;
    void* a = pool.Allocate(200);
    void* b = pool.Allocate(200);
    void* c = pool.Allocate(200);
    pool.Release(a, 200);
    pool.Release(c, 200);
    EXPECT_EQ(pool.Allocate(200), c);
    EXPECT_EQ(pool.Allocate(200), a);
    EXPECT_EQ(pool.FreeCount(200), 0u);
    // The two Allocate calls above returned c and a again, so all three pointers are in use once
    // more and each is due one release.
    for (void* p : {a, b, c}) pool.Release(p, 200);

    const size_t chunks = pool.ChunkBytes();
    EXPECT_FALSE(BlockPool::Pooled(BlockPool::kMaxBlock + 1));
    void* big = pool.Allocate(BlockPool::kMaxBlock + 1);
    std::memset(big, 0xab, BlockPool::kMaxBlock + 1);
    pool.Release(big, BlockPool::kMaxBlock + 1);
    EXPECT_EQ(pool.FreeCount(BlockPool::kMaxBlock + 1), 0u);
    EXPECT_EQ(pool.ChunkBytes(), chunks) << "a big block takes no room in the chunks";
}

TEST(BlockPool, ManyBlocksAtOnceAreDistinctWholeAndReusedWithoutNewChunks) {
    BlockPool pool;
    // Mixed sizes, more than several chunks' worth, each filled with its own byte.
    std::vector<std::pair<char*, size_t>> blocks;
    for (int i = 0; i < 3000; ++i) {
        // For example i = 9 gives 9 % 7 = 2 and so 16 + 180 = 196 bytes.
        const size_t size = 16 + static_cast<size_t>(i % 7) * 90;  // 16 .. 556
        auto* p = static_cast<char*>(pool.Allocate(size));
        ASSERT_TRUE(Aligned(p));
        // The fill byte wraps at 256, so block 300 holds 44; blocks made one after another still
        // differ.
        std::memset(p, i & 0xff, size);
        blocks.push_back({p, size});
    }
    EXPECT_GT(pool.ChunkBytes(), BlockPool::kChunkBytes);
    // No two overlap: sorted by address, each ends before the next begins.
    std::vector<std::pair<char*, size_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first);
    // Every block still holds what was written into it.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [p, size] = blocks[i];
        // Looks at every 37th byte, starting with the first, to keep the check quick.
        for (size_t k = 0; k < size; k += 37) ASSERT_EQ(static_cast<unsigned char>(p[k]), i & 0xff);
    }
    // All given back and asked for again: the same room serves them.
    const size_t chunks = pool.ChunkBytes();
    for (auto [p, size] : blocks) pool.Release(p, size);
    // Takes the pairs by reference because a block may come back at another address than before;
    // the last loop has to release the new pointers.
    for (auto& [p, size] : blocks) p = static_cast<char*>(pool.Allocate(size));
    EXPECT_EQ(pool.ChunkBytes(), chunks);
    for (auto [p, size] : blocks) pool.Release(p, size);
}

#if defined(CB_BLOCK_POOL_SANITIZED)
TEST(BlockPool, UnderTheSanitizerFreeBlocksArePoisonedAndGivenOnesAreNot) {
    BlockPool pool;
    auto* a = static_cast<char*>(pool.Allocate(40));
    EXPECT_FALSE(__asan_region_is_poisoned(a, 40));
    // 40 bytes are rounded up to 48, so this is the first byte beyond the block's own room.
    EXPECT_TRUE(__asan_address_is_poisoned(a + 48)) << "room not yet handed out is poisoned";
    pool.Release(a, 40);
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(a + 39));
    auto* again = static_cast<char*>(pool.Allocate(40));
    ASSERT_EQ(again, a);
    EXPECT_FALSE(__asan_region_is_poisoned(again, 40));
    pool.Release(again, 40);
    EXPECT_FALSE(BlockPool::UseForObjects()) << "objects use plain new and delete under the sanitizer";
}
#endif

}  // namespace
}  // namespace cb
