// The result record and its pending file: reading the test library's strings, right and wrong
// marks, the record in both editions, and the file the service can read back.
#include "client/core/PendingResult.h"
#include "client/core/ResultRec.h"
#include "common/ErrorReport.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "service/ResultRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qemm;

namespace {

// Puts a 0 in front, so that item n stands at index n as in the arrays readItems fills: {3, 2}
// becomes {0, 3, 2}.
QVector<qint32> oneBased(const QList<qint32>& values)
{
    QVector<qint32> v{0};
    v.append(QVector<qint32>(values.begin(), values.end()));
    return v;
}

} // namespace

TEST(ResultRecord, TheAnswerStringIsCutAtTheFirstHashAndTheFirstDollar)
{
    struct Case {
        const char* cg;
        const char* answers;
        const char* theta;
        const char* log;
    };
    // The fourth row shows that only the first of each mark cuts: "TH$0102#L1#L2$" gives theta
    // "TH", answers "0102" and log "L1#L2$", the later # and $ staying in the log. Without a $
    // theta is empty, and a # at the very end leaves an empty log.
    const Case cases[] = {
        {"0102", "0102", "", ""},
        {"<N>1</N><1>0.5</1>,<N>1</N><1>2</1>,<N>1</N><1>0.7071</1>$0199", "0199",
         "<N>1</N><1>0.5</1>,<N>1</N><1>2</1>,<N>1</N><1>0.7071</1>", ""},
        {"0102#LOG=", "0102", "", "LOG="},
        {"TH$0102#L1#L2$", "0102", "TH", "L1#L2$"},
        {"0102#", "0102", "", ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the EXPECT checks let the loop run on.
        SCOPED_TRACE(c.cg);
        const AnswerParts p = splitAnswerString(QString::fromLatin1(c.cg));
        EXPECT_EQ(p.answers, QString::fromLatin1(c.answers));
        EXPECT_EQ(p.theta, QString::fromLatin1(c.theta));
        EXPECT_EQ(p.log, QString::fromLatin1(c.log));
    }
}

TEST(ResultRecord, AnswersAreScoredOnlyForSimpleTestsAndTimesAreWholeMilliseconds)
{
    // Scoring code 0: right, wrong, timed out, never shown.
    QVector<qint32> answers;
    QVector<double> times;
    // Answers take two digits an item, so "03020999" reads as 3, 2, 9, 99; each time ends with a
    // dot. The second readItems call below gets the same vectors, so it must replace what they
    // hold.
    readItems(QStringLiteral("03020999"), QStringLiteral("1234.0.2500.1000000000000."), 4, answers, times);
    EXPECT_EQ(answers, oneBased({3, 2, 9, 99}));
    EXPECT_EQ(times, (QVector<double>{0, 1234, 0, 2500, 1e12}));
    // Against the keys 3, 3, 4, 5 the answer 3 becomes 1 and 2 becomes 0. The 9 stays whatever its
    // key is, and 99 comes out as a single 9, which keeps the text at one digit an item.
    scoreAnswers(answers, oneBased({3, 3, 4, 5}), 4);
    EXPECT_EQ(answerText(answers, 4), QStringLiteral("1099"));
    // Times go as whole milliseconds, halves to even, at most 999999999.
    EXPECT_EQ(timeText(QVector<double>{0, 1234.6, 0, 2500.5, 1e12}, 4), QStringLiteral("1235.0.2500.999999999."));

    // Scoring code 2: the answers as read.
    readItems(QStringLiteral("031299"), QStringLiteral("1.2.3."), 3, answers, times);
    // Unscored answers are joined without padding or separator: 3, 12 and 99 give "31299".
    EXPECT_EQ(answerText(answers, 3), QStringLiteral("31299"));

    // Fewer items read than the record needs.
    QVector<qint32> shortAnswers = oneBased({1, 2});
    // Slot 0 and two items leave no index 3, and the call throws instead of returning a shorter
    // text.
    EXPECT_THROW(answerText(shortAnswers, 3), common::Error);
}

TEST(ResultRecord, TheRecordKeepsTheEditionsTagOrder)
{
    // Both editions are built from the same filled fields, so a value that belongs to one edition
    // alone would show up in the other.
    ResultFields f;
    f.UserName = QStringLiteral("zhangwei");
    f.TestId = 304;
    f.ListNumber = QStringLiteral("26030007");
    f.UserIndex = QStringLiteral("10001");
    f.Answers = QStringLiteral("0123");
    f.Theta = QStringLiteral("T");
    f.Times = QStringLiteral("1.2.3.4.");
    f.TestVersion = QStringLiteral("1.0");
    f.ClientRecord = QStringLiteral("9001");
    f.Revision = QStringLiteral("6");
    f.ServiceCode = QStringLiteral("12");
    // The plain edition leaves out the version, client record, revision and service code although
    // they are set, and puts TH after KY.
    EXPECT_EQ(buildResultRec(f, false),
              QStringLiteral("<UN>zhangwei</UN><TI>304</TI><NT>26030007</NT><UI>10001</UI><AK>00</AK><KY>0123</KY><TH>T</TH>"
                             "<TM>1.2.3.4.</TM>"));
    // The agent edition has no AK tag and puts TH before KY.
    EXPECT_EQ(buildResultRec(f, true),
              QStringLiteral("<UN>zhangwei</UN><TI>304</TI><TV>1.0</TV><NT>26030007</NT><UI>10001</UI><ID>9001</ID><AV>6</AV>"
                             "<AG>12</AG><TH>T</TH><KY>0123</KY><TM>1.2.3.4.</TM>"));

    // The service reads both forms back.
    for (bool agent : {false, true}) {
        // The parser is not told the edition; it has to find it from the record's own text.
        const std::optional<service::ResultRecord> r = service::ResultRecord::parse(buildResultRec(f, agent));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->agent, agent);
        EXPECT_EQ(r->testId, 304);
        EXPECT_EQ(r->answers, QStringLiteral("0123"));
        EXPECT_EQ(r->times, QStringLiteral("1.2.3.4."));
    }
}

