#include "tests/engine/core/EngineNumeric.h"

#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "support/ScopedClock.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qemtest;

namespace {

// Installs a seeded source for the life of a test.
class ScopedSeed {
public:
    explicit ScopedSeed(quint32 seed) : m_source(seed) { installRandomSource(&m_source); }
    ~ScopedSeed() { installRandomSource(nullptr); }

private:
    SeededRandom m_source;
};

// Records the message boxes asked for during a test.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_previous = installMessageHandler([this](const EngineMessage& m) { messages.append(m); });
    }
    ~MessageRecorder() { installMessageHandler(m_previous); }
    QList<EngineMessage> messages;

private:
    MessageHandler m_previous;
};

// True when order[from..to] holds exactly the numbers from..to.
bool isPermutationOf(const QVector<qint32>& order, int from, int to)
{
    QSet<qint32> seen;
    for (int i = from; i <= to; ++i) {
        if (order[i] < from || order[i] > to || seen.contains(order[i]))
            return false;
        seen.insert(order[i]);
    }
    return true;
}

} // namespace

TEST(EngineRandom, DrawsStayInRangeWithHalfWeightAtTheEnds)
{
    ScopedSeed seed(12345);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(GetRndNum(0), 0);

    // n x r rounded: 0 and n cover half a unit each, the numbers between a whole unit.
    QVector<int> counts(5, 0);
    const int draws = 80000;
    for (int i = 0; i < draws; ++i) {
        const qint32 v = GetRndNum(4);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
        ++counts[v];
    }
    const double unit = draws / 4.0;
    for (int v : {1, 2, 3})
        EXPECT_NEAR(counts[v], unit, unit * 0.05) << v;
    for (int v : {0, 4})
        EXPECT_NEAR(counts[v], unit / 2, unit * 0.05) << v;
}

TEST(EngineRandom, SeededSourceRepeatsAndClockSourceMovesOnAStoppedClock)
{
    QVector<qint32> first, second;
    {
        ScopedSeed seed(7);
        for (int i = 0; i < 50; ++i)
            first.append(GetRndNum(1000));
    }
    {
        ScopedSeed seed(7);
        for (int i = 0; i < 50; ++i)
            second.append(GetRndNum(1000));
    }
    EXPECT_EQ(first, second);

    // Reseeding from a clock that does not move must not repeat the same draw; otherwise the
    // order drawing below would never find a new number.
    ScopedManualClock clock;
    QSet<qint32> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(GetRndNum(1000));
    EXPECT_GT(seen.size(), 40);
    QVector<qint32> order;
    ASSERT_TRUE(drawItemOrder(30, order));
    EXPECT_TRUE(isPermutationOf(order, 1, 30));
}

TEST(EngineOrder, LastItemLastAndNoRepeats)
{
    ScopedSeed seed(99);
    QVector<qint32> order;
    ASSERT_TRUE(drawItemOrder(1, order));
    EXPECT_EQ(order, (QVector<qint32>{0, 1}));
    ASSERT_TRUE(drawItemOrder(2, order));
    EXPECT_EQ(order, (QVector<qint32>{0, 1, 2}));

    // Five items: position 5 always shows item 5, positions 1..4 items 1..4, and over many
    // runs every item reaches every shuffled position.
    QVector<QSet<qint32>> seenAt(5);
    for (int run = 0; run < 300; ++run) {
        ASSERT_TRUE(drawItemOrder(5, order));
        ASSERT_EQ(order.size(), 6);
        EXPECT_EQ(order[5], 5);
        ASSERT_TRUE(isPermutationOf(order, 1, 4)) << run;
        for (int pos = 1; pos <= 4; ++pos)
            seenAt[pos].insert(order[pos]);
    }
    for (int pos = 1; pos <= 4; ++pos)
        EXPECT_EQ(seenAt[pos].size(), 4) << pos;

    order = {0, 7};
    EXPECT_FALSE(drawItemOrder(0, order));
    EXPECT_EQ(order, (QVector<qint32>{0, 7}));
}

