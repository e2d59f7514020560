/*
 * Shows a ball jumping around a ring of places, asks how often it jumped two places at once, and
 * fits later items to the estimated ability. drawItem makes the item, TestIni draws the ring and
 * starts the blink timer, which hands over to the jump timer; after the last jump that timer opens
 * the answer buttons and starts the clock. recordAnswer scores against m_jumps.doubles and sets
 * m_target for the next drawItem. m_item, m_jumps and m_difficulty must stay unchanged from
 * drawItem to recordAnswer.
 */
#include "tests/cognitive/FrmTest157.h"

#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QtMath>

QEM_TEST_WINDOW(FrmTest157, qemtest::FrmTest157)

namespace qemtest {

namespace {

constexpr double kField = 7395;
constexpr double kRadius = 150;
const QColor kPlaceOutline(100, 100, 100);
const QColor kBall(200, 0, 0);


} // namespace

FrmTest157::FrmTest157()
    : TestWindow(QStringLiteral("FrmTest157"))
{
}

QString FrmTest157::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始以后，在屏幕中间会出现一只红色的小球，沿着逆时针方向作有规则的圆周跳动。</li>"
                          "<li>在绝大多数情况下，红色的小球每次都只跳一格，但是偶尔小球可能一次跳两格。</li>"
                          "<li>请仔细观察小球的运动情况，请统计小球跳过两格的次数。</li>"
                          "<li>当小球停止运动以后，请在屏幕中间的选择那里，选择小球跳过两格的总次数。</li></ul></p>");
}

QString FrmTest157::stepText(int position) const
{
    // The window makes its items itself: the engine's texts are not read.
    return QStringLiteral("item %1").arg(position);
}

BudgetRule FrmTest157::budgetRule() const { return ownItemBudget(60, true); }

void FrmTest157::loadWindow()
{
    PicShow()->setBackColor(Qt::black);
    QFont f(QStringLiteral("Arial"), 9.75);
    f.setBold(true);
    for (int i = 0; i <= 8; ++i) {
        // Index and caption are the same number because recordAnswer compares the answer code
        // directly with the count of double jumps.
        addSelButton(i, QString::number(i), 1080 + 600 * i, 2580, 525, 375);
        lblSel(i)->setFont(f);
        PicSel(i)->setDrawFont(f);
        PicSel(i)->setEnabled(false);
        PicSel(i)->hide();
    }
    m_tmrShowColor = new platform::Timer(this);
    connect(m_tmrShowColor, &platform::Timer::timeout, this, [this] { TmrShowColorTick(); });
    m_tmrGo = new platform::Timer(this);
    connect(m_tmrGo, &platform::Timer::timeout, this, [this] { TmrGoTick(); });
}

QPointF FrmTest157::statusItemNumberPlace() const { return QPointF(PicShow()->Left() + 830, 700); }

void FrmTest157::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    const double sh = platform::screenHeightTwips();
    PicShow()->setBackColor(Qt::black);
    PicShow()->Move((sw - kField) / 2, 1500, kField, kField);
    Line(0, 460, Width(), 1500, Qt::white, platform::LineKind::FilledBox);
    // Painted after the white band, which it covers from 1250 down, so white is left only between
    // 460 and 1250.
    Line(0, 1250, Width(), sh + 300, Qt::black, platform::LineKind::FilledBox);
    const double lefts[] = {660, 2220, 3780, 5340};
    int i = 0;
    for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart(), CmdNext()}) {
        b->Move(PicShow()->Left() + lefts[i++], PicShow()->Top() + 4080, 1455, 435);
        b->raise();
    }
    CmdNext()->setCaption(GBShow(QStringLiteral("下一题")) + QStringLiteral("(&Next)"));
    PicPause()->hide();
}

void FrmTest157::onPracticeStart()
{
    CmdExample()->setCaption(GBShow(QStringLiteral("再练一次")) + QStringLiteral("(&M)"));
    StatusLineShow(QStringLiteral("- Exercices -"));
}