TEST(ResultRecord, ThePendingFileHoldsTheRecordScrambledTwiceInLinesOf70)
{
    QTemporaryDir dir;
    // Set before the first path is asked for, because the pending files' paths lie in this folder.
    platform::setSetting(QStringLiteral("ProgramFolder"), dir.path());
    // The file name is the three parts run together: "12", 101 and "0" give 121010.
    const PendingResult named(QStringLiteral("12"), 101, QStringLiteral("0"));
    EXPECT_EQ(named.readyPath(), dir.path() + QStringLiteral("/121010.ready.atd"));
    EXPECT_EQ(named.failPath(), dir.path() + QStringLiteral("/121010.fail.atd"));

    QList<int> widths;
    // 150 characters cut at 70 leave a last line of 10; an empty text gives no line at all.
    for (const QString& line : cutLines(QString(150, QLatin1Char('a')), 70))
        widths << int(line.size());
    EXPECT_EQ(widths, (QList<int>{70, 70, 10}));
    EXPECT_TRUE(cutLines(QString(), 70).isEmpty());

    const QString record = QStringLiteral("<UN>zhangwei</UN><TI>304</TI><NT>26030007</NT><UI>10001</UI><AK>00</AK><KY>012301</KY>"
                                          "<TH></TH><TM>1.2.3.4.5.6.</TM>");
    // The caller scrambles once and keep() scrambles again, so the file holds CyptSimple(r1).
    const QString r1 = common::CyptSimple(record);
    PendingResult pending(QStringLiteral("10001"), 304, QStringLiteral("0"));
    const QString path = pending.readyPath();
    ASSERT_EQ(path, dir.path() + QStringLiteral("/100013040.ready.atd"));
    // The second keep() must replace this older content, or the joined lines below would not
    // match.
    ASSERT_TRUE(pending.keep(QStringLiteral("an older record")));
    ASSERT_TRUE(pending.keep(r1));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = platform::codepage::fromGbk(f.readAll());
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The closing line break leaves an empty last element, which is dropped before the widths are
    // checked.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 70);
    EXPECT_LE(lines.last().size(), 70);
    EXPECT_EQ(lines.join(QString()), common::CyptSimple(r1));

    // Read back: the once-scrambled record, which the service takes as it comes in pieces.
    EXPECT_EQ(PendingResult::read(path), r1);
    // read() takes off the outer scrambling only; DeCyptSimple takes off the inner one before the
    // record can be parsed.
    const std::optional<service::ResultRecord> back = service::ResultRecord::parse(common::DeCyptSimple(*PendingResult::read(path)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->userName, QStringLiteral("zhangwei"));
    EXPECT_EQ(back->answers, QStringLiteral("012301"));
    // An invalid QVariant takes the place of the folder, which QTemporaryDir deletes at the end of
    // this test.
    platform::setSetting(QStringLiteral("ProgramFolder"), QVariant());
}
