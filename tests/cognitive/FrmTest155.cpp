/*
 * Moves a ball across a field, hides it partway and asks when and where it will hit a second line.
 * StartIni resets an item, TmrMoveTick drives the ball every 30 ms, CmdStopClick fixes A, the
 * ball's place at the press, and PicShowClick fixes C, the place the member chose. B is the true
 * crossing, so a result needs both the click and the unseen ball's arrival. itemOver turns the
 * distances into a score, and recordAnswer estimates ability from all answers so far to choose the
 * next item's target.
 */
#include "tests/cognitive/FrmTest155.h"

#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/InputStamps.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QPointer>

#include <cmath>

QEM_TEST_WINDOW(FrmTest155, qemtest::FrmTest155)

namespace qemtest {

namespace {

constexpr double kBall = 30;
constexpr double kFieldEnd = 11835;
const double kRings[] = {200, 500, 900, 1400, 2000, 2700, 3500, 4400, 5400};
// This has the shape recordAnswer writes, "ax,ay/time/cx,cy", so an unanswered item still fills
// its place in the log.
const char* const kEmptyField = "0,0/0/0,0";

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int clng(double v) { return int(common::num::roundHalfEven(v)); }


} // namespace

FrmTest155::FrmTest155()
    : TestWindow(QStringLiteral("FrmTest155"))
{
}

QString FrmTest155::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始的时候，一只黑色的小球将从屏幕的左侧向右侧运动。</li>"
                          "<li>当这只小球运动到某一点的时候会突然消失，在此同时会呈现两条红色的竖线。</li>"
                          "<li>第一条红色竖线所在的位置，表示小球开始消失的地方。</li>"
                          "<li>要求你判断到什么时候，小球将会撞到第二条红色的竖线所在位置。</li>"
                          "<li>到了你认为合适的时间，请用鼠标点击下面的这个“确定”按钮。</li>"
                          "<li>然后，请移动你的鼠标指针到小球与第二条竖线相碰撞的位置，然后点击一下。</li>"
                          "<li>注意，每个题目间隙可以休息15秒钟，剩余时间如不足将自动退出本测试。</li></ul></p>");
}

QString FrmTest155::stepText(int position) const { return QStringLiteral("item %1").arg(position); }

qint32 FrmTest155::initialBudget() const
{
    // Far more than the run can use: the first tick cuts it to the items left.
    return runState().ItemCount * 15000;
}

BudgetRule FrmTest155::budgetRule() const { return ownItemBudget(60, true); }

void FrmTest155::loadWindow()
{
    PicShow()->Move(PicShow()->Left(), PicShow()->Top(), kWidth, kHeight);
    m_cmdStop = new platform::CommandButton(this, QStringLiteral("CmdStop"));
    m_cmdStop->setCaption(GBShow(QStringLiteral("确 定(&O)")));
    m_cmdStop->setFont(languageFont());
    m_cmdStop->Move(0, 0, 1455, 495);
    m_cmdStop->setEnabled(false);
    connect(m_cmdStop, &QPushButton::clicked, this, [this] { CmdStopClick(); });
    m_imgMask = new platform::ImageArea(PicShow(), QStringLiteral("ImgMask"));
    m_imgMask->setCursor(Qt::WaitCursor);
    m_imgMask->hide();
    m_tmrMove = new platform::Timer(this);
    connect(m_tmrMove, &platform::Timer::timeout, this, [this] { TmrMoveTick(); });
    // The press stores the point, and the click signal, which brings no coordinates here, then
    // uses it. A press left of the limit leaves m_c at its null value from StartIni, so the click
    // that follows is ignored.
    connect(PicShow(), &platform::Surface::mouseDown, this, [this](int, int, double x, double y) {
        if (m_pressed && !m_answered && x >= m_line1 + 1500)
            m_c = QPointF(x, y);
    });
    connect(PicShow(), &platform::Surface::clicked, this, [this] {
        if (m_pressed && !m_answered && m_c != QPointF())
            PicShowClick(m_c.x(), m_c.y());
    });
}

QPointF FrmTest155::statusItemNumberPlace() const { return QPointF(PicShow()->Left() + 830, 800); }

