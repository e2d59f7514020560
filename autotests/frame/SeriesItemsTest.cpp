// The item generators of the speeded series with seeded draws: the rules each item keeps, the
// history that keeps stems from repeating, and the code checks that refuse codes no item can
// satisfy.
#include "tests/engine/core/EngineNumeric.h"
#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qemtest;

namespace {

// Checks the series generators by property rather than by fixed results: a seeded source stands
// behind the draws, and each drawn item is measured against the rules for its kind. Generators
// that avoid repeats take a history string and change it, so a test hands the same string to call
// after call. The code checks are tested apart from the drawing, as parsers that return a verdict
// and fill in the parts of the code.
class SeriesItems : public ::testing::Test {
protected:
    void SetUp() override { installRandomSource(&m_random); }
    // The installed pointer refers to a member of the fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { installRandomSource(nullptr); }
    // A new fixture is built for each test, so each starts the same sequence from this seed,
    // whatever ran before it.
    SeededRandom m_random{4242};
};

// Lowest partial sum after each operand; the starting 0 is not counted. {4, -3, 5} runs 4, 1, 6
// and gives 1. An empty list gives 99.
int runningMin(const QVector<int>& ops)
{
    int r = 0, lo = 99;
    for (int v : ops)
        lo = qMin(lo, r += v);
    return lo;
}
// Highest partial sum, which the final value can hide: {9, 8, -9} ends at 8 but gives 17. An empty
// list gives -99.
int runningMax(const QVector<int>& ops)
{
    int r = 0, hi = -99;
    for (int v : ops)
        hi = qMax(hi, r += v);
    return hi;
}

} // namespace

TEST_F(SeriesItems, SpanDigitsKeepTheirDistanceAndTheAskPositionStaysInTheString)
{
    for (int n = 1; n <= 9; ++n) {
        for (int round = 0; round < 50; ++round) {
            const QString d = spanDigits(n);
            ASSERT_EQ(d.size(), n);
            // Starts at the second digit, so a one-digit string has nothing to compare. A distance
            // of 2 rules out equal neighbours as well as consecutive ones.
            for (int i = 1; i < n; ++i) {
                EXPECT_NE(d.at(i), d.at(0)) << d.toStdString();
                EXPECT_GE(std::abs(d.at(i).digitValue() - d.at(i - 1).digitValue()), 2) << d.toStdString();
            }
            const int k = spanAskPosition(n);
            EXPECT_GE(k, 1);
            EXPECT_LE(k, n);
        }
    }
    EXPECT_EQ(spanAskPosition(1), 1);
    EXPECT_EQ(spanMask(1, 1), QStringLiteral("?"));
    // The mask is as long as the string, with the question mark at the 1-based position and blanks
    // elsewhere.
    EXPECT_EQ(spanMask(4, 2), QStringLiteral(" ?  "));
}

TEST_F(SeriesItems, SpanSumsStayInDigitsAndDoNotRepeatUntilTheHistoryEmpties)
{
    QString history;
    QSet<QString> seen;
    for (int i = 0; i < 40; ++i) {
        // spanSum changes the history it is given, so freshness can only be judged against a copy
        // taken before the call.
        const QString before = history;
        const SignedSum s = spanSum(2, history);
        EXPECT_GE(runningMin(s.operands), 0) << s.text.toStdString();
        EXPECT_LE(runningMax(s.operands), 9) << s.text.toStdString();
        EXPECT_GT(s.operands[0], 0);
        // From 998 tries on, a repeated sum is accepted, so only results found earlier must be
        // new.
        if (s.tries < 998) {
            // The # on both sides makes this a match of a whole entry, not of a part of a longer
            // one.
            EXPECT_FALSE(before.contains(QLatin1Char('#') + s.text + QLatin1Char('#'))) << s.text.toStdString();
        }
        EXPECT_LE(history.size(), 650);
        seen.insert(s.text);
    }
    EXPECT_GT(seen.size(), 20);
    // A history past 650 characters is emptied by the sum that makes it so.
    QString full(649, QLatin1Char('x'));
    // At 649 characters the next sum is certain to pass 650, and it is cleared along with the
    // rest.
    spanSum(2, full);
    EXPECT_TRUE(full.isEmpty());
}

