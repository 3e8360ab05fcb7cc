/*
 * Calls Engine::Frame until the engine asks to quit, the frame limit is reached or the pump stops
 * the loop, and records the wall time of each frame. The two loops differ in the time step they
 * pass on: a constant one when headless, the measured one in real time.
 */
#include "platform/app/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/Engine.h"

namespace cb {

double FrameStats::Mean() const {
    if (frameMs.empty()) return 0;
    double sum = 0;
    for (float f : frameMs) sum += f;
    return sum / static_cast<double>(frameMs.size());
}

// Picks the nearest rank in a sorted copy, so frameMs keeps its frame order. With 5 samples and p
// = 90, 0.9 * 4 + 0.5 = 4.1 gives index 4, the largest.
double FrameStats::Percentile(double p) const {
    if (frameMs.empty()) return 0;
    std::vector<float> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    size_t index = static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Max() const {
    return frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
}

namespace {
using SteadyClock = std::chrono::steady_clock;
float MsSince(SteadyClock::time_point start) {
    return std::chrono::duration<float, std::milli>(SteadyClock::now() - start).count();
}
}  // namespace

FrameStats FrameLoop::RunHeadless(Engine& engine, uint64_t maxFrames) {
    FrameStats stats;
    while (!engine.quitRequested() && (maxFrames == 0 || stats.frames < maxFrames)) {
        auto start = SteadyClock::now();
        engine.Frame(kHeadlessStep);
        stats.frameMs.push_back(MsSince(start));
        ++stats.frames;
    }
    return stats;
}

FrameStats FrameLoop::RunRealTime(Engine& engine, double targetFps, uint64_t maxFrames,
                                  const std::function<bool()>& pump) {
    FrameStats stats;
    // A target rate of zero or less falls back to 60 frames per second.
    const auto target = std::chrono::duration<double>(1.0 / (targetFps > 0 ? targetFps : 60.0));
    auto last = SteadyClock::now();
    while (!engine.quitRequested() && (maxFrames == 0 || stats.frames < maxFrames)) {
        auto frameStart = SteadyClock::now();
        if (pump && !pump()) break;
        // Measured from frame start to frame start, so it includes the previous frame's sleep.
        double delta = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        // The first frame has no predecessor to measure from, so it gets one target interval
        // instead of a delta near zero.
        engine.Frame(stats.frames == 0 ? target.count() : delta);
        stats.frameMs.push_back(MsSince(frameStart));
        ++stats.frames;
        auto elapsed = SteadyClock::now() - frameStart;
        if (elapsed < target) std::this_thread::sleep_for(target - elapsed);
    }
    return stats;
}

}  // namespace cb
