// The game's random numbers. One source, Random::Instance(), serves the whole game so that a run
// started with --seed N makes the same choices (spawn points, drops, critical hits, shop stock) on
// every machine: the generator (xoshiro256**, seeded through splitmix64) and the reduction of its
// output to ranges are our own, not the standard library's, whose distributions differ between
// library versions. Tests and tools may make their own instances.
//
// Not thread-safe: like all game logic it is used from the frame-loop thread only.
#pragma once

#include <array>
#include <cstdint>

namespace cb {

class Random {
public:
    // Seeded from the system's entropy and the clock; SeedValue() tells which seed was picked.
    Random();
    explicit Random(uint64_t seed);

    // The game's single source.
    static Random& Instance();

    // Restarts the sequence: the same seed always gives the same draws.
    void Seed(uint64_t seed);
    // The seed of the current sequence (the one to pass to --seed to replay it).
    uint64_t SeedValue() const { return _seed; }

    // The raw 64-bit output of the generator.
    uint64_t Next();

    // An integer chosen uniformly from [a, b); `a` when b == a. With b < a the range is mirrored:
    // a value from (b, a], so Range(5, 2) gives 3, 4 or 5. Every int pair is allowed (the span may
    // be up to 2^32 - 1) and the result carries no modulo bias.
    int Range(int a, int b);
    // A float chosen uniformly from [a, b], both ends included (also when b < a: [b, a]).
    float Range(float a, float b);
    // A float in [0, 1], both ends included.
    float Value();

    // The mappings used above, exposed so their ends can be checked without hunting for the
    // generator outputs that reach them.
    // Maps a raw output to [0, 1]: the top 24 bits over 2^24 - 1, so 0 maps to 0 and the all-ones
    // output maps to exactly 1.
    static float UnitFromBits(uint64_t bits);
    // a + (b - a) * unit, computed in double and kept within [min(a, b), max(a, b)].
    static float Lerp(float a, float b, float unit);
    // splitmix64: expands one seed into the generator's state words.
    static uint64_t SplitMix64(uint64_t& state);

private:
    uint32_t Below(uint32_t bound);  // uniform in [0, bound), bound > 0

    std::array<uint64_t, 4> _s{};
    uint64_t _seed = 0;
};

}  // namespace cb
