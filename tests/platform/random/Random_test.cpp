/*
 * Pins down the random source on two levels: exact outputs for fixed seeds, and the properties of
 * the numbers drawn from it. The golden checks go up in layers, from the seed expander to raw
 * 64-bit outputs to integer ranges and floats, so a failure shows which layer moved. The later
 * tests use fixed seeds too, which makes their bounds, coverage and uniformity checks repeatable.
 * Draws advance a generator's state, so adding or reordering draws within a test changes the
 * numbers that follow.
 */
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace cb {
namespace {

// Golden values, checked against an independent implementation of splitmix64 and xoshiro256**
// (which reproduces the published reference outputs of both). If these change, every recorded
// --seed replay changes with them.
TEST(Random, SeedGivesTheSameSequenceEverywhere) {
    // SplitMix64 advances this state through its argument, so the five expected values are
    // successive outputs of one run.
    uint64_t sm = 1234567;
    const uint64_t splitmix[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                 4593380528125082431ULL, 16408922859458223821ULL};
    for (uint64_t expected : splitmix) EXPECT_EQ(Random::SplitMix64(sm), expected);

    struct Golden {
        uint64_t seed;
        uint64_t first[4];
    };
    // Seed 0 matters because an all-zero xoshiro256** state would output zeros forever; the
    // non-zero row shows that the seed is expanded first.
    const Golden golden[] = {
        {0, {0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL, 0x1a5f849d4933e6e0ULL, 0x6aa594f1262d2d2cULL}},
        {42, {0x15780b2e0c2ec716ULL, 0x6104d9866d113a7eULL, 0xae17533239e499a1ULL, 0xecb8ad4703b360a1ULL}},
        {20240305,
         {0xeeb1abf1ceb1d714ULL, 0x6cd082b12c059163ULL, 0x4c2ee7e5d7d81fdfULL, 0xd234cff9ed1bf09cULL}},
    };
    for (const Golden& g : golden) {
        Random random(g.seed);
        EXPECT_EQ(random.SeedValue(), g.seed);
        for (uint64_t expected : g.first) EXPECT_EQ(random.Next(), expected) << "seed " << g.seed;
    }

    Random random(42);
    // Each value is the raw output scaled as a fraction of 2^64: seed 42 starts with
    // 0x15780b2e..., about 0.0838 of the full range, which gives 8 out of 100.
    const int range[] = {8, 37, 68, 92, 99, 76, 71, 85};
    for (int expected : range) EXPECT_EQ(random.Range(0, 100), expected);
    // Reseeding replays the same draws over a span of ten, so the two tables correspond: 37 above
    // falls in the fourth tenth, and -5 + 3 = -2 here.
    random.Seed(42);
    const int shifted[] = {-5, -2, 1, 4, 4, 2, 2, 3};
    for (int expected : shifted) EXPECT_EQ(random.Range(-5, 5), expected);

    random.Seed(7);
    const double values[] = {0.7005764663563052, 0.2787512110919482, 0.8396274947898087, 0.9810977566896532};
    for (double expected : values) EXPECT_FLOAT_EQ(random.Value(), static_cast<float>(expected));
}

TEST(Random, ReseedingRestartsAndUnseededRunsCanBeReplayed) {
    Random random(99);
    std::vector<uint64_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(random.Next());
    random.Seed(99);
    for (uint64_t expected : first) EXPECT_EQ(random.Next(), expected);
    random.Seed(100);
    EXPECT_NE(random.Next(), first[0]);

    Random unseeded;
    // The seed is read before any draw, and it alone must be enough to rebuild the sequence of a
    // generator that chose its own seed.
    Random replay(unseeded.SeedValue());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(unseeded.Range(0, 1000000), replay.Range(0, 1000000));
}

TEST(Random, IntegerRangesStayInBoundsAndReachEveryValue) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int a, b;
        int low, high;  // expected closed bounds of the results
        // Set only for spans of at most ten values, where 4000 draws practically cannot miss one.
        bool everyValue;
    };
    const Case cases[] = {
        {0, 1, 0, 0, true},  // always 0
        {3, 3, 3, 3, true},  // empty range gives a
        {-7, -7, -7, -7, true},
        {0, 10, 0, 9, true},         // upper end excluded
        {-5, 5, -5, 4, true},        // negative to positive
        {-20, -10, -20, -11, true},  // wholly negative
        {5, 2, 3, 5, true},          // reversed: (b, a]
        {-1, -4, -3, -1, true},
        {kMin, kMax, kMin, kMax - 1, false},  // the widest span
        {kMax, kMin, kMin + 1, kMax, false},
        {kMax - 2, kMax, kMax - 2, kMax - 1, true},
        {kMin, kMin + 3, kMin, kMin + 2, true},
    };
    // One generator runs through all the cases, so inserting or reordering a case changes the
    // draws of those after it.
    Random random(2024);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i) {
            const int v = random.Range(c.a, c.b);
            ASSERT_GE(v, c.low) << c.a << ".." << c.b;
            ASSERT_LE(v, c.high) << c.a << ".." << c.b;
            seen.insert(v);
        }
        if (c.everyValue) {
            // The subtraction is done in 64 bits so that the count cannot overflow int; for -5 to
            // 4 it gives 10.
            EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<int64_t>(c.high) - c.low + 1))
                << c.a << ".." << c.b;
        } else {
            // Among 2^32 - 1 possible values, 4000 draws should repeat about 0.002 times, so
            // falling below 3900 means the span has collapsed.
            EXPECT_GT(seen.size(), 3900u) << "a wide range should hardly repeat";
        }
    }
}

