/*
 * Checks the readers that turn the delimited text of config table cells into numbers, pairs and
 * small structs. They come in two kinds, told apart by what a bad piece does. The first five tests
 * cover readers that return an optional, where a piece that cannot be read usually empties the
 * whole result. The TableTextLenient tests cover readers that take a TextSource, skip or blank the
 * bad piece and log one error line naming table, ID, field and piece. Those tests compare the
 * complete error lines, so the wording of the messages is fixed here too.
 */
#include "config/TableText.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {
namespace {

// The number of pieces is the number of separators plus one, wherever the separators stand.
// "a||b|" has three bars and so gives four pieces, the last one empty, and an empty text is one
// empty piece.
TEST(TableText, SplitKeepsEmptyPieces) {
    EXPECT_EQ(SplitText("", '|'), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitText("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
    // A separator given as a string_view is matched as a whole, so the two characters of "%s"
    // count as one separator and none of them ends up in a piece.
    EXPECT_EQ(SplitText("A%sB%s", std::string_view("%s")), (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(SplitText("%s%s", std::string_view("%s")), (std::vector<std::string>{"", "", ""}));
}

// A number must fill its piece apart from blanks around it and a leading sign. Leftovers such as
// the "a" in "12a" or the ".5" in "1.5" give an empty optional, not the part read so far.
TEST(TableText, NumberPieces) {
    EXPECT_EQ(ParseInt32(" 42 "), 42);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    // The largest 32-bit value still reads. One more gives no result in the 32-bit reader, so a
    // number too large is not wrapped or clamped, and the same text reads in the 64-bit one.
    EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
    EXPECT_FALSE(ParseInt32("2147483648"));  // 32-bit unless stated
    EXPECT_EQ(ParseInt64("2147483648"), 2147483648LL);
    EXPECT_FALSE(ParseInt32(""));
    EXPECT_FALSE(ParseInt32("12a"));
    EXPECT_FALSE(ParseInt32("1.5"));
    EXPECT_EQ(ParseDecimal("1.25"), 1.25);
    EXPECT_EQ(ParseDecimal("-3"), -3.0);
    EXPECT_FALSE(ParseDecimal("1,5"));
    // C library parsers such as strtod accept "nan", so a change to one of them would break this
    // line.
    EXPECT_FALSE(ParseDecimal("nan"));
}

// The second argument of ReadIdList says whether zeros are dropped. With true "101|102|0" gives
// two ids, with false the zero keeps its place in the list.
TEST(TableText, IdListsAndBars) {
    EXPECT_EQ(ReadIdList("101|102|0", true), (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(ReadIdList("101|0|102", false), (std::vector<int32_t>{101, 0, 102}));
    // Dropping the only zero leaves a list that is present but empty, which is a different outcome
    // from the failed read of an empty text below.
    EXPECT_EQ(ReadIdList("0", true), std::vector<int32_t>{});
    EXPECT_FALSE(ReadIdList("", true));  // one empty piece: not a number
    EXPECT_FALSE(ReadIdList("101|x", true));
    EXPECT_EQ(ReadIntBarList("30000|45000"), (std::vector<int32_t>{30000, 45000}));
    EXPECT_EQ(ReadDecimalBarList("10000|12500.5"), (std::vector<double>{10000, 12500.5}));
    // The trailing bar makes a second, empty piece. That is not a number, so the good 10000 is
    // lost with it.
    EXPECT_FALSE(ReadDecimalBarList("10000|"));
}

// The two pair readers differ in how they treat a piece without exactly two parts. ReadPairList
// cuts a longer piece to its first two parts and fails on a shorter one, while ReadPairListStrict
// leaves both out and goes on. In the strict example "2" and "3_4_5" drop out and 1_30 and 4_40
// remain.
TEST(TableText, PairListsStrictAndLoose) {
    EXPECT_EQ(ReadPairList("1_30|2_70"), (std::vector<IdPair>{{1, 30}, {2, 70}}));
    EXPECT_EQ(ReadPairList("1_30_9"), (std::vector<IdPair>{{1, 30}}));  // first two pieces
    EXPECT_FALSE(ReadPairList("1_30|2"));                               // a missing piece fails
    EXPECT_EQ(ReadPairListStrict("1_30|2|3_4_5|4_40"), (std::vector<IdPair>{{1, 30}, {4, 40}}));
    EXPECT_EQ(ReadPairListStrict(""), std::vector<IdPair>{});
    // Strict skips pieces by their number of parts only. This one has two parts, so it is read,
    // and the "x" fails the whole list.
    EXPECT_FALSE(ReadPairListStrict("1_x"));
}

// Bars separate groups and semicolons the pieces of a group. The first piece is the weight and the
// others are id_amount pairs, so "60;301_50;302_50" is weight 60 with two entries.
TEST(TableText, UpgradeGroups) {
    auto groups = ReadUpgradeGroups("60;301_50;302_50|40;303_100");
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].weight, 60);
    EXPECT_EQ((*groups)[0].entries, (std::vector<IdPair>{{301, 50}, {302, 50}}));
    EXPECT_EQ((*groups)[1].weight, 40);
    EXPECT_EQ((*groups)[1].entries, (std::vector<IdPair>{{303, 100}}));
    EXPECT_FALSE(ReadUpgradeGroups("60;301"));
    EXPECT_FALSE(ReadUpgradeGroups("x;301_5"));
    // Unlike ReadUpgradeGroups this one does not fail on odd pieces. The weights and "bad" have
    // one part and "1_2_3" has three, so only the ids of the two-part pieces come back, in text
    // order across both groups.
    EXPECT_EQ(UpgradeEntryIds("60;301_50;302_50|40;303_100;bad;1_2_3"),
              (std::vector<int32_t>{301, 302, 303}));
}

// These readers expect a fixed number of parts per item, and the missing or extra parts tried here
// fail the read. ReadChaseDistances is the exception for too few parts.
TEST(TableText, RewardTextsAndFixedShapes) {
    EXPECT_EQ(ReadRewardText("1_0_500;3_0_5"), (std::vector<RewardItem>{{1, 0, 500}, {3, 0, 5}}));
    EXPECT_FALSE(ReadRewardText("1_0"));
    // The closing semicolon leaves an empty second item, which has no three parts, so the whole
    // text fails.
    EXPECT_FALSE(ReadRewardText("1_0_500;"));

    auto buff = ReadBuffValue("102_-3000");
    ASSERT_TRUE(buff);
    EXPECT_EQ(buff->type, 102);
    EXPECT_EQ(buff->amount, -3000);
    EXPECT_FALSE(ReadBuffValue("102"));

    auto bonus = ReadTriggerValue3("0_1000_5000");
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->perCopy, 1000);
    EXPECT_EQ(bonus->cap, 5000);
    EXPECT_FALSE(ReadTriggerValue3("0_1000"));
    EXPECT_FALSE(ReadTriggerValue3(""));

    auto ready = ReadReady("0|800");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->mode, 0);
    EXPECT_EQ(ready->timeMs, 800);
    EXPECT_FALSE(ReadReady(""));
    EXPECT_FALSE(ReadReady("0|800|1"));

    // Chase distances are divided by 10000 on reading, so 20000 becomes 2. The order in the text
    // is near, stop, far.
    auto chase = ReadChaseDistances("20000|40000|60000");
    ASSERT_TRUE(chase);
    EXPECT_EQ(chase->nearDis, 2);
    EXPECT_EQ(chase->stopDis, 4);
    EXPECT_EQ(chase->farDis, 6);
    auto few = ReadChaseDistances("20000|40000");  // fewer than three: all zero
    ASSERT_TRUE(few);
    EXPECT_EQ(few->farDis, 0);
    // With three pieces present the numbers are really read, so letters fail, whereas too few
    // pieces still give a result.
    EXPECT_FALSE(ReadChaseDistances("a|b|c"));

    // The second and fourth numbers are the two maxima. They are kept as written: 50000 stays
    // 50000, without the division done for chase distances.
    auto wander = ReadWanderParams("1000|3000|20000|50000");
    ASSERT_TRUE(wander);
    EXPECT_EQ(wander->maxWaitMs, 3000);
    EXPECT_EQ(wander->maxRadius, 50000);
    EXPECT_FALSE(ReadWanderParams("1000|3000|20000"));

    // Each piece is an order, an underscore and a comma list of tags. The list may be empty, as in
    // "3_", but the underscore is required, so "1" fails.
    auto positions = ReadStylePositions("1_2|2_3,5|3_");
    ASSERT_TRUE(positions);
    ASSERT_EQ(positions->size(), 3u);
    EXPECT_EQ((*positions)[1].order, 2);
    EXPECT_EQ((*positions)[1].tags, (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE((*positions)[2].tags.empty());
    EXPECT_FALSE(ReadStylePositions("1"));
}

// The lenient readers keep every good piece in order and name each bad one in the log.
struct LenientCase {
    const char* text;
    std::vector<int64_t> ints;          // ReadIntPieces on "|"
    std::vector<IdCount> pairs;         // ReadIdCounts
    // The bad pieces are listed raw, with their blanks, because the log quotes them as they stood
    // in the text.
    std::vector<std::string> badInts;   // pieces logged by ReadIntPieces
    std::vector<std::string> badPairs;  // pieces logged by ReadIdCounts
};

// Builds the exact line a lenient reader logs. Table, ID and field are written out here and must
// match the TextSource of the tests that call it.
std::string BadPieceLine(std::string_view piece, std::string_view shape) {
    return "config: table Monster, ID 7, field DropID: piece \"" + std::string(piece) + "\" is not " +
           std::string(shape) + "; it is skipped";
}

// Each text goes through both readers, so a piece that is good for one is usually an error for the
// other: "5" is a number but no pair, "1_30" a pair but no number. Blanks around a number are
// accepted, also inside a pair, and 9000000000 shows that ReadIdCounts reads ids beyond 32 bits.
TEST(TableTextLenient, BadPiecesAreSkippedAndLogged) {
    const char* kWhole = "a whole number";
    const char* kPair = "two whole numbers joined by \"_\"";
    const std::vector<LenientCase> cases = {
        {"", {}, {}, {}, {}},  // an empty text has no pieces and logs nothing
        {"5|6", {5, 6}, {}, {}, {"5", "6"}},
        {"1_30|2_70", {}, {{1, 30}, {2, 70}}, {"1_30", "2_70"}, {}},
        {"1_30|x_5|2_70", {}, {{1, 30}, {2, 70}}, {"1_30", "x_5", "2_70"}, {"x_5"}},
        {"1_2_3|4_5", {}, {{4, 5}}, {"1_2_3", "4_5"}, {"1_2_3"}},
        {"3||4", {3, 4}, {}, {""}, {"3", "", "4"}},
        {" 8 |9x|-2", {8, -2}, {}, {"9x"}, {" 8 ", "9x", "-2"}},
        {"1_|_2|4_ 5", {}, {{4, 5}}, {"1_", "_2", "4_ 5"}, {"1_", "_2"}},
        {"9000000000_1", {}, {{9000000000LL, 1}}, {"9000000000_1"}, {}},
    };
    const TextSource source{"Monster", 7, "DropID"};
    for (const LenientCase& c : cases) {
        // Some cases log identical lines, "1_30" as a bad number for instance, and the repeat log
        // is shared between them. It is flushed before the capture exists, so that its output
        // stays out of the lines compared below.
        RepeatedLog::Flush();
        {
            // Each reader has its own block and capture, so the errors of one are not counted for
            // the other.
            LogCapture log;
            EXPECT_EQ(ReadIntPieces(c.text, '|', source), c.ints) << c.text;
            std::vector<std::string> expected;
            for (const std::string& p : c.badInts) expected.push_back(BadPieceLine(p, kWhole));
            EXPECT_EQ(log.Messages(LogLevel::Error), expected) << c.text;
        }
        {
            LogCapture log;
            EXPECT_EQ(ReadIdCounts(c.text, source), c.pairs) << c.text;
            std::vector<std::string> expected;
            for (const std::string& p : c.badPairs) expected.push_back(BadPieceLine(p, kPair));
            EXPECT_EQ(log.Messages(LogLevel::Error), expected) << c.text;
        }
    }
    RepeatedLog::Flush();
}

// The 32-bit pair reader takes the same pieces as ReadIdCounts but refuses numbers beyond 32 bits.
TEST(TableTextLenient, ThirtyTwoBitPairsSkipAndLogBadPieces) {
    struct Case {
        const char* text;
        std::vector<IdPair> pairs;
        std::vector<std::string> bad;
    };
    // The case with 9000000000 loses its first pair here, while 2147483647 is the last value that
    // fits. In "3||4_ 4" both "3" and the empty piece are logged, and the blank inside the pair
    // does no harm.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"0_10100|1_3001", {{0, 10100}, {1, 3001}}, {}},
        {"1_30|x_5|2_70", {{1, 30}, {2, 70}}, {"x_5"}},
        {"4_y|5_6", {{5, 6}}, {"4_y"}},
        {"1_2_3|4|4_5", {{4, 5}}, {"1_2_3", "4"}},
        {"9000000000_1|-1_2147483647", {{-1, 2147483647}}, {"9000000000_1"}},
        {"3||4_ 4", {{4, 4}}, {"3", ""}},
    };
    const TextSource source{"Monster", 7, "DropID"};
    for (const Case& c : cases) {
        RepeatedLog::Flush();
        LogCapture log;
        EXPECT_EQ(ReadIdPairs(c.text, source), c.pairs) << c.text;
        std::vector<std::string> expected;
        for (const std::string& p : c.bad)
            expected.push_back(BadPieceLine(p, "two whole numbers joined by \"_\""));
        EXPECT_EQ(log.Messages(LogLevel::Error), expected) << c.text;
    }
    RepeatedLog::Flush();
}

// A list reader drops the bad piece, while the reader of a single decimal has to return something
// and gives the caller's fallback. One capture spans all four calls, so the two expected lines
// also prove that the empty list and " 2.5 " logged nothing.
TEST(TableTextLenient, DecimalPiecesAndOneDecimal) {
    const TextSource source{"Stage", 2, "PriceIndex"};
    RepeatedLog::Flush();
    LogCapture log;
    EXPECT_EQ(ReadDecimalPieces("10000|x|12500.5", '|', source), (std::vector<double>{10000, 12500.5}));
    EXPECT_EQ(ReadDecimalPieces("", '|', source), std::vector<double>{});
    EXPECT_EQ(ReadDecimalOr(" 2.5 ", 0, source), 2.5);
    EXPECT_EQ(ReadDecimalOr("far", 0, source), 0);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "config: table Stage, ID 2, field PriceIndex: piece \"x\" is not a number; it is skipped",
                  "config: table Stage, ID 2, field PriceIndex: \"far\" is not a number; 0 is used"}));
    RepeatedLog::Flush();
}

// Here the index of a piece has a meaning, so a bad one becomes an empty optional instead of being
// removed. In "5001|x|6001" the last id stays at index 2. A zero is a readable id and is kept.
TEST(TableTextLenient, IdsKeepTheirPositions) {
    struct Case {
        const char* text;
        std::vector<std::optional<int32_t>> ids;
        std::vector<std::string> bad;
    };
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"5001|0|6001", {5001, 0, 6001}, {}},
        {"5001|x|6001", {5001, std::nullopt, 6001}, {"x"}},
        {"|7", {std::nullopt, 7}, {""}},
        {"2147483648", {std::nullopt}, {"2147483648"}},  // ids are 32-bit
    };
    const TextSource source{"Player", 1, "WeaponSlot"};
    for (const Case& c : cases) {
        RepeatedLog::Flush();
        LogCapture log;
        EXPECT_EQ(ReadIdsAt(c.text, '|', source), c.ids) << c.text;
        std::vector<std::string> expected;
        for (const std::string& p : c.bad)
            expected.push_back("config: table Player, ID 1, field WeaponSlot: piece \"" + p +
                               "\" is not a whole number; that position is empty");
        EXPECT_EQ(log.Messages(LogLevel::Error), expected) << c.text;
    }
    RepeatedLog::Flush();
}

}  // namespace
}  // namespace cb