TEST(EngineOrder, SectionsShuffleWithinThemselves)
{
    ScopedSeed seed(2024);
    QVector<qint32> order;
    ASSERT_TRUE(drawItemOrder(127, order));
    bool anyMoved = false;
    for (int run = 0; run < 20; ++run) {
        ASSERT_TRUE(ItemRndReCreate(order, {0, 43, 40, 44}));
        EXPECT_EQ(order[43], 43);
        EXPECT_EQ(order[83], 83);
        EXPECT_EQ(order[127], 127);
        ASSERT_TRUE(isPermutationOf(order, 1, 42));
        ASSERT_TRUE(isPermutationOf(order, 44, 82));
        ASSERT_TRUE(isPermutationOf(order, 84, 126));
        for (int i = 1; i <= 127; ++i)
            anyMoved = anyMoved || order[i] != i;
    }
    EXPECT_TRUE(anyMoved);

    // Sections shorter than the order leave the rest alone.
    QVector<qint32> partial{0, 9, 9, 9, 9, 9};
    ASSERT_TRUE(ItemRndReCreate(partial, {0, 3}));
    EXPECT_TRUE(isPermutationOf(partial, 1, 2));
    EXPECT_EQ(partial[3], 3);
    EXPECT_EQ(partial[4], 9);
    EXPECT_EQ(partial[5], 9);
}

TEST(EngineOrder, SectionsBeyondTheOrderAreReported)
{
    ScopedSeed seed(5);
    common::clearRecordedReports();
    QVector<qint32> order(11, 0);
    EXPECT_FALSE(ItemRndReCreate(order, {0, 6, 5}));
    EXPECT_FALSE(ItemRndReCreate(order, {0, 0}));
    ASSERT_EQ(common::recordedReports().size(), 2);
    EXPECT_EQ(common::recordedReports().at(0).procedure, "ItemRndReCreate");
    EXPECT_EQ(common::recordedReports().at(0).details, "");
    common::clearRecordedReports();
}

TEST(NormalConversions, Values)
{
    MessageRecorder recorder;
    EXPECT_DOUBLE_EQ(Z2P(1, 1, 0, 1000), 0.341);
    EXPECT_DOUBLE_EQ(Z2P(1.96, 1, 0, 1000), 0.475);
    EXPECT_DOUBLE_EQ(Z2P(4, 1, 0, 1000), 0.499);
    EXPECT_EQ(Z2P(0, 1, 0, 1000), 0);
    // Fewer strips make the right-end sum fall further below the integral (0.3413).
    EXPECT_DOUBLE_EQ(Z2P(1, 1, 0, 11), 0.333);

    // P2Z's own sigma is only checked, the next two arguments are not used.
    EXPECT_DOUBLE_EQ(P2Z(0.975, 1, 0, 0, 1000), 1.96875);
    EXPECT_DOUBLE_EQ(P2Z(0.975, 2, 123, -7, 1000), 1.96875);
    EXPECT_DOUBLE_EQ(P2Z(0.025, 1, 0, 0, 1000), -1.96875);
    EXPECT_DOUBLE_EQ(P2Z(0.6, 1, 0, 0, 1000), 0.25);
    EXPECT_DOUBLE_EQ(P2Z(1, 1, 0, 0, 1000), 4);
    EXPECT_DOUBLE_EQ(P2Z(0, 1, 0, 0, 1000), -4);
    EXPECT_EQ(P2Z(0.5, 1, 0, 0, 1000), 0);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST(NormalConversions, RefusedArgumentsAskForTheirMessages)
{
    MessageRecorder recorder;
    EXPECT_EQ(Z2P(-1, 1, 0, 1000), 0);
    EXPECT_EQ(Z2P(4.5, 1, 0, 1000), 0);
    EXPECT_EQ(Z2P(1, -1, 0, 1000), 0);
    EXPECT_EQ(P2Z(1.5, 1, 0, 0, 1000), 0);
    EXPECT_EQ(P2Z(0.7, -1, 0, 0, 1000), 0);
    const QString z = "THE VALUE OF Z CANNOT BE NEGATIVE. (USUALLY KEEP IN 0~4)";
    const QString sigma = "THE VALUE OF NORMAL DISTRIBUTION PARAMETERS - SIGMA INVALID!";
    const QString p = "THE VALUE OF P CANNOT BE OVER 1. (KEEP IN 0~1)";
    ASSERT_EQ(recorder.messages.size(), 5);
    const QString expected[] = {z, z, sigma, p, sigma};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(recorder.messages[i].text, expected[i]) << i;
        EXPECT_TRUE(recorder.messages[i].title.isEmpty()) << i; // the program's title
    }

    // A single step has no strip to sum over: an unexpected failure, shown under the
    // procedure's own title.
    recorder.messages.clear();
    EXPECT_EQ(Z2P(1, 1, 0, 1), 0);
    EXPECT_EQ(Z2P(1, 0, 0, 1000), 0);
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[0].text, "Division by zero");
    EXPECT_TRUE(recorder.messages[0].title.endsWith("- Z2P PROCEDURE")) << recorder.messages[0].title.toStdString();
    EXPECT_EQ(recorder.messages[1].text, "Division by zero");
}

