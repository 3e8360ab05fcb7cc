// Trigger physics: one physics step of a crowded battle — 300 moving characters (the hero and 299
// monsters, circles) and 2,000 moving bullets (small circles and boxes, hero and monster bullets)
// on a 40 × 40 area with the game's layer matrix — through the broad phase (a grid of cells per
// layer), against the same contact pass done pair by pair (every pair the matrix lets through gets
// the overlap test). Both passes update the shapes, diff against the last step and deliver the
// messages. The goal for the broad-phase step is under 1.5 ms; the run ends with both figures and
// the speed-up.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"

namespace {

using namespace cb;

// Builds the same seeded crowd for two benchmarks and times one contact pass over it, once with
// PhysicsWorld::Step and once with AllPairsPass. In both loops Battle::Move shifts the objects
// with the timer paused, then the pass under test runs. The broad-phase benchmark first runs both
// passes on the starting positions and stops with an error if their contact counts differ.
// SummaryReporter collects each benchmark's time into a global map while the runs are reported,
// and main reads that map afterwards for the closing line.
constexpr int kCharacters = 300;
constexpr int kBullets = 2000;
constexpr float kHalfArea = 20;
constexpr float kStep = 1.0f / 60;

// What a game component does with a message: a little bookkeeping.
struct HitCounter : Component {
    // Static, so the messages to all objects add up in one set of totals for the whole run.
    static inline uint64_t enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void OnTriggerStay2D(Collider2D&) override { ++stays; }
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

bool LoadGameSettings(PhysicsWorld& physics, std::string& error) {
    // Goes up two levels from this source file's compiled-in path, from bench/physics.cpp to the
    // folder holding bench, then down to content/settings.json. The source tree must therefore
    // still be where it was compiled.
    auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "settings.json";
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    PhysicsSettings settings;
    if (!PhysicsSettings::Parse(text.str(), settings, error)) return false;
    settings.Apply(physics);
    return true;
}

// The crowd both benchmarks run on. A non-empty error means the settings failed to load and no
// objects were created, so callers check it before using anything else.
struct Battle {
    Engine engine;
    // Declared after engine because it is built from it; members are destroyed in reverse, so the
    // physics goes first.
    PhysicsWorld physics{engine};
    struct Mover {
        Transform* transform;
        Vec2 velocity;
    };
    std::vector<Mover> movers;
    // In creation order; AllPairsPass relies on this being ascending id order.
    std::vector<Collider2D*> colliders;
    std::string error;

    Battle() {
        Log::SetStderrEnabled(false);
        if (!LoadGameSettings(physics, error)) return;
        int player = Layers::NameToLayer("Player"), enemy = Layers::NameToLayer("Enemy");
        int heroShot = Layers::NameToLayer("PlayerProjectile"),
            monsterShot = Layers::NameToLayer("EnemyProjectile");
        // The fixed seed gives both benchmarks identical starting positions and directions, so
        // their times are comparable. Adding or reordering draws changes the whole crowd.
        std::mt19937 rng(20240601);
        std::uniform_real_distribution<float> place(-kHalfArea, kHalfArea), unit(-1, 1);
        auto add = [&](int layer, float speed) {
            GameObject* go = engine.world.CreateObject("O");
            go->layer = layer;
            go->transform().SetPosition({place(rng), place(rng), 0});
            go->AddComponent<HitCounter>();
            Vec2 dir = Vec2{unit(rng), unit(rng)}.Normalized();
            // A zero draw has no direction; this fallback keeps every object moving at its full
            // speed.
            if (dir == Vec2{}) dir = {1, 0};
            movers.push_back({&go->transform(), dir * speed});
            return go;
        };
        for (int i = 0; i < kCharacters; ++i) {
            GameObject* go = add(i == 0 ? player : enemy, 1.5f);
            auto* c = go->AddComponent<CircleCollider2D>();
            c->radius = 0.35f;
            c->isTrigger = true;
            colliders.push_back(c);
        }
        for (int i = 0; i < kBullets; ++i) {
            // Multiples of 7 make 286 monster bullets and 1,714 hero bullets. The test on 5 below
            // is independent of it and makes 400 boxes and 1,600 circles, so both sides get both
            // shapes.
            GameObject* go = add(i % 7 == 0 ? monsterShot : heroShot, 8.0f);
            Collider2D* c;
            if (i % 5 == 0) {
                auto* box = go->AddComponent<PolygonCollider2D>();
                box->points = {{-0.12f, -0.05f}, {0.12f, -0.05f}, {0.12f, 0.05f}, {-0.12f, 0.05f}};
                c = box;
            } else {
                auto* circle = go->AddComponent<CircleCollider2D>();
                circle->radius = 0.12f;
                c = circle;
            }
            c->isTrigger = true;
            colliders.push_back(c);
        }
    }