TEST(Random, FloatRangesIncludeBothEnds) {
    // The mapping reaches exactly 0 and exactly 1 at the generator's extreme outputs.
    EXPECT_EQ(Random::UnitFromBits(0), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(std::numeric_limits<uint64_t>::max()), 1.0f);
    EXPECT_LT(Random::UnitFromBits(std::numeric_limits<uint64_t>::max() >> 1), 0.5001f);
    EXPECT_GT(Random::UnitFromBits(std::numeric_limits<uint64_t>::max() >> 1), 0.4999f);

    struct Case {
        float a, b;
    };
    // Besides reversed and equal ends, the list has the full float span, where b - a overflows to
    // infinity and a plain a + (b - a) * t would break.
    const Case cases[] = {{0.1f, 0.7f},
                          {-3.3f, 1.9f},
                          {2.5f, -1.25f},
                          {4.0f, 4.0f},
                          {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                          {1e-7f, 3e-7f}};
    for (const Case& c : cases) {
        // The ends come out exact, with no rounding past them.
        EXPECT_EQ(Random::Lerp(c.a, c.b, 0.0f), c.a);
        EXPECT_EQ(Random::Lerp(c.a, c.b, 1.0f), c.b);
        const float low = std::min(c.a, c.b);
        const float high = std::max(c.a, c.b);
        Random random(11);
        for (int i = 0; i < 2000; ++i) {
            const float v = random.Range(c.a, c.b);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, low);
            ASSERT_LE(v, high);
        }
    }
    Random random(5);
    for (int i = 0; i < 2000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

// Pearson's chi-square over equal buckets; with 9 degrees of freedom a fair source stays below 40
// except about once in 100000 seeds, while an off-by-one or a biased reduction lands in the thousands.
double ChiSquare(const std::vector<int>& counts, double expected) {
    double sum = 0;
    // With 10000 expected, a bucket holding 10100 adds 100 * 100 / 10000 = 1 to the sum.
    for (int n : counts) sum += (n - expected) * (n - expected) / expected;
    return sum;
}

TEST(Random, DrawsAreRoughlyUniform) {
    constexpr int kDraws = 100000;
    constexpr int kBuckets = 10;
    Random random(31337);

    std::vector<int> ints(kBuckets);
    // The draw is used as an index without a clamp, which relies on Range leaving out its upper
    // end.
    for (int i = 0; i < kDraws; ++i) ++ints[random.Range(0, kBuckets)];
    EXPECT_LT(ChiSquare(ints, kDraws / kBuckets), 40.0);

    // A range that does not divide 2^32 evenly, folded into ten buckets of equal width.
    std::vector<int> odd(kBuckets);
    // Shifting to 0 … 1999 comes before the division because integer division truncates toward
    // zero and would merge -199 … 199 into one double-width bucket.
    for (int i = 0; i < kDraws; ++i) ++odd[(random.Range(-1000, 1000) + 1000) / 200];
    EXPECT_LT(ChiSquare(odd, kDraws / kBuckets), 40.0);

    std::vector<int> floats(kBuckets);
    for (int i = 0; i < kDraws; ++i) {
        const float v = random.Range(-2.0f, 3.0f);
        // The upper end can be drawn here: v = 3 gives index 10, which the clamp puts into the
        // last bucket.
        ++floats[std::min(kBuckets - 1, static_cast<int>((v + 2.0f) / 0.5f))];
    }
    EXPECT_LT(ChiSquare(floats, kDraws / kBuckets), 40.0);
}

TEST(Random, InstanceIsOneSharedSource) {
    Random& game = Random::Instance();
    EXPECT_EQ(&game, &Random::Instance());
    // This reseeds the shared generator itself, so code that uses Instance() later in the same
    // process continues from this state.
    game.Seed(8);
    Random copy(8);
    EXPECT_EQ(Random::Instance().Next(), copy.Next());
}

}  // namespace
}  // namespace cb