TEST_F(SeriesItems, ChainsEndInADigitNeverCancelANeighbourAndNeverRepeat)
{
    QString history;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const SignedSum s = digitChain(3, history);
        EXPECT_GE(s.value, 0);
        EXPECT_LE(s.value, 9);
        EXPECT_FALSE(seen.contains(s.text)) << s.text.toStdString();
        seen.insert(s.text);
        // The second operand never cancels the first as drawn, nor the third the second.
        EXPECT_NE(s.operands[2], -s.operands[1]) << s.text.toStdString();
    }
    for (const QString& never : {QStringLiteral("4 + 3 - 3"), QStringLiteral("4 - 3 + 3")})
        EXPECT_FALSE(seen.contains(never));
    // A running sum may leave the digits on the way (9 + 8 - 9 is a valid chain).
    bool leftTheDigits = false;
    // Goes on with the same history, so these draws must also differ from the 200 above. The
    // search stops at the first chain that leaves 0 to 9.
    for (int i = 0; i < 400 && !leftTheDigits; ++i) {
        const SignedSum s = digitChain(3, history);
        leftTheDigits = runningMax(s.operands) > 9 || runningMin(s.operands) < 0;
    }
    EXPECT_TRUE(leftTheDigits);
    QString fresh;
    const SignedSum one = digitChain(1, fresh);
    EXPECT_EQ(one.operands.size(), 1);
    // A single operand is at least 1, although longer chains may end in 0.
    EXPECT_GE(one.value, 1);
    EXPECT_EQ(one.text, QString::number(one.value));
}

TEST_F(SeriesItems, EquationsUseDifferentDigitsWithinTheirBoundAndEnoughMinusSigns)
{
    QString history;
    // Each pair is the number of digits and the bound that the value must stay below.
    for (const auto& [d, t] : {std::pair{2, 10}, std::pair{3, 12}, std::pair{5, 15}, std::pair{6, 12}}) {
        for (int i = 0; i < 20; ++i) {
            const SignedSum s = givenDigitsEquation(d, t, history);
            QSet<int> mags;
            // Signs are dropped, so 3 and -3 would count as one digit and leave the set too small.
            for (int v : s.operands)
                mags.insert(std::abs(v));
            EXPECT_EQ(mags.size(), d) << s.text.toStdString();
            // With a bound of 12 the value lies from 7 to 11. The floor of 1 would matter only for
            // bounds below 6.
            EXPECT_GE(s.value, qMax(1, t - 5));
            EXPECT_LT(s.value, t);
            const int minus = int(s.text.count(QLatin1Char('-')));
            if (d > 2) {
                EXPECT_GT(minus, 0);
            }
            if (d > 4) {
                // At least one operand in three is subtracted: both 5 and 6 digits need two minus
                // signs.
                EXPECT_LE(d, 3 * minus) << s.text.toStdString();
            }
            const QStringList listed = givenDigitsList(s).split(QStringLiteral("、"));
            EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), d);
        }
    }
    // "210": two different digits summing to 5 to 9, no minus needed.
    const SignedSum p = givenDigitsEquation(2, 10, history);
    EXPECT_EQ(equationText(p), QString(p.text).remove(QLatin1Char(' ')) + QLatin1Char('=') + QString::number(p.value));
}

TEST_F(SeriesItems, EntriesAreAcceptedOnlyWithExactlyTheGivenDigits)
{
    SignedSum s;
    s.operands = {1, 5};
    s.value = 6;
    const struct {
        QStringList entries;
        int value;
        QString text;
        // Depends on the digits alone, not on the value: 3 + 3 reaches 6 but fails, while 5 - 1
        // gives 4 and passes.
        bool given;
    } cases[] = {
        {{"1", "+", "5"}, 6, "+1+5", true},
        {{"5", "+", "1"}, 6, "+5+1", true},
        {{"3", "+", "3"}, 6, "+3+3", false},
        {{"5", "-", "1"}, 4, "+5-1", true},
    };
    for (const auto& c : cases) {
        const EquationEntry e = evaluateEntries(c.entries, s);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.usesGivenDigits, c.given) << c.text.toStdString();
    }
}