    void Move() {
        for (Mover& m : movers) {
            Vec3 p = m.transform->localPosition();
            p.x += m.velocity.x * kStep;
            p.y += m.velocity.y * kStep;
            // Turns the object round after it has crossed the edge, without clamping. A bullet
            // moves 8 / 60 ≈ 0.13 units a step, so it can stand that far outside for a step before
            // heading back.
            if (p.x < -kHalfArea || p.x > kHalfArea) m.velocity.x = -m.velocity.x;
            if (p.y < -kHalfArea || p.y > kHalfArea) m.velocity.y = -m.velocity.y;
            m.transform->SetLocalPosition(p);
        }
    }
};

// The contact pass without a broad phase: every pair through the matrix and, when it passes, the
// overlap test; the touching set diffed against the last one.
struct AllPairsPass {
    std::vector<std::pair<Collider2D*, Collider2D*>> touching;  // sorted by the two ids
    size_t enters = 0, stays = 0, exits = 0;

    // Sends one message to every component on self's object: kind 0 is enter, 1 is stay, 2 is
    // exit. It covers one side only, so Run calls it twice per pair.
    static void Deliver(Collider2D& self, Collider2D& other, int kind) {
        for (auto& c : self.gameObject().components()) {
            if (kind == 0)
                c->OnTriggerEnter2D(other);
            else if (kind == 1)
                c->OnTriggerStay2D(other);
            else
                c->OnTriggerExit2D(other);
        }
    }

    // Collects the pairs touching now, compares them with the pairs kept from the previous call,
    // and delivers the differences. The first call on a fresh object finds touching empty, so each
    // contact counts as an enter.
    void Run(Battle& b) {
        // Move changes only transforms, so the collider shapes must catch up before any overlap
        // test.
        b.physics.SyncTransforms();
        const CollisionMatrix& matrix = b.physics.collisionMatrix();
        std::vector<std::pair<Collider2D*, Collider2D*>> now;
        auto& cs = b.colliders;  // in id order
        for (size_t i = 0; i < cs.size(); ++i) {
            Collider2D* a = cs[i];
            uint32_t mask = matrix.MaskFor(a->layer());
            // Starting at i + 1 visits each pair once, 2,643,850 pairs for 2,300 shapes. With the
            // colliders in id order it also leaves now sorted as less requires, so no sort is
            // needed.
            for (size_t j = i + 1; j < cs.size(); ++j) {
                Collider2D* o = cs[j];
                // The cheap layer and trigger checks come first, so ShapesOverlap runs only for
                // pairs that may produce a message.
                if (!(mask & Layers::Mask(o->layer())) || !(a->isTrigger || o->isTrigger)) continue;
                if (PhysicsWorld::ShapesOverlap(*a, *o)) now.emplace_back(a, o);
            }
        }
        // Orders by the first id, then the second: (3, 9) comes before (3, 10), and both before
        // (4, 5). The set algorithms below need both ranges sorted by this same order.
        auto less = [](const auto& x, const auto& y) {
            return x.first->id() < y.first->id() || (x.first == y.first && x.second->id() < y.second->id());
        };
        // If the last pass had pairs A and B and this one has B and C, gone is A, fresh is C and
        // kept is B.
        std::vector<std::pair<Collider2D*, Collider2D*>> gone, fresh, kept;
        std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(),
                            std::back_inserter(gone), less);
        std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                            std::back_inserter(fresh), less);
        std::set_intersection(now.begin(), now.end(), touching.begin(), touching.end(),
                              std::back_inserter(kept), less);
        // Exits go out before enters, and enters before stays, with both colliders of a pair told
        // about each other.
        for (auto& [x, y] : gone) Deliver(*x, *y, 2), Deliver(*y, *x, 2);
        for (auto& [x, y] : fresh) Deliver(*x, *y, 0), Deliver(*y, *x, 0);
        for (auto& [x, y] : kept) Deliver(*x, *y, 1), Deliver(*y, *x, 1);
        enters = fresh.size();
        stays = kept.size();
        exits = gone.size();
        // Replaced only after the three comparisons, which still need the previous set.
        touching = std::move(now);
    }
};

