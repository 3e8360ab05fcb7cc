// Inside the physics module only: the broad phase of the trigger world. Every shape that takes part
// has a proxy here: a box a little larger than the shape (its "fat" box, so that small moves cost
// nothing) on one layer. A query hands back every proxy whose fat box overlaps a box, once each.
//
// Each layer keeps its proxies in a uniform grid of square cells about the size of a character; a
// proxy sits in every cell its fat box covers, with a copy of the box, so that a query reads a
// cell's boxes one after the other. A re-made fat box leaves the cells it no longer covers, enters
// the new ones and is rewritten in the rest; each proxy knows where its entry lies in each of its
// cells, so that nothing searches a cell. The grid wraps around (cell x and x + kGridCells share a
// bucket), so it needs no bounds and never allocates anything from a shape's coordinates; proxies
// from far apart that share a bucket are told apart by their boxes, and beyond the cell numbers
// kept (huge coordinates) every coordinate counts as the last cell. A proxy whose box spans more
// than a few cells goes to a short list of its own that every query of its layer walks, and a
// query that would cover more cells than its layer has proxies walks the layer's proxies instead.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace cb::physics_detail {

class BroadPhase {
public:
    static constexpr int kLayers = 32;
    // Side of a cell in world units: about a character with its fat box. (Cells of 1 and 3 were
    // measured too: 1 costs more in cells walked per move and search, 3 no less than this.)
    static constexpr float kCellSize = 2.0f;
    // Cells per side of the wrapped grid (a power of two).
    static constexpr int32_t kGridCells = 64;
    // A box that spans more cells than this on either axis is kept in the layer's big list.
    static constexpr int32_t kMaxSpan = 8;
    // A proxy in the cells must never meet one bucket twice.
    static_assert(kMaxSpan < kGridCells);
    // How much a fat box is larger than its shape on every side, and how many steps of a move it
    // reaches ahead when it is re-made.
    static constexpr float kMargin = 0.1f;
    static constexpr float kLeadSteps = 4.0f;

    BroadPhase();
    ~BroadPhase();
    BroadPhase(const BroadPhase&) = delete;
    BroadPhase& operator=(const BroadPhase&) = delete;

    // A proxy for a shape with the box `aabb` on `layer` (0 to kLayers - 1); its fat box is the
    // box grown by the margin.
    int32_t CreateProxy(const b2AABB& aabb, int layer, void* user);
    void DestroyProxy(int32_t proxy);
    // The shape of `proxy` now has the box `aabb` and moved by `displacement` since its fat box
    // was made. While the fat box still holds the box and is not much larger than a new one
    // would be, nothing changes and the result is false; otherwise the fat box is re-made (the
    // margin, stretched along the move) and the result is true.
    bool MoveProxy(int32_t proxy, const b2AABB& aabb, b2Vec2 displacement);

    const b2AABB& FatBox(int32_t proxy) const { return _boxes[static_cast<size_t>(proxy)]; }
    void* UserData(int32_t proxy) const { return _proxies[static_cast<size_t>(proxy)].user; }
    int Layer(int32_t proxy) const { return _proxies[static_cast<size_t>(proxy)].layer; }
    // One more than the highest proxy number handed out so far.
    size_t ProxyCapacity() const { return _proxies.size(); }

    // Calls f(proxy) for every proxy on a layer in `layerMask` whose fat box overlaps `box`
    // (touching edges count), once each, in no particular order. `f` must not add, move or remove
    // proxies.
    template <typename F>
    void Query(uint32_t layerMask, const b2AABB& box, F&& f) const;

    // Cell numbers of a coordinate, kept within ±kCellLimit.
    static int32_t CellOf(float coordinate);
    static constexpr int32_t kCellLimit = 1 << 28;

private:
    struct Cells {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool Contains(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    struct Proxy {
        Cells cells;  // the cells it is in (none when big or free)
        // Where its entry lies in each of those cells, row by row from (x0, y0).
        std::vector<uint32_t> slots;
        void* user = nullptr;
        int32_t layer = -1;      // -1: free
        uint32_t member = 0;     // index in its layer's `members`
        uint32_t big = kNotBig;  // index in its layer's `big`, or kNotBig
    };
    static constexpr uint32_t kNotBig = UINT32_MAX;
    // A proxy's box in a cell, as (min x, min y, -max x, -max y): it overlaps a box given as
    // (max x, max y, -min x, -min y) when it is no greater in all four, one comparison of four lanes.
    struct Entry {
        float box[4];
        int32_t proxy;
    };
    static Entry MakeEntry(const b2AABB& fat, int32_t proxy) {
        return {{fat.lowerBound.x, fat.lowerBound.y, -fat.upperBound.x, -fat.upperBound.y}, proxy};
    }
    static bool Overlaps(const Entry& e, const float (&query)[4]) {
#if defined(__SSE__)
        return _mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(e.box), _mm_loadu_ps(query))) == 0xF;
#else
        return e.box[0] <= query[0] && e.box[1] <= query[1] && e.box[2] <= query[2] && e.box[3] <= query[3];
#endif
    }
    struct Grid {
        std::vector<std::vector<Entry>> buckets;  // kGridCells², made with the first proxy
        std::vector<int32_t> members;             // every proxy of the layer
        std::vector<int32_t> big;                 // the proxies kept out of the cells
    };

