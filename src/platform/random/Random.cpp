/*
 * Turns one 64-bit seed into a repeatable stream of draws. Next() steps the four state words;
 * integer ranges take its upper 32 bits through Below, and floats take its top 24 bits through
 * UnitFromBits. Draws share the instance's state, so adding, dropping or reordering a call changes
 * what later callers get.
 */
#include "platform/random/Random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace cb {

namespace {

// k must be 1 to 63, because a shift by 64 is undefined; the callers pass 7 and 45.
uint64_t RotateLeft(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t EntropySeed() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17;
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No entropy device: the clocks alone still make runs differ.
    }
    return seed;
}

}  // namespace

Random::Random() {
    Seed(EntropySeed());
}

Random::Random(uint64_t seed) {
    Seed(seed);
}

Random& Random::Instance() {
    static Random instance;
    return instance;
}

uint64_t Random::SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
    _seed = seed;
    uint64_t sm = seed;
    // The expansion steps the copy `sm`, so _seed still holds the caller's value for SeedValue().
    for (auto& word : _s) word = SplitMix64(sm);
    // splitmix64 never yields four zero words in a row, but the generator must not start all-zero.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint64_t Random::Next() {
    // xoshiro256** 1.0 (Blackman and Vigna).
    const uint64_t result = RotateLeft(_s[1] * 5, 7) * 9;
    // Taken before _s[1] changes below. The order of these updates is part of the algorithm, and
    // swapping two of them gives another sequence.
    const uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = RotateLeft(_s[3], 45);
    return result;
}

uint32_t Random::Below(uint32_t bound) {
    // Lemire's multiply-and-reject: the high half of a 32x32 product, retrying the few low halves
    // that would make some results more likely than others.
    uint64_t product = (Next() >> 32) * bound;
    uint32_t low = static_cast<uint32_t>(product);
    // The threshold is 2^32 mod bound, always less than bound, so the division is skipped when low
    // >= bound. For bound 6 it is 4, and low halves 0 to 3 are drawn again.
    if (low < bound) {
        const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = (Next() >> 32) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

int Random::Range(int a, int b) {
    // No draw is made here, whereas the float overload draws even for equal ends.
    if (a == b) return a;
    if (a < b) {
        // Widened first, because b - a can overflow an int: INT_MIN to INT_MAX spans 2^32 - 1.
        const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
        return static_cast<int>(static_cast<int64_t>(a) + Below(span));
    }
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(a) - b);
    return static_cast<int>(static_cast<int64_t>(a) - Below(span));
}

float Random::UnitFromBits(uint64_t bits) {
    constexpr double kTop = static_cast<double>((1u << 24) - 1);
    return static_cast<float>(static_cast<double>(bits >> 40) / kTop);
}

float Random::Lerp(float a, float b, float unit) {
    const double value = static_cast<double>(a) + (static_cast<double>(b) - a) * unit;
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    // Both limits are exact floats, so narrowing the clamped double cannot round past either end.
    return static_cast<float>(std::clamp(value, low, high));
}

float Random::Range(float a, float b) {
    return Lerp(a, b, Value());
}

float Random::Value() {
    return UnitFromBits(Next());
}

}  // namespace cb
