#include "tests/engine/core/AbilityEstimation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qemtest;

namespace {

// A 1-based array: element 0 is a placeholder that the estimators never read.
QVector<double> oneBased(std::initializer_list<double> values)
{
    QVector<double> v{0.0};
    v.append(values);
    return v;
}

QVector<double> filled(int n, double value)
{
    QVector<double> v(n + 1, value);
    v[0] = 0.0;
    return v;
}

QStringList texts(std::initializer_list<QString> values)
{
    QStringList list{QString()};
    list.append(values);
    return list;
}

QStringList textsFilled(int n, const QString& value)
{
    QStringList list{QString()};
    for (int i = 0; i < n; ++i)
        list.append(value);
    return list;
}

struct Estimate {
    bool ok = false;
    double theta = -99, information = -99, se = -99;
};

Estimate theta(const QString& r, const QVector<double>& a, const QVector<double>& b, const QVector<double>& c = {0.0})
{
    Estimate e;
    e.ok = GetTheta(r, a, b, c, e.theta, e.information, e.se);
    return e;
}

Estimate graded(const QString& r, const QVector<double>& a, const QStringList& thresholds)
{
    Estimate e;
    e.ok = GetThetaGRM(r, a, thresholds, e.theta, e.information, e.se);
    return e;
}

void expectEstimate(const Estimate& e, double th, double info, double se, const char* what)
{
    ASSERT_TRUE(e.ok) << what;
    EXPECT_DOUBLE_EQ(e.theta, th) << what;
    EXPECT_DOUBLE_EQ(e.information, info) << what;
    EXPECT_DOUBLE_EQ(e.se, se) << what;
}

// A failed call must leave the caller's values as they were.
void expectRefused(const Estimate& e, const char* what)
{
    EXPECT_FALSE(e.ok) << what;
    EXPECT_EQ(e.theta, -99) << what;
    EXPECT_EQ(e.information, -99) << what;
    EXPECT_EQ(e.se, -99) << what;
}

const QString kThresholds = QStringLiteral("-1.5#-0.5#0.5#1.5");

} // namespace

TEST(AbilityEstimation, ExtremePatternsAndTheSymmetricPattern)
{
    expectEstimate(theta("1111", filled(4, 1), filled(4, 0)), 3.5, 0.01, 10, "all right");
    expectEstimate(theta("0000", filled(4, 1), filled(4, 0)), -3.5, 0.01, 10, "all wrong");
    // The first-derivative terms cancel: one pass, four items of 0.25 each.
    expectEstimate(theta("1010", filled(4, 1), filled(4, 0)), 0, 1, 1, "1010");
}

TEST(AbilityEstimation, ExtremePatternsReportTheFloorAfterAnyEarlierEstimate)
{
    // An estimate with a large information first; the next all-right run must not inherit it.
    expectEstimate(theta("1100110101", filled(10, 2), filled(10, 0)), 0.2027, 9.6, 0.3227, "earlier estimate");
    expectEstimate(theta("1111", filled(4, 1), filled(4, 0)), 3.5, 0.01, 10, "all right after it");
    expectEstimate(theta("1010", filled(4, 1), filled(4, 0)), 0, 1, 1, "normal run");
    expectEstimate(theta("0000", filled(4, 1), filled(4, 0)), -3.5, 0.01, 10, "all wrong after it");
}

TEST(AbilityEstimation, AllRightAndAllWrongAreDecidedOnTheScores)
{
    // 9 marks an item without a result: a wrong answer, so this pattern has three right and
    // one wrong answer and is estimated (θ = ln 3 for equal items at b = 0).
    expectEstimate(theta("1119", filled(4, 1), filled(4, 0)), 1.0986, 0.75, 1.1547, "1119");
    expectEstimate(theta("2", filled(1, 1), filled(1, 0)), -3.5, 0.01, 10, "2 scores wrong");
    expectEstimate(theta("9929", filled(4, 1), filled(4, 0)), -3.5, 0.01, 10, "no right answer");
    expectEstimate(theta("1", filled(1, 1), filled(1, 0)), 3.5, 0.01, 10, "one right answer");
}

