/*
 * Carries one test run from window set-up to the result strings, with nearly all its data in the
 * shared runState() record. FormTestIni prepares the current window and has ItemCreate fill the
 * item texts and order. While items run, the PicTM functions draw the countdown bar, TimeStart and
 * TimeSpan measure each answer, and TestPause sets the flag that freezes the bar. UnloadTip
 * decides whether the window may close and calls SaveMyData when an unfinished run has results
 * worth keeping. The item arrays hold ItemCount + 1 elements, so that items count from 1.
 */
#include "tests/engine/TestProcess.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmImg.h"
#include "tests/engine/FrmPause.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"
#include "tests/frame/TestWindow.h"

#include <QCoreApplication>
#include <QIcon>

namespace qemtest {

namespace {

// The one stopwatch start, written by TimeStart and read by TimeSpan; a new start overwrites the
// old one, so one item is measured at a time.
quint32 g_timeStart = 0;

// Null when no window is set or when it has been destroyed, because the record holds it in a
// QPointer; callers check before use.
TestWindow* currentWindow() { return runState().CurrentTestForm.data(); }

void paintSmall(platform::PictureBox* box, const QImage& picture)
{
    if (!box)
        return;
    // The source rectangle grows with the screen's scale while the target stays in twips: a
    // PixelScale of 2 reads 392 by 390 from the picture.
    const double s = runState().PixelScale;
    box->PaintPicture(picture, 0, 0, 196, 195, 0, 0, 196 * s, 195 * s);
}

const QString kQuitQuestion = QStringLiteral(
    "<p style=font-size:10.5pt;color:#CC0000><b>郑重提示</b></p>"
    "<p style=font-size:9pt;line-height:16pt;letter-spacing:1pt>本测验尚未结束，如果中途退出，您将无法得到测验结果！<br><font color=green>"
    "<b>确信要退出本测验吗？</b></font></p>");

} // namespace

// Works on the window in CurrentTestForm, which must be set before the call. A common::Error in
// the window set-up is reported here and not passed on, so the caller carries on after it.
void FormTestIni()
{
    TestRunState& s = runState();
    TestWindow* w = currentWindow();
    try {
        if (!w)
            common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
        const double sw = platform::screenWidthTwips();
        const double sh = platform::screenHeightTwips();
        w->Move(0, 0, sw + 300, sh + 300);
        w->setAutoRedraw(true);
        w->setWindowIcon(QIcon(QPixmap::fromImage(FrmImg().Icon)));
        w->setCaption(s.TestName + QStringLiteral(" - ") + s.CaptionSuffix);
        w->lbltitle()->hide();
        if (!s.TitleText.isEmpty())
            w->lbltitle()->setCaption(s.TitleText);
        w->lbltitle()->Move(90, w->lbltitle()->Top());
        s.Paused = false;
        s.PauseCount = 0;
        // -1 matches no button index, so the first mouse move over any button counts as a change
        // and gets drawn.
        s.HoverCommand = -1;
        s.HoverOption = -1;
        w->LblItemNumber()->setCaption(QStringLiteral("Item: Ready."));
        PicTMColorIni();
        platform::RemoveTitleBar(w);
        w->Move(0, 0, sw + 300, sh + 300);
        paintSmall(w->PicClose(), FrmImg().CmdCLose[0]);
        w->PicClose()->setEnabled(true);
        w->PicClose()->hide();
        paintSmall(w->PicPause(), FrmImg().CmdPause[0]);
        w->PicPause()->setEnabled(false);
        w->PicPause()->hide();
        ItemCreate();
        w->PicShow()->hide();
        w->PicItemNum()->hide();
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FormTestIni"), e.number, e.description, QString());
    }
    // Outside the try block, so the answer and time arrays have their full size even when the
    // window set-up failed. A negative count is taken as 0 and leaves just the unused element 0.
    const int n = qMax(0, s.ItemCount);
    // 99 stands for an item without an answer and a time of 0 for one not yet timed; UnloadTip
    // counts those zeros.
    s.ItemAnswers = QVector<qint32>(n + 1, 99);
    s.ItemTimes = QVector<double>(n + 1, 0.0);
    s.ItemAnswers[0] = 0;
}

// Each item must be closed by the separator, the last one too: with a count of 2, "a@#$@b@#$@"
// gives texts 1 = "a" and 2 = "b", while "a@#$@b" fails at item 2. Anything after the last counted
// separator is ignored.
void ItemCreate()
{
    TestRunState& s = runState();
    try {
        const int n = qMax(0, s.ItemCount);
        // Sized before the list is cut, so a list that breaks off leaves arrays of full length,
        // with the texts found so far and an order of zeros.
        s.ItemTexts = QVector<QString>(n + 1);
        s.ItemOrder = QVector<qint32>(n + 1, 0);
        QString rest = GBShow(s.ItemListText);
        static const QString separator = QStringLiteral("@#$@");
        for (int i = 1; i <= n; ++i) {
            const qsizetype at = rest.indexOf(separator);
            if (at < 0)
                common::raise(common::err::InvalidCall,
                              QStringLiteral("Invalid procedure call or argument: item %1 of %2 has no end").arg(i).arg(n));
            s.ItemTexts[i] = rest.left(at);
            rest = rest.mid(at + separator.size());
        }
        if (n >= 1) {
            QVector<qint32> order;
            if (!drawItemOrder(n, order))
                common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
            s.ItemOrder = order;
            // Pins the last position to item n, whatever was drawn for it.
            s.ItemOrder[n] = n;
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("ItemCreate"), e.number, e.description, QString());
        s.StateText = state::Error;
    }
}

void ItemRndReCreate(const QVector<qint32>& sections)
{
    TestRunState& s = runState();
    // The numerics report a section that reaches outside the order under this same name.
    if (!ItemRndReCreate(s.ItemOrder, sections))
        s.StateText = state::Error;
}

void LoopTime(double seconds)
{
    // The monotonic clock: a wait across midnight neither ends at once nor waits forever.
    platform::pumpFor(qint64(common::num::roundHalfEven(seconds * 1000)));
}

void PicTMColorIni()
{
    for (int i = 0; i < 10; ++i) {
        // Runs from 100 for cell 0 to 235 for cell 9, so the bar gets lighter to the right.
        const int v = 100 + 15 * i;
        runState().GreyLevels[i] = qint32(platform::colorNumber(QColor(v, v, v)));
    }
}

void PicTMReset()
{
    // Reset before the window check, so the count starts over even when there is no bar to draw.
    runState().TickCount = 0;
    TestWindow* w = currentWindow();
    if (!w || !w->PicTM())
        return;
    w->PicTM()->Cls();
    w->PicTM()->show();
    for (int i = 0; i < 10; ++i)
        PicTMDraw(i, true);
}

// Paints one of the ten cells, lit in its grey or cleared to white; any other index is ignored.
// Cells are 150 wide at a pitch of 180, so cell 9 spans 1620 to 1770.
void PicTMDraw(int cell, bool isOn)
{
    TestWindow* w = currentWindow();
    if (!w || !w->PicTM() || cell < 0 || cell > 9)
        return;
    platform::PictureBox* p = w->PicTM();
    p->setHeight(250);
    p->setFillStyle(platform::FillStyle::Solid);
    p->setFillColor(isOn ? platform::colorFromNumber(runState().GreyLevels[cell]) : QColor(Qt::white));
    const double x = 180.0 * cell;
    p->Line(x, 30, x + 150, 180, isOn ? QColor(50, 50, 50) : QColor(234, 231, 226), platform::LineKind::Box);
    // Whitens two opposite corners of the box, bottom left and top right; this has to follow the
    // Line call, which would paint over them.
    p->PSet(x, 180, Qt::white);
    p->PSet(x + 150, 30, Qt::white);
}

void TestPause()
{
    TestRunState& s = runState();
    s.PauseCount = qint16(s.PauseCount + 1);
    // A third call returns before Paused is touched, so it changes nothing but the count.
    if (s.PauseCount > 2)
        return;
    if (s.PauseCount == 2) {
        if (TestWindow* w = currentWindow())
            w->PicPause()->hide();
    }
    // Set before the pause window opens, because the item timer keeps firing and TmrItemTick looks
    // at this flag to hold the bar still.
    s.Paused = true;
    auto* pause = new FrmPause();
    pause->Show(true);
    // However the pause window went, the pause is over.
    runState().Paused = false;
}

// Decides in this order: a run with at least 80% of its items untimed is aborted without a
// question, a finished run closes as it is, and anything between asks on the first two tries and
// closes on the third. Callers that set QuitTries to 99 beforehand therefore skip the question.
bool UnloadTip(std::optional<common::Error>* failure)
{
    TestRunState& s = runState();
    try {
        int untimed = 0;
        for (int i = 1; i <= s.ItemCount && i < s.ItemTimes.size(); ++i) {
            if (s.ItemTimes.at(i) == 0)
                ++untimed;
            // Events run between the items, so the loop reads the count and the array size afresh
            // on each turn.
            platform::pump();
        }
        // Items the array has no place for count as untimed: 4 elements hold items 1 to 3, so a
        // count of 5 adds 2.
        if (s.ItemTimes.size() <= s.ItemCount)
            untimed += s.ItemCount - qMax(0, int(s.ItemTimes.size()) - 1);
        // With 10 items, 8 untimed ones abort and 7 do not. A count of 0 also ends here, since 0
        // >= 0.
        if (untimed >= 0.8 * s.ItemCount) {
            s.StateText = state::Abort;
            return true;
        }
        if (untimed == 0 && s.CurrentItem >= s.ItemCount && s.ItemCount != 0)
            return true;
        s.QuitTries += 1;
        if (s.QuitTries < 3) {
            FrmTipShow(GBShow(kQuitQuestion), true, true, 60, QString(), QString(), QString(), QString(), QString(),
                       true, true);
            // Esc, Cancel and the time-out keep the run going; a box that went without any
            // answer does not hold the member back.
            if (s.Tip.Cancelled)
                return false;
        }
        // Fills the strings before the state says "ABORT.", so whoever sees that state finds the
        // results in place.
        SaveMyData();
        s.StateText = state::Abort;
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("UnloadTip"), e.number, e.description,
                  QString::number(s.ItemCount) + QLatin1Char('/') + QString::number(s.CurrentItem) + QLatin1Char('/')
                      + s.TestName + QString::number(s.QuitTries));
        if (failure)
            *failure = e;
    }
    return false;
}