void FrmTest155::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    platform::PictureBox* show = PicShow();
    show->setBackColor(Qt::white);
    show->Move((sw - kWidth) / 2, 1300, kWidth, kHeight);
    // The field takes no clicks until CmdStopClick enables it.
    show->setEnabled(false);
    Line(0, 460, Width(), 7889, Qt::white, platform::LineKind::FilledBox);
    const double top = 8389;
    CmdPreface()->Move(show->Left() + 600, top);
    CmdExample()->Move(CmdPreface()->Left() + CmdPreface()->Width() + 90, top);
    CmdStart()->Move(CmdExample()->Left() + CmdExample()->Width() + 90, top);
    CmdNext()->Move(show->Left() + show->Width() - 600 - CmdNext()->Width(), top);
    m_cmdStop->Move(CmdNext()->Left() - 90 - m_cmdStop->Width(), top);
    m_cmdStop->show();
    m_cmdStop->raise();
}

void FrmTest155::onPracticeStart()
{
    CmdExample()->setCaption(GBShow(QStringLiteral("再练一次(&M)")));
    StatusLineShow(QStringLiteral("- Exercices -"));
}

void FrmTest155::onRunStart()
{
    m_fields.clear();
    for (int i = 0; i < runState().ItemCount; ++i)
        m_fields << QString::fromLatin1(kEmptyField);
    m_responses.clear();
    // One filler entry at index 0 makes both lists count items from 1. recordAnswer then adds one
    // entry to each per item, in step with m_responses.
    m_aParams = {0.0};
    m_thresholds = {QString()};
    m_theta = m_information = m_se = 0;
    m_nextTarget = 0;
    m_missed = 0;
    m_clickTimeouts = 0;
    m_shownItem = 0;
}

bool FrmTest155::drawItem(const QString& text)
{
    Q_UNUSED(text)
    double target = -0.5;
    if (!isPractice()) {
        static const double kFirstTargets[] = {0, 1, 1.5, 2, 3};
        // Items 1 to 5 use the fixed targets, item 3 for example 1.5. From item 6 on the target
        // comes from the estimate recordAnswer left. Practice stays at -0.5 and doesn't touch
        // m_shownItem, which onQueryUnload relies on.
        m_shownItem = runState().CurrentItem;
        target = m_shownItem <= 5 ? kFirstTargets[m_shownItem - 1] : m_nextTarget;
    }
    m_item = BallItemCreate(target);
    StartIni(m_item.speed, m_item.rise, kWall, m_item.slope);
    markItemLive();
    return false; // the countdown runs only while the member clicks
}

// Every value of the previous item is reset here before the timer starts, since the tick, press
// and click handlers all decide by these flags.
void FrmTest155::StartIni(int speed, int rise, double wall, double slope)
{
    Q_UNUSED(wall)
    m_item.speed = speed;
    m_item.rise = rise;
    m_item.slope = slope;
    m_tmrMove->stop();
    TmrItem()->stop();
    platform::PictureBox* show = PicShow();
    show->show();
    show->Cls();
    // m_c must be null again, because a null point means that no place has been chosen yet.
    m_a = m_b = m_c = QPointF();
    m_pressed = m_answered = m_bRecorded = m_vanished = m_resultShown = false;
    m_x = 0;
    m_accumulated = 0;
    m_offset = 0;
    m_slope = slope;
    m_ticks = 0;
    // This comes to 6000 / speed ticks, so the ball vanishes near x = 6000 at any speed. Speed 60
    // gives 100 ticks, or 3 seconds; speed 70 gives 86 ticks and x = 6020.
    m_visibleTicks = clng(180000.0 / (30.0 * speed));
    // Both lines wait at the right edge until the ball vanishes and their real places are known.
    m_line1 = m_line2 = kWidth;
    m_track.clear();
    m_y0 = common::num::roundHalfEven(kHeight / 2);
    // The walls and the middle line.
    const double wallTop = (kHeight - 6000) / 2 - 120, wallBottom = (kHeight - 6000) / 2 + 6120;
    show->setFillStyle(platform::FillStyle::Solid);
    show->setFillColor(QColor(220, 220, 220));
    show->Line(0, wallTop, kWidth, wallTop + 60, QColor(220, 220, 220), platform::LineKind::Box);
    show->Line(0, wallBottom, kWidth, wallBottom + 60, QColor(220, 220, 220), platform::LineKind::Box);
    show->Line(0, m_y0, kWidth, m_y0, QColor(200, 200, 200));
    m_imgMask->hide();
    show->setEnabled(false);
    m_cmdStop->setEnabled(false);
    CmdNext()->setEnabled(false);
    m_tmrMove->start(30);
}

