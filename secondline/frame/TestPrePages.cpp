/*
 * Builds the sections shown before a test's items as HTML texts and handles their buttons. The
 * builders leave counts in currentTest() that QuesNext and EvaNext use to know how many fields to
 * read, so a section must be built before its button is handled. Each of those two handlers reads
 * the fields, stops with a notice if something is unanswered, stores the values, posts them and
 * reveals the next section. The post's outcome does not hold the member back: the next section
 * appears whether or not the service took the data.
 */
#include "secondline/frame/TestPrePages.h"

#include "common/Numeric.h"
#include "platform/MessageBox.h"
#include "platform/WebPane.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/PrePageTexts.h"
#include "secondline/core/Requests.h"
#include "secondline/core/ZubGlobals.h"
#include "secondline/frame/PageElements.h"

#include <QDate>

namespace zub {

namespace {

QString testIdText() { return QString::number(currentTest().id); }

// A page text built under the error rule: empty when it failed.
QString built(const char* name, const std::function<QString()>& build)
{
    // Declared outside the guarded call so that a build which throws before the assignment still
    // leaves an empty string to return.
    QString html;
    trapped(QStringLiteral("FrmTest_") + QLatin1String(name), testIdText(), [&] { html = build(); });
    return html;
}

// The look of a page's button once its page is done.
void markDone(platform::WebPane* browser, const QString& id)
{
    browser->setElementStyle(id, QStringLiteral("border"), QStringLiteral("1px solid #AAA"));
    browser->setElementStyle(id, QStringLiteral("color"), QStringLiteral("#FFF"));
    browser->setElementStyle(id, QStringLiteral("background-color"), QStringLiteral("#CCC"));
}

void info(const QString& text) { platform::msgBox(text, platform::mb::Information, QStringLiteral("提示")); }

QWidget* ownerOf(platform::WebPane* browser) { return browser ? browser->window() : nullptr; }

// Posts a pre-page; true when the service took it (any answer but "False").
bool post(const QString& path, const QString& body, platform::WebPane* browser)
{
    QString answer;
    // The comparison is exact, so an empty answer counts as taken as long as InetFunc itself
    // returned true.
    return InetFunc(globals().ServiceUrl + path, answer, ownerOf(browser), true, false, false, QStringLiteral("POST"), 25, body) &&
           answer != QLatin1String("False");
}

// Copies the answers into currentUser() only after the service has taken them; a refused post
// leaves the member's profile as it was. CreateQuesHtml reads the same fields to preset the next
// questionnaire.
void QuesSave(platform::WebPane* browser)
{
    trapped(QStringLiteral("FrmTest_QuesSave"), {}, [&] {
        CurrentTestRecord& t = currentTest();
        const QList<int> values(std::begin(t.personal), std::end(t.personal));
        if (!post(QStringLiteral("/test/quesdone.asp"), quesPostBody(t.id, t.questionAnswers, values, t.jobName), browser))
            return;
        CurrentUserRecord& u = currentUser();
        u.SEX = t.personal[0];
        // The three parts are joined without padding: 1980, 5 and 7 become "1980-5-7".
        u.YEAR = QStringLiteral("%1-%2-%3").arg(t.personal[1]).arg(t.personal[2]).arg(t.personal[3]);
        u.EDU = t.personal[4];
        u.MARRY = t.personal[5];
        u.JOB = t.personal[6];
        u.LEADER = t.personal[7];
        u.HAPPY = t.personal[8];
        u.COMPETENCY = t.personal[9];
        u.JOBNAME = t.jobName;
    });
}

void EVASave(platform::WebPane* browser)
{
    trapped(QStringLiteral("FrmTest_EVASave"), {}, [&] {
        post(QStringLiteral("/test/zub_evadone.asp"), evaPostBody(currentTest().id, currentTest().evalValues), browser);
    });
}

void WBEVAShow(platform::WebPane* browser)
{
    trapped(QStringLiteral("WBEVAShow"), testIdText(), [&] {
        DisplaySet(browser, QStringLiteral("QUES"), false);
        DisplaySet(browser, QStringLiteral("EVA"), true);
    });
}

void WBInstructionShow(platform::WebPane* browser)
{
    trapped(QStringLiteral("WBInstructionShow"), testIdText(), [&] {
        DisplaySet(browser, QStringLiteral("EVA"), false);
        DisplaySet(browser, QStringLiteral("instruction"), true);
    });
}

} // namespace

QString CreateQuesHtml()
{
    return built("CreateQuesHtml", [] {
        CurrentTestRecord& t = currentTest();
        const CurrentUserRecord& u = currentUser();
        PersonalInfo p;
        p.sex = u.SEX;
        p.birthDate = u.YEAR;
        p.edu = u.EDU;
        p.marry = u.MARRY;
        p.job = u.JOB;
        p.leader = u.LEADER;
        p.happy = u.HAPPY;
        p.competency = u.COMPETENCY;
        p.jobName = u.JOBNAME;
        // Filled by quesPageHtml and kept as questionCount, the bound of QuesNext's loop over the
        // txtques fields.
        int count = 0;
        const QString h = quesPageHtml(t.questions, t.quesTitle, p, t.step == 3, &count);
        t.questionCount = count;
        return h;
    });
}

QString CreateEvaHtml()
{
    return built("CreateEvaHtml", [] {
        currentTest().extraEvalCount = 1;
        // Built under its own guard, so a failure in the sliders gives an empty slider text and
        // the surrounding page is still made.
        const QString sliders = built("GetEVAShow", [] {
            return GetEVAShow(currentTest().evalText, evaStartValues(evaValues(), currentUser().PREFER));
        });
        return evaPageHtml(sliders);
    });
}

QString CreateInstructionHtml()
{
    return built("CreateInstructionHtml", [] {
        CurrentTestRecord& t = currentTest();
        // The converted text replaces the source in the record, so calling this twice would pass
        // already converted lines through howToUseLines again.
        t.howToUse = howToUseLines(t.howToUse);
        return instructionHtml(t.howToUse, t.timeLimit, t.itemInfo, t.step == 3);
    });
}

void QuesNext(platform::WebPane* browser)
{
    if (!browser)
        return;
    CurrentTestRecord& t = currentTest();
    const QStringList ids = personalListIds();
    bool complete = true;
    for (int i = 0; i < ids.size(); ++i) {
        // The order of personalListIds() must match the indexes QuesSave uses, from 0 for the sex
        // and 1 to 3 for the birth date up to 9. Zero, also what an unreadable choice comes to,
        // means not chosen.
        t.personal[i] = int(common::num::val(browser->elementValue(ids.at(i))));
        complete = complete && t.personal[i] != 0;
    }
    t.jobName = browser->elementValue(QStringLiteral("txturjobname"));
    if (t.jobName == jobNamePlaceholder())
        t.jobName.clear();
    t.questionAnswers.clear();
    // Stops at the first blank so that list positions stay equal to question numbers. With five
    // questions and the third blank the list holds two answers, and the size check below refuses
    // the page.
    for (int k = 1; k <= t.questionCount; ++k) {
        const QString answer = browser->elementValue(QStringLiteral("txtques%1").arg(k));
        if (answer.isEmpty())
            break;
        t.questionAnswers << answer;
    }
    if (!complete || t.questionAnswers.size() < t.questionCount) {
        info(QStringLiteral("请您完成所有项目的选择，然后开始进入测评！"));
        return;
    }
    markDone(browser, QStringLiteral("cmdnext_ques"));
    QuesSave(browser);
    WBEVAShow(browser);
}

void EvaNext(platform::WebPane* browser)
{
    if (!browser)
        return;
    CurrentTestRecord& t = currentTest();
    // With extraEvalCount at 1, as CreateEvaHtml sets it, this reads nine fields, eva1_value to
    // eva9_value.
    const int sliders = std::max(1, t.extraEvalCount) + 8;
    QList<int> values;
    QString digits;
    QString list;
    for (int k = 1; k <= sliders; ++k) {
        const QString v = browser->elementValue(QStringLiteral("eva%1_value").arg(k)).trimmed();
        bool ok = false;
        const double n = common::num::toDouble(v, &ok);
        if (v.isEmpty() || !ok) {
            info(QStringLiteral("请您完成所有方面的自评，然后开始进入测评！"));
            return;
        }
        values << int(common::num::roundHalfEven(n));
        digits += threeDigits(values.last());
        list += QString::number(values.last()) + QLatin1Char(',');
    }
    // Only a complete evaluation is kept for the next test of this run.
    t.evalValues = values;
    evaValues() = list;
    // At three characters a slider, nine sliders give 27, and the last 24 drop the first slider
    // and keep the other eight. CreateEvaHtml takes its start values from this text and from
    // evaValues().
    currentUser().PREFER = digits.right(24);
    markDone(browser, QStringLiteral("cmdeva_next"));
    EVASave(browser);
    WBInstructionShow(browser);
}

void WebTestInfoShow(platform::WebPane* browser)
{
    if (!browser)
        return;
    trapped(QStringLiteral("WebTestInfoShow"), testIdText(), [&] {
        // This local hides the info() message helper inside the lambda.
        const QString info = currentTest().itemInfo;
        SetByIDValue(browser, QStringLiteral("instruction"), itemInfoPageHtml(info));
        browser->insertAdjacentHtml(QStringLiteral("afterBegin"), itemInfoBlock(info), QStringLiteral("testshow"));
    });
}

} // namespace zub
