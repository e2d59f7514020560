// The questionnaire windows that merge items into screens, groups and grids, on the member's
// real road with the real browser engine and the manual clock: each test is opened from its
// catalogue row, handed over to the build's test library, answered by a script whose outcome
// does not depend on the random orders, and its result reaches the service's store; the
// windows that send a run log are checked against what the log page stored. Each run leaves a
// PNG of its item screen for review.
#include "support/ScriptedBoxes.h"
#include "support/TestRoad.h"

#include "platform/Form.h"

#include <QRegularExpression>

namespace {

class QuestionnaireRoad : public TestRoadTest {
protected:
    // "0103" as "1,3".
    static QString storedForm(const QString& answerString)
    {
        QStringList out;
        for (int i = 0; i + 1 < answerString.size(); i += 2)
            out << QString::number(answerString.mid(i, 2).toInt());
        return out.join(QLatin1Char(','));
    }
    // Checks the result the service stored against the answer string.
    void expectStored(qint32 testId, const QString& answers)
    {
        const std::optional<service::ResultRow> stored = storedResult(testId);
        ASSERT_TRUE(stored.has_value()) << "the result was not stored";
        EXPECT_EQ(stored->answers, storedForm(answers));
    }
    QString logHeader(qint32 testId, int items) const
    {
        return QStringLiteral("zhangwei(%1) %2 %3 ").arg(memberIndex()).arg(testId).arg(items);
    }
};

} // namespace

TEST_F(QuestionnaireRoad, GroupedStatementsRunFromTheirRowToTheStoredResult)
{
    platform::Form* w = startTest(259);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest209"));
    advance(10);
    advance(5000);
    advance(100);
    QString expectedAnswers, expectedTimes;
    for (int screen = 1; screen <= 29; ++screen) {
        // The sample screens hold two to four statements, the seventh one.
        const int lines = screen == 7 ? 1 : 2 + (screen + 1) % 3;
        expectedAnswers += QStringLiteral("01") + QStringLiteral("00").repeated(lines - 1);
        expectedTimes += QStringLiteral("%1.").arg(qRound(1000.0 / lines)).repeated(lines);
        advance(1000);
        if (screen == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test259-screen")).isEmpty());
        click(w, QStringLiteral("PicSel(0)"));
        if (screen < 29)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), expectedAnswers);
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), expectedTimes);
    expectStored(259, expectedAnswers);
}

TEST_F(QuestionnaireRoad, BipolarRatingsRunFromTheirRowToTheStoredResult)
{
    platform::Form* w = startTest(168);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest168"));
    advance(10);
    advance(1000);
    for (int k = 1; k <= 20; ++k) {
        advance(1500);
        if (k == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test168-item")).isEmpty());
        click(w, QStringLiteral("PicSel(2)")); // the middle, whichever pole stands left
        if (k < 20)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), QStringLiteral("02").repeated(20));
    expectStored(168, QStringLiteral("02").repeated(20));
}

TEST_F(QuestionnaireRoad, TheRankingGridRunsFromItsRowToTheStoredResult)
{
    platform::Form* w = startTest(206);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest206"));
    advance(10);
    advance(1000);
    for (int g = 1; g <= 20; ++g) {
        // Rows at A, C, B, D.
        for (const char* box : {"PicSel(1)", "PicSel(7)", "PicSel(10)", "PicSel(16)"})
            click(w, QString::fromLatin1(box));
        advance(2000);
        if (g == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test206-grid")).isEmpty());
        click(w, QStringLiteral("CmdNext"));
        if (g < 20)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QString expected = QStringLiteral("00020103").repeated(20);
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), expected);
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("500.").repeated(80));
    expectStored(206, expected);
}

