// Engine costs: a frame over many updating objects, waiting routines, template instancing.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ComponentRegistry.h"

namespace {

using namespace cb;

// Measures engine work in isolation: each benchmark builds its own Engine, fills it before the
// timed loop and reports the cost of one pass. Mover serves twice, as the per-frame load on the
// active objects and as the component type named in the JSON template. Ticker and Sleeper are the
// two routine loads, started on a Host. The template benchmark has to register Mover and set the
// template source before its first Instantiate.
struct Mover : Component {
    float speed = 1;
    void Update() override {
        Vec3 p = transform().localPosition();
        p.x += speed * Time::deltaTime();
        transform().SetLocalPosition(p);
    }
};

void BM_FrameWithActiveObjects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.world.CreateObject("O")->AddComponent<Mover>();
    // An untimed frame first, so work done only on the first frame after creation stays out of the
    // figure.
    engine.Frame(1.0 / 60);
    for (auto _ : state) engine.Frame(1.0 / 60);
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithActiveObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Host : Component {};

Routine Ticker() {
    for (;;) co_await NextFrame();
}

Routine Sleeper() {
    // At 1/60 s of game time per pass, this wait would need about 6e10 passes to end, so no
    // sleeper resumes while measuring.
    for (;;) co_await Seconds(1e9);
}

// One frame in which every one of N routines resumes once.
void BM_RoutineResumption(benchmark::State& state) {
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    for (int i = 0; i < state.range(0); ++i) host->StartRoutine(Ticker());
    // Calls the scheduler and the clock directly instead of Engine::Frame, so component updates do
    // not blur the routine cost.
    for (auto _ : state) engine.routines.ResumeFrameWaiters(), engine.clock.BeginFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResumption)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The check pass over N routines that are all still waiting.
void BM_RoutineWaiting(benchmark::State& state) {
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    for (int i = 0; i < state.range(0); ++i) host->StartRoutine(Sleeper());
    for (auto _ : state) engine.routines.ResumeFrameWaiters(), engine.clock.BeginFrame(1.0 / 60);
}
BENCHMARK(BM_RoutineWaiting)->Arg(10000)->Unit(benchmark::kMicrosecond);

const char* TwentyNodeTemplate() {
    static std::string doc = [] {
        // A root with 19 descendants, three levels deep, each with a component and fields.
        nlohmann::json root = {{"name", "Root"}, {"components", {{{"type", "Mover"}, {"speed", 2}}}}};
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < 6; ++i) {
            nlohmann::json child = {{"name", fmt::format("C{}", i)},
                                    {"transform", {{"position", {i, 0, 0}}}},
                                    {"components", {{{"type", "Mover"}, {"speed", i}}}}};
            nlohmann::json grand = nlohmann::json::array();
            for (int k = 0; k < 2; ++k)
                grand.push_back({{"name", fmt::format("G{}", k)}, {"components", {{{"type", "Mover"}}}}});
            child["children"] = grand;
            children.push_back(child);
        }
        // Brings the count to 20: the root, 6 children, 2 × 6 grandchildren and this one, which
        // has no components.
        children.push_back({{"name", "Extra"}});
        root["children"] = children;
        return root.dump();
    }();
    // The static string lives until the program ends, so the pointer stays valid for callers.
    return doc.c_str();
}

void BM_InstantiateTemplate(benchmark::State& state) {
    ComponentRegistry::Instance().Register<Mover>("Mover").Field("speed", &Mover::speed);
    Engine engine;
    // The source ignores the requested name and answers with the same document for any template.
    engine.templates.SetSource(
        [](const std::string&) { return std::optional<std::string>(TwentyNodeTemplate()); });
    GameObject* probe = engine.Instantiate("T");
    size_t nodes = engine.world.ObjectCount();
    engine.world.DestroyImmediate(probe);
    for (auto _ : state) {
        GameObject* go = engine.Instantiate("T");
        benchmark::DoNotOptimize(go);
        // Destroying the copy off the clock keeps the world from growing between iterations and
        // leaves only Instantiate in the time.
        state.PauseTiming();
        engine.world.DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
