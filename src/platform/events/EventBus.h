// The event bus: components announce what happened by publishing a plain record (wave started, gold
// picked up, battle won) and whoever listens for that record type reacts, without either side
// knowing the other. Delivery is synchronous and on the frame-loop thread only:
//
//  - Publish calls every listener of that record type before it returns, the most recently
//    subscribed listener first.
//  - A listener may publish again; the inner event is delivered to all its listeners before the
//    outer delivery goes on.
//  - A listener subscribed while an event is being delivered is not called for that event, only for
//    later ones. A listener unsubscribed during a delivery (itself, or one not yet reached) is not
//    called again.
//  - A listener that throws is logged as an error and delivery goes on with the next listener.
//  - Events nested deeper than kMaxNesting are dropped with an error, so a pair of listeners that
//    keep re-raising each other cannot overflow the stack.
//
// Each engine owns its own bus; nothing here is global except the numbering of record types.
// A Subscription keeps a listener registered while it lives; it may outlive the bus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace cb {

namespace detail {

// Dense numbers for record types, handed out on first use, so the bus can keep its listener lists in
// a plain vector indexed by type (no RTTI, no hashing on publish).
size_t NextEventTypeId();

template <class T>
size_t EventTypeId() {
    static const size_t id = NextEventTypeId();
    return id;
}

// The record type's name as the compiler spells it, for log lines only.
template <class T>
std::string_view EventTypeName() {
#if defined(__GNUC__) || defined(__clang__)
    std::string_view f = __PRETTY_FUNCTION__;
    const std::string_view marker = "T = ";
    size_t start = f.find(marker);
    if (start == std::string_view::npos) return "event";
    start += marker.size();
    size_t end = f.find_first_of(";]", start);
    if (end == std::string_view::npos) end = f.size();
    return f.substr(start, end - start);
#else
    return "event";
#endif
}

struct EventBusState;

}  // namespace detail

class EventBus;

// Keeps one listener registered; unsubscribes when destroyed or Reset. Move-only.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Unsubscribes now (safe during a delivery, and after the bus is gone). Idempotent.
    void Reset();
    // True while the listener is still registered on a living bus (false after Reset, after the
    // bus's Clear, or once the bus is destroyed).
    bool Active() const;

private:
    friend class EventBus;
    Subscription(std::weak_ptr<detail::EventBusState> state, size_t typeId, uint64_t listenerId)
        : _state(std::move(state)), _typeId(typeId), _listenerId(listenerId) {}

    std::weak_ptr<detail::EventBusState> _state;
    size_t _typeId = 0;
    uint64_t _listenerId = 0;
};

class EventBus {
public:
    // A chain of events raising events deeper than this is cut off (see the top of this file).
    static constexpr int kMaxNesting = 64;

    EventBus();
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Registers a listener for records of type T. An empty function registers nothing and returns an
    // empty Subscription. Keep the Subscription: dropping it unsubscribes at once.
    template <class T>
    [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> listener) {
        using Event = std::remove_cvref_t<T>;
        if (!listener) return Subscription();
        auto call = [fn = std::move(listener)](const void* event) { fn(*static_cast<const Event*>(event)); };
        return Add(detail::EventTypeId<Event>(), std::move(call));
    }

    // Delivers the record to every current listener of its type, as described at the top.
    template <class T>
    void Publish(const T& event) {
        using Event = std::remove_cvref_t<T>;
        Deliver(detail::EventTypeId<Event>(), &event, &detail::EventTypeName<Event>);
    }

    // Number of listeners currently registered for T (ones removed during a delivery do not count).
    template <class T>
    size_t ListenerCount() const {
        return CountListeners(detail::EventTypeId<std::remove_cvref_t<T>>());
    }

    // Unsubscribes every listener of every type. Safe during a delivery: nobody else is called for
    // the event in flight. Existing Subscriptions become inactive.
    void Clear();

private:
    using Call = std::function<void(const void*)>;
    using NameFn = std::string_view (*)();

    Subscription Add(size_t typeId, Call call);
    void Deliver(size_t typeId, const void* event, NameFn name);
    size_t CountListeners(size_t typeId) const;

    std::shared_ptr<detail::EventBusState> _state;
};

}  // namespace cb