TEST_F(SeriesItems, KeysKeepTheirRulesAndEveryPositionIsShared)
{
    QString history;
    // The three characters are read in order as p, k and o, so "234" asks for three figures of two
    // characters and a sum of four operands.
    for (const QString& code : {QStringLiteral("122"), QStringLiteral("234"), QStringLiteral("353"), QStringLiteral("442")}) {
        int p = 0, k = 0, o = 0;
        ASSERT_TRUE(keyCode(code, p, k, o)) << code.toStdString();
        for (int i = 0; i < 10; ++i) {
            FigureKey key;
            ASSERT_TRUE(figureKey(p, k, o, history, key)) << code.toStdString();
            ASSERT_EQ(key.digits.size(), k);
            for (int j = 1; j < k; ++j)
                EXPECT_GE(std::abs(key.digits.at(j).digitValue() - key.digits.at(j - 1).digitValue()), 2);
            // The distance rule covers neighbours only; this also excludes a digit that returns
            // later, as in 2, 5, 2.
            EXPECT_EQ(QSet<QChar>(key.digits.begin(), key.digits.end()).size(), k);
            ASSERT_EQ(key.figures.size(), k);
            for (const QString& f : key.figures) {
                EXPECT_EQ(f.size(), p);
                EXPECT_EQ(QSet<QChar>(f.begin(), f.end()).size(), p);
            }
            // Figures of one character are left out, since that position is all that can tell them
            // apart.
            for (int pos = 0; p >= 2 && pos < p; ++pos) {
                QSet<QChar> at;
                for (const QString& f : key.figures)
                    at.insert(f.at(pos));
                // Fewer characters than figures means that at least two figures agree here, so no
                // single position is enough to identify every figure.
                EXPECT_LT(at.size(), k) << "position " << pos << " tells every figure apart";
            }
            EXPECT_GE(runningMin(key.sum.operands), 0);
            EXPECT_LE(runningMax(key.sum.operands), 9);
            // Stricter than for chains: no two operands may cancel, even when others stand between
            // them.
            for (int a = 0; a < o; ++a)
                for (int b = a + 1; b < o; ++b)
                    EXPECT_NE(key.sum.operands[a], -key.sum.operands[b]) << key.sum.text.toStdString();
        }
    }
}

TEST_F(SeriesItems, CodesNoItemCanSatisfyAreRefused)
{
    int a = 0, b = 0, c = 0;
    const struct {
        const char* code;
        bool key, connection;
    } cases[] = {
        {"122", true, true},  {"142", true, true},  {"152", false, true}, // P = 1 with K > 4
        {"522", false, true}, {"212", false, true}, // P > 4; K < 3 with P >= 2
        {"330", false, true}, {"912", false, true}, {"990", false, false}, // 9 x 9 on a 9 x 7 grid
        {"x22", false, false}, {"12", false, false},
    };
    // Both checks judge the same code, because their limits differ: "152" is refused as a key but
    // accepted as a connection.
    for (const auto& k : cases) {
        EXPECT_EQ(keyCode(QString::fromLatin1(k.code), a, b, c), k.key) << k.code;
        EXPECT_EQ(connectionCode(QString::fromLatin1(k.code), a, b, c), k.connection) << k.code;
    }
    EXPECT_FALSE(connectionCode(QStringLiteral("914"), a, b, c)); // 9 + 18 = 27 columns: too wide
    EXPECT_TRUE(connectionCode(QStringLiteral("292"), a, b, c)); // 9 rows, scattered over 4 x 7
    int d = 0, t = 0;
    // The last two characters are the bound and what precedes them is the digit count, so "1015"
    // reads as 10 and 15.
    EXPECT_TRUE(equationCode(QStringLiteral("210"), d, t));
    EXPECT_EQ(d, 2);
    EXPECT_EQ(t, 10);
    EXPECT_TRUE(equationCode(QStringLiteral("915"), d, t));
    EXPECT_FALSE(equationCode(QStringLiteral("1015"), d, t)); // D > 9
    EXPECT_TRUE(spanCode(QStringLiteral("22"), d, t));
    // Here only the last character is split off, so "103" gives 10 and 3, and a lone "2" has too
    // few characters for both parts.
    EXPECT_TRUE(spanCode(QStringLiteral("103"), d, t));
    EXPECT_EQ(d, 10);
    EXPECT_FALSE(spanCode(QStringLiteral("2"), d, t));
    EXPECT_FALSE(chainCode(QStringLiteral("0"), d));
    EXPECT_TRUE(reactionCode(QStringLiteral("3A1")));
    EXPECT_FALSE(reactionCode(QStringLiteral("0A1")));
    EXPECT_FALSE(reactionCode(QStringLiteral("3B1")));
}

