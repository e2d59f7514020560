/*
 * Prepares the start of a test from two sources: the service's done check and the current
 * definition. readDoneCheck sorts the answer into an outcome, readStartContent collects the
 * definition's values, and fillCurrentTest writes them into the shared record behind
 * currentTest(). That record's needScore must be set before fillCurrentTest runs, since it is the
 * one value carried over. Answers of an earlier start should pass through resumeAnswers first,
 * because the record takes them as they are.
 */
#include "secondline/core/TestStart.h"

#include "common/Numeric.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/FrmWb.h"
#include "secondline/core/Routines.h"

namespace zub {

namespace {

// Leaves `value` untouched when it returns false, so the caller's default stands. A fraction is
// not refused but cut toward zero.
bool wholeNumber(const QString& text, qint32* value)
{
    if (text.trimmed().isEmpty() || !common::num::isNumeric(text))
        return false;
    const double v = common::num::toDouble(text);
    // The range is tested on the double because converting an out-of-range double to qint32 is
    // undefined.
    if (v < -2147483648.0 || v > 2147483647.0)
        return false;
    *value = qint32(v);
    return true;
}

} // namespace

StartContent readStartContent(const FrmWb& wb, const std::function<void(int)>& progress)
{
    const auto report = [&progress](int percent) {
        if (progress)
            progress(std::min(percent, 100));
    };
    const QString info = QStringLiteral("TESTINFO"), items = QStringLiteral("ITEMS");
    StartContent c;
    c.price = wb.GetValue(info, QStringLiteral("PRICE"));
    c.howToUse = wb.GetValue(info, QStringLiteral("HOWTOUSE"));
    c.timeLimit = qint32(common::num::val(wb.GetValue(info, QStringLiteral("TIME_LIMIT"))));
    c.itemInfo = wb.GetValue(items, QStringLiteral("ITEM_INFO"));
    c.itemOrder = qint32(common::num::val(wb.GetValue(items, QStringLiteral("ITEM_ORDER"))));
    report(20);
    c.ques = wb.GetValue(QStringLiteral("QUES"), {});
    c.quesTitle = wb.GetValue(QStringLiteral("QUES"), QStringLiteral("TT"));
    for (int q = 1; q <= 99; ++q) {
        const QString part = wb.GetValue(QStringLiteral("q") + QString::number(q), {});
        if (part.isEmpty())
            break;
        c.quesParts << part;
    }
    report(30);
    const QString e0 = QStringLiteral("e0");
    c.eval = wb.GetValue(e0, {});
    c.evalTitle = wb.GetValue(e0, QStringLiteral("TT"));
    c.evalMax = wb.GetValue(e0, QStringLiteral("MAX"));
    c.evalMin = wb.GetValue(e0, QStringLiteral("MIN"));
    // The first empty item ends the list, so a gap at i3 hides i4 and all later ones. Progress
    // reaches 100 at item 30 (42 + 2 * 29) and is held there.
    for (int k = 1; k <= 999; ++k) {
        const QString item = wb.GetValue(QStringLiteral("i") + QString::number(k), {});
        if (item.isEmpty())
            break;
        // An item "1abc" adds "1" to the keys, "abc" to the items and 3 to the length. Keys and
        // items grow together, which keeps the mark at index i belonging to item i.
        c.keys += item.front();
        c.items << item.mid(1);
        c.totalLength += item.size() - 1;
        report(42 + 2 * (k - 1));
    }
    return c;
}

DoneCheck readDoneCheck(const QString& answer)
{
    DoneCheck check;
    // If either number is unusable the check goes back as Refused with `points` still false, which
    // tells it apart from a refused old run.
    if (!wholeNumber(GetXML(answer, QStringLiteral("NEEDSCORE")), &check.need) ||
        !wholeNumber(GetXML(answer, QStringLiteral("MYSCORE")), &check.own))
        return check;
    check.points = true;
    if (GetXML(answer, QStringLiteral("DLLBACK")) == QLatin1String("False")) {
        // Equal points are enough: need 5 and own 5 is a new run. The comparison is made for new
        // runs only; a resumed one is not held to it.
        check.outcome = check.own < check.need ? DoneCheck::NeedPoints : DoneCheck::NewRun;
        return check;
    }
    // An unfinished run: resumed only within its day and at a numbered step.
    if (common::num::val(GetXML(answer, QStringLiteral("DAYSDONE"))) <= 0 && wholeNumber(GetXML(answer, QStringLiteral("STEP")), &check.step)) {
        check.keys = GetXML(answer, QStringLiteral("KEYLIST"));
        check.outcome = DoneCheck::Resume;
    }
    return check;
}

QString pointsQuestion(qint32 need, qint32 own)
{
    return QStringLiteral("使用本测试所需积分：") + QString::number(need) + QStringLiteral("\r\n您现有积分：") + QString::number(own) +
           QStringLiteral("，不足以使用本测试！\r\n\r\n想要了解积分政策吗？");
}

QString resumeAnswers(const QString& keys, int itemCount)
{
    // For 5 items "102" becomes "102--", and "1020314" is cut to "10203".
    QString answers = keys.left(itemCount);
    if (answers.size() < itemCount)
        answers += QString(itemCount - answers.size(), QLatin1Char('-'));
    return answers;
}

int answeredBefore(const QString& keys) { return int(keys.size() - keys.count(QLatin1Char('-'))); }

void fillCurrentTest(const StartContent& content, qint32 id, const QString& title, qint32 step, const QString& answers)
{
    CurrentTestRecord& t = currentTest();
    const qint32 needScore = t.needScore; // set by the done check before the start
    // The whole record is replaced so that nothing of the previous test or run stays behind.
    t = CurrentTestRecord();
    t.needScore = needScore;
    t.id = id;
    t.title = title;
    t.price = content.price.trimmed().toInt();
    t.howToUse = content.howToUse;
    t.timeLimit = content.timeLimit;
    t.itemInfo = content.itemInfo;
    t.fixedOrder = content.itemOrder;
    t.ques = content.ques;
    t.quesTitle = content.quesTitle;
    t.questions = content.quesParts;
    t.evalText = content.eval;
    t.evalTitle = content.evalTitle;
    t.evalMax = content.evalMax;
    t.evalMin = content.evalMin;
    t.items = content.items;
    t.itemCount = qint32(content.items.size());
    t.keyingMarks = content.keys;
    t.totalChars = content.totalLength;
    t.step = step;
    // A new run gets one "-" per item, the mark runScore reads as no earlier answer. The count
    // below uses `answers` itself, which gives 0 for an empty text.
    t.resumeKeys = answers.isEmpty() ? QString(t.itemCount, QLatin1Char('-')) : answers;
    t.answeredBefore = answeredBefore(answers);
}

} // namespace zub