void FrmTest155::BallDraw(double x, double y, double radius, const QColor& color, bool filled, bool dotted)
{
    platform::PictureBox* show = PicShow();
    show->setDrawStyle(dotted ? platform::DrawStyle::Dot : platform::DrawStyle::Solid);
    show->setFillStyle(filled ? platform::FillStyle::Solid : platform::FillStyle::Transparent);
    show->setFillColor(color);
    show->Circle(x, y, radius, color);
    // Back to solid, or later lines would come out dotted. The fill style stays as this call set
    // it.
    show->setDrawStyle(platform::DrawStyle::Solid);
}

void FrmTest155::BallMove()
{
    // The sign is set outright instead of being flipped. A ball that is still beyond the wall on
    // the next tick therefore keeps heading back.
    if (m_offset >= kWall)
        m_slope = -std::abs(m_slope);
    else if (m_offset <= -kWall)
        m_slope = std::abs(m_slope);
    // The old ball is painted over in white before its place changes. Once it has vanished the
    // ball still moves, but nothing is drawn.
    if (!m_pressed && !m_vanished)
        BallDraw(m_x, m_y0 + m_offset, kBall, Qt::white, true);
    m_accumulated += m_slope;
    // The offset is worked out from the unrounded sum each time, so rounding errors don't add up.
    // With rise 10 and slope 0.25 the first three offsets are 2, 5 and 8.
    m_offset = clng(m_item.rise * m_accumulated);
    m_x += m_item.speed;
    if (!m_pressed && !m_vanished)
        BallDraw(m_x, m_y0 + m_offset, kBall, Qt::black, true);
}

void FrmTest155::TmrMoveTick()
{
    BallMove();
    m_ticks += 1;
    // The places are kept with their times so that CmdStopClick can look back to the moment of the
    // press.
    m_track.append({platform::clock().monotonicMs(), ballPlace()});
    platform::PictureBox* show = PicShow();
    // The first line stands where the ball really is, not at a nominal 6000, and the second 3500
    // further on. The button opens at this moment, so a press can't come before the ball has
    // vanished.
    if (!m_vanished && m_ticks >= m_visibleTicks) {
        m_vanished = true;
        BallDraw(m_x, m_y0 + m_offset, kBall, Qt::white, true);
        m_line1 = m_x;
        m_line2 = m_x + 3500;
        show->setDrawWidth(1);
        show->Line(m_line1, 0, m_line1, kHeight, QColor(200, 100, 100));
        show->Line(m_line2, 0, m_line2, kHeight, QColor(180, 0, 0));
        m_cmdStop->setEnabled(true);
    } else if (m_vanished && !m_bRecorded && m_x >= m_line2) {
        // The ball usually steps past the line, so x is taken as the line itself. At speed 60 it
        // goes from 9480 to 9540, and B gets x = 9500 with the height of that tick.
        m_b = QPointF(m_line2, m_y0 + m_offset);
        m_bRecorded = true;
    }
    if (m_x < kFieldEnd)
        return;
    m_tmrMove->stop();
    if (m_pressed) {
        // An answer given before the ball reached the line has been waiting for its result, which
        // is shown here at the end of the field. Without a click yet, PicShowClick shows it later.
        if (m_answered && !m_resultShown)
            ResultShow();
        return;
    }
    // Never pressed: a missed item, scored 0.
    m_cmdStop->setEnabled(false);
    if (!isPractice())
        m_missed += 1;
    // Finishing the item can destroy the window, so self is tested before any member is used
    // again. Whether this is practice is read beforehand, as itemOver may change it.
    QPointer<FrmTest155> self(this);
    const bool practice = isPractice();
    itemOver();
    if (!self || practice || runState().StateText == state::End)
        return;
    // The first four missed items bring a reminder and the fifth ends the run. An item answered in
    // between does not reset the count.
    if (m_missed < 5) {
        tip(QStringLiteral("<br><p style=font-size:10.5pt;color:green align=center><br><b>这次的反应有点慢，球已经出界了！</b></p>"));
        return;
    }
    CmdNext()->setEnabled(false);
    abandon();
}

