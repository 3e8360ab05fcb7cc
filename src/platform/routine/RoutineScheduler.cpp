/*
 * Runs coroutines across frames through one RoutineTask record per started routine. Start runs the
 * routine to its first wait; the wait's await_suspend notes in the record what is awaited and
 * which frame to resume. The two Resume passes then continue tasks whose wait is over. Finish only
 * takes a task out of the lookups, and Sweep destroys its coroutine frame after the pass, so
 * records stay valid while a pass walks over them.
 */
#include "platform/routine/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace cb {

// ---- Routine ---------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_h) _h.destroy();
        _h = other._h;
        other._h = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // A nested routine hands control straight back to its awaiter. A top routine has none, so
    // control returns to Resume, with the frame still alive for reading its exception.
    if (p.continuation) {
        if (p.task) p.task->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    RoutineTask* task = parent.promise().task;
    // The child shares the parent's task, so a wait at any depth is noted in the same record and
    // `current` names the innermost routine.
    child.promise().continuation = parent;
    child.promise().task = task;
    if (task) task->current = child;
    return child;
}

void Routine::NestedAwaiter::await_resume() {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

// ---- waits -----------------------------------------------------------------------------------

namespace {
// Needs the promise's task to be set. Start and NestedAwaiter do that before the body runs, which
// works because a routine begins suspended.
RoutineTask& TaskOf(Routine::Handle h, RoutineWait wait) {
    RoutineTask* t = h.promise().task;
    t->current = h;
    t->wait = wait;
    t->waitFrame = t->scheduler->clock().frameCount();
    return *t;
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const {
    TaskOf(h, RoutineWait::NextFrame);
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    TaskOf(h, RoutineWait::EndOfFrame);
}

void Seconds::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h, RoutineWait::GameSeconds);
    t.due = t.scheduler->clock().time() + seconds;
}

void RealSeconds::await_suspend(Routine::Handle h) const {
    RoutineTask& t = TaskOf(h, RoutineWait::RealSeconds);
    t.due = t.scheduler->clock().unscaledTime() + seconds;
}

void Until::await_suspend(Routine::Handle h) {
    RoutineTask& t = TaskOf(h, RoutineWait::Until);
    t.until = std::move(predicate);
}

bool RoutineHandle::Running() const {
    return _scheduler && _scheduler->IsRunning(_id);
}

void RoutineHandle::Stop() const {
    if (_scheduler) _scheduler->Stop(_id);
}

// ---- scheduler -------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    // On this early return the routine is destroyed unrun, and the empty handle reads as not
    // running.
    if (owner && !owner->gameObject().activeInHierarchy()) {
        Log::Warningf("Routine not started: object '{}' is inactive", owner->gameObject().name);
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    RoutineTask& t = *task;
    t.id = _nextId++;
    t.scheduler = this;
    t.owner = owner;
    // The task now owns the coroutine frame, and Sweep destroys it.
    t.top = routine.Release();
    t.top.promise().task = &t;
    t.current = t.top;
    // Registered before the first step, so the routine can already be found and stopped while it
    // runs.
    _byId[t.id] = &t;
    if (owner) owner->_routines.push_back(&t);
    _tasks.push_back(std::move(task));
    Resume(t);
    return {this, t.id};
}

void RoutineScheduler::Resume(RoutineTask& t) {
    t.wait = RoutineWait::None;
    t.until = nullptr;
    t.running = true;
    t.current.resume();
    t.running = false;
    // An exception ends up in the log here and does not reach the frame loop. A routine stopped
    // during its own step is finished only now, when it is suspended again.
    if (t.top.done()) {
        if (t.top.promise().exception) {
            try {
                std::rethrow_exception(t.top.promise().exception);
            } catch (const std::exception& e) {
                Log::Errorf("Routine failed: {}", e.what());
            } catch (...) {
                Log::Error("Routine failed: unknown exception");
            }
        }
        Finish(t);
    } else if (t.stopped) {
        Finish(t);
    }
}

void RoutineScheduler::Finish(RoutineTask& t) {
    if (t.finished) return;
    t.finished = true;
    if (Component* owner = t.owner.Get()) {
        auto& list = owner->_routines;
        list.erase(std::remove(list.begin(), list.end(), &t), list.end());
    }
    _byId.erase(t.id);
    _needsSweep = true;
}

void RoutineScheduler::Stop(uint64_t id) {
    auto it = _byId.find(id);
    if (it == _byId.end()) return;
    RoutineTask& t = *it->second;
    t.stopped = true;
    if (!t.running) Finish(t);  // a running routine ends at its next wait
}

void RoutineScheduler::StopAll(Component* owner) {
    // Works on a copy, because Finish erases entries from the owner's list.
    std::vector<RoutineTask*> list = owner->_routines;
    for (RoutineTask* t : list) Stop(t->id);
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    return _byId.count(id) != 0;
}

bool RoutineScheduler::Due(const RoutineTask& t) const {
    if (t.finished || t.stopped || t.running) return false;
    switch (t.wait) {
        case RoutineWait::NextFrame:
            // A wait never ends in the frame it began: Seconds(0) begun in frame 10 resumes in
            // frame 11 at the earliest.
            return _clock.frameCount() > t.waitFrame;
        case RoutineWait::GameSeconds:
            return _clock.frameCount() > t.waitFrame && _clock.time() >= t.due;
        case RoutineWait::RealSeconds:
            return _clock.frameCount() > t.waitFrame && _clock.unscaledTime() >= t.due;
        case RoutineWait::Until:
            return _clock.frameCount() > t.waitFrame && t.until && t.until();
        default:
            return false;
    }
}

void RoutineScheduler::ResumeFrameWaiters() {
    // Routines started during this pass ran already and are not resumed again in it.
    size_t n = _tasks.size();
    // Goes by index because a resumed routine may start others, and the growing vector would
    // invalidate iterators. The records are separate heap objects, so `t` stays valid.
    for (size_t i = 0; i < n; ++i) {
        RoutineTask& t = *_tasks[i];
        if (t.finished) continue;
        if (t.owner.IsEmpty()) {  // the owner went away without stopping us
            Finish(t);
            continue;
        }
        if (Due(t)) Resume(t);
    }
    Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
    size_t n = _tasks.size();
    uint64_t frame = _clock.frameCount();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask& t = *_tasks[i];
        if (t.finished || t.stopped || t.running || t.wait != RoutineWait::EndOfFrame) continue;
        if (t.waitFrame > frame) continue;
        if (t.owner.IsEmpty()) {
            Finish(t);
            continue;
        }
        // Waiting for the end of the frame again from here means the next frame's end.
        t.waitFrame = frame;
        Resume(t);
        // Waiting again in frame 10 sets waitFrame to 11, so another call in frame 10 skips the
        // task and the one in frame 11 resumes it.
        if (!t.finished && t.wait == RoutineWait::EndOfFrame) t.waitFrame = frame + 1;
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (!_needsSweep) return;
    _needsSweep = false;
    // Destroying a coroutine frame may run destructors that stop other routines: take the dead
    // ones out first, then let them go.
    // The list of dead ones is kept from sweep to sweep for its room (a sweep begun while frames
    // are let go starts a list of its own).
    std::vector<std::unique_ptr<RoutineTask>> dead;
    dead.swap(_dead);
    // Stable: the routines left keep the order they were started in, whatever finished between them
    // (a request routine that ends when the network answers must not reorder the game's routines).
    size_t kept = 0;
    for (size_t i = 0; i < _tasks.size(); ++i) {
        if (_tasks[i]->finished) {
            dead.push_back(std::move(_tasks[i]));
        } else {
            if (kept != i) _tasks[kept] = std::move(_tasks[i]);
            ++kept;
        }
    }
    _tasks.resize(kept);
    for (auto& t : dead) {
        // Destroying the top frame also destroys the nested routines held in it.
        if (t->top) t->top.destroy();
        t->top = {};
    }
    dead.clear();
    // Keeps whichever empty list has more room.
    if (dead.capacity() > _dead.capacity()) _dead.swap(dead);
}

// Finishes every task and destroys its frame even if it is marked as running, so it must not be
// called from inside a routine.
void RoutineScheduler::Clear() {
    for (auto& t : _tasks) {
        if (!t->finished) {
            t->stopped = true;
            Finish(*t);
        }
    }
    _needsSweep = true;
    Sweep();
}

}  // namespace cb
