/*
 * Presents a run of 180 timed trials in which a letter follows a waiting period and a key press is
 * judged. loadSeriesWindow() builds the trial list, and from then on the current item number of
 * the run state is a trial number that m_trialItem maps to one of the 18 items. For each trial
 * drawItem() starts the wait, TmrShowTick() puts up the letter and starts the clock, and
 * onKeyDown() ends the trial. Scoring, feedback and log read m_letter and m_noGo, so both must
 * stay unchanged until the trial is recorded. recordAnswer() then folds the trials of one item
 * into a single answer and time.
 */
#include "tests/speeded/FrmTest244.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/speeded/SeriesItems.h"

QEM_TEST_WINDOW(FrmTest244, qemtest::FrmTest244)

namespace qemtest {

namespace {

constexpr int kItems = 18;
// First trial of each part. The starts must agree with the lengths below: 1 + 30 = 31, 31 + 30 =
// 61, 61 + 60 = 121, 121 + 30 = 151, and the last 30 end at 180.
const int kPartStarts[] = {1, 31, 61, 121, 151};
const char* const kPartLengths = "3030603030";

// Shared by the usage page and the tip before each part, so both give the same rule. Any number
// other than 1 to 4 yields the text of part 5.
QString partText(int part)
{
    switch (part) {
    case 1:
        return QStringLiteral("请您预先将左手食指按在键盘的“A字母”键上，屏幕上总是会出现“字母A”；当你一看到屏幕上出现“字母A”，就立即按下键盘的“A字母”。");
    case 2:
        return QStringLiteral("请您预先将右手食指按在键盘的“L字母”键上，屏幕上总是会出现“字母L”；当你一看到屏幕上出现“字母L”，就立即按下键盘的“L字母”。");
    case 3:
        return QStringLiteral("请您预先将左手食指按在键盘的“A字母”键上，同时将右手食指按在键盘的“L字母”键上，屏幕上会出现“字母A”或者“字母L”；"
                              "当你一看到屏幕上出现“字母A”，就立即按下键盘的“A字母”；当你一看到屏幕上出现字母L，就立即按下键盘的“L字母”。");
    case 4:
        return QStringLiteral("请您预先将左手食指按在键盘的“A字母”键上；当你一看到屏幕上出现“字母A”，就立即按下键盘的“A字母”；如果屏幕上出现是“字母L”，请您不要按键。");
    default:
        return QStringLiteral("请您预先将右手食指按在键盘的“L字母”键上；当你一看到屏幕上出现“字母L”，就立即按下键盘的“L字母”；如果屏幕上出现是“字母A”，请您不要按键。");
    }
}

} // namespace

FrmTest244::FrmTest244()
    : SpeededWindow(QStringLiteral("FrmTest244"))
{
}

std::pair<int, qint64> FrmTest244::itemResult(const QVector<int>& right, const QVector<qint64>& times)
{
    int n = 0, rightCount = 0;
    qint64 sum = 0;
    for (int i = 0; i < times.size(); ++i) {
        // recordedMs() stores 0 for early presses and time-outs, so a letter rightly left
        // unanswered does not lower the share of right trials.
        if (times[i] <= 0)
            continue;
        n += 1;
        rightCount += right.value(i) == 1 ? 1 : 0;
        sum += times[i];
    }
    if (n == 0)
        return {0, 0};
    // A share of exactly one half rounds to 0: 5 right of 10 gives 0, 6 of 10 gives 1. Times of
    // 400 and 501 average 450.5 and are stored as 450.
    return {int(common::num::roundHalfEven(double(rightCount) / n)), qint64(common::num::roundHalfEven(double(sum) / n))};
}

QString FrmTest244::usageHtml() const
{
    static const char* const numbers[] = {"一", "二", "三", "四", "五"};
    QString html = QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>本测验由五个小部分组成，总计180个题目。</li>"
                                  "<li>测验开始之后，先会在屏幕上提示您做好准备，然后会在屏幕上呈现相应的字母，要求您看到相应字母后，以最快的速度按下键盘上相应的按键。</li>");
    for (int n = 1; n <= 5; ++n)
        html += QStringLiteral("<li>第") + QString::fromUtf8(numbers[n - 1]) + QStringLiteral("部分：") + partText(n) + QStringLiteral("</li>");
    return html + QStringLiteral("<li>请注意，您必须要在看到屏幕上出现字母后，再以最快的速度按键，请不要提前按键。</li>"
                                 "<li>每完成一个部分之后，您可以稍微休息片刻，然后继续下一个部分。</li>"
                                 "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest244::validCode(const QString& code) const { return reactionCode(code); }

void FrmTest244::loadSeriesWindow()
{
    // The trial list takes three items per block of thirty: exactly eighteen.
    if (runState().ItemCount != kItems)
        common::raise(common::err::InvalidCall,
                      QStringLiteral("The choice reaction needs %1 items, not %2").arg(kItems).arg(runState().ItemCount));
    // The leading 0 moves the list to 1-based, so trial 1 to 180 can be used directly as the index
    // here and in the two result lists.
    m_trialItem = QVector<int>{0} + reactionTrials();
    m_right = QVector<int>(kTrials + 1, -1);
    m_times = QVector<qint64>(kTrials + 1, 0);
    m_tmrShow = new platform::Timer(this);
    connect(m_tmrShow, &platform::Timer::timeout, this, [this] { TmrShowTick(); });
}

// Goes from trial to item to text, so ten trials share each item text. A position outside the list
// gives item 0.
QString FrmTest244::stepText(int position) const
{
    const int item = m_trialItem.value(position);
    return runState().ItemTexts.value(item);
}

// Shows a tip just before trials 1, 31, 61, 121 and 151; on other trials the loop finds no match
// and nothing happens.
void FrmTest244::beforeItemShow()
{
    const int trial = runState().CurrentItem;
    for (int part = 1; part <= 5; ++part) {
        if (kPartStarts[part - 1] != trial)
            continue;
        // Two characters per part: part 3 reads from offset 4 and gets "60". The tip reckons 15
        // trials a minute, so 60 trials are announced as 4 minutes and 30 as 2.
        const int trials = QString::fromLatin1(kPartLengths).mid(2 * (part - 1), 2).toInt();
        instructionTip(QStringLiteral("<p><font style=font-size:10.5pt><b>第") + QStringLiteral("一二三四五").mid(part - 1, 1)
                       + QStringLiteral("部分</b></font> / 总计五部分</p><p style=font-size:12px;line-height:21px>[1] 这一部分由")
                       + QString::number(trials) + QStringLiteral("个小题组成，全部完成大约需要") + QString::number(trials / 15)
                       + QStringLiteral("分钟。<br>[2] <font color=#CC0000>在提示“准备开始”后，") + partText(part)
                       + QStringLiteral("</font><br>[3] 请注意，您必须要在看到屏幕上出现字母后，再以最快的速度按键，请不要提前按键。<br>"
                                        "[4] 完成一个题目后，将会自动进入下一题。</p>"
                                        "<p style=font-size:10.5pt;color:green>请你点击下面的“确定”按钮开始测试 ...</p>"));
    }
}

// Takes a code such as "3A1": a wait of 3 s, then the letter A. The flags are reset before the
// item goes live, because onKeyDown() uses m_showing to tell an early press from an answer.
bool FrmTest244::drawItem(const QString& text)
{
    if (text.isEmpty() || !reactionCode(text))
        return false;
    PicTMReset();
    PicShow()->Cls();
    m_letter = text.mid(1, 1);
    m_noGo = false;
    m_showing = false;
    FeedbackShow(QStringLiteral("开始准备 Ready ..."), lblMath(), PicShow());
    // Live already during the wait, otherwise onKeyDown() would ignore a press that comes before
    // the letter.
    markItemLive();
    m_tmrShow->start(text.at(0).digitValue() * 1000);
    return false; // the countdown starts with the letter
}

void FrmTest244::TmrShowTick()
{
    m_tmrShow->stop();
    const int trial = runState().CurrentItem;
    int tick = 400;
    // Only formal trials of parts 4 and 5 can be swapped, when the draw is above 6. The swap
    // changes m_letter and not the item text, so scoring and log follow what was shown.
    if (!isPractice() && trial > 120 && GetRndNum(10) > 6) {
        m_letter = m_letter == QLatin1String("A") ? QStringLiteral("L") : QStringLiteral("A");
        m_noGo = true;
        tick = 399;
    }
    PicShow()->Cls();
    PicShowPrintNew(m_letter);
    m_showing = true;
    // The clock starts once the letter is drawn, so the foreperiod is not part of the reaction
    // time.
    TimeStart();
    startCountdown(tick);
}

// Measures the text through the label, then prints it on the picture box. The label and the box
// must use the same font, or the position and the frame would not fit the letter.
void FrmTest244::PicShowPrintNew(const QString& text)
{
    platform::PictureBox* show = PicShow();
    QFont f(QStringLiteral("Arial"), 39);
    lblMath()->setFont(f);
    lblMath()->setCaption(GBShow(text));
    const double w = lblMath()->Width(), h = lblMath()->Height();
    const double x = common::num::roundHalfEven((show->ScaleWidth() - w) / 2);
    // A quarter of the free height goes above the letter, which puts it higher than the middle;
    // across, it is centred.
    const double y = common::num::roundHalfEven((show->ScaleHeight() - h) / 4);
    show->setFillStyle(platform::FillStyle::Solid);
    show->setFillColor(Qt::white);
    show->Line(x - 240, y - 240, x + w + 120, y + h + 120, Qt::white, platform::LineKind::Box);
    show->setFillColor(QColor(20, 0, 0));
    show->Line(x - 600, y - 600, x + w + 600, y + h + 600, Qt::white, platform::LineKind::Box);
    show->setDrawFont(f);
    show->setForeColor(Qt::white);
    show->setCurrentX(x);
    show->setCurrentY(y);
    show->Print(GBShow(text));
}

void FrmTest244::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (!isItemLive())
        return;
    if (!m_showing) {
        // A press before the letter: the trial ends as invalid and the letter never shows.
        m_tmrShow->stop();
        // kEarly is recorded with time 0, so itemResult() leaves the trial out.
        SelDone(kEarly);
        return;
    }
    // Keys other than A (65) and L (76) also end the trial; they become 0, which scores as a wrong
    // press.
    SelDone(keyCode == 65 || keyCode == 76 ? keyCode : 0);
}

void FrmTest244::onKeyUp(int& keyCode, int shift)
{
    Q_UNUSED(keyCode)
    Q_UNUSED(shift)
}

// Serves both scoring and log. A time-out reads "9" when the letter was to be left alone and "T"
// when a press was due.
QString FrmTest244::keyText(int code) const
{
    switch (code) {
    case 65:
        return QStringLiteral("A");
    case 76:
        return QStringLiteral("L");
    case kEarly:
        return QString();
    case kTimedOut:
        return m_noGo ? QStringLiteral("9") : QStringLiteral("T");
    default:
        return QStringLiteral("0");
    }
}

int FrmTest244::scoreOf(int code, qint64 ms) const
{
    Q_UNUSED(ms)
    // On a no-go trial no press is right: the letter shown there means "do not press".
    if (m_noGo || code == kEarly || code == kTimedOut)
        return 0;
    return keyText(code) == m_letter ? 1 : 0;
}

// A wrong key keeps its time and so counts against the item, as does a press on a no-go letter.
qint64 FrmTest244::recordedMs(int code, qint64 ms) const { return code == kEarly || code == kTimedOut ? 0 : ms; }

QString FrmTest244::feedbackText(int code, int score, qint64 ms) const
{
    if (code == kEarly)
        return QStringLiteral("您本次应答无效！注意：请在看到字母后再按键，不要抢答 ...");
    if (code == kTimedOut)
        return m_noGo ? QString() : QStringLiteral("反应超时，请您及时按键 ...");
    if (score == 1)
        return QString::number(ms) + QStringLiteral(" 毫秒(s)");
    return QStringLiteral("错误按键 ...");
}

// m_gap is set before the base call because gapMs() hands it out: 900 after a right answer, 1500
// otherwise.
void FrmTest244::showFeedback(int answerCode, qint64 ms)
{
    m_showing = false;
    m_gap = scoreOf(answerCode, ms) == 1 ? 900 : 1500;
    SpeededWindow::showFeedback(answerCode, ms);
}

// The item text and the shown letter are logged separately, since they differ on a no-go trial.
QStringList FrmTest244::logFields(int code, int score, qint64 ms) const
{
    const TestRunState& s = runState();
    const int item = m_trialItem.value(s.CurrentItem);
    return {QString::number(item), s.ItemTexts.value(item), m_letter, keyText(code), QString::number(score),
            QString::number(recordedMs(code, ms))};
}

void FrmTest244::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int trial = s.CurrentItem;
    if (trial < 1 || trial > kTrials)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const int score = scoreOf(answerCode, ms);
    m_right[trial] = score;
    m_times[trial] = recordedMs(answerCode, ms);
    // The item's result so far: a run left early keeps what its trials gave.
    const int item = m_trialItem.value(trial);
    QVector<int> right;
    QVector<qint64> times;
    // Works the item out again from all its trials up to this one, so each new trial replaces the
    // earlier result instead of adding to it.
    for (int t = 1; t <= trial; ++t) {
        if (m_trialItem.value(t) != item)
            continue;
        right << m_right[t];
        times << m_times[t];
    }
    const auto [answer, time] = itemResult(right, times);
    if (item >= 1 && item < s.ItemAnswers.size() && item < s.ItemTimes.size()) {
        s.ItemAnswers[item] = answer;
        s.ItemTimes[item] = double(time);
    }
    // "$" opens the record of each trial; its six fields are split by commas.
    appendLog(QLatin1Char('$') + logFields(answerCode, score, ms).join(QLatin1Char(',')));
}

} // namespace qemtest