TEST(AbilityEstimation, RefusedInput)
{
    expectRefused(theta("", {0.0}, {0.0}), "empty text");
    {
        Estimate e;
        e.ok = GetThetaMLE("", {0.0}, {0.0}, {0.0}, e.theta, e.information, e.se);
        expectRefused(e, "empty text without the checks");
    }
    expectRefused(theta("10101", filled(4, 1), filled(4, 0)), "five digits, four parameters");
    expectRefused(theta("1010", filled(5, 1), filled(4, 0)), "a longer than the text");
    expectRefused(theta("1010", filled(4, 1), filled(3, 0)), "b shorter than the text");
    expectRefused(theta("10a0", filled(4, 1), filled(4, 0)), "a letter");
    expectRefused(theta("10 0", filled(4, 1), filled(4, 0)), "a blank");
    expectRefused(theta("1010", filled(4, 1), filled(4, 0), filled(3, 0.2)), "guessing for three of four items");
    // No item contributes information in the first pass: a zero divisor.
    expectRefused(theta("10", filled(2, 0), filled(2, 0)), "zero discrimination");
    // The item count is a 16-bit value.
    const QString tooMany(32768, u'1');
    expectRefused(theta(tooMany, filled(32768, 1), filled(32768, 0)), "32768 items");
    expectEstimate(theta(QString(32767, u'1'), filled(32767, 1), filled(32767, 0)), 3.5, 0.01, 10, "32767 items");
}

TEST(AbilityEstimation, GuessingArrayWithoutItemsSelectsTheTwoParameterModel)
{
    // A caller that meant a guessing constant but passed only element 0 gets the 2PL result.
    const QVector<double> justPlaceholder{0.25};
    expectEstimate(theta("1010", filled(4, 1), filled(4, 0), justPlaceholder), 0, 1, 1, "upper bound 0");
    expectEstimate(theta("1010", filled(4, 1), filled(4, 0), QVector<double>{}), 0, 1, 1, "no array");
    expectEstimate(theta("1010", filled(4, 1), filled(4, 0), filled(4, 0.25)), -0.6931, 0.4444, 1.5, "3PL");
}

TEST(AbilityEstimation, ResultsAreRoundedHalfToEven)
{
    // At θ = 0 each item adds a²/4 = 1/64, so the information is exactly 2/64 and 6/64:
    // 312.5 and 937.5 ten-thousandths.
    expectEstimate(theta("10", filled(2, 0.25), filled(2, 0)), 0, 0.0312, 5.6569, "0.03125");
    expectEstimate(theta("101010", filled(6, 0.25), filled(6, 0)), 0, 0.0938, 3.266, "0.09375");
    // 0.01 + 0.01 + 0.0625 + 0.0625 quarters sum to 0.036250000000000004: a hair above the
    // half, so up, not to the even 362.
    expectEstimate(theta("1001", oneBased({0.1, 0.1, 0.25, 0.25}), filled(4, 0)), 0, 0.0363, 5.2523, "1001");
}