TEST(AnswerTexts, NumberForm)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.25, "0.25"},
        {-0.5, "-0.5"},
        {-1.3862, "-1.3862"},
        {3.5, "3.5"},
        {10, "10"},
        {0.01, "0.01"},
        {0.00001, "0.00001"},
        {-0.000123, "-0.000123"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {1523, "1523"},
        {2500.5, "2500.5"},
        {1.9999999999999998, "2"}, // the carry of the 15th digit
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(numberText(value), QString::fromLatin1(text)) << value;
}

TEST(AnswerTexts, ThetaBlock)
{
    EXPECT_EQ(ThetaBlock(0, 0.01, 10), "<N>1</N><1>0</1>,<N>1</N><1>0.01</1>,<N>1</N><1>10</1>$");
    EXPECT_EQ(ThetaBlock(-0.5, 1.2637, 0.8896),
              "<N>1</N><1>-0.5</1>,<N>1</N><1>1.2637</1>,<N>1</N><1>0.8896</1>$");
}

TEST(AnswerTexts, TestLog)
{
    TestLogFields fields;
    fields.testIndex = 157;
    fields.userIndex = "8812";
    fields.oi = "OI-3";
    fields.revision = 42;
    fields.gi = "G7";
    fields.logText = "$001#1#0.5\r\n$002#0#-0.25\r\n";
    const QString log = TestLog(fields);
    EXPECT_EQ(log, "<TI>157</TI><UI>8812</UI><ID>OI-3</ID><AV>42</AV><AG>G7</AG><KY>$001#1#0.5$002#0#-0.25</KY>");

    // Absent values and an empty log keep the whole tag frame; only CR LF pairs are dropped.
    TestLogFields bare;
    bare.testIndex = 55;
    bare.userIndex = "u";
    EXPECT_EQ(TestLog(bare), "<TI>55</TI><UI>u</UI><ID></ID><AV>0</AV><AG></AG><KY></KY>");
    bare.logText = "a\r\nb\rc\nd\r\n";
    EXPECT_TRUE(TestLog(bare).endsWith("<KY>ab\rc\nd</KY>"));

    // The client cuts the answers at the first "#" and the block at the first "$": the
    // scrambled log must hold neither.
    const QString scrambled = common::CyptSimple(log);
    EXPECT_FALSE(scrambled.isEmpty());
    EXPECT_FALSE(scrambled.contains(u'#'));
    EXPECT_FALSE(scrambled.contains(u'$'));
    EXPECT_EQ(common::DeCyptSimple(scrambled), log);
}