void FrmTest155::CmdStopClick()
{
    if (!m_cmdStop->isEnabled() || m_pressed)
        return;
    // The press counts where the ball stood when the member pressed, as answer times do.
    QPointF at = ballPlace();
    // The track is in time order, so the last point not later than the press wins. With points at
    // 3000, 3030 and 3060, a press stamped 3050 takes the place of 3030. A negative stamp leaves
    // the ball's current place.
    const qint64 t = platform::eventTimeMs();
    if (t >= 0) {
        for (const TrackPoint& p : std::as_const(m_track))
            if (p.ms <= t)
                at = p.place;
    }
    m_a = at;
    m_pressed = true;
    m_cmdStop->setEnabled(false);
    platform::PictureBox* show = PicShow();
    show->setEnabled(true);
    // Clearing the field also removes the two lines, so they are drawn again.
    show->Cls();
    show->Line(m_line1, 0, m_line1, kHeight, QColor(200, 100, 100));
    show->Line(m_line2, 0, m_line2, kHeight, QColor(180, 0, 0));
    // The mask ends at the same limit that the mouseDown handler tests, so both must change
    // together. With the first line at 6000, clicks count from 7500 on.
    m_imgMask->Move(0, 0, m_line1 + 1500, kHeight);
    m_imgMask->show();
    m_imgMask->raise();
    QFont f = languageFont();
    f.setBold(true);
    show->setDrawFont(f);
    show->setForeColor(Qt::blue);
    show->setCurrentX(2500);
    show->setCurrentY(6000);
    show->Print(GBShow(QStringLiteral("请移动您的鼠标，到右侧您认为小球撞击的位置，然后点击 ...")));
    TimeStart();
    startCountdown(1500);
}

// Takes the first click of an item and ignores later ones. handleTimeout calls it too, so a
// time-out and a real click go the same way from here.
void FrmTest155::PicShowClick(double x, double y)
{
    if (!m_pressed || m_answered)
        return;
    m_c = QPointF(x, y);
    if (m_c == QPointF())
        return;
    m_answered = true;
    TmrItem()->stop();
    PicShow()->setEnabled(false);
    m_imgMask->hide();
    BallDraw(x, y, 120, QColor(200, 200, 200), false);
    BallDraw(x, y, kBall, Qt::black, true);
    // If the ball has not reached the second line yet, B is unknown. TmrMoveTick then shows the
    // result at the end of the field.
    if (m_bRecorded)
        ResultShow();
}

bool FrmTest155::handleTimeout()
{
    TestRunState& s = runState();
    if (!isPractice() && s.CurrentItem < s.ItemCount && ++m_clickTimeouts >= 6) {
        abandon();
        return true;
    }
    // Left unclicked: the click counts at the right edge of the field's middle.
    PicShowClick(kWidth, common::num::roundHalfEven(kHeight / 2));
    return true;
}

void FrmTest155::ResultShow()
{
    // Set first, so TmrMoveTick won't show the result and finish the item a second time.
    m_resultShown = true;
    platform::PictureBox* show = PicShow();
    // The rings around B alternate between solid and dotted, starting with solid at radius 200.
    for (int i = 0; i < int(std::size(kRings)); ++i)
        BallDraw(m_b.x(), m_b.y(), kRings[i], QColor(200, 200, 200), false, i % 2 == 1);
    BallDraw(m_b.x(), m_b.y(), kBall, Qt::black, true);
    show->setDrawStyle(platform::DrawStyle::Dot);
    show->Line(m_c.x(), m_c.y(), m_a.x(), m_a.y(), Qt::black);
    show->Line(m_c.x(), m_c.y(), m_b.x(), m_b.y(), Qt::black);
    show->setDrawStyle(platform::DrawStyle::Solid);
    // A and C are drawn after the dotted lines, so the balls cover the line ends.
    BallDraw(m_a.x(), m_a.y(), kBall, Qt::black, true);
    BallDraw(m_c.x(), m_c.y(), kBall, Qt::black, true);
    itemOver();
}

int FrmTest155::GetItemScoreValue()
{
    // Timing error and place error join in one distance. A press 300 past the line and a click 400
    // beside B give a distance of 500. A missed item leaves A and C at (0, 0), so with the line at
    // 9500 the distance is above 13400.
    const double distance = std::sqrt(std::pow(m_a.x() - m_line2, 2) + std::pow(m_c.x() - m_b.x(), 2) + std::pow(m_c.y() - m_b.y(), 2));
    return anticipationScore(distance);
}

void FrmTest155::itemOver()
{
    m_score = GetItemScoreValue();
    SelDone(m_score);
}

void FrmTest155::tip(const QString& html)
{
    FrmTipShow(GBShow(html), true, true, 15, QString(), QString(), QString(), QString(), QString(), true, false);
}

void FrmTest155::abandon()
{
    QPointer<FrmTest155> self(this);
    tip(QStringLiteral("<br><p style=font-size:10.5pt;color:green align=center><br><b>实在抱歉，因为在太多的题目上没有反应，而导致本测验被放弃使用！</b></p>"));
    // The tip can outlive the window, so self is tested before the run state is touched.
    if (!self)
        return;
    runState().QuitTries = 99;
    Unload();
}

