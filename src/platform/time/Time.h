// The clocks of a run. Game time is scaled by the time scale (0 pauses everything that runs on
// it); unscaled time and the frame count run on regardless. The wall clock is real UTC time in a
// window, and a simulated one (start time plus unscaled time) in headless runs, so that those are
// reproducible.
#pragma once

#include <cstdint>

namespace cb {

class Clock {
public:
    // Starts a new frame that lasted `unscaledDelta` seconds of real (or simulated) time.
    void BeginFrame(double unscaledDelta);

    double time() const { return _time; }
    float deltaTime() const { return static_cast<float>(_deltaTime); }
    double deltaTimeExact() const { return _deltaTime; }
    double unscaledTime() const { return _unscaledTime; }
    float unscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
    uint64_t frameCount() const { return _frameCount; }
    float timeScale() const { return _timeScale; }
    // Takes effect from the next frame on; negative values count as 0.
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    // Longest frame the game clock accepts, so a stall does not teleport everything.
    void SetMaximumDeltaTime(double seconds) { _maxDelta = seconds; }

    // Seconds since 1970-01-01 UTC.
    int64_t UtcNowSeconds() const;
    double UtcNow() const;
    void UseSimulatedWallClock(double startUtcSeconds);
    void UseRealWallClock() { _simulatedWall = false; }
    // Moves a simulated wall clock on by `seconds` at once (a headless run skipping a wait that
    // only the wall clock ends); nothing for the real one or a negative amount.
    void AdvanceSimulatedWallClock(double seconds) {
        if (_simulatedWall && seconds > 0) _wallStart += seconds;
    }
    bool simulatedWallClock() const { return _simulatedWall; }

    const double* timePointer() const { return &_time; }

private:
    double _time = 0;
    double _deltaTime = 0;
    double _unscaledTime = 0;
    double _unscaledDelta = 0;
    double _maxDelta = 1.0 / 3.0;
    uint64_t _frameCount = 0;
    float _timeScale = 1;
    bool _simulatedWall = false;
    double _wallStart = 0;
};

// Game-wide access to the running engine's clock (the one bound last).
class Time {
public:
    static void Bind(Clock* clock) { s_clock = clock; }
    static Clock* Bound() { return s_clock; }
    static double time() { return s_clock ? s_clock->time() : 0; }
    static float deltaTime() { return s_clock ? s_clock->deltaTime() : 0; }
    static double unscaledTime() { return s_clock ? s_clock->unscaledTime() : 0; }
    static float unscaledDeltaTime() { return s_clock ? s_clock->unscaledDeltaTime() : 0; }
    static uint64_t frameCount() { return s_clock ? s_clock->frameCount() : 0; }
    static float timeScale() { return s_clock ? s_clock->timeScale() : 1; }
    static void SetTimeScale(float s) {
        if (s_clock) s_clock->SetTimeScale(s);
    }
    static int64_t UtcNowSeconds();

private:
    static inline Clock* s_clock = nullptr;
};

}  // namespace cb