std::map<std::string, double> g_msPerStep;  // by benchmark function
// Functions whose stored time is a median, so that a single run reported later does not overwrite
// it.
std::set<std::string> g_fromMedian;

void BM_PhysicsStep_BroadPhase(benchmark::State& state) {
    Battle b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    // Both passes must agree on the same positions before anything is measured.
    b.physics.Step();
    AllPairsPass check;
    check.Run(b);
    // Compares the number of contacts, not the pairs themselves.
    if (check.touching.size() != b.physics.ContactCount()) {
        state.SkipWithError(
            fmt::format("the passes disagree: {} contacts by the broad phase, {} pair by pair",
                        b.physics.ContactCount(), check.touching.size())
                .c_str());
        return;
    }
    double contacts = 0, moves = 0, candidates = 0, tests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Move();
        state.ResumeTiming();
        b.physics.Step();
        const PhysicsStepStats& s = b.physics.lastStep();
        // Enters plus stays are the pairs touching after this step; exits are left out because
        // those pairs have parted.
        contacts += static_cast<double>(s.enters + s.stays);
        moves += static_cast<double>(s.treeMoves);
        candidates += static_cast<double>(s.candidatePairs);
        tests += static_cast<double>(s.overlapTests);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["shapes"] = static_cast<double>(b.physics.ColliderCount());
    state.counters["contacts"] = contacts / n;
    state.counters["tree_moves"] = moves / n;
    state.counters["candidates"] = candidates / n;
    state.counters["overlap_tests"] = tests / n;
}
BENCHMARK(BM_PhysicsStep_BroadPhase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PhysicsStep_AllPairs(benchmark::State& state) {
    Battle b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    AllPairsPass pass;
    // An untimed pass fills touching, so the timed ones see a running battle's mix of stays,
    // enters and exits instead of starting with nothing but enters.
    pass.Run(b);
    double contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Move();
        state.ResumeTiming();
        pass.Run(b);
        contacts += static_cast<double>(pass.enters + pass.stays);
    }
    state.counters["shapes"] = static_cast<double>(b.colliders.size());
    state.counters["contacts"] = contacts / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStep_AllPairs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then the two step times side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Plain runs, or with repetitions the median (the only figures left under
        // --benchmark_report_aggregates_only); a median replaces the single runs it sums up.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // Other aggregates, such as mean and standard deviation, match neither test and are
            // skipped.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.iterations > 0;
            if (!median && !single) continue;
            const std::string& name = r.run_name.function_name;
            if (single && g_fromMedian.count(name)) continue;
            if (median) g_fromMedian.insert(name);
            // The time is in the run's own unit and the multiplier is units per second, so 1500 µs
            // becomes 1500 × 1e3 / 1e6 = 1.5 ms. A later single run of the same function replaces
            // an earlier one.
            g_msPerStep[name] = r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Returns the first stored time whose name starts with prefix, or 0 when that benchmark did
    // not run or failed.
    auto find = [](const char* prefix) -> double {
        for (auto& [name, ms] : g_msPerStep)
            if (name.rfind(prefix, 0) == 0) return ms;
        return 0;
    };
    double broad = find("BM_PhysicsStep_BroadPhase"), pairs = find("BM_PhysicsStep_AllPairs");
    // With a filter that leaves out either benchmark, one time is 0; the line is then dropped,
    // which also avoids dividing by zero.
    if (broad > 0 && pairs > 0) {
        fmt::print(
            "\nphysics step, {} characters + {} bullets: broad phase {:.3f} ms (goal < 1.5 ms), "
            "pair by pair {:.3f} ms, speed-up {:.1f}x\n",
            kCharacters, kBullets, broad, pairs, pairs / broad);
    }
    return 0;
}
