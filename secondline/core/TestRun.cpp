/*
 * Turns item texts and collected answers into the order, HTML, score and request bodies of a run.
 * The raw item text goes to itemStem and itemChoices, and the split choices go on to
 * choiceButtonsHtml. Answers, keying marks and resume keys are matched purely by position, so all
 * three must keep the item order rather than the shown order. No run state is kept here between
 * calls: the random source, the callbacks and the ShownPlaces counters belong to the caller.
 */
#include "secondline/core/TestRun.h"

#include "common/Numeric.h"
#include "secondline/core/Routines.h"

#include <QSet>

#include <algorithm>

namespace zub::testrun {

namespace {

// A draw from 1 to n as the run draws: Int(n * Rnd + 1), kept inside 1..n.
int drawFrom(const Uniform& rnd, int n) { return std::clamp(int(common::num::intPart(n * rnd() + 1)), 1, n); }

// The place order of n numbers: each place draws one not used yet ("/"-delimited in `used`).
QList<int> drawOrder(int n, const Uniform& rnd, QString& used, const std::function<void(int)>& placed)
{
    // Drawing again on a repeat makes the result a permutation of 1..n. The number of draws taken
    // from the source therefore varies, and the source must be able to reach each number or the
    // inner loop does not end. With n = 0 nothing is drawn.
    QList<int> order;
    QSet<int> taken;
    for (int j = 1; j <= n; ++j) {
        int i = drawFrom(rnd, n);
        while (taken.contains(i))
            i = drawFrom(rnd, n);
        taken.insert(i);
        used += QString::number(i) + QLatin1Char('/');
        order << i;
        if (placed)
            placed(j);
    }
    return order;
}

// The buttons put their values in single-quoted attributes, which toHtmlEscaped alone does not
// cover. The apostrophe is replaced last, as otherwise the "&" of its entity would be escaped
// again.
QString attributeText(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

} // namespace

QList<int> itemOrder(int count, qint32 fixedOrder, const Uniform& rnd, QString* usedItems, const std::function<void(int)>& placed)
{
    QString used = QStringLiteral("/");
    QList<int> order;
    if (fixedOrder == 1) {
        for (int j = 1; j <= count; ++j) {
            used += QString::number(j) + QLatin1Char('/');
            order << j;
            if (placed)
                placed(j);
        }
    } else {
        order = drawOrder(count, rnd, used, placed);
    }
    // Written once, when the order is complete: a `placed` callback that looks at *usedItems
    // during the build still finds the old text.
    if (usedItems)
        *usedItems = used;
    return order;
}

QString orderProgressHtml(int place, int count)
{
    // Place 5 of 20 gives a = 75, so the cells are 75 and 225 pixels wide and the label reads 25%.
    // A count of 0 shows an empty bar instead of dividing by zero.
    const int a = count > 0 ? common::num::cLng(place * 300.0 / count) : 0;
    return QStringLiteral("<table cellspacing=0 cellpadding=0 style='width:300px;height:23px;'><tr>"
                          "<td style='width:%1px;background:#000088;'></td><td style='width:%2px;background:#FFF;'></td></tr></table>"
                          "<div style='color:#FFF;font-family:consolas;'>%3%</div>")
        .arg(a)
        .arg(300 - a)
        .arg(common::num::cLng(a / 3.0));
}

QString taReplaced(QString text, qint32 sex)
{
    const QString pronoun = sex == 1 ? QStringLiteral("她") : QStringLiteral("他");
    for (const char* form : {"Ta", "TA", "ta"})
        text.replace(QLatin1String(form), pronoun);
    return text;
}

QString itemStem(const QString& item, qint32 sex)
{
    const int hash = item.indexOf(QLatin1Char('#'));
    return taReplaced(hash < 0 ? item : item.left(hash), sex);
}

QStringList itemChoices(const QString& item, qint32 sex)
{
    QString text = item;
    // Collapsing the doubled mark first keeps an empty choice from appearing: "stem##a,b" becomes
    // "stem#a,b" and leaves "a,b" to split, not ",a,b".
    text.replace(QStringLiteral("##"), QStringLiteral("#"));
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {};
    text = taReplaced(text.mid(hash + 1), sex).replace(QLatin1Char('#'), QLatin1Char(','));
    return GetSplit(text, QLatin1Char(','));
}

QString choiceButtonsHtml(const QStringList& choices, qint32 type, const QString& imgFolder, const Uniform& rnd)
{
    if (type != 1 && type != 2)
        return {};
    static const QString letters = QStringLiteral("ABCDEFG");
    auto button = [&](int number, int place) {
        const QString letter = place <= letters.size() ? letters.mid(place - 1, 1) : QString();
        // The number is filled in first, then both texts in a single two-argument call, so a "%1"
        // or "%3" inside a choice's own text is not taken for a placeholder.
        return QStringLiteral("<input type='button' id='cmdchoice%1' value='%2' class='btsel' "
                              "style=\"background:#EEE url('%3bt_bg.gif') repeat-x;\" disabled='true' />")
            .arg(number)
            .arg(attributeText(letter + QLatin1Char('.') + choices.at(number - 1)), attributeText(imgFolder));
    };
    QString html;
    if (type == 1) {
        for (int k = 1; k <= choices.size(); ++k)
            html += button(k, k);
        return html;
    }
    QString used = QStringLiteral("/");
    // For an order of 3, 1, 2 the top button has the id cmdchoice3 and the letter A: the id tells
    // which choice was pressed, whatever its place on the screen.
    const QList<int> order = drawOrder(int(choices.size()), rnd, used, {});
    for (int place = 1; place <= order.size(); ++place)
        html += QStringLiteral("<div>") + button(order.at(place - 1), place) + QStringLiteral("</div>");
    return QStringLiteral("<div style='text-align:left;padding-left:80px;'>") + html + QStringLiteral("</div>");
}

// There is no separator, and runScore and resumeAnswers read such a list one character per item,
// so each answer must be exactly one character long.
QString keyList(const QStringList& answers) { return answers.join(QString()); }

QString timeList(const QList<qint64>& times)
{
    QStringList parts;
    for (qint64 t : times)
        parts << QString::number(t);
    return parts.join(QLatin1Char('.'));
}

// With 5 choices an answer of 1 scores 1 under mark "1" and 5 - 1 - 1 = 3 under another mark or
// past the end of the marks. The loop runs over `answers`, so that list needs an entry for each
// item, including those answered in an earlier start.
qint32 runScore(const QStringList& answers, const QString& keyingMarks, const QString& resumeKeys, qint32 choices)
{
    qint32 score = 0;
    for (int i = 0; i < answers.size(); ++i) {
        QString answer = answers.at(i);
        if (i < resumeKeys.size() && resumeKeys.at(i) != QLatin1Char('-'))
            answer = resumeKeys.at(i);
        const qint32 value = qint32(common::num::val(answer));
        score += i < keyingMarks.size() && keyingMarks.at(i) == QLatin1Char('1') ? value : choices - 1 - value;
    }
    return score;
}

QString uploadBody(qint32 score, const QString& keys, const QString& times)
{
    return QStringLiteral("&txtscore=") + QString::number(score) + QStringLiteral("&txtKeys=") + keys + QStringLiteral("&txtItems=") +
           URLEnCode(times);
}

QString tempSaveBody(qint32 testId, const QString& keys, const QString& times)
{
    return QStringLiteral("index=") + URLEnCode(QString::number(testId)) + QStringLiteral("&keylist=") + URLEnCode(keys) +
           QStringLiteral("&timelist=") + URLEnCode(times);
}

bool tempSaveDue(int shown, int itemCount, int answeredBefore)
{
    // With 35 items and none answered before, saves fall due after 10 and 20 shown items; after 30
    // only 5 remain, which is not more than 5.
    return shown >= 1 && shown % 10 == 0 && itemCount - answeredBefore - shown > 5;
}

QString countdownText(qint64 secondsLeft)
{
    QString text;
    qint64 left = secondsLeft;
    // 125 seconds give "02:" and then 5 left, so "02:05". The minutes must be taken before `left`
    // is cut to the remainder, and they wrap at 100 to stay at two digits.
    if (left / 60 > 0) {
        text = QStringLiteral("%1:").arg(left / 60 % 100, 2, 10, QLatin1Char('0'));
        left %= 60;
    } else {
        text = QStringLiteral("00:");
    }
    return text + QStringLiteral("%1").arg(left % 100, 2, 10, QLatin1Char('0'));
}

int elapsedShare(qint64 seconds, qint64 totalChars)
{
    if (totalChars <= 0)
        return 100;
    // 250 is 100 percent times 2.5 characters per second: for 500 characters the full time is 200
    // seconds, and 100 seconds give 50.
    return std::clamp(int(common::num::cLng(seconds * 250.0 / double(totalChars))), 0, 100);
}

void stepBack(ShownPlaces& places)
{
    const QStringList parts = places.list.mid(1).split(QLatin1Char(','));
    places.list = QStringLiteral(",");
    if (parts.size() >= 4) {
        for (int i = 0; i <= parts.size() - 3; ++i) {
            places.list += QLatin1Char(',') + parts.at(i);
            // Empty parts come from the leading commas and hold no place, so they leave the
            // position alone.
            if (!parts.at(i).isEmpty())
                places.position = parts.at(i).toInt();
        }
        places.shown -= 2;
    } else {
        // Fewer than four parts means at most two places were shown, so the run goes back to its
        // very beginning.
        places.position = 0;
        places.shown = 0;
    }
}

} // namespace zub::testrun
