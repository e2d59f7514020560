/*
 * Runs an item in two phases on one picture. drawItem makes a key and shows it as a shuffled table
 * with the answers locked; when the study time is up, handleTimeout replaces the table with the
 * sum, starts a second countdown and opens the answers. m_phase tells the two timeouts apart.
 * m_key carries the item through both phases: a figure and its digit share an index, and the sum
 * is held in digits but drawn in figures.
 */
#include "tests/speeded/FrmTest242.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/PictureBox.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <cstdlib>

QEM_TEST_WINDOW(FrmTest242, qemtest::FrmTest242)

namespace qemtest {

namespace {

constexpr double kPart = 450;
constexpr double kPartStep = 600;

} // namespace

FrmTest242::FrmTest242()
    : SpeededWindow(QStringLiteral("FrmTest242"))
{
}

QString FrmTest242::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始后，在屏幕中会呈现一列数字以及对应的图形。</li>"
                          "<li>请在预定的时间内尽快记住这些数字以及图形的对应关系。</li>"
                          "<li>然后这些图形和数字将会消失，同时将在屏幕上出现一个由刚才识记过的图形组成的算术题。</li>"
                          "<li>请将图形转化为对应的数字，尽快算出数学式的值，然后用鼠标点击答案。</li>"
                          "<li>完成之后，请点击“下一题”按钮继续测试直至最终完成任务。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest242::validCode(const QString& code) const
{
    int p = 0, k = 0, o = 0;
    return keyCode(code, p, k, o);
}

bool FrmTest242::drawItem(const QString& text)
{
    PicShow()->setEnabled(false);
    if (text.isEmpty() || !keyCode(text, m_parts, m_pairs, m_operands))
        return false;
    // Without a key there is no sum to answer, so this failure is raised as an error, while an
    // unreadable code just returns false.
    if (!figureKey(m_parts, m_pairs, m_operands, m_history, m_key))
        common::raise(common::err::InvalidCall, QStringLiteral("No key with a sum could be made for \"%1\"").arg(text));
    KeyTableDraw();
    m_phase = Phase::Study; // no answer can be given while the key is studied
    return true;
}

int FrmTest242::tickIntervalMs(const QString& text) const
{
    int p = 1, k = 1, o = 1;
    keyCode(text, p, k, o);
    // This is for the study phase: 2 parts and 5 pairs give 3000 ms. ExpressionShow sets its own
    // value for the sum.
    return p * k * 300;
}

void FrmTest242::FigureDraw(const QString& figure, double x, double y)
{
    platform::PictureBox* show = PicShow();
    show->setDrawWidth(3);
    for (int i = 0; i < figure.size(); ++i) {
        const double left = common::num::roundHalfEven(x + i * kPartStep);
        // Each character of a figure is a digit that is used directly as the number of a fill
        // style, so a figure must hold nothing but digits that FillStyle knows.
        show->setFillStyle(platform::FillStyle(figure.at(i).digitValue()));
        show->setFillColor(Qt::black);
        show->Line(left, y, left + kPart, y + kPart, Qt::black, platform::LineKind::Box);
    }
    show->setFillStyle(platform::FillStyle::Transparent);
}

void FrmTest242::KeyTableDraw()
{
    platform::PictureBox* show = PicShow();
    show->Cls();
    for (int i = 0; i < selCount(); ++i)
        PicSel(i)->hide();
    const double w = show->ScaleWidth(), h = show->ScaleHeight();
    show->setDrawWidth(2);
    show->Line(w / 2, 0, w / 2, h, QColor(230, 230, 230));
    QFont f(QStringLiteral("Verdana"), 23);
    f.setBold(true);
    show->setDrawFont(f);
    show->setForeColor(Qt::black);
    QVector<int> order;
    for (int i = 0; i < m_pairs; ++i) {
        // Each index goes to the front or the back, so order stays a permutation and each pair
        // gets exactly one row. With three pairs, front, back, front gives 2, 0, 1.
        if (GetRndNum(10) < 6)
            order.prepend(i);
        else
            order.append(i);
    }
    for (int r = 1; r <= m_pairs; ++r) {
        const int m = order[r - 1];
        const double rowY = r * (h - 600) / m_pairs;
        show->setCurrentX(w / 2 - 190);
        show->setCurrentY(rowY - 600);
        show->Print(QStringLiteral("=  ") + m_key.digits.at(m));
        // Starting further left for each extra part puts the last square at w / 2 - 930 whatever
        // the length, so figures end in line beside the equals signs.
        FigureDraw(m_key.figures[m], common::num::roundHalfEven(w / 2 - 930 - (m_parts - 1) * kPartStep),
                   common::num::roundHalfEven(rowY - 540));
    }
    show->setDrawWidth(1);
}

void FrmTest242::ExpressionShow()
{
    platform::PictureBox* show = PicShow();
    show->Cls();
    const double w = show->ScaleWidth(), h = show->ScaleHeight();
    // Each operand takes its parts at 600 plus 450 for the sign after it: 3 operands of 2 parts
    // need 3600 + 1350 = 4950.
    double x = common::num::roundHalfEven((w - m_operands * m_parts * kPartStep - m_operands * kPart) / 2);
    const double y = h / 2 - 600;
    QFont f(QStringLiteral("Verdana"), 23);
    f.setBold(true);
    for (int r = 0; r < m_operands; ++r) {
        // The minus of an operand is printed as the operator before it, so its figure is looked up
        // without the sign. Operands 5 and -3 appear as the figure for 5, a minus and the figure
        // for 3. The lookup works on one character, so a magnitude must stay below 10.
        const int magnitude = std::abs(m_key.sum.operands[r]);
        const int m = int(m_key.digits.indexOf(QChar(u'0' + magnitude)));
        FigureDraw(m_key.figures.value(m), x, y);
        x += m_parts * kPartStep;
        QString op = QStringLiteral(" = ?");
        if (r + 1 < m_operands)
            op = m_key.sum.operands[r + 1] < 0 ? QStringLiteral("-") : QStringLiteral("+");
        show->setDrawFont(f);
        show->setForeColor(Qt::black);
        show->setCurrentX(x - 30 + (op == QLatin1String("-") ? 60 : 0));
        show->setCurrentY(y - 60);
        show->Print(op);
        x += kPart;
    }
    TimeStart();
    // The study value times the number of operands: 2 parts, 5 pairs and 3 operands give 9000.
    startCountdown(m_parts * m_pairs * m_operands * 300);
    SelButtonsSet(QStringLiteral("0#1#2#3#4#5#6#7#8#9#"));
    show->setEnabled(true);
}

bool FrmTest242::handleTimeout()
{
    // False leaves the timeout of the sum to the base class; just the end of the study phase is
    // dealt with here.
    if (m_phase != Phase::Study)
        return false;
    // Set before ExpressionShow starts the next countdown, whose timeout would otherwise count as
    // the end of another study phase.
    m_phase = Phase::Sum;
    selButtonsOff();
    ExpressionShow();
    return true;
}

void FrmTest242::clearItem()
{
    // With the phase reset, a timeout that still arrives cannot bring up the sum of a cleared
    // item.
    m_phase = Phase::None;
    SpeededWindow::clearItem();
}

int FrmTest242::scoreOf(int code, qint64 ms) const
{
    Q_UNUSED(ms)
    return code == m_key.sum.value ? 1 : 0;
}

QString FrmTest242::feedbackText(int code, int score, qint64 ms) const
{
    if (code == timeoutCode())
        return QStringLiteral("False. 超过时间了！");
    if (score == 1)
        return QStringLiteral("True. 您答对了！ Response Time 反应时间：") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
    return QStringLiteral("False. 您答错了！");
}

QStringList FrmTest242::logFields(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    const TestRunState& s = runState();
    return {QString::number(s.CurrentItem), currentCode(), m_key.sum.text + QStringLiteral(" = ?"), m_key.figureList,
            QString::number(score), QString::number(ms)};
}

} // namespace qemtest
