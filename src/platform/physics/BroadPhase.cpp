#include "platform/physics/BroadPhase.h"

namespace cb::physics_detail {

namespace {

// Out of a short list by swap; the caller fixes the index of the entry that moved.
template <typename T>
void SwapRemove(std::vector<T>& list, size_t at) {
    list[at] = list.back();
    list.pop_back();
}

}  // namespace

BroadPhase::BroadPhase() = default;
BroadPhase::~BroadPhase() = default;
BroadPhase::Grid& BroadPhase::GridOf(int layer) {
    auto& g = _grids[static_cast<size_t>(layer)];
    if (!g) {
        g = std::make_unique<Grid>();
        g->buckets.resize(static_cast<size_t>(kGridCells) * kGridCells);
    }
    return *g;
}

int32_t BroadPhase::CreateProxy(const b2AABB& aabb, int layer, void* user) {
    int32_t id;
    if (!_free.empty()) {
        id = _free.back();
        _free.pop_back();
    } else {
        id = static_cast<int32_t>(_proxies.size());
        _proxies.emplace_back();
        _boxes.emplace_back();
    }
    Grid& grid = GridOf(layer);
    Proxy& p = _proxies[static_cast<size_t>(id)];
    p.cells = Cells{};
    p.slots.clear();  // its room stays
    p.big = kNotBig;
    p.user = user;
    p.layer = layer;
    p.member = static_cast<uint32_t>(grid.members.size());
    grid.members.push_back(id);
    const b2Vec2 r(kMargin, kMargin);
    SetBox(id, b2AABB{aabb.lowerBound - r, aabb.upperBound + r});
    return id;
}

void BroadPhase::DestroyProxy(int32_t id) {
    Proxy& p = _proxies[static_cast<size_t>(id)];
    Grid& grid = GridOf(p.layer);
    if (p.big != kNotBig) RemoveFromBig(id);
    LeaveCells(id);
    const uint32_t at = p.member;
    SwapRemove(grid.members, at);
    if (at < grid.members.size()) _proxies[static_cast<size_t>(grid.members[at])].member = at;
    p.user = nullptr;
    p.layer = -1;
    _free.push_back(id);
}

bool BroadPhase::MoveProxy(int32_t id, const b2AABB& aabb, b2Vec2 displacement) {
    const b2Vec2 r(kMargin, kMargin);
    b2AABB fat{aabb.lowerBound - r, aabb.upperBound + r};
    const b2Vec2 d = kLeadSteps * displacement;
    (d.x < 0 ? fat.lowerBound.x : fat.upperBound.x) += d.x;
    (d.y < 0 ? fat.lowerBound.y : fat.upperBound.y) += d.y;
    const b2AABB& held = _boxes[static_cast<size_t>(id)];
    if (held.Contains(aabb)) {
        // Still holds the shape; kept unless it is much larger than the new box.
        const b2AABB huge{fat.lowerBound - 4.0f * r, fat.upperBound + 4.0f * r};
        if (huge.Contains(held)) return false;
    }
    SetBox(id, fat);
    return true;
}

void BroadPhase::SetBox(int32_t id, const b2AABB& fat) {
    Proxy& p = _proxies[static_cast<size_t>(id)];
    _boxes[static_cast<size_t>(id)] = fat;
    const Cells cells = CellsOf(fat);
    if (TooBig(cells)) {
        LeaveCells(id);
        if (p.big == kNotBig) AddToBig(id);
        return;
    }
    Grid& grid = GridOf(p.layer);
    const Cells old = p.cells;
    const Entry entry = MakeEntry(fat, id);
    if (cells.x0 == old.x0 && cells.y0 == old.y0 && cells.x1 == old.x1 && cells.y1 == old.y1) {
        // The same cells (never so for a proxy from the big list, which has none): the entries
        // are rewritten where they lie.
        size_t i = 0;
        for (int32_t y = cells.y0; y <= cells.y1; ++y)
            for (int32_t x = cells.x0; x <= cells.x1; ++x) grid.buckets[BucketOf(x, y)][p.slots[i++]] = entry;
        return;
    }
    if (p.big != kNotBig) RemoveFromBig(id);
    // The slots of the new range are written row by row beside the old ones, then swapped in.
    const std::vector<uint32_t>& oldSlots = p.slots;
    const int32_t oldWidth = old.x1 - old.x0 + 1;
    // Out of the cells it leaves. A removal may move another proxy's entry, never one of its own
    // (it is in a cell once), so the old slots stay right.
    for (int32_t y = old.y0; y <= old.y1; ++y)
        for (int32_t x = old.x0; x <= old.x1; ++x)
            if (!cells.Contains(x, y))
                RemoveEntry(grid, x, y,
                            oldSlots[static_cast<size_t>((y - old.y0) * oldWidth + (x - old.x0))]);
    std::vector<uint32_t>& slots = _newSlots;
    slots.clear();
    for (int32_t y = cells.y0; y <= cells.y1; ++y) {
        for (int32_t x = cells.x0; x <= cells.x1; ++x) {
            std::vector<Entry>& bucket = grid.buckets[BucketOf(x, y)];
            if (old.Contains(x, y)) {
                const uint32_t slot = oldSlots[static_cast<size_t>((y - old.y0) * oldWidth + (x - old.x0))];
                bucket[slot] = entry;
                slots.push_back(slot);
            } else {
                slots.push_back(static_cast<uint32_t>(bucket.size()));
                bucket.push_back(entry);
            }
        }
    }
    p.cells = cells;
    p.slots.swap(slots);
}

void BroadPhase::RemoveEntry(Grid& grid, int32_t x, int32_t y, uint32_t slot) {
    std::vector<Entry>& bucket = grid.buckets[BucketOf(x, y)];
    const Entry last = bucket.back();
    bucket.pop_back();
    if (slot == bucket.size()) return;
    bucket[slot] = last;
    // The moved entry's proxy is in this bucket through one cell of its range only.
    Proxy& q = _proxies[static_cast<size_t>(last.proxy)];
    const int32_t qx =
        q.cells.x0 + static_cast<int32_t>(static_cast<uint32_t>(x - q.cells.x0) & (kGridCells - 1));
    const int32_t qy =
        q.cells.y0 + static_cast<int32_t>(static_cast<uint32_t>(y - q.cells.y0) & (kGridCells - 1));
    q.slots[static_cast<size_t>((qy - q.cells.y0) * (q.cells.x1 - q.cells.x0 + 1) + (qx - q.cells.x0))] =
        slot;
}

void BroadPhase::LeaveCells(int32_t id) {
    Proxy& p = _proxies[static_cast<size_t>(id)];
    const Cells old = p.cells;
    if (old.x1 >= old.x0) {
        Grid& grid = GridOf(p.layer);
        const int32_t width = old.x1 - old.x0 + 1;
        for (int32_t y = old.y0; y <= old.y1; ++y)
            for (int32_t x = old.x0; x <= old.x1; ++x)
                RemoveEntry(grid, x, y, p.slots[static_cast<size_t>((y - old.y0) * width + (x - old.x0))]);
    }
    p.cells = Cells{};
    p.slots.clear();
}

void BroadPhase::AddToBig(int32_t id) {
    Proxy& p = _proxies[static_cast<size_t>(id)];
    Grid& grid = GridOf(p.layer);
    p.big = static_cast<uint32_t>(grid.big.size());
    grid.big.push_back(id);
}

void BroadPhase::RemoveFromBig(int32_t id) {
    Proxy& p = _proxies[static_cast<size_t>(id)];
    Grid& grid = GridOf(p.layer);
    const uint32_t at = p.big;
    SwapRemove(grid.big, at);
    if (at < grid.big.size()) _proxies[static_cast<size_t>(grid.big[at])].big = at;
    p.big = kNotBig;
}

}  // namespace cb::physics_detail
