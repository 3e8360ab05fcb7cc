// Keeps the started routines and resumes each when its wait is over: frame and time waits after
// the Update pass, end-of-frame waits after drawing.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/routine/Routine.h"

namespace cb {

class Clock;
class Component;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : _clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(Component* owner);
    bool IsRunning(uint64_t id) const;

    void ResumeFrameWaiters();
    void ResumeEndOfFrame();
    size_t ActiveCount() const { return _byId.size(); }
    void Clear();

    const Clock& clock() const { return _clock; }

private:
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);
    void Sweep();
    bool Due(const RoutineTask& task) const;

    const Clock& _clock;
    std::vector<std::unique_ptr<RoutineTask>> _tasks;
    std::vector<std::unique_ptr<RoutineTask>> _dead;  // empty between sweeps
    std::unordered_map<uint64_t, RoutineTask*> _byId;
    uint64_t _nextId = 1;
    bool _needsSweep = false;
};

}  // namespace cb