void FrmTest157::onRunStart()
{
    TestRunState& s = runState();
    m_target = 0;
    m_responses.clear();
    // The leading 0.0 fills index 0, so the values of the nth answer stand at index n. m_responses
    // has no such filler: after one answer it holds one digit and each list two entries.
    m_a = {0.0};
    m_b = {0.0};
    m_c = {0.0};
    // Withdraws the estimate of an earlier run: abilityEstimate returns false until GetTheta
    // succeeds again.
    m_estimated = false;
    s.TimeoutCount = 0; // practice time-outs never count toward the run's limit
    PicShow()->Cls();
}

void FrmTest157::ButtonsShow(bool visible)
{
    for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart(), CmdNext()}) {
        b->setVisible(visible);
        if (visible)
            b->raise();
    }
    for (int i = 0; i <= 8; ++i) {
        PicSel(i)->setVisible(visible);
        if (visible)
            PicSel(i)->raise();
    }
}

bool FrmTest157::drawItem(const QString& text)
{
    // The practice aims at a fixed -3.0, near the low end of the -3.5 to 3.5 that recordAnswer
    // allows for the target.
    Q_UNUSED(text)
    m_item = jumpingBallItemFor(isPractice() ? -3.0 : m_target, m_difficulty);
    TestIni();
    return false; // the countdown starts when the ball stops
}

void FrmTest157::placeDraw(int place, const QColor& fill, const QColor& outline)
{
    const int n = m_item.places;
    // Place 1 is at the right and, as the sine is subtracted, higher numbers run anticlockwise.
    // With 12 places, place 4 is at 90 degrees and lands at x 3700, y 200. The circles reach from
    // 50 to 7350, inside the field of 7395.
    const double angle = 2 * M_PI * (place - 1) / n;
    const double x = 3700 + common::num::roundHalfEven(3500 * std::cos(angle));
    const double y = 3700 - common::num::roundHalfEven(3500 * std::sin(angle));
    platform::PictureBox* show = PicShow();
    show->setFillStyle(platform::FillStyle::Solid);
    show->setFillColor(fill);
    show->Circle(x, y, kRadius, outline);
}

void FrmTest157::TestIni()
{
    PicShow()->Cls();
    PicShow()->show();
    ButtonsShow(false);
    for (int i = 0; i <= 8; ++i)
        PicSel(i)->setEnabled(false);
    for (int place = 1; place <= m_item.places; ++place)
        placeDraw(place, Qt::black, kPlaceOutline);
    m_jumps = BallJumps::start(m_item.places, m_item.laps);
    m_ballPlace = 0;
    m_blink = 0;
    m_tmrShowColor->start(10);
}

void FrmTest157::TmrShowColorTick()
{
    // Ticks 1 and 3 paint place 1 red, 2 and 4 restore it, and tick 5 starts the jumps. The first
    // tick comes after 10 ms and the others about 400 ms apart, so the two blinks take some 1.6
    // seconds.
    m_blink += 1;
    m_tmrShowColor->setInterval(400);
    if (m_blink <= 4) {
        placeDraw(1, m_blink % 2 == 1 ? kBall : Qt::black, m_blink % 2 == 1 ? kBall : kPlaceOutline);
        return;
    }
    m_tmrShowColor->stop();
    m_tmrGo->start(m_item.pace);
    platform::Beep();
}

void FrmTest157::TmrGoTick()
{
    const auto [previous, reached] = m_jumps.jump();
    // The new place is painted before the old one is blanked, so the ball does not disappear in
    // between. This relies on a jump reaching a different place, or the ball would be wiped out.
    placeDraw(reached, kBall, kBall);
    placeDraw(previous, Qt::black, kPlaceOutline);
    m_ballPlace = reached;
    if (m_jumps.jumpsLeft > 0)
        return;
    m_tmrGo->stop();
    for (int i = 0; i <= 8; ++i) {
        PicSel(i)->setEnabled(true);
        PicSelDraw(i, look::Normal, PicSel(i), lblSel(i), false);
    }
    platform::Beep();
    printMessage(QStringLiteral("请选择您的答案："));
    ButtonsShow(true);
    // Time is taken from here, so the ball's run is not charged to the answer. The item goes live
    // last, once the buttons are enabled and shown.
    TimeStart();
    startCountdown(1500);
    markItemLive();
}