void FrmTest155::showFeedback(int answerCode, qint64 ms)
{
    Q_UNUSED(ms)
    platform::PictureBox* show = PicShow();
    QFont f = languageFont();
    show->setDrawFont(f);
    show->setForeColor(Qt::black);
    show->setCurrentX(0);
    show->setCurrentY(1000);
    for (const QString& line : {QStringLiteral("     A　-　黑色小球的实际位置　moving-ball"), QString(),
                                QStringLiteral("     B　-　与竖线的实际撞击点　target position"), QString(),
                                QStringLiteral("     C　-　你所选择的撞击位置　your position")})
        show->Print(GBShow(line));
    // The score is shown one higher than it is recorded: code 0 reads as 1.
    m_scoreText = QStringLiteral("+　本题得分　score　[　") + QString::number(answerCode + 1) + QStringLiteral("　]　")
        + anticipationRating(answerCode);
    f.setBold(true);
    show->setDrawFont(f);
    show->setForeColor(Qt::red);
    show->setCurrentX(500);
    show->setCurrentY(3000);
    show->Print(GBShow(m_scoreText));
}

// Stores the timing error in place of the measured time it is given. Ticks are 30 ms apart, so a
// press at 9200 for a line at 9500 with speed 60 gives 30 * -300 / 60 = -150. m_fields counts from
// 0, but ItemAnswers and ItemTimes count from 1.
void FrmTest155::recordAnswer(int answerCode, qint32 ms)
{
    Q_UNUSED(ms)
    TestRunState& s = runState();
    const int n = s.CurrentItem;
    // The timing error in ms: negative when the press came early.
    const int timeValue = clng(30 * (m_a.x() - m_line2) / m_item.speed);
    if (n >= 1 && n <= m_fields.size())
        m_fields[n - 1] = QStringLiteral("%1,%2/%3/%4,%5")
                              .arg(clng(m_a.x()))
                              .arg(clng(m_a.y()))
                              .arg(timeValue)
                              .arg(clng(m_c.x()))
                              .arg(clng(m_c.y()));
    if (n >= 1 && n < s.ItemAnswers.size() && n < s.ItemTimes.size()) {
        s.ItemAnswers[n] = answerCode;
        s.ItemTimes[n] = timeValue;
    }
    // The answer, parameter and thresholds are added together, before the estimate. If the
    // estimate fails, this item still counts in the next one.
    m_responses += QString::number(answerCode);
    m_aParams.append(1);
    m_thresholds.append(anticipationThresholds(m_item.target));
    double theta = 0, information = 0, se = 0;
    if (!GetThetaGRM(m_responses, m_aParams, m_thresholds, theta, information, se))
        return; // the last estimate stays, and no line is logged
    m_theta = theta;
    m_information = information;
    m_se = se;
    // Just the next target is limited: an ability of 3.6 asks for an item at 3.0, while m_theta
    // keeps 3.6.
    m_nextTarget = qBound(-1.1, theta, 3.0);
    // The order of these fields is the format of the log line, with the item number padded to
    // three digits, such as "007".
    const QStringList fields = {QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
                                numberText(m_item.target, 4),
                                QString::number(m_item.speed),
                                QString::number(m_item.rise),
                                numberText(m_item.slope, 2),
                                QString::number(m_item.attempts),
                                QString::number(clng(m_a.x())),
                                QString::number(clng(m_a.y())),
                                QString::number(clng(m_c.x())),
                                QString::number(clng(m_c.y())),
                                QString::number(answerCode),
                                numberText(timeValue),
                                numberText(theta, 4),
                                numberText(information, 4),
                                numberText(se, 4)};
    appendLog(QLatin1Char('$') + fields.join(QLatin1Char('#')));
}

bool FrmTest155::abilityEstimate(double& theta, double& information, double& standardError)
{
    // The last successful graded estimate (zeros when none succeeded).
    theta = m_theta;
    information = m_information;
    standardError = m_se;
    return true;
}

// m_shownItem stays 0 until a real item is drawn, so closing after practice alone logs nothing.
// With 20 items, a log goes out when the last one shown was 2 to 19.
void FrmTest155::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    TestWindow::onQueryUnload(cancel, mode);
    const int items = runState().ItemCount;
    // A run left in its middle sends what it has, whatever the member chose.
    if (m_shownItem >= 2 && m_shownItem <= items - 1) {
        // Items not reached go out as the empty field plus "a", so the log still has one entry per
        // item.
        QStringList fields;
        for (const QString& f : std::as_const(m_fields))
            fields << f + QLatin1Char('a');
        SaveLog(runLogCodeText(false, fields));
    }
}

} // namespace qemtest