// Keeps the last two characters: 5 becomes "05", 99 stays "99" and 123 would be cut to "23".
QString answerText(qint32 code) { return (QStringLiteral("00") + QString::number(code)).right(2); }

QString timeText(double milliseconds)
{
    // Whole milliseconds: the client splits the time string at every ".".
    return numberText(common::num::roundHalfEven(milliseconds));
}

// Writes the results by item number, not in the order shown, since SelDone stores them that way.
// Answers 1 and 99 with times 850 and 0 give "0199" and "850.0.". If an array is too short, the
// error is reported and the strings keep the items before it.
void SaveMyData()
{
    TestRunState& s = runState();
    s.CurrentItem = s.ItemCount;
    s.AnswerString.clear();
    s.TimeString.clear();
    try {
        for (int i = 1; i <= s.ItemCount; ++i) {
            if (i >= s.ItemAnswers.size() || i >= s.ItemTimes.size())
                common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            s.AnswerString += answerText(s.ItemAnswers.at(i));
            s.TimeString += timeText(s.ItemTimes.at(i)) + QLatin1Char('.');
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("SaveMyData"), e.number, e.description, s.AnswerString + QStringLiteral(" / ") + s.TimeString);
    }
}

void TimeStart() { g_timeStart = platform::clock().multimediaMs(); }

// Takes the event's delay off the end time: an event stamped 10000 on the monotonic clock and
// handled at 10040 moves the end back by 40 ms. A negative event time means there is none to use,
// and the present moment counts.
qint32 TimeSpan()
{
    // Measured to the moment the answering event reached the program (a key, a click, a
    // countdown's tick), not to when its handler got here.
    const platform::Clock& c = platform::clock();
    quint32 end = c.multimediaMs();
    const qint64 eventMs = platform::eventTimeMs();
    if (eventMs >= 0) {
        const qint64 behind = c.monotonicMs() - eventMs;
        if (behind > 0)
            end -= quint32(behind);
    }
    // The wrapping difference: a span across the 32-bit clock's turn stays right.
    return qint32(platform::multimediaSpan(g_timeStart, end));
}

void installNumericMessages()
{
    installMessageHandler([](const EngineMessage& m) {
        const QString title = m.title.isEmpty() ? QCoreApplication::applicationName() : m.title;
        platform::msgBox(m.text, platform::mb::OkOnly | platform::mb::Critical, title);
    });
}

} // namespace qemtest
