/*
 * Advances game and unscaled time frame by frame and derives UTC from the system clock or from
 * unscaled time.
 */
#include "platform/time/Time.h"

#include <chrono>

namespace cb {

namespace {
double RealUtcNow() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

void Clock::BeginFrame(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++_frameCount;
    _unscaledDelta = unscaledDelta;
    _unscaledTime += unscaledDelta;
    // Only game time is capped and scaled: a 1 s frame with cap 1/3 and scale 0.5 adds 1/6 s.
    double scaled = (unscaledDelta > _maxDelta ? _maxDelta : unscaledDelta) * _timeScale;
    _deltaTime = scaled;
    _time += scaled;
}

double Clock::UtcNow() const {
    return _simulatedWall ? _wallStart + _unscaledTime : RealUtcNow();
}

int64_t Clock::UtcNowSeconds() const {
    double now = UtcNow();
    return static_cast<int64_t>(now < 0 ? now - 1 : now);
}

void Clock::UseSimulatedWallClock(double startUtcSeconds) {
    _simulatedWall = true;
    // Subtracting the time already run makes UtcNow start at exactly `startUtcSeconds`.
    _wallStart = startUtcSeconds - _unscaledTime;
}

int64_t Time::UtcNowSeconds() {
    if (s_clock) return s_clock->UtcNowSeconds();
    return static_cast<int64_t>(RealUtcNow());
}

}  // namespace cb