// Button 0 stands for all nine, since they are enabled and disabled together; the null check
// covers the time before loadWindow has made them.
bool FrmTest157::answering() const { return isItemLive() && PicSel(0) && PicSel(0)->isEnabled(); }

void FrmTest157::printMessage(const QString& text)
{
    platform::PictureBox* show = PicShow();
    QFont f(runState().ItemFont.isEmpty() ? languageFontName() : runState().ItemFont, 24);
    show->setDrawFont(f);
    show->setForeColor(Qt::white);
    show->setCurrentX(1700);
    show->setCurrentY(1500);
    show->Print(GBShow(text));
}

bool FrmTest157::handleTimeout()
{
    if (!isPractice())
        return false; // counted by the frame: the fourth of the run abandons it
    // A practice time-out is closed here as an answer with the time-out code, and true reports it
    // as dealt with.
    SelDone(timeoutCode());
    return true;
}

void FrmTest157::clearItem()
{
    for (int i = 0; i <= 8; ++i)
        PicSel(i)->setEnabled(false);
    PicShow()->Cls();
}

void FrmTest157::showFeedback(int answerCode, qint64 ms)
{
    Q_UNUSED(ms)
    m_feedback = answerCode == m_jumps.doubles ? QStringLiteral("祝贺你，答对了！")
                                                : QStringLiteral("正确答案是：") + QString::number(m_jumps.doubles);
    printMessage(m_feedback);
}

void FrmTest157::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int n = s.CurrentItem;
    const int digit = answerCode == m_jumps.doubles ? 1 : 0;
    // The lists grow in step with m_responses even if the estimate below fails, so an answer and
    // its values keep the same number. Only the difficulty differs between items.
    m_a.append(1);
    m_b.append(m_difficulty);
    m_c.append(0.125);
    m_responses += QString::number(digit);
    if (n >= 1 && n < s.ItemAnswers.size() && n < s.ItemTimes.size()) {
        s.ItemAnswers[n] = digit;
        s.ItemTimes[n] = ms;
    }
    double theta = 0, information = 0, se = 0;
    if (!GetTheta(m_responses, m_a, m_b, m_c, theta, information, se))
        return; // the target stays, and no line is logged
    m_estimated = true;
    m_theta = theta;
    m_information = information;
    m_se = se;
    // Up to the fourth answer the target is 0; the fifth is the first to let the estimate steer
    // the next item. An estimate of 4.2 is held at 3.5.
    m_target = n >= 5 ? qBound(-3.5, theta, 3.5) : 0.0;
    const QStringList fields = {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
                                QString::number(digit),
                                numberText(m_difficulty, 2),
                                QString::number(m_item.attempts),
                                QString::number(m_item.places),
                                QString::number(m_item.pace),
                                QString::number(m_item.laps),
                                QString::number(m_jumps.skipLevel),
                                QString::number(m_jumps.doubles),
                                QString::number(answerCode),
                                QString::number(ms),
                                numberText(theta),
                                numberText(information),
                                numberText(se),
                                numberText(m_target, 2)};
    // m_target has already moved on, so the last field is the target for the next item. Item 7
    // answered rightly begins "$007#1#".
    appendLog(QLatin1Char('$') + fields.join(QLatin1Char('#')));
}

bool FrmTest157::abilityEstimate(double& theta, double& information, double& standardError)
{
    // Until a first estimate succeeds the outputs are left untouched; after that, a failed one
    // leaves the last good values in place.
    if (!m_estimated)
        return false;
    theta = m_theta;
    information = m_information;
    standardError = m_se;
    return true;
}

} // namespace qemtest
