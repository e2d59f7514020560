/*
 * Paints numbered blocks on one picture and lays an ImageArea over each to take the mouse, so
 * painting and areas must share the same positions. BlocksLay shows the ordered view, waits, then
 * places the scattered one; from there ImgSelClick advances m_next until the last block ends the
 * item through SelDone. A wrong click hands over to m_tmrError, whose ticks remove the cross and
 * unlock the picture. In the scattered view an enabled area means a block still to be clicked, and
 * the mouse handlers rely on that.
 */
#include "tests/speeded/FrmTest241.h"

#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest241, qemtest::FrmTest241)

namespace qemtest {

namespace {

// Blocks of 450 on a pitch of 570 leave a gap of 120 between neighbours.
constexpr double kCell = 570;
constexpr double kBlock = 450;
const QColor kGrey(180, 180, 180);
const QColor kHover(212, 210, 206);
const QColor kPressed(150, 150, 150);
const QColor kPressedText(220, 220, 220);
const QColor kLastRight(160, 0, 0);

QFont numberFont()
{
    QFont f(QStringLiteral("Courier New"), 14);
    f.setBold(true);
    return f;
}

} // namespace

FrmTest241::FrmTest241()
    : SpeededWindow(QStringLiteral("FrmTest241"))
{
}

QString FrmTest241::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始后，在屏幕中会呈现一个顺序排列的数字块。</li>"
                          "<li>随后,这些数字块将被打散，无规则地分布在屏幕上。</li><li>请您移动鼠标按照1,2,3,4...的顺序依次点击屏幕上的数字。</li>"
                          "<li>请尽量快速、准确地在相应的数字上完成点击。</li><li>完成之后，请点击“下一题”按钮继续测试直至最终完成任务。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest241::validCode(const QString& code) const
{
    int c = 0, r = 0, e = 0;
    // BlocksLay indexes m_imgSel up to c * r without a check of its own, so a grid of more than
    // kMaxBlocks has to be turned away here.
    return connectionCode(code, c, r, e) && c * r <= kMaxBlocks;
}

void FrmTest241::loadSeriesWindow()
{
    // Index 0 stays null, so that a block's number is also its index.
    m_imgSel.resize(kMaxBlocks + 1);
    for (int n = 1; n <= kMaxBlocks; ++n) {
        auto* area = new platform::ImageArea(PicShow(), QStringLiteral("ImgSel(%1)").arg(n));
        area->Move(0, 0, kBlock, kBlock);
        area->setEnabled(false);
        area->hide();
        connect(area, &platform::ImageArea::clicked, this, [this, n] { ImgSelClick(n); });
        connect(area, &platform::ImageArea::mouseMove, this, [this, n](int, int, double, double) { ImgSelHover(n); });
        connect(area, &platform::ImageArea::mouseDown, this, [this, n](int, int, double, double) {
            if (m_imgSel[n]->isEnabled() && PicShow()->isEnabled())
                BlockPaint(n, kPressed, kPressedText);
        });
        m_imgSel[n] = area;
    }
    m_tmrError = new platform::Timer(this);
    connect(m_tmrError, &platform::Timer::timeout, this, [this] { TmrErrorTick(); });
    // Moving off the blocks repaints the hovered one.
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) {
        // A block already clicked in its turn is disabled and must keep the colours ImgSelClick
        // gave it.
        if (m_hover > 0 && m_imgSel[m_hover]->isEnabled())
            BlockPaint(m_hover, Qt::white, Qt::black);
        m_hover = -1;
    });
}

bool FrmTest241::drawItem(const QString& text)
{
    PicShow()->setEnabled(false);
    int c = 0, r = 0, e = 0;
    if (text.isEmpty() || !connectionCode(text, c, r, e))
        return false;
    m_blocks = c * r;
    m_wrong = 0;
    m_lastRight = 0;
    m_next = 1;
    m_flash = -1;
    m_hover = -1;
    markItemLive(); // the budget runs from the first view on
    // BlocksLay waits in LoopTime, and the window may be deleted or unloaded meanwhile. self must
    // be tested before a member is touched again.
    QPointer<FrmTest241> self(this);
    BlocksLay(c, r, e);
    if (!self || !isLoaded())
        return false;
    PicShow()->setEnabled(true);
    return true;
}

