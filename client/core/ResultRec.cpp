/*
 * Takes the answer string of a finished test apart, marks the answers and builds the tagged result
 * record. Data runs from splitAnswerString through readItems into the 1-based arrays, is marked by
 * scoreAnswers when the client scores, and becomes text in answerText and timeText for the fields
 * buildResultRec joins. scoreAnswers overwrites the answers with their marks, so it must run only
 * once per test: a second pass would compare marks with keys.
 */
#include "client/core/ResultRec.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"


namespace qemm {

namespace {

constexpr double kLongestTime = 999999999.0;

QString tagged(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

void ensureSize(QVector<qint32>& a, int count)
{
    // Item count sits at index count, so count + 1 elements are needed. Arrays only grow, and new
    // elements start at 0.
    if (a.size() < count + 1)
        a.resize(count + 1);
}

void ensureSize(QVector<double>& a, int count)
{
    if (a.size() < count + 1)
        a.resize(count + 1);
}

} // namespace

AnswerParts splitAnswerString(const QString& answerString)
{
    AnswerParts parts;
    QString rest = answerString;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    // The log is cut off first, so a "$" inside it is not taken for the end of the ability block:
    // "T1$0102#L$x" gives theta "T1", answers "0102" and log "L$x".
    if (hash >= 0) {
        parts.log = rest.mid(hash + 1);
        rest = rest.left(hash);
    }
    const qsizetype dollar = rest.indexOf(QLatin1Char('$'));
    if (dollar >= 0) {
        parts.theta = rest.left(dollar);
        rest = rest.mid(dollar + 1);
    }
    parts.answers = rest;
    return parts;
}

void readItems(const QString& answers, const QString& timeString, int count, QVector<qint32>& answerArray,
               QVector<double>& timeArray)
{
    ensureSize(answerArray, count);
    ensureSize(timeArray, count);
    QString times = timeString;
    QString codes = answers;
    // Each turn takes one piece from the front of both texts: "1200.350." with "0103" gives item 1
    // time 1200 and answer 1, item 2 time 350 and answer 3. The point separates times and is no
    // decimal point.
    for (int i = 1; i <= count; ++i) {
        const qsizetype point = times.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            timeArray[i] = common::num::val(times.left(point));
            times = times.mid(point + 1);
        } else {
            timeArray[i] = common::num::val(times);
            // The last time had no point after it; the items that follow read an empty text.
            times.clear();
        }
        answerArray[i] = qint32(common::num::val(codes.left(2)));
        codes = codes.mid(2);
    }
}

void scoreAnswers(QVector<qint32>& answers, const QVector<qint32>& keys, int count)
{
    ensureSize(answers, count);
    for (int i = 1; i <= count; ++i) {
        qint32& a = answers[i];
        // After this loop each mark is 0, 1 or 9, a single digit, so answerText gives one
        // character per item although it puts nothing between them.
        if (a > 98) {
            a = 9;
        } else if (a != 9) {
            // An item beyond the end of the keys is compared with 0.
            const qint32 key = i < keys.size() ? keys[i] : 0;
            a = (a == key) ? 1 : 0;
        }
    }
}

QString answerText(const QVector<qint32>& answers, int itemCount)
{
    // The extra element is the unused index 0; ten items need a size of 11.
    if (answers.size() < itemCount + 1)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QString text;
    for (int i = 1; i <= itemCount; ++i)
        text += QString::number(answers[i]);
    return text;
}

QString timeText(const QVector<double>& times, int itemCount)
{
    if (times.size() < itemCount + 1)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QString text;
    // Capped before the conversion: 1234 and 5000000000 give "1234.999999999.".
    for (int i = 1; i <= itemCount; ++i)
        text += QString::number(common::num::cLng(std::min(times[i], kLongestTime))) + QLatin1Char('.');
    return text;
}

QString buildResultRec(const ResultFields& f, bool agentEdition)
{
    const QString id = QString::number(f.TestId);
    // The order differs as well as the set of tags: KY comes before TH here and after it below, so
    // one list cannot be made from the other by adding tags.
    if (!agentEdition) {
        return tagged(QStringLiteral("UN"), f.UserName) + tagged(QStringLiteral("TI"), id) +
               tagged(QStringLiteral("NT"), f.ListNumber) + tagged(QStringLiteral("UI"), f.UserIndex) +
               tagged(QStringLiteral("AK"), QStringLiteral("00")) + tagged(QStringLiteral("KY"), f.Answers) +
               tagged(QStringLiteral("TH"), f.Theta) + tagged(QStringLiteral("TM"), f.Times);
    }
    return tagged(QStringLiteral("UN"), f.UserName) + tagged(QStringLiteral("TI"), id) +
           tagged(QStringLiteral("TV"), f.TestVersion) + tagged(QStringLiteral("NT"), f.ListNumber) +
           tagged(QStringLiteral("UI"), f.UserIndex) + tagged(QStringLiteral("ID"), f.ClientRecord) +
           tagged(QStringLiteral("AV"), f.Revision) + tagged(QStringLiteral("AG"), f.ServiceCode) +
           tagged(QStringLiteral("TH"), f.Theta) + tagged(QStringLiteral("KY"), f.Answers) +
           tagged(QStringLiteral("TM"), f.Times);
}

QStringList cutLines(const QString& text, int width)
{
    QStringList lines;
    // width must be above 0, or at would never advance. Five characters cut at width 2 give lines
    // of 2, 2 and 1.
    for (qsizetype at = 0; at < text.size(); at += width)
        lines << text.mid(at, width);
    return lines;
}

} // namespace qemm
