#include "platform/events/EventBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace cb {
namespace {

struct Ping {
    int value = 0;
};
struct Pong {
    std::string text;
};

using Trace = std::vector<std::string>;

// Subscribes a listener that writes "<name>:<value>" to the trace.
Subscription Record(EventBus& bus, Trace& trace, const std::string& name) {
    return bus.Subscribe<Ping>(
        [&trace, name](const Ping& p) { trace.push_back(name + ":" + std::to_string(p.value)); });
}

TEST(EventBus, CallsMostRecentlySubscribedFirstAndOnlyForItsType) {
    EventBus bus;
    Trace trace;
    auto a = Record(bus, trace, "a");
    auto b = Record(bus, trace, "b");
    auto c = Record(bus, trace, "c");
    auto pong = bus.Subscribe<Pong>([&](const Pong& p) { trace.push_back("pong:" + p.text); });

    bus.Publish(Ping{1});
    bus.Publish(Pong{"x"});
    EXPECT_EQ(trace, (Trace{"c:1", "b:1", "a:1", "pong:x"}));

    // A listener dropped in the middle keeps the order of the others; one added later goes first.
    trace.clear();
    b.Reset();
    auto d = Record(bus, trace, "d");
    bus.Publish(Ping{2});
    EXPECT_EQ(trace, (Trace{"d:2", "c:2", "a:2"}));
    EXPECT_EQ(bus.ListenerCount<Ping>(), 3u);
}

TEST(EventBus, PublishWithoutListenersDoesNothing) {
    EventBus bus;
    bus.Publish(Ping{1});  // type never subscribed on this bus
    auto s = bus.Subscribe<Pong>([](const Pong&) {});
    s.Reset();
    bus.Publish(Pong{"x"});
    EXPECT_EQ(bus.ListenerCount<Pong>(), 0u);
}

TEST(EventBus, SeparateBusesDoNotShareListeners) {
    EventBus first;
    EventBus second;
    Trace trace;
    auto a = Record(first, trace, "first");
    auto b = Record(second, trace, "second");
    first.Publish(Ping{7});
    EXPECT_EQ(trace, (Trace{"first:7"}));
}

TEST(EventBus, NestedEventIsDeliveredCompletelyBeforeTheOuterGoesOn) {
    EventBus bus;
    Trace trace;
    auto low = Record(bus, trace, "low");
    auto raiser = bus.Subscribe<Ping>([&](const Ping& p) {
        trace.push_back("raiser:" + std::to_string(p.value));
        if (p.value == 1) {
            bus.Publish(Pong{"inner"});
            bus.Publish(Ping{2});  // same type, re-entering the delivery in progress
        }
    });
    auto pongA = bus.Subscribe<Pong>([&](const Pong& p) { trace.push_back("pongA:" + p.text); });
    auto pongB = bus.Subscribe<Pong>([&](const Pong& p) { trace.push_back("pongB:" + p.text); });
    auto high = Record(bus, trace, "high");

    bus.Publish(Ping{1});
    EXPECT_EQ(trace, (Trace{"high:1", "raiser:1", "pongB:inner", "pongA:inner", "high:2", "raiser:2", "low:2",
                            "low:1"}));
}

TEST(EventBus, ListenerSubscribedDuringDeliveryWaitsForTheNextEvent) {
    EventBus bus;
    Trace trace;
    std::vector<Subscription> added;
    auto adder = bus.Subscribe<Ping>([&](const Ping& p) {
        trace.push_back("adder:" + std::to_string(p.value));
        // Many at once, so the listener list has to grow while this listener is running.
        for (int i = 0; i < 20; ++i) added.push_back(Record(bus, trace, "new" + std::to_string(p.value)));
        if (p.value == 1) bus.Publish(Ping{2});  // a later event: reaches the ones just added
    });
    auto first = Record(bus, trace, "first");

    bus.Publish(Ping{1});
    // The inner event 2 reaches the twenty "new1" listeners (most recent first), then first and adder.
    // Nobody added during a delivery saw the event in flight: no "new1:1", no "new2:2".
    ASSERT_EQ(trace.size(), 24u);
    EXPECT_EQ(trace[0], "first:1");
    EXPECT_EQ(trace[1], "adder:1");
    for (int i = 2; i < 22; ++i) EXPECT_EQ(trace[i], "new1:2") << i;
    EXPECT_EQ(trace[22], "first:2");
    EXPECT_EQ(trace[23], "adder:2");

    trace.clear();
    bus.Publish(Ping{3});
    EXPECT_EQ(trace.size(), 1u + 40u + 1u);
    EXPECT_EQ(trace.front(), "new2:3");
}

TEST(EventBus, UnsubscribingDuringDeliveryStopsFurtherCalls) {
    EventBus bus;
    Trace trace;
    Subscription later;
    Subscription self;
    auto a = Record(bus, trace, "a");
    later = Record(bus, trace, "later");  // called after `remover` (subscribed before it)
    auto remover = bus.Subscribe<Ping>([&](const Ping& p) {
        trace.push_back("remover:" + std::to_string(p.value));
        later.Reset();
    });
    self = bus.Subscribe<Ping>([&](const Ping& p) {
        trace.push_back("self:" + std::to_string(p.value));
        self.Reset();  // destroys nothing while it runs; its function stays valid until delivery ends
        trace.push_back("self still running");
    });

    bus.Publish(Ping{1});
    EXPECT_EQ(trace, (Trace{"self:1", "self still running", "remover:1", "a:1"}));
    EXPECT_FALSE(self.Active());
    EXPECT_FALSE(later.Active());
    EXPECT_TRUE(a.Active());

    trace.clear();
    bus.Publish(Ping{2});
    EXPECT_EQ(trace, (Trace{"remover:2", "a:2"}));
    EXPECT_EQ(bus.ListenerCount<Ping>(), 2u);
}

TEST(EventBus, UnsubscribingInsideANestedDeliveryAffectsTheOuterOne) {
    EventBus bus;
    Trace trace;
    Subscription victim = Record(bus, trace, "victim");
    auto killer = bus.Subscribe<Pong>([&](const Pong&) { victim.Reset(); });
    auto raiser = bus.Subscribe<Ping>([&](const Ping&) { bus.Publish(Pong{}); });
    bus.Publish(Ping{1});
    EXPECT_TRUE(trace.empty());
}

TEST(EventBus, ThrowingListenerIsLoggedAndTheOthersStillRun) {
    EventBus bus;
    LogCapture log;
    Trace trace;
    auto a = Record(bus, trace, "a");
    auto thrower = bus.Subscribe<Ping>([](const Ping&) { throw std::runtime_error("broken handler"); });
    auto odd = bus.Subscribe<Ping>([](const Ping&) { throw 42; });
    auto b = Record(bus, trace, "b");

    EXPECT_NO_THROW(bus.Publish(Ping{5}));
    EXPECT_EQ(trace, (Trace{"b:5", "a:5"}));
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("threw an unknown exception"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Ping"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("threw: broken handler"), std::string::npos) << errors[1];
}

TEST(EventBus, RunawayNestingIsCutOffWithAnError) {
    EventBus bus;
    LogCapture log;
    int calls = 0;
    auto echo = bus.Subscribe<Ping>([&](const Ping& p) {
        ++calls;
        bus.Publish(Ping{p.value + 1});
    });
    bus.Publish(Ping{0});
    EXPECT_EQ(calls, EventBus::kMaxNesting);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    // The bus is usable afterwards: nesting was unwound.
    calls = 0;
    echo.Reset();
    auto once = bus.Subscribe<Ping>([&](const Ping&) { ++calls; });
    bus.Publish(Ping{0});
    EXPECT_EQ(calls, 1);
}

TEST(EventBus, ClearRemovesEveryoneEvenDuringDelivery) {
    EventBus bus;
    Trace trace;
    auto a = Record(bus, trace, "a");
    auto clearer = bus.Subscribe<Ping>([&](const Ping&) {
        trace.push_back("clear");
        bus.Clear();
    });
    auto pong = bus.Subscribe<Pong>([&](const Pong&) { trace.push_back("pong"); });

    bus.Publish(Ping{1});
    bus.Publish(Pong{});
    EXPECT_EQ(trace, (Trace{"clear"}));
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(pong.Active());
    EXPECT_EQ(bus.ListenerCount<Ping>(), 0u);

    // Subscribing again works; resetting the old subscriptions is harmless and touches nothing new.
    auto again = Record(bus, trace, "again");
    a.Reset();
    clearer.Reset();
    bus.Publish(Ping{2});
    EXPECT_EQ(trace.back(), "again:2");
}

TEST(EventBus, SubscriptionMovesAndOutlivesTheBus) {
    Trace trace;
    Subscription kept;
    {
        EventBus bus;
        Subscription first = Record(bus, trace, "x");
        kept = std::move(first);
        EXPECT_FALSE(first.Active());
        first.Reset();  // moved-from: no effect on the listener now owned by `kept`
        EXPECT_TRUE(kept.Active());
        bus.Publish(Ping{1});

        // Assigning over a live subscription unsubscribes the old listener.
        Subscription other = Record(bus, trace, "y");
        other = Record(bus, trace, "z");
        bus.Publish(Ping{2});
        EXPECT_EQ(trace, (Trace{"x:1", "z:2", "x:2"}));
    }
    EXPECT_FALSE(kept.Active());
    kept.Reset();  // the bus is gone: nothing to do, nothing to crash on
}

TEST(EventBus, BusDestroyedByItsOwnListenerStopsDelivery) {
    auto bus = std::make_unique<EventBus>();
    Trace trace;
    auto a = Record(*bus, trace, "a");
    auto destroyer = bus->Subscribe<Ping>([&](const Ping&) {
        trace.push_back("destroy");
        bus.reset();
    });
    bus->Publish(Ping{1});
    EXPECT_EQ(trace, (Trace{"destroy"}));
    EXPECT_FALSE(a.Active());
}

TEST(EventBus, ListenerCapturingItsOwnSubscriptionIsReleasedCleanly) {
    // Destroying a removed listener runs the destructors of what it captured, which here reaches back
    // into the bus; this must not disturb the list being tidied.
    EventBus bus;
    Trace trace;
    auto holder = std::make_shared<Subscription>();
    auto other = Record(bus, trace, "other");
    *holder =
        bus.Subscribe<Ping>([&trace, keep = std::make_shared<Subscription>(Record(bus, trace, "inner"))](
                                const Ping&) { trace.push_back("outer"); });
    bus.Publish(Ping{1});
    EXPECT_EQ(trace, (Trace{"outer", "inner:1", "other:1"}));
    holder->Reset();  // releases the captured "inner" subscription too
    trace.clear();
    bus.Publish(Ping{2});
    EXPECT_EQ(trace, (Trace{"other:2"}));
}

TEST(EventBus, EmptyFunctionRegistersNothing) {
    EventBus bus;
    Subscription s = bus.Subscribe<Ping>(std::function<void(const Ping&)>());
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(bus.ListenerCount<Ping>(), 0u);
    bus.Publish(Ping{1});
}

}  // namespace
}  // namespace cb
