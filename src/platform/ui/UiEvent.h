// A list of listeners a widget calls when something happens to it (a button's click, a scroll
// view's new position). Listeners are added and removed by the id AddListener returns, or all at
// once, so a screen that is opened again replaces its listeners instead of stacking them.
//
//   int id = button->onClick.AddListener([] { ... });
//   button->onClick.RemoveAllListeners();
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace cb {

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener; an empty function is not added (returns 0).
    int AddListener(Listener listener) {
        if (!listener) return 0;
        _listeners.push_back({++_lastId, std::move(listener)});
        return _lastId;
    }
    // False when no listener has that id.
    bool RemoveListener(int id) {
        auto it =
            std::find_if(_listeners.begin(), _listeners.end(), [id](const Entry& e) { return e.id == id; });
        if (it == _listeners.end()) return false;
        _listeners.erase(it);
        return true;
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }

    // Calls every listener in the order they were added. A listener may add or remove listeners
    // (itself included); the call in progress goes on over the list as it was.
    void Invoke(Args... args) const {
        if (_listeners.empty()) return;
        const std::vector<Entry> now = _listeners;
        for (const Entry& e : now) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    int _lastId = 0;
};

}  // namespace cb