int FrmTest241::tickIntervalMs(const QString& text) const
{
    int c = 1, r = 1, e = 0;
    connectionCode(text, c, r, e);
    // A grid of 5 by 4 gives 20000 ms.
    return c * r * 1000;
}

void FrmTest241::BlocksLay(int columns, int rows, int spread)
{
    platform::PictureBox* show = PicShow();
    show->setDrawFont(numberFont());
    lblMath()->setFont(numberFont());
    // All areas are reset, not just those of this item, because the item before may have used more
    // blocks.
    for (int n = 1; n <= kMaxBlocks; ++n) {
        m_imgSel[n]->hide();
        m_imgSel[n]->setEnabled(false);
    }
    // The first view: the numbers in reading order, grey, for 3 s.
    const double w = show->ScaleWidth(), h = show->ScaleHeight();
    double x0 = common::num::roundHalfEven((w - columns * kCell - 120) / 2);
    double y0 = common::num::roundHalfEven((h - rows * kCell - 120) / 2);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            // Row by row numbering from 1: with 5 columns, row 2 and column 3 give 3 + 1 * 5 = 8.
            // The areas are shown but stay disabled, so clicks do nothing during this view.
            const int n = j + (i - 1) * columns;
            const double x = x0 + (j - 1) * kCell, y = y0 + (i - 1) * kCell;
            m_imgSel[n]->Move(x, y, kBlock, kBlock);
            m_imgSel[n]->show();
            const QString number = QString::number(n);
            RotatedTextPrint(number, common::num::roundHalfEven(x + (kBlock - show->TextWidth(number)) / 2),
                             common::num::roundHalfEven(y + (kBlock - show->TextHeight(number)) / 2), 0, kGrey);
        }
    QPointer<FrmTest241> self(this);
    LoopTime(3);
    if (!self)
        return;
    show->Cls();
    // The scattered view.
    const int c2 = connectionColumns(columns, spread);
    const int r2 = connectionRows(rows, spread);
    x0 = common::num::roundHalfEven((w - c2 * kCell - 120) / 2);
    y0 = common::num::roundHalfEven((h - r2 * kCell - 120) / 2);
    m_layout = connectionLayout(columns, rows, spread);
    for (int n = 1; n <= m_blocks; ++n) {
        // Cells count from 0 across the larger grid, row by row. With c2 = 7, cell 16 lies in
        // column 16 % 7 = 2 and row 16 / 7 = 2, both counted from 0.
        const int cell = m_layout.cells[n - 1];
        m_imgSel[n]->Move(x0 + (cell % c2) * kCell, y0 + (cell / c2) * kCell, kBlock, kBlock);
        m_imgSel[n]->setEnabled(true);
        m_imgSel[n]->show();
        BlockPaint(n, Qt::white, Qt::black);
    }
}

void FrmTest241::RotatedTextPrint(const QString& text, double x, double y, int angle, const QColor& color)
{
    platform::PictureBox* show = PicShow();
    // The callers measure their text with the font set on the picture, while the printing here
    // uses another one. Without putting the old font back, the next number in BlocksLay would be
    // centred by the wrong measure.
    const QFont previous = show->drawFont();
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(qMax(1, int(common::num::roundHalfEven(show->toPixels(300)))));
    f.setBold(true);
    show->setDrawFont(f);
    show->setForeColor(color);
    show->setCurrentX(x);
    show->setCurrentY(y);
    if (angle == 0)
        show->Print(text, false);
    else
        show->PrintRotated(text, angle);
    show->setDrawFont(previous);
}