// Expected values in the tables below come from an independent computation of the same
// formulas (a separate script written for the purpose, double precision throughout); none
// of them lies near a rounding boundary.
TEST(AbilityEstimation, DichotomousTable)
{
    const int n18 = 18;
    QVector<double> speededB{0.0};
    for (int i = 1; i <= n18; ++i)
        speededB.append(4.0 * i / n18 - 2.0);
    QVector<double> a20{0.0}, b20{0.0};
    for (int i = 0; i < 20; ++i) {
        a20.append(0.5 + 0.1 * (i % 7));
        b20.append(-2 + 0.2 * i);
    }

    struct Case {
        const char* name;
        QString responses;
        QVector<double> a, b, c;
        double theta, information, se;
    };
    const Case cases[] = {
        {"2PL varied items", "1101001110", oneBased({0.8, 1.2, 1.5, 0.6, 1.0, 2.0, 0.9, 1.1, 1.3, 0.7}),
         oneBased({-2, -1.5, -1, -0.5, 0, 0.3, 0.8, 1.2, 1.7, 2.2}), {0.0}, 0.2598, 2.5025, 0.6321},
        {"2PL limited steps", "1110", filled(4, 1), filled(4, -3), {0.0}, -1.9014, 0.7502, 1.1545},
        {"2PL held at 3.5", "11110", filled(5, 1), filled(5, 3), {0.0}, 3.5, 0.8002, 1.1179},
        {"2PL information floor", "10", filled(2, 0.05), filled(2, 0), {0.0}, 0, 0.01, 10},
        {"3PL speeded series", "111011010110100100", filled(n18, 1), speededB, filled(n18, 0.05), 0.279, 3.038,
         0.5737},
        {"3PL c = 0.125", "1100110101", filled(10, 1), oneBased({-1.2, -0.4, 0.3, 0.9, -0.8, 0.1, 1.4, -0.2, 0.6, 1.9}),
         filled(10, 0.125), 0.4393, 1.5971, 0.7913},
        {"3PL P* held inside (0, 1)", "1001", oneBased({1.0, 1.5, 0.7, 1.0}), oneBased({0.5, -0.5, 1.0, 0.0}),
         oneBased({1.0, 0.2, -0.5, 0.1}), -0.0002, 5395.3773, 0.0136},
        {"3PL 20 items", "01101110100111010110", a20, b20, filled(20, 0.2), 0.2654, 1.7519, 0.7555},
    };
    for (const Case& t : cases)
        expectEstimate(theta(t.responses, t.a, t.b, t.c), t.theta, t.information, t.se, t.name);
}

TEST(AbilityEstimationGraded, ExtremePatterns)
{
    expectEstimate(graded("4444", filled(4, 1), textsFilled(4, kThresholds)), 3, 0.6029, 1.2879, "all 4");
    expectEstimate(graded("0000", filled(4, 1), textsFilled(4, kThresholds)), -3, 0.6029, 1.2879, "all 0");
    // The extremes follow K: with two thresholds, 2 is the top category.
    expectEstimate(graded("22", filled(2, 1), textsFilled(2, "-1#1")), 3, 0.2104, 2.18, "all 2 with K = 2");
}

TEST(AbilityEstimationGraded, DigitAboveTheTopCategoryAddsNothingToTheEstimate)
{
    const Estimate without = graded("2314", filled(4, 1), textsFilled(4, kThresholds));
    const Estimate with = graded("23541", filled(5, 1), textsFilled(5, kThresholds));
    expectEstimate(without, 0.5859, 1.2637, 0.8896, "2314");
    // Same answers in another order plus an item answered 5: same θ, while the fifth item
    // still counts in the information at that θ.
    expectEstimate(with, 0.5859, 1.5796, 0.7957, "23541");
}

TEST(AbilityEstimationGraded, RefusedInput)
{
    // K = 4 from item 1's three "#"; item 2 holds only three numbers.
    expectRefused(graded("12", filled(2, 1), texts({kThresholds, "-1#0#1"})), "three numbers for K = 4");
    expectRefused(graded("12", filled(2, 1), texts({kThresholds, "-1#0#x#1"})), "a threshold that is no number");
    expectRefused(graded("1a", filled(2, 1), textsFilled(2, kThresholds)), "a letter");
    expectRefused(graded("", {0.0}, texts({})), "empty text");
    expectRefused(graded("123", filled(2, 1), textsFilled(3, kThresholds)), "a too short");
    expectRefused(graded("123", filled(3, 1), textsFilled(2, kThresholds)), "thresholds too short");
    // Every answer's probability lies outside (0.00001, 0.99999): nothing to divide by.
    expectRefused(graded("10", filled(2, 1), textsFilled(2, "-100")), "zero second derivative");
    // Top category without passes; at θ = 3 category 0 of a threshold at -100 has the
    // probability 0 in double precision, a division by zero in the information.
    expectRefused(graded("1", filled(1, 1), textsFilled(1, "-100")), "category of probability 0");
    // Equal thresholds: the category between them can never occur.
    expectRefused(graded("1234", filled(4, 1), textsFilled(4, "-1#0#0#1")), "equal thresholds");
    expectRefused(graded("0000", filled(4, 1), textsFilled(4, "-1#0#0#1")), "equal thresholds, no passes");
}

