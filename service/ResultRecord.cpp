/*
 * Turns the tagged text of a test result into checked fields, splits the joined answers and times
 * into numbers, and scores them by a test's scales. Tag lookup is the base for both the record and
 * the theta text. allowedAnswers yields the kind of set with which splitAnswers settles digits
 * that can be read in several ways; its list, one entry per item, is the form scoreResult expects.
 */
#include "service/ResultRecord.h"

#include "service/SampleData.h"

#include <QRegularExpression>

#include <functional>

namespace service {

// An empty return can mean a missing tag or an empty value; only found tells them apart. In
// "<TI>12</TI>" the opening tag is 4 long and the closing one starts at 6, so 6 - 0 - 4 = 2
// characters are taken.
QString tagValue(const QString& text, const QString& tag, bool* found)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + open.size());
    if (found)
        *found = start >= 0 && end >= 0;
    if (start < 0 || end < 0)
        return {};
    return text.mid(start + open.size(), end - start - open.size());
}

std::optional<ResultRecord> ResultRecord::parse(const QString& record)
{
    ResultRecord r;
    bool ok = true;
    // Notes a missing tag in ok instead of returning at once, so the fields are read in one run
    // and judged together below.
    auto required = [&](const char* tag) {
        bool found = false;
        const QString v = tagValue(record, QLatin1String(tag), &found);
        ok = ok && found;
        return v;
    };
    r.userName = required("UN");
    const QString testId = required("TI");
    r.listNumber = required("NT");
    r.userIndex = required("UI");
    r.answers = required("KY");
    r.times = required("TM");
    r.theta = tagValue(record, QStringLiteral("TH"));
    bool hasId = false;
    const QString outIndex = tagValue(record, QStringLiteral("ID"), &hasId);
    // The presence of ID alone makes this the agent form; only then is AG required, while TV and
    // AV may be absent.
    r.agent = hasId;
    if (r.agent) {
        r.testVersion = tagValue(record, QStringLiteral("TV"));
        r.clientVersion = tagValue(record, QStringLiteral("AV"));
        r.serviceCode = required("AG");
    }
    if (!ok)
        return std::nullopt;
    bool number = false;
    r.testId = testId.toInt(&number);
    if (!number || r.testId <= 0)
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(r.userIndex).hasMatch() || !digits.match(r.listNumber).hasMatch())
        return std::nullopt;
    if (r.agent) {
        r.outIndex = outIndex.toLongLong(&number);
        if (!number || r.outIndex <= 0)
            return std::nullopt;
    }
    return r;
}

std::optional<QList<int>> splitAnswers(const QString& text, int count, const QSet<int>& allowed)
{
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    auto fits = [&](int value) { return allowed.isEmpty() || allowed.contains(value); };
    QList<int> answers;
    // Positions known to lead nowhere, by position and answers still needed.
    QSet<qint64> dead;
    // Depth-first search from position p, with the choices so far in answers. For "1012", count 3
    // and no set, 1, 0, 1 leaves a digit over, so the last 1 is dropped and 12 taken: 1, 0, 12.
    std::function<bool(qsizetype)> walk = [&](qsizetype p) -> bool {
        const qsizetype left = text.size() - p;
        const int needed = count - int(answers.size());
        if (needed == 0)
            return left == 0;
        // Each answer still needed takes one or two digits, so fewer digits than answers, or more
        // than twice as many, cannot work. The key keeps position and need distinct while needed
        // is below 100000.
        if (left < needed || left > 2 * qsizetype(needed) || dead.contains(qint64(p) * 100000 + needed))
            return false;
        const int one = text[p].digitValue();
        if (fits(one)) {
            answers << one;
            if (walk(p + 1))
                return true;
            answers.removeLast();
        }
        if (left >= 2 && text[p] != QLatin1Char('0')) {
            const int two = one * 10 + text[p + 1].digitValue();
            if (fits(two)) {
                answers << two;
                if (walk(p + 2))
                    return true;
                answers.removeLast();
            }
        }
        // Success from here depends only on p and needed, not on the answers chosen before, so one
        // failure settles it; without this the search could grow exponentially.
        dead.insert(qint64(p) * 100000 + needed);
        return false;
    };
    if (count < 0 || !walk(0))
        return std::nullopt;
    return answers;
}

