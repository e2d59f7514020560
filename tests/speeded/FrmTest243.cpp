/*
 * Lets given digits and signs be put into a row of boxes until they make the required value.
 * Buttons and keys both lead to PicSelEnter, which fills the box at m_current, moves on and has
 * checkEntries judge the row; arrows, deletion and box clicks just move the cursor or empty a box.
 * m_tmrPicNum blinks the current box, and through waiting its running state also decides whether
 * entries are taken. Code that stops it must start it again if the item goes on.
 */
#include "tests/speeded/FrmTest243.h"

#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest243, qemtest::FrmTest243)

namespace qemtest {

namespace {

constexpr int kMaxBoxes = 30;
constexpr int kKeyBackspace = 8, kKeyLeft = 37, kKeyRight = 39, kKeyDelete = 46;

QFont arialFont()
{
    QFont f(QStringLiteral("Arial"), 26);
    f.setBold(true);
    return f;
}

} // namespace

FrmTest243::FrmTest243()
    : SpeededWindow(QStringLiteral("FrmTest243"))
{
}

QString FrmTest243::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul>"
                          "<li>测验开始后，在屏幕中会呈现一列数量不等的数字。</li>"
                          "<li>要求您组合这些数字，运用加减法，运算获得要求的结果。</li>"
                          "<li>请您用鼠标选择相关的空格填写数字，或用鼠标点击选择数字。</li>"
                          "<li>要求必须使用提供的数字来完成等式，并且每个数字只能使用一次。</li>"
                          "<li>完成之后，请点击“下一题”按钮继续测试直至最终完成任务。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest243::validCode(const QString& code) const
{
    int d = 0, t = 0;
    return equationCode(code, d, t);
}

void FrmTest243::loadSeriesWindow()
{
    m_picNum.resize(kMaxBoxes + 1);
    QFont f(QStringLiteral("Verdana"), 12);
    f.setBold(true);
    for (int i = 1; i <= kMaxBoxes; ++i) {
        auto* box = new platform::PictureBox(PicShow(), QStringLiteral("PicNum(%1)").arg(i));
        box->setBackColor(QColor(212, 209, 206));
        box->setDrawFont(f);
        box->hide();
        connect(box, &platform::Surface::clicked, this, [this, i] { PicNumClick(i); });
        m_picNum[i] = box;
    }
    m_tmrPicNum = new platform::Timer(this);
    connect(m_tmrPicNum, &platform::Timer::timeout, this, [this] {
        m_blinkSolid = !m_blinkSolid;
        SlotPaint(m_current);
        // blinkNow starts the timer with 10 ms for a quick first tick; this returns it to the
        // normal pace.
        m_tmrPicNum->setInterval(600);
    });
    // The positions are a contract with PicSelEnter: 0 to 8 are the digits 1 to 9, 9 is plus and
    // 10 is minus. The list given to SelButtonsSet in drawItem follows the same order.
    const QStringList captions = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-"};
    for (int i = 0; i < captions.size(); ++i)
        lblSel(i)->setCaption(captions.at(i));
}

bool FrmTest243::waiting() const { return m_tmrPicNum->isEnabled(); }

bool FrmTest243::drawItem(const QString& text)
{
    PicShow()->setEnabled(false);
    int bound = 0;
    if (text.isEmpty() || !equationCode(text, m_digits, bound))
        return false;
    platform::PictureBox* show = PicShow();
    show->Cls();
    m_equation = givenDigitsEquation(m_digits, bound, m_history);
    m_given = givenDigitsList(m_equation);
    QFont prompt = languageFont();
    prompt.setPointSizeF(23);
    prompt.setBold(true);
    show->setDrawFont(prompt);
    show->setForeColor(Qt::black);
    const QString ask = GBShow(QStringLiteral("请用数字 ") + m_given + QStringLiteral(" 完成以下等式"));
    show->setCurrentX(common::num::roundHalfEven((show->ScaleWidth() - show->TextWidth(ask)) / 2));
    show->setCurrentY(400);
    show->Print(ask);
    QFont hint = languageFont();
    hint.setPointSizeF(12);
    hint.setBold(true);
    show->setDrawFont(hint);
    show->setForeColor(QColor(120, 120, 120));
    const QString hintText = GBShow(QStringLiteral("（请在以上大空格内填写数字，小空格内填写 + 号或 - 号）"));
    show->setCurrentX(common::num::roundHalfEven((show->ScaleWidth() - show->TextWidth(hintText)) / 2));
    show->setCurrentY(3850);
    show->Print(hintText);

    // While the timer is stopped waiting() is false, so no entry or blink can reach the boxes as
    // they are rebuilt.
    m_tmrPicNum->stop();
    // Digits alternate with signs, so 4 digits need 7 slots, and the box after them shows the
    // result. Box i belongs to m_entries[i - 1].
    m_slots = 2 * m_digits - 1;
    m_entries = QStringList();
    for (int i = 0; i < m_slots; ++i)
        m_entries << QString();
    m_entryText.clear();
    m_blinkSolid = false;
    const QString shownEquation = equationText(m_equation);
    show->setDrawFont(arialFont());
    double x = common::num::roundHalfEven((show->ScaleWidth() - 1.8 * show->TextWidth(shownEquation) - (m_digits * 240 + 240)) / 2);
    // The second bound keeps i inside m_picNum. 15 digits use 29 slots and the result box, which
    // fills all 30.
    for (int i = 1; i <= m_slots + 1 && i <= kMaxBoxes; ++i) {
        const bool equals = i == m_slots + 1;
        // The solution's characters serve just to size the boxes, one character for each slot;
        // SlotPaint prints the entries, so the solution itself is not shown. Sign boxes get a
        // fixed width, which does not tell plus from minus.
        const QString c = equals ? QStringLiteral("= ") + QString::number(m_equation.value) : shownEquation.mid(i - 1, 1);
        const bool sign = !equals && i % 2 == 0;
        const double width = 1.8 * (sign ? 250 : show->TextWidth(c));
        platform::PictureBox* box = m_picNum[i];
        box->Move(equals ? x - 360 : x, show->ScaleHeight() / 3, width, 1.5 * show->TextHeight(c));
        x = common::num::roundHalfEven(x + width + 240);
        box->show();
    }
    // Set before the painting, because SlotPaint gives the box at m_current the red frame.
    m_current = 1;
    for (int i = 1; i <= m_slots + 1 && i <= kMaxBoxes; ++i)
        SlotPaint(i);
    m_entryCount = 0;
    SelButtonsSet(QStringLiteral("1#2#3#4#5#6#7#8#9#+#-#"));
    show->setEnabled(true);
    // Started last: from here on waiting() is true and entries are taken.
    m_tmrPicNum->start(600);
    return true;
}

int FrmTest243::tickIntervalMs(const QString& text) const
{
    int d = 1, t = 0;
    equationCode(text, d, t);
    // 4 digits give 14000 ms.
    return d * 3500;
}

void FrmTest243::SlotPaint(int index)
{
    platform::PictureBox* box = m_picNum.value(index);
    if (!box)
        return;
    const bool equals = index == m_slots + 1;
    box->setBackColor(Qt::white);
    box->Cls();
    const double w = box->ScaleWidth(), h = box->ScaleHeight();
    if (!equals) {
        const QColor frame = index == m_current ? QColor(200, 10, 10) : QColor(Qt::black);
        // The thick solid frame appears in every other blink phase of the current box; with the
        // timer stopped, all frames are thin and dotted.
        const bool solid = waiting() && index == m_current && m_blinkSolid;
        box->setDrawWidth(solid ? 3 : 1);
        box->setDrawStyle(solid ? platform::DrawStyle::Solid : platform::DrawStyle::Dot);
        box->setFillStyle(platform::FillStyle::Transparent);
        // Digit boxes are framed at nearly full height, sign boxes are inset at top and bottom,
        // which makes the large and small spaces the hint speaks of.
        if (index % 2 == 1)
            box->Line(0, 0, w - 20, h - 20, frame, platform::LineKind::Box);
        else
            box->Line(0, 60, w - 10, h - 120, frame, platform::LineKind::Box);
        box->setDrawWidth(1);
        box->setDrawStyle(platform::DrawStyle::Solid);
    }
    const QString text = equals ? QStringLiteral("= ") + QString::number(m_equation.value) : m_entries.value(index - 1);
    box->setDrawFont(arialFont());
    box->setForeColor(Qt::black);
    box->setCurrentX(common::num::roundHalfEven((w - box->TextWidth(text)) / 2));
    box->setCurrentY(common::num::roundHalfEven((h - box->TextHeight(text)) / 2));
    box->Print(text);
}

void FrmTest243::blinkNow()
{
    // The tick repaints the box at m_current, so a caller that moved the cursor need not paint the
    // new box. Starting the timer also makes waiting() true again.
    m_tmrPicNum->start(10);
}

void FrmTest243::selClicked(int index)
{
    if (!takesInputNow() || !PicSel(index) || !PicSel(index)->isEnabled())
        return;
    PicSelEnter(index);
}

void FrmTest243::PicSelEnter(int index)
{
    if (!waiting() || m_current < 1 || m_current > m_slots)
        return;
    // Odd boxes take digits and even boxes signs. A value of the wrong kind, such as a plus in box
    // 3, returns below without moving the cursor.
    const bool digitSlot = m_current % 2 == 1;
    QString value;
    if (digitSlot && index >= 0 && index <= 8)
        value = QString::number(index + 1);
    else if (!digitSlot && index == 9)
        value = QStringLiteral("+");
    else if (!digitSlot && index == 10)
        value = QStringLiteral("-");
    else
        return;
    // This closes the entry until checkEntries either ends the item or calls blinkNow.
    m_tmrPicNum->stop();
    // Entering the value a box already holds does not count as a change.
    if (m_entries[m_current - 1] != value)
        m_entryCount += 1;
    m_entries[m_current - 1] = value;
    m_current += 1;
    // Painted after the cursor has moved on, so the filled box loses its red frame.
    SlotPaint(m_current - 1);
    checkEntries();
}

void FrmTest243::checkEntries()
{
    bool complete = true;
    for (const QString& e : std::as_const(m_entries))
        complete = complete && !e.isEmpty();
    if (complete) {
        const EquationEntry entry = evaluateEntries(m_entries, m_equation);
        m_entryText = entry.text;
        // The value and the use of the given digits decide, not a comparison with the generated
        // solution, so another equation that meets both is accepted too.
        if (entry.value == m_equation.value && entry.usesGivenDigits) {
            SelDone(entry.value);
            return;
        }
    } else {
        // With a box empty, the text of an earlier complete row no longer matches and must not
        // reach the log.
        m_entryText.clear();
    }
    // A complete but wrong equation gets no message: the cursor goes round to the first box.
    if (m_current > m_slots)
        m_current = 1;
    blinkNow();
}

void FrmTest243::onKeyPress(int& keyAscii)
{
    if (!isItemLive() || !waiting())
        return;
    const int k = keyAscii;
    if (k >= '1' && k <= '9')
        PicSelEnter(k - '1');
    else if (k == '+')
        PicSelEnter(9);
    else if (k == '_')
        PicSelEnter(10);
}

void FrmTest243::onKeyDown(int& keyCode, int shift)
{
    Q_UNUSED(shift)
    if (!isItemLive() || !waiting())
        return;
    // The box being left has to be repainted after m_current changes, or it would keep its red
    // frame.
    const int left = m_current;
    switch (keyCode) {
    case kKeyRight:
        // The arrows stop at the first and last slot, whereas entering a value in the last slot
        // wraps round to the first.
        m_current = qMin(m_current + 1, m_slots);
        break;
    case kKeyLeft:
        m_current = qMax(m_current - 1, 1);
        break;
    // Backspace empties the current box and then steps left; Delete empties it and stays.
    case kKeyBackspace:
        if (m_current >= 1 && m_current <= m_slots)
            m_entries[m_current - 1].clear();
        m_current = qMax(m_current - 1, 1);
        break;
    case kKeyDelete:
        if (m_current >= 1 && m_current <= m_slots)
            m_entries[m_current - 1].clear();
        break;
    default:
        return;
    }
    SlotPaint(left);
    blinkNow();
}

void FrmTest243::PicNumClick(int index)
{
    // The result box is number m_slots + 1, so this bound also keeps the cursor off it.
    if (!isItemLive() || !waiting() || index < 1 || index > m_slots)
        return;
    const int old = m_current;
    m_current = index;
    SlotPaint(old);
    blinkNow();
}

void FrmTest243::clearItem()
{
    // Stops the blinking and, through waiting(), the entries before the boxes are hidden.
    m_tmrPicNum->stop();
    for (int i = 1; i <= kMaxBoxes; ++i)
        m_picNum[i]->hide();
    SpeededWindow::clearItem();
}

int FrmTest243::scoreOf(int code, qint64 ms) const
{
    // An answer ends the item only when it is right, so apart from the timeout just the time
    // counts: 4 digits allow 52000 ms, the limit included.
    return code != kTimeout && ms <= qint64(m_digits) * 13000 ? 1 : 0;
}

QString FrmTest243::feedbackText(int code, int score, qint64 ms) const
{
    if (code == kTimeout)
        return QStringLiteral("Time out. 超过时间了！");
    if (score == 1)
        return QStringLiteral("Good. 还不错！ Response Time 反应时间 ") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
    // A score of 0 at this point means a right but slow answer, hence no text for a wrong one.
    return QStringLiteral("Some Slowly. 还需努力！ Response Time 反应时间 ") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
}

QStringList FrmTest243::logFields(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    const TestRunState& s = runState();
    return {QString::number(s.CurrentItem),
            currentCode(),
            QString::number(m_equation.tries),
            QString(m_equation.text + QStringLiteral(" = ?")).remove(QLatin1Char(' ')),
            m_entryText,
            QString::number(m_entryCount),
            QString::number(score),
            QString::number(ms)};
}

} // namespace qemtest
