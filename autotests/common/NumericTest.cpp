#include "common/ErrorReport.h"
#include "common/Numeric.h"

#include <gtest/gtest.h>

using namespace common::num;

TEST(Numeric, RoundHalfEven)
{
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                                               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {77.5, 78}, {76.5, 76}};
    for (auto [in, out] : cases)
        EXPECT_EQ(roundHalfEven(in), out) << in;
    // Scaled to ten-thousandths these are ties: 12345.5 goes up to 12346, 12344.5 down to 12344
    // and -5678.5 to -5678, all even.
    EXPECT_DOUBLE_EQ(roundHalfEven(1.23455, 4), 1.2346);
    EXPECT_DOUBLE_EQ(roundHalfEven(1.23445, 4), 1.2344);
    EXPECT_DOUBLE_EQ(roundHalfEven(-0.56785, 4), -0.5678);
}

// Only a scaled value that is exactly a half is a tie; one a hair beside it rounds to the
// nearer side, whatever a tolerance would call it.
TEST(Numeric, RoundHalfEvenToPlacesTakesOnlyExactHalvesAsTies)
{
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {0.036250000000000004, 4, 0.0363}, // 362.50000000000006 ten-thousandths
        {0.03625, 4, 0.0362},              // (the same decimal written exactly: 362.5)
        {1.015, 2, 1.01},                  // 101.49999999999999 hundredths
        {0.00015, 4, 0.0001},              // 1.4999999999999998
        {0.00025, 4, 0.0002},              // 2.5 exactly
        {-0.00035, 4, -0.0004},            // -3.5 exactly
        {2.675, 2, 2.68},                  // 267.5 exactly: to the even 268
    };
    // The comparison allows a few units in the last binary place, far less than one step of the
    // decimal rounding under test.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundHalfEven(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
}

TEST(Numeric, WholeNumberConversionsAndOverflow)
{
    EXPECT_EQ(cLng(50 * 0.07), 4); // 3.5000000000000004 is above the half
    EXPECT_EQ(cLng(2.5), 2);
    EXPECT_EQ(cInt(32767.4), 32767);
    // The range is judged after rounding: -32768.5 lies below the lowest 16-bit value, but its tie
    // goes to the even -32768, which fits.
    EXPECT_EQ(cInt(-32768.5), -32768);
    EXPECT_EQ(intPart(-2.5), -3);
    EXPECT_EQ(fixPart(-2.5), -2);
    // 32768.5 rounds to the even 32768, one past the highest 16-bit value; -32769 is one below the
    // lowest.
    for (double bad : {32767.5 + 1, -32769.0}) {
        try {
            cInt(bad);
            ADD_FAILURE() << bad;
        } catch (const common::Error& e) {
            EXPECT_EQ(e.number, common::err::Overflow);
        }
    }
    EXPECT_THROW(cLng(3e9), common::Error);
    EXPECT_THROW(toInt16(40000), common::Error);
    EXPECT_EQ(toInt16(-32768), -32768);
    // Unlike toInt16, which raises on 40000, signed16 reinterprets the 16 bits: 0xFFFF is 65535 -
    // 65536 = -1.
    EXPECT_EQ(signed16(0xFFFF), -1);
    EXPECT_EQ(signed16(0x8000), -32768);
}

TEST(Numeric, IsNumeric)
{
    const std::pair<const char*, bool> cases[] = {
        {"0", true},     {"12", true},     {" 12 ", true},  {"-5", true},    {"+5", true},    {"5-", true},
        {"(5)", true},   {"12.5", true},   {".5", true},    {"5.", true},    {"1,000", true}, {"1e3", true},
        {"1.5E-3", true}, {"2D2", true},   {"&H1F", true},  {"&O17", true},  {"", false},     {" ", false},
        {".", false},    {"-", false},     {"abc", false},  {"12a", false},  {"1.2.3", false}, {"1e", false},
        {",1", false},   {"&H", false},    {"&HZZ", false}, {"1 2", false},  {"--1", false},  {"#12", false},
        {"12#345", false},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(isNumeric(QString::fromLatin1(in)), out) << in;
    bool ok = false;
    EXPECT_DOUBLE_EQ(toDouble("1,234.5", &ok), 1234.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(toDouble("(3)"), -3);
    // Four hex digits are read as a signed 16-bit number, so this is -1 and not 65535.
    EXPECT_EQ(toDouble("&HFFFF"), -1);
    // The 0 alone can't be told from a real zero; only the flag shows that the text was no number.
    EXPECT_EQ(toDouble("x", &ok), 0);
    EXPECT_FALSE(ok);
}

TEST(Numeric, ValReadsTheLeadingNumber)
{
    // Spaces between digits are skipped here, though isNumeric refuses "1 2". An exponent without
    // digits is dropped, so "1e" gives 1.
    const std::pair<const char*, double> cases[] = {
        {"12abc", 12}, {" 1 2 3", 123}, {"-4.5x", -4.5}, {"abc", 0}, {"", 0}, {"1e2z", 100},
        {"1e", 1},     {"&H10", 16},    {"3.1.4", 3.1},  {".5", 0.5}, {"12#34", 12},
    };
    for (auto [in, out] : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromLatin1(in)), out) << in;
}