TEST_F(SeriesItems, TheScatteredGridGrowsBySpreadAndTheUprightRateTurnsNumbers)
{
    EXPECT_EQ(connectionColumns(3, 1), 4); // 4.5 rounds to even
    EXPECT_EQ(connectionColumns(3, 2), 6);
    // Growing like the columns, 5 rows at spread 4 would reach 15; the result stops at 7.
    EXPECT_EQ(connectionRows(5, 4), 7);
    // "330" fills the 3 x 3 grid: a shuffle of its cells.
    const ConnectionLayout full = connectionLayout(3, 3, 0);
    EXPECT_EQ(QSet<int>(full.cells.begin(), full.cells.end()).size(), 9);
    EXPECT_EQ(full.upright + full.turnedUp + full.turnedDown, 9);
    int allTurned = 0, noneTurned = 0;
    for (int i = 0; i < 200; ++i) {
        const ConnectionLayout l = connectionLayout(4, 4, 1);
        // Sixteen different cells mean that no two numbers share a place, even when the grid has
        // cells to spare.
        EXPECT_EQ(QSet<int>(l.cells.begin(), l.cells.end()).size(), 16);
        for (int cell : l.cells)
            EXPECT_LT(cell, connectionColumns(4, 1) * connectionRows(4, 1));
        allTurned += l.upright == 0;
        noneTurned += l.upright == 16;
    }
    EXPECT_GT(allTurned, 0); // an upright rate of 0 turns every number
    EXPECT_GT(noneTurned, 0); // one of 10 turns none
}

TEST_F(SeriesItems, TheTrialListShufflesWithinBlocksAndMixesTheThirdPart)
{
    const QVector<int> trials = reactionTrials();
    ASSERT_EQ(trials.size(), 180);
    for (int block = 0; block < 6; ++block) {
        // Blocks 2 and 3 are mixed with each other, so their items cannot be counted per block;
        // the loop over trials 60 to 119 covers them.
        if (block == 2 || block == 3)
            continue;
        // Nineteen slots let items 1 to 18 index directly, leaving slot 0 unused.
        QVector<int> count(19, 0);
        for (int t = 30 * block; t < 30 * block + 30; ++t)
            count[trials[t]] += 1;
        // Block 4, for example, holds trials 120 to 149 and items 13 to 15. Three items ten times
        // each fill its 30 trials, leaving no room for another item.
        for (int item = 3 * block + 1; item <= 3 * block + 3; ++item)
            EXPECT_EQ(count[item], 10) << "block " << block << " item " << item;
    }
    QVector<int> third(19, 0);
    for (int t = 60; t < 120; ++t) {
        EXPECT_GE(trials[t], 7);
        EXPECT_LE(trials[t], 12);
        third[trials[t]] += 1;
    }
    for (int item = 7; item <= 12; ++item)
        EXPECT_EQ(third[item], 10);
}

TEST(SeriesEstimate, TheDifficultiesRunInEqualStepsToTwoAndFeedbackSecondsAreShortest)
{
    const QVector<double> b = seriesDifficulties(20);
    // Index 1 is the first item. Twenty items divide the range from -2 to 2 into steps of 0.2, so
    // the first lies one step above -2; a single item takes the whole step and lands on 2.
    EXPECT_DOUBLE_EQ(b[1], -1.8);
    EXPECT_DOUBLE_EQ(b[2], -1.6);
    EXPECT_DOUBLE_EQ(b[20], 2.0);
    EXPECT_DOUBLE_EQ(seriesDifficulties(1)[1], 2.0);
    EXPECT_EQ(feedbackSeconds(2531), QStringLiteral("2.531"));
    // Milliseconds become seconds without trailing zeros, and a whole number loses its decimal
    // point too.
    EXPECT_EQ(feedbackSeconds(2500), QStringLiteral("2.5"));
    EXPECT_EQ(feedbackSeconds(3000), QStringLiteral("3"));
}