    static size_t BucketOf(int32_t x, int32_t y) {
        return static_cast<size_t>(static_cast<uint32_t>(y) & (kGridCells - 1)) * kGridCells +
               (static_cast<uint32_t>(x) & (kGridCells - 1));
    }
    static Cells CellsOf(const b2AABB& box);
    static bool TooBig(const Cells& c) {
        return int64_t{c.x1} - c.x0 >= kMaxSpan || int64_t{c.y1} - c.y0 >= kMaxSpan;
    }
    Grid& GridOf(int layer);
    // Gives the proxy its fat box and puts it where the box says: in the cells it covers or in
    // the big list.
    void SetBox(int32_t proxy, const b2AABB& fat);
    // Takes the entry at `slot` out of the bucket of cell (x, y) and tells the proxy whose entry
    // fills the gap where it is now.
    void RemoveEntry(Grid& grid, int32_t x, int32_t y, uint32_t slot);
    // Out of every cell it is in.
    void LeaveCells(int32_t proxy);
    void AddToBig(int32_t proxy);
    void RemoveFromBig(int32_t proxy);

    std::vector<Proxy> _proxies;
    std::vector<b2AABB> _boxes;  // the proxies' fat boxes, by proxy, apart: read on every sync
    std::vector<int32_t> _free;
    std::vector<uint32_t> _newSlots;  // room for a moving proxy's new slots
    std::array<std::unique_ptr<Grid>, kLayers> _grids;
};

inline int32_t BroadPhase::CellOf(float coordinate) {
    const float v = std::floor(coordinate * (1.0f / kCellSize));
    if (!(v > -static_cast<float>(kCellLimit))) return -kCellLimit;
    if (!(v < static_cast<float>(kCellLimit))) return kCellLimit;
    return static_cast<int32_t>(v);
}

inline BroadPhase::Cells BroadPhase::CellsOf(const b2AABB& box) {
    return {CellOf(box.lowerBound.x), CellOf(box.lowerBound.y), CellOf(box.upperBound.x),
            CellOf(box.upperBound.y)};
}

template <typename F>
void BroadPhase::Query(uint32_t layerMask, const b2AABB& box, F&& f) const {
    const Cells q = CellsOf(box);
    // (A range wider than the grid meets a bucket more than once, but a proxy in it is taken
    // only at the one cell where it is first below.)
    const int64_t cellCount = (int64_t{q.x1} - q.x0 + 1) * (int64_t{q.y1} - q.y0 + 1);
    const float lanes[4] = {box.upperBound.x, box.upperBound.y, -box.lowerBound.x, -box.lowerBound.y};
    for (uint32_t mask = layerMask; mask; mask &= mask - 1) {
        const int layer = std::countr_zero(mask);
        const Grid* grid = _grids[static_cast<size_t>(layer)].get();
        if (!grid || grid->members.empty()) continue;
        if (cellCount > static_cast<int64_t>(grid->members.size())) {
            // Fewer proxies than cells to look at.
            for (int32_t id : grid->members)
                if (b2TestOverlap(_boxes[static_cast<size_t>(id)], box)) f(id);
            continue;
        }
        for (int32_t id : grid->big)
            if (b2TestOverlap(_boxes[static_cast<size_t>(id)], box)) f(id);
        for (int32_t y = q.y0; y <= q.y1; ++y) {
            for (int32_t x = q.x0; x <= q.x1; ++x) {
                for (const Entry& e : grid->buckets[BucketOf(x, y)]) {
                    if (!Overlaps(e, lanes)) continue;
                    // A proxy in several of the cells looked at is taken in the first of them
                    // (its box and the query's overlap, so that cell is in both ranges); the
                    // first cell of its own is worked out from the box it has.
                    if (x != std::max(q.x0, CellOf(e.box[0])) || y != std::max(q.y0, CellOf(e.box[1])))
                        continue;
                    f(e.proxy);
                }
            }
        }
    }
}

}  // namespace cb::physics_detail
