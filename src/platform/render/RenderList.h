// The live components of one drawable kind (sprites, lines, texts, tile layers, cameras): a
// component joins its kind's list when it is enabled and leaves when it is disabled or destroyed,
// so the render pass never walks the scene tree. Lists hold every engine's components; the render
// system picks those of its own world.
#pragma once

#include <cstddef>
#include <vector>

namespace cb {

class RenderListNode {
public:
    static constexpr size_t kNotListed = static_cast<size_t>(-1);
    size_t renderListIndex = kNotListed;
};

template <typename T>
class RenderList {
public:
    static void Add(T* item) {
        if (item->renderListIndex != RenderListNode::kNotListed) return;
        item->renderListIndex = Items().size();
        Items().push_back(item);
    }
    static void Remove(T* item) {
        size_t i = item->renderListIndex;
        auto& items = Items();
        if (i == RenderListNode::kNotListed || i >= items.size() || items[i] != item) return;
        items[i] = items.back();
        items[i]->renderListIndex = i;
        items.pop_back();
        item->renderListIndex = RenderListNode::kNotListed;
    }
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
};

}  // namespace cb
