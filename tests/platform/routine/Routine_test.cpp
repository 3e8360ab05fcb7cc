/*
 * Drives coroutines through a real Engine, one fixed time step after another, and checks in which
 * frame each wait lets them go on. Each test puts a Host component on an object and hands a
 * coroutine to StartRoutine, which on an active object runs it at once up to its first wait. From
 * there engine.Frame() resumes it, so what a test expects follows from the number of frames it has
 * run. The coroutines report through locals passed by reference, and the returned handle tells
 * whether a routine is still running.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/routine/Routine.h"

namespace cb {
namespace {

// One frame at 60 per second, so waits turn into frame counts: 0.25 s is 15 frames, 0.5 s is 30.
constexpr double kStep = 1.0 / 60;

struct Host : Component {};

struct Trace {
    std::vector<std::string> lines;
};

// Goes through three kinds of wait and stamps each line with the frame it was written in. A
// suspended coroutine keeps only the references, so the trace and the engine must outlive it.
Routine Waits(Trace& t, Engine& e) {
    t.lines.push_back("begin@" + std::to_string(e.clock.frameCount()));
    co_await NextFrame();
    t.lines.push_back("next@" + std::to_string(e.clock.frameCount()));
    co_await EndOfFrame();
    t.lines.push_back("end@" + std::to_string(e.clock.frameCount()));
    co_await Seconds(0.5);
    t.lines.push_back("seconds@" + std::to_string(e.clock.frameCount()));
}

TEST(Routine, RunsToFirstWaitThenResumesFromTheFrameLoop) {
    Trace t;
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    engine.Frame(kStep);  // frame 1
    RoutineHandle h = host->StartRoutine(Waits(t, engine));
    EXPECT_EQ(t.lines, (std::vector<std::string>{"begin@1"}));
    EXPECT_TRUE(h.Running());
    engine.Frame(kStep);  // frame 2: next frame, then its end
    EXPECT_EQ(t.lines, (std::vector<std::string>{"begin@1", "next@2", "end@2"}));
    // 0.5 s from frame 2 (t = 2/60): due at t >= 32/60, frame 32.
    for (int i = 0; i < 29; ++i) engine.Frame(kStep);
    // The 29 frames end at frame 31, one short of the due frame, so there are still three lines.
    EXPECT_EQ(t.lines.size(), 3u);
    engine.Frame(kStep);
    EXPECT_EQ(t.lines.back(), "seconds@32");
    EXPECT_FALSE(h.Running());
}

TEST(Routine, GameSecondsHoldUnderPauseWhileRealSecondsRunOn) {
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    bool game = false, real = false;
    // The flag is a parameter because parameters are stored in the coroutine's own frame. A
    // capture would live in the lambda object, a temporary that is gone after this statement while
    // the routine is still waiting.
    host->StartRoutine([](bool& done) -> Routine {
        co_await Seconds(0.25);
        done = true;
    }(game));
    host->StartRoutine([](bool& done) -> Routine {
        co_await RealSeconds(0.25);
        done = true;
    }(real));
    engine.clock.SetTimeScale(0);
    // Sixty frames are one second of real time, well past 0.25 s, while game time gains nothing at
    // scale 0.
    for (int i = 0; i < 60; ++i) engine.Frame(kStep);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    engine.clock.SetTimeScale(1);
    // 0.25 s is 15 steps, so 16 steps (about 0.267 s) pass the due time even if the sums round
    // low.
    for (int i = 0; i < 16; ++i) engine.Frame(kStep);
    EXPECT_TRUE(game);
}

TEST(Routine, UntilIsCheckedFromTheNextFrame) {
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    int checks = 0;
    bool flag = true, done = false;
    host->StartRoutine([](int& checks, bool& flag, bool& done) -> Routine {
        co_await Until([&] {
            ++checks;
            return flag;
        });
        done = true;
    }(checks, flag, done));
    // The flag is already true, yet StartRoutine does not try the condition. The first check comes
    // with the next frame, and one true answer ends the wait.
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(done);
    engine.Frame(kStep);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(done);
}

// Waits after every line, the last one included, so Child(t, 2) needs two frames to end. With n =
// 0 it ends without reaching a wait.
Routine Child(Trace& t, int n) {
    for (int i = 0; i < n; ++i) {
        t.lines.push_back("child" + std::to_string(i));
        co_await NextFrame();
    }
}

// The wait moves the throw out of StartRoutine and into a later engine.Frame().
Routine Thrower() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST(Routine, NestedRoutinesRunInlineAndPassExceptionsUp) {
    Trace t;
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    host->StartRoutine([](Trace& t) -> Routine {
        t.lines.push_back("before");
        co_await Child(t, 2);
        t.lines.push_back("after");
        co_await Child(t, 0);  // finishes without waiting
        t.lines.push_back("after-empty");
        try {
            co_await Thrower();
        } catch (const std::exception& e) {
            t.lines.push_back(std::string("caught ") + e.what());
        }
    }(t));
    EXPECT_EQ(t.lines, (std::vector<std::string>{"before", "child0"}));
    engine.Frame(kStep);
    EXPECT_EQ(t.lines.back(), "child1");
    engine.Frame(kStep);
    // The second frame ends the first child and the parent runs on within it: through the empty
    // child, which costs no frame, up to the wait inside Thrower.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"before", "child0", "child1", "after", "after-empty"}));
    engine.Frame(kStep);
    EXPECT_EQ(t.lines.back(), "caught boom");
    EXPECT_EQ(engine.routines.ActiveCount(), 0u);
}

TEST(Routine, UncaughtExceptionIsLoggedAndTheRoutineEnds) {
    LogCapture log;
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    RoutineHandle h = host->StartRoutine(Thrower());
    engine.Frame(kStep);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(log.Contains("Routine failed: boom"));
    engine.Frame(kStep);  // the frame loop carries on
}

TEST(Routine, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    GameObject* b = engine.world.CreateObject("B");
    GameObject* child = engine.world.CreateObject("Child", &b->transform());
    int ticksA = 0, ticksChild = 0;
    // Counts once when started and once per resumed frame, so two ticks mean the start plus one
    // frame. Each call makes a separate routine with its own counter.
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    RoutineHandle ha = a->AddComponent<Host>()->StartRoutine(counter(ticksA));
    RoutineHandle hc = child->AddComponent<Host>()->StartRoutine(counter(ticksChild));
    engine.Frame(kStep);
    EXPECT_EQ(ticksA, 2);
    a->SetActive(false);
    EXPECT_FALSE(ha.Running());
    a->SetActive(true);
    engine.Frame(kStep);
    EXPECT_EQ(ticksA, 2) << "a stopped routine does not come back with its object";
    b->SetActive(false);  // deactivating the parent stops the child's routines too
    EXPECT_FALSE(hc.Running());
    b->SetActive(true);
    RoutineHandle hc2 = child->GetComponent<Host>()->StartRoutine(counter(ticksChild));
    engine.world.Destroy(b);
    engine.Frame(kStep);
    // The object is gone by now, so a handle must be able to answer without it.
    EXPECT_FALSE(hc2.Running());
    EXPECT_EQ(engine.routines.ActiveCount(), 0u);
    for (int i = 0; i < 3; ++i) engine.Frame(kStep);
}

TEST(Routine, ARoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    int after = 0;
    RoutineHandle h = a->AddComponent<Host>()->StartRoutine([](GameObject* self, int& after) -> Routine {
        self->SetActive(false);
        ++after;  // still runs: the routine is only stopped at its next wait
        co_await NextFrame();
        ++after;
    }(a, after));
    // The routine was over before StartRoutine returned: its first run reached the wait, where the
    // deactivation took effect. Activating the object again does not revive it, so `after` stays
    // at 1.
    EXPECT_FALSE(h.Running());
    a->SetActive(true);
    engine.Frame(kStep);
    EXPECT_EQ(after, 1);
}

TEST(Routine, StartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    Engine engine;
    GameObject* a = engine.world.CreateObject("A");
    Host* host = a->AddComponent<Host>();
    a->SetActive(false);
    bool ran = false;
    RoutineHandle h = host->StartRoutine([](bool& ran) -> Routine {
        ran = true;
        co_return;
    }(ran));
    // The Routine is created before StartRoutine can refuse it, so this also needs a coroutine
    // body that stays suspended until it is started.
    EXPECT_FALSE(ran);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(log.ContainsText("inactive"));
}

TEST(Routine, RoutinesKeepTheirStartOrderWhenOthersFinishBetweenThem) {
    Engine engine;
    Host* host = engine.world.CreateObject("H")->AddComponent<Host>();
    std::string order;
    bool answered = false;
    // A request-like routine that ends whenever its answer comes, started before three that
    // run every frame.
    host->StartRoutine([](bool& answered) -> Routine { co_await Until([&] { return answered; }); }(answered));
    for (char name : std::string("abc")) {
        // `name` is taken by value: a reference to the loop variable would dangle once the loop
        // moves on.
        host->StartRoutine([](std::string& order, char name) -> Routine {
            for (;;) {
                order += name;
                co_await NextFrame();
            }
        }(order, name));
    }
    engine.Frame(kStep);
    answered = true;
    for (int i = 0; i < 3; ++i) {
        // Starting the three and the earlier frame have already added letters. In the first pass
        // the waiting routine ends in the same frame that resumes the others.
        order.clear();
        engine.Frame(kStep);
        EXPECT_EQ(order, "abc") << "frame " << i;
    }
}

}  // namespace
}  // namespace cb
