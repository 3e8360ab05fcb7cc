// Screenshots of the real game: a seeded autoplay battle rendered offscreen by the software
// renderer at the default 540 × 960, read back and checked where sprites must stand.
#include <gtest/gtest.h>

#include "platform/render/Image.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

// The hero wears the warm accent; monsters are drawn in cool teal.
bool Warm(Rgba c) {
    return c.r > c.g + 50 && c.r > c.b + 80;
}
bool Teal(Rgba c) {
    return c.b > c.r + 40 && c.g > c.r + 40;
}

struct Census {
    int warmCentre = 0, warmTotal = 0, teal = 0;
};

Census Count(const Image& image) {
    Census n;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgba c = image.At(x, y);
            bool centre = std::abs(x - image.width / 2) < 40 && std::abs(y - image.height / 2) < 50;
            if (Warm(c)) {
                ++n.warmTotal;
                if (centre) ++n.warmCentre;
            }
            if (Teal(c)) ++n.teal;
        }
    }
    return n;
}

TEST(BattleScreenshot, TheHeroStandsInTheMiddleAndMonstersAppearAroundIt) {
    test::TempDir dir;
    const std::vector<int> frames = {900, 1100, 1300, 1500, 1650};  // the first wave
    std::vector<std::string> args = {
        "--headless", "--autoplay",   "--stage", "1",          "--seed",
        "4",          "--max-frames", "1651",    "--data-dir", dir.Path().string()};
    for (int f : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + dir.File("f" + std::to_string(f) + ".png"));
    }
    auto run = test::RunProcess(CB_GAME_BINARY, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int framesWithMonsters = 0, framesWithDropsOrShots = 0;
    for (int f : frames) {
        std::string error;
        auto image = LoadPng(dir.File("f" + std::to_string(f) + ".png"), &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, 540);
        EXPECT_EQ(image->height, 960);
        Census n = Count(*image);
        // The camera follows the hero: its sprite covers the middle of the screen.
        EXPECT_GT(n.warmCentre, 100) << "frame " << f;
        if (n.teal > 150) ++framesWithMonsters;
        // Gold drops and the warm bullets are the other warm things on screen.
        if (n.warmTotal - n.warmCentre > 100) ++framesWithDropsOrShots;
    }
    EXPECT_GE(framesWithMonsters, 2) << "monsters of the first waves are on screen";
    EXPECT_GE(framesWithDropsOrShots, 1) << "drops or bullets away from the hero";
}

}  // namespace
}  // namespace cb