TEST(AbilityEstimationGraded, InformationCountsCategoriesTheEstimateLeftOut)
{
    // Steep items at θ = -0.2: categories 0 and 3 lie below 0.00001 and are left out of the
    // passes, yet they add 0.0002 to the information (16.0001 without them).
    expectEstimate(graded("1212", filled(4, 4), textsFilled(4, "-3#-0.2#3")), -0.2, 16.0003, 0.25, "steep items");
}

TEST(AbilityEstimationGraded, ThresholdTextsChangedBetweenCallsAreReadAgain)
{
    QStringList thresholds = textsFilled(4, kThresholds);
    expectEstimate(graded("2314", filled(4, 1), thresholds), 0.5859, 1.2637, 0.8896, "first read");
    thresholds[2] = QStringLiteral("-1#0#1"); // the same list, one item now short of a number
    expectRefused(graded("2314", filled(4, 1), thresholds), "item 2 short");
    thresholds[2] = kThresholds;
    expectEstimate(graded("2314", filled(4, 1), thresholds), 0.5859, 1.2637, 0.8896, "mended");
    // Fewer items of the same list: only their texts count.
    expectEstimate(graded("44", filled(2, 1), thresholds), 3, 0.3015, 1.8213, "two of four items");
}

TEST(AbilityEstimationGraded, Table)
{
    QStringList thresholds10{QString()};
    const double steps[10][4] = {{-2, -1, 0, 1},         {-1.9, -0.9, 0.2, 1.1}, {-1.8, -0.8, 0.4, 1.2},
                                 {-1.7, -0.7, 0.6, 1.3}, {-1.6, -0.6, 0.8, 1.4}, {-1.5, -0.5, 1, 1.5},
                                 {-1.4, -0.4, 1.2, 1.6}, {-1.3, -0.3, 1.4, 1.7}, {-1.2, -0.2, 1.6, 1.8},
                                 {-1.1, -0.1, 1.8, 1.9}};
    for (const auto& s : steps)
        thresholds10.append(QStringLiteral("%1#%2#%3#%4").arg(s[0]).arg(s[1]).arg(s[2]).arg(s[3]));

    struct Case {
        const char* name;
        QString responses;
        QVector<double> a;
        QStringList thresholds;
        double theta, information, se;
    };
    const Case cases[] = {
        {"ten items", "3120442103", filled(10, 1), thresholds10, 0.0352, 3.1199, 0.5661},
        {"numbers beyond K are not read", "132", oneBased({1.2, 0.8, 1.0}),
         texts({"-1#0#1#2", "-2#-1#0#1#5#6", "-0.5#0#0.5#1"}), -0.0342, 0.9625, 1.0193},
        {"low thresholds", "4443", filled(4, 1), textsFilled(4, "-3#-2.5#-2#-1.5"), -0.2019, 0.6861, 1.2073},
        {"held at 3", "4443", filled(4, 1), textsFilled(4, "0#1#2#3"), 3, 1.1451, 0.9345},
        {"mostly low", "0001", filled(4, 1), textsFilled(4, "0#1#2#3"), -1.2323, 0.7114, 1.1856},
        {"two thresholds", "0122", oneBased({1, 1.5, 0.5, 1}), textsFilled(4, "-1#1"), 0.2766, 1.205, 0.911},
    };
    for (const Case& t : cases)
        expectEstimate(graded(t.responses, t.a, t.thresholds), t.theta, t.information, t.se, t.name);
}
