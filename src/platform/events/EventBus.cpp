#include "platform/events/EventBus.h"

#include <atomic>
#include <exception>
#include <vector>

#include "platform/log/Log.h"

namespace cb {

namespace detail {

size_t NextEventTypeId() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Listeners are held by pointer so that one being called stays where it is while the list grows
// (a listener subscribing another) and so that a removed one is destroyed only once no delivery can
// still be running it.
struct EventListener {
    uint64_t id = 0;
    bool alive = true;
    std::function<void(const void*)> call;
};

struct EventChannel {
    std::vector<std::unique_ptr<EventListener>> listeners;
    int delivering = 0;  // deliveries of this type in progress (more than one when nested)
    size_t dead = 0;     // removed listeners still waiting for the list to be compacted
};

struct EventBusState {
    std::vector<std::unique_ptr<EventChannel>> channels;  // indexed by record type number
    uint64_t nextListenerId = 1;
    int nesting = 0;  // deliveries in progress on this bus, of any type

    EventChannel* Channel(size_t typeId) {
        return typeId < channels.size() ? channels[typeId].get() : nullptr;
    }

    EventChannel& ChannelFor(size_t typeId) {
        if (typeId >= channels.size()) channels.resize(typeId + 1);
        if (!channels[typeId]) channels[typeId] = std::make_unique<EventChannel>();
        return *channels[typeId];
    }

    EventListener* Find(size_t typeId, uint64_t listenerId) {
        EventChannel* channel = Channel(typeId);
        if (!channel) return nullptr;
        for (auto& listener : channel->listeners) {
            if (listener->id == listenerId && listener->alive) return listener.get();
        }
        return nullptr;
    }

    void Remove(size_t typeId, uint64_t listenerId) {
        EventListener* listener = Find(typeId, listenerId);
        if (!listener) return;
        listener->alive = false;
        EventChannel& channel = *Channel(typeId);
        ++channel.dead;
        if (channel.delivering == 0) Compact(channel);
    }

    // Drops removed listeners. Their functions are destroyed only after the list is consistent again,
    // because destroying a capture may itself unsubscribe or subscribe.
    static void Compact(EventChannel& channel) {
        std::vector<std::unique_ptr<EventListener>> removed;
        removed.reserve(channel.dead);
        auto& list = channel.listeners;
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->alive) {
                if (kept != i) list[kept] = std::move(list[i]);
                ++kept;
            } else {
                removed.push_back(std::move(list[i]));
            }
        }
        list.resize(kept);
        channel.dead = 0;
    }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------------

Subscription::Subscription(Subscription&& other) noexcept
    : _state(std::move(other._state)), _typeId(other._typeId), _listenerId(other._listenerId) {
    other._state.reset();
    other._listenerId = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        _state = std::move(other._state);
        _typeId = other._typeId;
        _listenerId = other._listenerId;
        other._state.reset();
        other._listenerId = 0;
    }
    return *this;
}

void Subscription::Reset() {
    std::shared_ptr<detail::EventBusState> state = _state.lock();
    _state.reset();
    uint64_t id = _listenerId;
    _listenerId = 0;
    if (state && id != 0) state->Remove(_typeId, id);
}

bool Subscription::Active() const {
    std::shared_ptr<detail::EventBusState> state = _state.lock();
    return state && _listenerId != 0 && state->Find(_typeId, _listenerId) != nullptr;
}

// ---------------------------------------------------------------------------------------------------

EventBus::EventBus() : _state(std::make_shared<detail::EventBusState>()) {}

EventBus::~EventBus() {
    // A delivery in progress keeps the state alive; clearing first means it calls nobody else.
    Clear();
}

Subscription EventBus::Add(size_t typeId, Call call) {
    detail::EventChannel& channel = _state->ChannelFor(typeId);
    auto listener = std::make_unique<detail::EventListener>();
    listener->id = _state->nextListenerId++;
    listener->call = std::move(call);
    uint64_t id = listener->id;
    channel.listeners.push_back(std::move(listener));
    return Subscription(_state, typeId, id);
}

void EventBus::Deliver(size_t typeId, const void* event, NameFn name) {
    // Held for the whole delivery: a listener may destroy this bus, and the loop below must then
    // still find its lists (all marked removed by the destructor's Clear).
    std::shared_ptr<detail::EventBusState> state = _state;
    detail::EventChannel* channel = state->Channel(typeId);
    if (!channel || channel->listeners.empty()) return;
    if (state->nesting >= kMaxNesting) {
        Log::Errorf("Event {} dropped: events nested {} deep (listeners keep raising each other)", name(),
                    state->nesting);
        return;
    }

    // Only the listeners present now take part; ones added meanwhile sit beyond `count`, and the
    // list is not compacted while any delivery of this type runs, so indices stay valid.
    const size_t count = channel->listeners.size();
    ++state->nesting;
    ++channel->delivering;
    for (size_t i = count; i-- > 0;) {
        detail::EventListener* listener = channel->listeners[i].get();
        if (!listener->alive) continue;
        try {
            listener->call(event);
        } catch (const std::exception& e) {
            Log::Errorf("Event listener for {} threw: {}", name(), e.what());
        } catch (...) {
            Log::Errorf("Event listener for {} threw an unknown exception", name());
        }
    }
    --channel->delivering;
    --state->nesting;
    if (channel->delivering == 0 && channel->dead > 0) detail::EventBusState::Compact(*channel);
}

size_t EventBus::CountListeners(size_t typeId) const {
    const detail::EventChannel* channel = _state->Channel(typeId);
    if (!channel) return 0;
    return channel->listeners.size() - channel->dead;
}

void EventBus::Clear() {
    std::shared_ptr<detail::EventBusState> state = _state;
    for (size_t t = 0; t < state->channels.size(); ++t) {
        detail::EventChannel* channel = state->channels[t].get();
        if (!channel) continue;
        for (auto& listener : channel->listeners) {
            if (listener->alive) {
                listener->alive = false;
                ++channel->dead;
            }
        }
        if (channel->delivering == 0 && channel->dead > 0) detail::EventBusState::Compact(*channel);
    }
}

}  // namespace cb
