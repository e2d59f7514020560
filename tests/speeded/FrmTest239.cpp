/*
 * Runs a memory task in three phases held in m_phase: digits shown one by one, sums to solve, and
 * a question about one digit. drawItem() starts m_tmr1, whose ticks show the digits and then open
 * the first sum. selClicked() and handleTimeout() bring further sums until three are right, after
 * which RecallAsk() puts the question. Only in the Recall phase does a click go to selectOption(),
 * and scoreOf() compares that answer with the digit at m_ask.
 */
#include "tests/speeded/FrmTest239.h"

#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest239, qemtest::FrmTest239)

namespace qemtest {

FrmTest239::FrmTest239()
    : SpeededWindow(QStringLiteral("FrmTest239"))
{
}

QString FrmTest239::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始后，在屏幕中会呈现一组数字，请在数字消失前用心记住，不得借助纸笔等工具。</li>"
                          "<li>接着，屏幕上将出现几道数学加减题，请您耐心地依次正确解答。</li>"
                          "<li>最后，会询问您最初记忆当中的那组数列中的某个数字是什么。</li><li>请用鼠标点击选择相应的答案选项完成问题。</li>"
                          "<li>完成之后，请点击“下一题”按钮继续测试直至最终完成任务。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest239::validCode(const QString& code) const
{
    int n = 0, m = 0;
    return spanCode(code, n, m);
}

void FrmTest239::loadSeriesWindow()
{
    // PicAsk is a child of PicShow, so DigitBoxesDraw() can place it with the same coordinates as
    // the boxes.
    m_picAsk = new platform::PictureBox(PicShow(), QStringLiteral("PicAsk"));
    m_picAsk->setBackColor(Qt::black);
    m_picAsk->hide();
    m_tmr1 = new platform::Timer(this);
    connect(m_tmr1, &platform::Timer::timeout, this, [this] { Tmr1Tick(); });
}

bool FrmTest239::drawItem(const QString& text)
{
    // Clicks are shut out until SumTaskShow() enables the picture again.
    PicShow()->setEnabled(false);
    int n = 0;
    if (text.isEmpty() || !spanCode(text, n, m_operands))
        return false;
    m_digits = spanDigits(n);
    m_ask = spanAskPosition(n);
    m_shown = 0;
    m_sumsShown = 0;
    m_sumTime = 0;
    m_phase = Phase::Presentation;
    PicShow()->Cls();
    DigitBoxesDraw(m_digits, 0);
    m_tmr1->start(600);
    // The item runs (and its budget counts) from the presentation on; its countdown and its
    // stopwatch start with the sums.
    markItemLive();
    return false;
}

void FrmTest239::DigitBoxesDraw(const QString& text, int choice)
{
    platform::PictureBox* show = PicShow();
    QFont f(QStringLiteral("Verdana"), 23);
    f.setBold(true);
    show->setDrawFont(f);
    show->setDrawWidth(3);
    const int length = int(text.size());
    // The row is centred at 890 a digit, a box of 800 and a gap of 90. Five digits start at (12090
    // - 4450) / 2 = 3820.
    const double left0 = common::num::roundHalfEven((12090 - 890.0 * length) / 2);
    for (int i = 1; i <= length; ++i) {
        const double left = left0 + 890 * (i - 1);
        show->setFillStyle(platform::FillStyle::Solid);
        show->setFillColor(Qt::black);
        show->Line(left, 300, left + 800, 1100, Qt::black, platform::LineKind::FilledBox);
        // choice counts from 1, so 0 and 999 draw the boxes alone. There is a single PicAsk, and
        // moving it to the next box takes the previous digit away.
        if (i == choice) {
            const QString c = text.mid(i - 1, 1);
            m_picAsk->hide();
            m_picAsk->setDrawFont(f);
            m_picAsk->setBackColor(Qt::black);
            m_picAsk->setForeColor(Qt::white);
            m_picAsk->Cls();
            m_picAsk->Move(left + 240, 420, m_picAsk->TextWidth(c) + 60, m_picAsk->TextHeight(c) + 60);
            m_picAsk->setCurrentX(0);
            m_picAsk->setCurrentY(0);
            m_picAsk->Print(c);
            m_picAsk->show();
        }
    }
    show->setDrawWidth(1);
}

void FrmTest239::Tmr1Tick()
{
    // Five digits take ticks 1 to 5, the last at 3000 ms. It stays for one more interval, and the
    // sixth tick at 3600 ms starts the sums.
    if (m_shown < m_digits.size()) {
        m_shown += 1;
        DigitBoxesDraw(m_digits, m_shown);
        return;
    }
    m_tmr1->stop();
    m_picAsk->hide();
    PicShow()->Cls();
    selButtonsOff();
    m_sumsShown = 0;
    // The count starts at 1 and not 0, which the test for more than 2 in selClicked() relies on.
    m_rightSums = 1;
    m_history.clear();
    SelButtonsSet(QStringLiteral("0#1#2#3#4#5#6#7#8#9#"));
    TimeStart();
    SumTaskShow();
}

void FrmTest239::SumTaskShow()
{
    PicShow()->Cls();
    m_sum = spanSum(m_operands, m_history);
    printCentred(m_sum.text + QStringLiteral(" = ?"), 400);
    m_phase = Phase::Sums;
    m_sumsShown += 1;
    // Longer sums get a longer countdown: three operands pass 900.
    startCountdown(m_operands * 300);
    for (int i = 0; i < selCount(); ++i) {
        PicSelDraw(i, look::Normal, PicSel(i), lblSel(i), false);
        PicSel(i)->setEnabled(true);
    }
    // Enabled last, once the sum and its buttons are ready, because selClicked() refuses clicks
    // while it is off.
    PicShow()->setEnabled(true);
}

void FrmTest239::selClicked(int index)
{
    if (m_phase != Phase::Sums) {
        if (m_phase == Phase::Recall)
            selectOption(index);
        return;
    }
    platform::PictureBox* box = PicSel(index);
    if (!takesInputNow() || !box || !box->isEnabled() || !PicShow()->isEnabled())
        return;
    // The time is read before anything is redrawn. Disabling PicShow next makes a second click on
    // the same sum fall through.
    const qint64 ms = TimeSpan();
    PicShow()->setEnabled(false);
    PicShow()->Cls();
    TmrItem()->stop();
    // The buttons run from 0 to 9, so the index is the answer itself. Right answers raise
    // m_rightSums from 1 to 2 and then 3, and the third one goes on to the recall; a wrong one
    // leaves the count as it is.
    if (index != m_sum.value) {
        SumTaskShow();
    } else if (m_rightSums > 2) {
        m_sumTime = ms;
        selButtonsOff();
        RecallAsk();
    } else {
        m_rightSums += 1;
        SumTaskShow();
    }
}

bool FrmTest239::handleTimeout()
{
    if (m_phase == Phase::Sums) {
        // A sum left unanswered brings a new one; the right sums so far still count.
        PicShow()->setEnabled(false);
        SumTaskShow();
        return true;
    }
    // Only the recall returns false and leaves the time-out to the caller, as its answer is the
    // one that is scored.
    return m_phase != Phase::Recall;
}

void FrmTest239::RecallAsk()
{
    // The window may be destroyed or the item ended during either wait, so both are checked before
    // any member is used again.
    QPointer<FrmTest239> self(this);
    m_phase = Phase::Recall;
    const QString shownMask = mask();
    DigitBoxesDraw(shownMask, 999);
    LoopTime(0.6);
    if (!self || !isItemLive())
        return;
    DigitBoxesDraw(shownMask, m_ask);
    // The countdown starts before the second wait, so that second already counts although the
    // buttons are not set yet.
    startCountdown(1000);
    LoopTime(1);
    if (!self || !isItemLive())
        return;
    SelButtonsSet(QStringLiteral("0#1#2#3#4#5#6#7#8#9#"));
    PicShow()->setEnabled(true);
}

void FrmTest239::clearItem()
{
    m_picAsk->hide();
    // With no phase set, selClicked() ignores clicks between items.
    m_phase = Phase::None;
    SpeededWindow::clearItem();
}

int FrmTest239::scoreOf(int code, qint64 ms) const
{
    // m_ask counts from 1: with digits 58213 and m_ask 3 the right code is 2. The time-out code 99
    // equals no digit and scores 0.
    Q_UNUSED(ms)
    return m_ask >= 1 && m_ask <= m_digits.size() && code == m_digits.at(m_ask - 1).digitValue() ? 1 : 0;
}

QString FrmTest239::feedbackText(int code, int score, qint64 ms) const
{
    // The time-out comes first, because its score of 0 would otherwise read as a wrong answer.
    if (code == timeoutCode())
        return QStringLiteral("False. 超过时间了！");
    if (score == 1)
        return QStringLiteral("True. 您答对了！Response Time 反应时间：") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
    return QStringLiteral("False. 您答错了！");
}

QStringList FrmTest239::logFields(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    const TestRunState& s = runState();
    return {QString::number(s.CurrentItem), currentCode(), m_digits, QString::number(m_ask), QString::number(m_sumsShown),
            QString::number(m_sumTime), QString::number(score), QString::number(ms)};
}

} // namespace qemtest
