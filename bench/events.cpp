// Cost of one event reaching 100 listeners: the steady-state work of a busy battle frame, where the
// battle manager, the screen and many components listen for the same game events.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/events/EventBus.h"

// Counts heap allocations, so the report shows that publishing allocates nothing once listeners are in.
static std::atomic<int64_t> gAllocations{0};

// Kept out of line, like the deletes below: once inlined, GCC takes our malloc()/free() pairing for a
// mismatch between new and delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct BenchEvent {
    int type = 0;
    float seconds = 0;
};

void BM_PublishTo100Listeners(benchmark::State& state) {
    cb::EventBus bus;
    std::vector<cb::Subscription> subscriptions;
    int64_t sum = 0;
    for (int i = 0; i < 100; ++i) {
        subscriptions.push_back(
            bus.Subscribe<BenchEvent>([&sum, i](const BenchEvent& e) { sum += e.type + i; }));
    }
    BenchEvent event{3, 1.5f};
    const int64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        bus.Publish(event);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs_per_publish"] = static_cast<double>(gAllocations.load() - allocationsBefore) /
                                           static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PublishTo100Listeners);

void BM_PublishWithNestedEvent(benchmark::State& state) {
    cb::EventBus bus;
    std::vector<cb::Subscription> subscriptions;
    int64_t sum = 0;
    for (int i = 0; i < 100; ++i) {
        subscriptions.push_back(
            bus.Subscribe<BenchEvent>([&sum, i](const BenchEvent& e) { sum += e.type + i; }));
    }
    // One listener raises a second event type, as the game's handlers sometimes do.
    subscriptions.push_back(
        bus.Subscribe<BenchEvent>([&bus](const BenchEvent& e) { bus.Publish(e.seconds); }));
    subscriptions.push_back(bus.Subscribe<float>([&sum](const float& s) { sum += static_cast<int64_t>(s); }));
    BenchEvent event{3, 1.5f};
    for (auto _ : state) {
        bus.Publish(event);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PublishWithNestedEvent);

}  // namespace

BENCHMARK_MAIN();