TEST_F(QuestionnaireRoad, TheMostAndLeastChoiceSendsItsRecordsAndScoresByThem)
{
    ScriptedBoxes boxes;
    for (const char* part : {"第一部分", "第二部分", "最后一部分"})
        boxes.answer(platform::mb::Ok, QString::fromUtf8(part));
    platform::Form* w = startTest(181);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest181"));
    advance(10);
    advance(400);
    for (int g = 1; g <= 33; ++g) {
        advance(1000);
        if (g == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test181-group")).isEmpty());
        click(w, QStringLiteral("PicSel(1)")); // most important
        advance(2000);
        click(w, QStringLiteral("PicSel(0)")); // least important
        if (g < 33)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QString answers = library(QStringLiteral("CG")).toString();
    const QStringList codes = runLogCodes();
    ASSERT_EQ(codes.size(), 1);
    const QString header = logHeader(181, 99);
    ASSERT_TRUE(codes[0].startsWith(header)) << codes[0].toStdString();
    // Each item's record: its group, its rank (statement 2 first, statement 1 last), its time.
    const QStringList fields = codes[0].mid(header.size()).split(QLatin1Char('a'), Qt::SkipEmptyParts);
    ASSERT_EQ(fields.size(), 99);
    const QRegularExpression field(QStringLiteral("^(\\d+)\\.([123])@1000@1$"));
    QMap<int, QVector<int>> groups; // group -> items
    QVector<int> rank(100);
    for (int item = 1; item <= 99; ++item) {
        const QRegularExpressionMatch m = field.match(fields[item - 1]);
        ASSERT_TRUE(m.hasMatch()) << fields[item - 1].toStdString();
        groups[m.captured(1).toInt()] << item;
        rank[item] = m.captured(2).toInt();
    }
    ASSERT_EQ(groups.size(), 33);
    // The sample keys are 1 + (7 (i - 1)) mod 9: a statement scores 1 exactly when its rank is
    // its key rank within its group.
    auto key = [](int item) { return 1 + (7 * (item - 1)) % 9; };
    for (const QVector<int>& members : std::as_const(groups)) {
        ASSERT_EQ(members.size(), 3);
        QVector<int> ranks;
        for (int item : members) {
            int keyRank = 0;
            for (int other : members)
                keyRank += key(other) <= key(item) ? 1 : 0;
            EXPECT_EQ(answers.mid(2 * (item - 1), 2), rank[item] == keyRank ? QStringLiteral("01") : QStringLiteral("00"));
            ranks << rank[item];
        }
        std::sort(ranks.begin(), ranks.end());
        EXPECT_EQ(ranks, (QVector<int>{1, 2, 3}));
    }
    expectStored(181, answers);
}

TEST_F(QuestionnaireRoad, TheInventorySendsItsLogAndStoresThePartnersRatings)
{
    ScriptedBoxes boxes;
    boxes.answer(platform::mb::Ok, QStringLiteral("第一部分"));
    boxes.answer(platform::mb::Ok, QStringLiteral("第二部分"));
    platform::Form* w = startTest(185);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest185"));
    advance(10);
    advance(400);
    for (int k = 1; k <= 122; ++k) {
        advance(1000);
        if (k == 43)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test185-trait")).isEmpty());
        click(w, QStringLiteral("PicSel(2)")); // C for the statement, or the member's C
        if (k > 42) {
            advance(700);
            click(w, QStringLiteral("PicSel(5)")); // the partner's A
        }
        if (k < 122)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    const QString expected = QStringLiteral("02").repeated(122) + QStringLiteral("04").repeated(80);
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), expected);
    EXPECT_EQ(runLogCodes(), QStringList{logHeader(185, 202) + QStringLiteral("3@1000@1a").repeated(42)
                                         + QStringLiteral("35@1000@1a").repeated(80)});
    expectStored(185, expected);
}

TEST_F(QuestionnaireRoad, DoneOrNotSendsTheFirstStepsAndStoresTheConfidence)
{
    platform::Form* w = startTest(201);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QStringLiteral("FrmTest201"));
    advance(10);
    advance(1000);
    for (int k = 1; k <= 12; ++k) {
        advance(900);
        click(w, QStringLiteral("PicSel(0)")); // done before
        if (k == 1)
            EXPECT_FALSE(saveScreen(w, QStringLiteral("test201-item")).isEmpty());
        advance(1100);
        click(w, QStringLiteral("PicEva(3)")); // 很有把握
        if (k < 12)
            advance(600);
    }
    ASSERT_EQ(libraryState(), QStringLiteral("END."));
    EXPECT_EQ(library(QStringLiteral("CG")).toString(), QStringLiteral("03").repeated(12));
    EXPECT_EQ(library(QStringLiteral("DG")).toString(), QStringLiteral("2000.").repeated(12));
    EXPECT_EQ(runLogCodes(), QStringList{logHeader(201, 12) + QStringLiteral("0").repeated(12)});
    expectStored(201, QStringLiteral("03").repeated(12));
}
