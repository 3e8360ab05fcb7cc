// Drives an Engine frame after frame. Headless: fixed 1/60 s steps, as fast as the CPU allows,
// so a seeded run repeats frame for frame. Real time: measured frame time at a target rate
// (sleeping off the rest of each frame); the window backend pumps its events through `pump`.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace cb {

class Engine;

struct FrameStats {
    uint64_t frames = 0;
    std::vector<float> frameMs;  // wall time spent per frame
    double Mean() const;
    double Percentile(double p) const;
    double Max() const;
};

class FrameLoop {
public:
    static constexpr double kHeadlessStep = 1.0 / 60.0;

    // Runs until the engine asks to quit or `maxFrames` frames have run (0 = no limit).
    static FrameStats RunHeadless(Engine& engine, uint64_t maxFrames);
    // `pump` runs before each frame and returns false to stop (window closed).
    static FrameStats RunRealTime(Engine& engine, double targetFps, uint64_t maxFrames,
                                  const std::function<bool()>& pump);
};

}  // namespace cb
