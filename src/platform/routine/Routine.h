// Routines: work that waits across frames, written as C++20 coroutines.
//
//   Routine Blink(SpriteRenderer* s) {
//       for (int i = 0; i < 3; ++i) { s->visible = !s->visible; co_await Seconds(0.1); }
//   }
//   component->StartRoutine(Blink(sprite));
//
// A routine runs synchronously up to its first wait, then resumes from the frame loop. It can
// wait one frame, until the end of the frame, for seconds of game (or real) time, until a
// condition holds, or for another routine (`co_await Other()`), which runs nested. Every routine
// belongs to a component and stops when that component's object is destroyed or deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "platform/core/Ref.h"

namespace cb {

class Component;
class RoutineScheduler;
struct RoutineTask;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        RoutineTask* task = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    // Awaiting a routine runs it nested; the exception it ends with is rethrown in the awaiter.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _h(other._h) { other._h = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    NestedAwaiter operator co_await() && noexcept { return {_h}; }
    bool valid() const { return static_cast<bool>(_h); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : _h(h) {}
    Handle Release() {
        Handle h = _h;
        _h = {};
        return h;
    }
    Handle _h;
};

enum class RoutineWait { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

// The scheduler's record of one started routine (and whatever it awaits nested).
struct RoutineTask {
    uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Ref<Component> owner;
    Routine::Handle top;
    std::coroutine_handle<> current;
    RoutineWait wait = RoutineWait::None;
    uint64_t waitFrame = 0;  // frame in which the wait began
    double due = 0;
    std::function<bool()> until;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

// Refers to a started routine; reads as not running once it has finished or been stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* s, uint64_t id) : _scheduler(s), _id(id) {}
    bool Running() const;
    void Stop() const;
    uint64_t id() const { return _id; }

private:
    RoutineScheduler* _scheduler = nullptr;
    uint64_t _id = 0;
};

// Waits: `co_await NextFrame();` and so on. Only routines can await them.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of game time: a time scale of 0 holds it.
struct Seconds {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of unscaled time, for things that run on while the game is paused.
struct RealSeconds {
    explicit RealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once a frame, from the next frame on, until it returns true.
// With g++ 12 a temporary in a co_await expression can be destroyed twice: keep what the predicate
// captures trivially destructible (references, pointers, numbers), not owning objects.
struct Until {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace cb
