// A small map that remembers the order in which its keys were first added and walks its pairs in
// that order. The player record's support and guide maps are written to the preference store in
// this order, so a record reads back exactly as it was written.
//
// Lookups are linear: the maps of the record hold a handful of entries.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace cb {

template <class K, class V>
class InsertionOrderedMap {
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // The value of `key`, or null when the map has no entry for it.
    const V* Find(const K& key) const {
        for (const value_type& entry : _entries)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    V* Find(const K& key) {
        for (value_type& entry : _entries)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Sets the value of `key`; a new key goes to the end, an existing key keeps its place.
    void Set(const K& key, const V& value) {
        if (V* existing = Find(key)) {
            *existing = value;
            return;
        }
        _entries.emplace_back(key, value);
    }

    // Adds the pair only when the key is new. Returns false (and changes nothing) otherwise.
    bool Add(const K& key, const V& value) {
        if (Contains(key)) return false;
        _entries.emplace_back(key, value);
        return true;
    }

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    bool operator==(const InsertionOrderedMap& other) const = default;

private:
    std::vector<value_type> _entries;
};

}  // namespace cb