std::optional<QList<qint64>> splitTimes(const QString& text, int count)
{
    if (!text.endsWith(QLatin1Char('.')) && count > 0)
        return std::nullopt;
    QStringList parts = text.split(QLatin1Char('.'));
    parts.removeLast(); // the text after the last "."
    if (parts.size() != count)
        return std::nullopt;
    QList<qint64> times;
    for (const QString& p : parts) {
        bool ok = false;
        const qint64 v = p.toLongLong(&ok);
        if (!ok || v < 0)
            return std::nullopt;
        times << v;
    }
    return times;
}

std::optional<double> thetaOf(const QString& theta)
{
    bool found = false;
    const QString v = tagValue(theta, QStringLiteral("1"), &found);
    bool ok = false;
    const double value = v.trimmed().toDouble(&ok);
    if (!found || !ok)
        return std::nullopt;
    return value;
}

int buttonsOfKey(int key)
{
    static const int buttons[] = {5, 4, 6, 7, 2, 3};
    // Only the tens digit counts: 35 and 135 are both kind 3 and offer 7 buttons, while kinds 6 to
    // 9 offer none.
    const int kind = (key % 100) / 10;
    return kind < 6 ? buttons[kind] : 0;
}

QSet<int> allowedAnswers(const SampleTest& test, const QList<int>& keys)
{
    if (test.scoringCode < 2)
        return {0, 1, 9};
    if (!test.answerValues.isEmpty())
        return QSet<int>(test.answerValues.begin(), test.answerValues.end());
    if (test.scoring == QLatin1String("sum")) {
        // The generic questionnaire stores the option number, 9 for a time-out and 99 for an
        // item never shown.
        QSet<int> allowed{9, 99};
        for (int key : keys)
            for (int option = 0; option < buttonsOfKey(key == 0 ? 1 : key); ++option)
                allowed.insert(option);
        return allowed;
    }
    // An empty set puts no limit on splitAnswers, which then takes 0 to 99.
    return {};
}

QList<ScaleScore> scoreResult(const SampleTest& test, const QList<int>& keys, const QList<int>& answers, const QString& theta)
{
    QList<ScaleScore> scores;
    if (test.scoring == QLatin1String("theta")) {
        scores.append({test.scales.isEmpty() ? QStringLiteral("θ") : test.scales.first().name, thetaOf(theta).value_or(0)});
        return scores;
    }
    for (const Scale& scale : test.scales) {
        double sum = 0;
        for (int item : scale.items) {
            if (item < 1 || item > answers.size())
                continue;
            const int a = answers[item - 1];
            // Items count from 1 and the lists from 0; an item beyond the keys gets key 0.
            const int key = item <= keys.size() ? keys[item - 1] : 0;
            if (test.scoring == QLatin1String("keyed")) {
                const bool right = test.scoringCode < 2 ? a == 1 : a == key;
                sum += right ? 1 : 0;
            } else if (a >= 0 && a < buttonsOfKey(key == 0 ? 1 : key)) {
                // Answer 2 to an item of key 35 adds 3 points. The codes 9 and 99 lie beyond the
                // largest button count, 7, and add nothing.
                sum += a + 1;
            }
        }
        scores.append({scale.name, sum});
    }
    return scores;
}

QString scoreText(const QList<ScaleScore>& scores)
{
    QStringList parts;
    for (const ScaleScore& s : scores)
        parts << s.name + QLatin1Char('=') + QString::number(s.value);
    return parts.join(QLatin1Char(';'));
}

QString scaleAbout(const SampleTest& test, const QString& scaleName)
{
    for (const Scale& scale : test.scales)
        if (scale.name == scaleName)
            return scale.about;
    return {};
}

QList<ScaleScore> parseScoreText(const QString& text)
{
    QList<ScaleScore> scores;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The last "=" divides name and value, so a name may itself hold one. Parts with no "=" or
        // no name are skipped, and an unreadable value becomes 0.
        const qsizetype eq = part.lastIndexOf(QLatin1Char('='));
        if (eq > 0)
            scores.append({part.left(eq), part.mid(eq + 1).toDouble()});
    }
    return scores;
}

} // namespace service
