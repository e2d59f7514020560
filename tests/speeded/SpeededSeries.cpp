/*
 * Runs the steps that the speeded windows have in common and leaves codes, scores, texts and gaps
 * to virtual functions of the derived window. Loading checks the item codes, then creates the
 * feedback label and the hidden answer buttons that the layout functions later rely on. Answers
 * are scored into the shared run state and logged, and the ability estimate is computed from those
 * stored scores.
 */
#include "tests/speeded/SpeededSeries.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

namespace qemtest {

QString feedbackSeconds(qint64 ms) { return numberText(ms / 1000.0); }

QVector<double> seriesDifficulties(int itemCount)
{
    // Index 0 is filler, so items keep their numbers from 1. With 40 items, item 1 gets 4 / 40 - 2
    // = -1.9, item 20 gets 0 and item 40 gets 2.
    QVector<double> b(itemCount + 1, 0.0);
    for (int i = 1; i <= itemCount; ++i)
        b[i] = 4.0 * i / itemCount - 2;
    return b;
}

SpeededWindow::SpeededWindow(const QString& name)
    : TestWindow(name)
{
}

void SpeededWindow::loadWindow()
{
    const TestRunState& s = runState();
    // A code no item can be made from would search for ever or draw nonsense: the run stops
    // here, before the start screen.
    for (int i = 1; i <= s.ItemCount; ++i) {
        const QString code = s.ItemTexts.value(i);
        if (!validCode(code))
            common::raise(common::err::InvalidCall, QStringLiteral("Item %1 has the code \"%2\", which makes no item").arg(i).arg(code));
    }
    if (!validCode(practiceCode()))
        common::raise(common::err::InvalidCall, QStringLiteral("The practice code makes no item"));
    m_lblMath = new platform::Label(this, QStringLiteral("lblMath"));
    m_lblMath->setAutoSize(true);
    m_lblMath->hide();
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(false);
    // The buttons start hidden and disabled with placeholder captions; SelButtonsSet gives them
    // their captions and places.
    for (int i = 0; i < answerButtons(); ++i) {
        addSelButton(i, QString::number(i), 0, 0, 615, 615);
        lblSel(i)->setFont(f);
        PicSel(i)->setDrawFont(f);
        PicSel(i)->setEnabled(false);
        PicSel(i)->hide();
    }
    loadSeriesWindow();
}

QString SpeededWindow::currentCode() const
{
    const TestRunState& s = runState();
    return isPractice() ? practiceCode() : s.ItemTexts.value(s.CurrentItem);
}

void SpeededWindow::SelButtonsSet(const QString& list)
{
    for (int i = 0; i < selCount(); ++i) {
        PicSel(i)->hide();
        PicSel(i)->setEnabled(false);
    }
    // Skipping empty parts keeps the closing "#" from making a button: "1#2#" gives two. Captions
    // beyond the existing buttons are ignored.
    const QStringList captions = list.split(QLatin1Char('#'), Qt::SkipEmptyParts);
    const double top = PicShow()->Height() - 650;
    double totalWidth = 0;
    QVector<double> widths;
    for (int j = 0; j < captions.size() && j < selCount(); ++j) {
        lblSel(j)->setCaption(captions.at(j));
        // The width comes from the label, so the caption has to be set first.
        const double width = lblSel(j)->Width() + 560;
        PicSel(j)->Move(0, top, width, 615);
        widths << width;
        totalWidth += width + 150;
    }
    // The total counts a gap of 150 after the last button too, and 12150 instead of 12000 cancels
    // it. Two buttons 1000 wide total 2300, so the first starts at 4925 and the second ends at
    // 7075, which leaves 4925 on the right.
    double left = common::num::roundHalfEven((12150 - totalWidth) / 2);
    for (int j = 0; j < widths.size(); ++j) {
        PicSel(j)->setLeft(left);
        left += widths.at(j) + 150;
        PicSelDraw(j, look::Normal, PicSel(j), lblSel(j), false);
        PicSel(j)->show();
        PicSel(j)->raise();
        PicSel(j)->setEnabled(true);
    }
    runState().HoverOption = -1;
}

void SpeededWindow::selButtonsOff()
{
    for (int i = 0; i < selCount(); ++i) {
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
        PicSel(i)->setEnabled(false);
    }
}

void SpeededWindow::printCentred(const QString& text, double y)
{
    platform::PictureBox* show = PicShow();
    QFont f(QStringLiteral("Verdana"), 23);
    f.setBold(true);
    show->setDrawFont(f);
    show->setForeColor(Qt::black);
    // TextWidth depends on the draw font, so the font is set before this.
    show->setCurrentX(common::num::roundHalfEven((12000 - show->TextWidth(text)) / 2));
    show->setCurrentY(y);
    show->Print(text);
}

void SpeededWindow::clearItem()
{
    PicShow()->setEnabled(false);
    PicShow()->Cls();
    selButtonsOff();
}

void SpeededWindow::onPracticeStart()
{
    if (!practiceWaits())
        return;
    PicShow()->Cls();
    LoopTime(0.6);
}

void SpeededWindow::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int i = s.CurrentItem;
    // Both arrays are checked before either is written, so a bad index leaves no half-recorded
    // answer.
    if (i < 1 || i >= s.ItemAnswers.size() || i >= s.ItemTimes.size())
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const int score = scoreOf(answerCode, ms);
    s.ItemAnswers[i] = score;
    // The run state keeps the time that recordedMs chooses, while logFields is given the measured
    // one.
    s.ItemTimes[i] = double(recordedMs(answerCode, ms));
    appendLog(QLatin1Char('$') + logFields(answerCode, score, ms).join(QLatin1Char(',')));
}

void SpeededWindow::showFeedback(int answerCode, qint64 ms)
{
    // The text is stored even when it is empty, so feedback() does not go on returning the
    // previous item's.
    m_feedback = feedbackText(answerCode, scoreOf(answerCode, ms), ms);
    if (!m_feedback.isEmpty())
        FeedbackShow(m_feedback, m_lblMath, PicShow());
}

bool SpeededWindow::abilityEstimate(double& theta, double& information, double& standardError)
{
    const TestRunState& s = runState();
    const int n = s.ItemCount;
    if (n < 1)
        return false;
    QString responses;
    // Item i becomes character i - 1 of the string, while the parameter arrays hold item i at
    // index i. A stored score other than 1 counts as wrong.
    for (int i = 1; i <= n; ++i)
        responses += s.ItemAnswers.value(i) == 1 ? QLatin1Char('1') : QLatin1Char('0');
    const QVector<double> a(n + 1, 1.0);
    const QVector<double> c(n + 1, guessing());
    return GetTheta(responses, a, seriesDifficulties(n), c, theta, information, standardError);
}

void SpeededWindow::finishRun()
{
    for (int i = 0; i < selCount(); ++i)
        if (platform::PictureBox* button = PicSel(i))
            button->hide();
    TestWindow::finishRun();
}

} // namespace qemtest