void FrmTest241::BlockPaint(int n, const QColor& fill, const QColor& text, bool cross)
{
    // value() yields null for a number outside the vector, which makes such a call do nothing.
    platform::ImageArea* area = m_imgSel.value(n);
    if (!area)
        return;
    platform::PictureBox* show = PicShow();
    const double x = area->Left(), y = area->Top();
    show->setFillStyle(platform::FillStyle::Solid);
    show->setFillColor(fill);
    show->Line(x, y, x + kBlock, y + kBlock, fill, platform::LineKind::Box);
    show->setDrawFont(numberFont());
    const QString label = cross ? QStringLiteral("X") : QString::number(n);
    double tx = common::num::roundHalfEven(x + (kBlock - show->TextWidth(label)) / 2);
    double ty = common::num::roundHalfEven(y + (kBlock - show->TextHeight(label)) / 2);
    const int angle = cross ? 0 : m_layout.angles.value(n - 1);
    // The position above centres upright text. Turned numbers start from a shifted point: 150 left
    // and 90 down at 45 degrees, 240 right and 150 up at -45. The cross is printed upright, so it
    // gets no shift.
    if (angle == 45) {
        tx -= 150;
        ty += 90;
    } else if (angle == -45) {
        tx += 240;
        ty -= 150;
    }
    RotatedTextPrint(label, tx, ty, angle, text);
}

void FrmTest241::ImgSelHover(int n)
{
    // Moves within the same block end here, which avoids repainting it on each mouse event.
    if (n == m_hover || !m_imgSel[n]->isEnabled() || !PicShow()->isEnabled())
        return;
    if (m_hover > 0 && m_imgSel[m_hover]->isEnabled())
        BlockPaint(m_hover, Qt::white, Qt::black);
    BlockPaint(n, kHover, Qt::black);
    m_hover = n;
}

void FrmTest241::ImgSelClick(int n)
{
    platform::ImageArea* area = m_imgSel.value(n);
    if (!takesInputNow() || !area || !area->isEnabled() || !PicShow()->isEnabled())
        return;
    if (n == m_next) {
        // The block clicked before goes back to white, so just the latest right one stands out in
        // red.
        if (m_lastRight > 0)
            BlockPaint(m_lastRight, Qt::white, Qt::black);
        m_hover = -1;
        area->setEnabled(false);
        if (n == m_blocks) {
            // The 1 is no verdict: scoreOf ignores the code and looks at the time alone.
            SelDone(1);
            return;
        }
        BlockPaint(n, kLastRight, Qt::white);
        m_lastRight = n;
        m_next += 1;
        return;
    }
    // A wrong block: a cross for a second, the blocks locked meanwhile.
    BlockPaint(n, Qt::white, kLastRight, true);
    m_wrong += 1;
    m_flash = n;
    // The lock is put on the picture and not on the areas, whose enabled state still has to tell
    // which blocks are done.
    PicShow()->setEnabled(false);
    m_flashStep = 0;
    // Two ticks of 500 ms make up the second: the first blanks the cross, the second brings the
    // number back and unlocks the picture.
    m_tmrError->start(500);
}

void FrmTest241::TmrErrorTick()
{
    if (m_flash < 0) {
        m_tmrError->stop();
        return;
    }
    if (m_flashStep == 0) {
        // White on white: the block looks empty for the second half of the lock.
        BlockPaint(m_flash, Qt::white, Qt::white, true);
        m_flashStep = 1;
        return;
    }
    BlockPaint(m_flash, Qt::white, Qt::black);
    m_flash = -1;
    m_tmrError->stop();
    // The item may have ended while the cross was up, and then the picture has to stay locked.
    if (isItemLive())
        PicShow()->setEnabled(true);
}

void FrmTest241::clearItem()
{
    // The numbers stay behind the feedback.
    PicShow()->setEnabled(false);
    // A tick still pending would repaint the block after the item has been cleared.
    m_tmrError->stop();
    for (int n = 1; n <= kMaxBlocks; ++n) {
        m_imgSel[n]->setEnabled(false);
        m_imgSel[n]->hide();
    }
}

int FrmTest241::scoreOf(int code, qint64 ms) const
{
    // The limit itself is too slow: with 20 blocks, 49999 ms scores 1 and 50000 ms scores 0.
    Q_UNUSED(code)
    return ms < qint64(m_blocks) * 2500 ? 1 : 0;
}

QString FrmTest241::feedbackText(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    Q_UNUSED(score)
    return QStringLiteral("Your Response Time 您的反应时间：") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
}

QStringList FrmTest241::logFields(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    Q_UNUSED(score)
    const TestRunState& s = runState();
    return {QString::number(s.CurrentItem), currentCode(), QString::number(m_layout.upright), QString::number(m_layout.turnedUp),
            QString::number(m_layout.turnedDown), QString::number(m_wrong), QString::number(ms)};
}

} // namespace qemtest
