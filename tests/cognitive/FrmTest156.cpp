/*
 * Shows a rule item as two dot figures and a question mark above eight candidate figures, and
 * turns a click into the number of the candidate. dotRuleItem reads the text into m_item,
 * parseItem paints it into the boxes loadWindow built, and showCandidates sets them out by
 * m_atSlot. Box, click area and number k stay together through a shuffle, while the letters stay
 * with the slots. Practice and run share these steps and part in CmdSelClick: practice answers
 * with a message, the run passes the number to SelDone.
 */
#include "tests/cognitive/FrmTest156.h"

#include "common/ErrorReport.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

QEM_TEST_WINDOW(FrmTest156, qemtest::FrmTest156)

namespace qemtest {

namespace {

constexpr double kShowWidth = 7785;
constexpr double kShowHeight = 5955;
constexpr double kTargetWidth = 5295;
constexpr double kAimSize = 975;
constexpr double kDot = 165;
const QColor kOn(255, 0, 0);
const QColor kOff(255, 255, 0);
const QColor kBar(255, 224, 192);

} // namespace

// Digit d sets index d - 1, so "245" sets indexes 1, 3 and 4. Other characters are passed over,
// "0" among them, and a repeated digit changes nothing.
DotFigure dotFigure(const QString& digits)
{
    DotFigure dots(6, false);
    for (const QChar ch : digits) {
        const int d = ch.digitValue();
        if (d >= 1 && d <= 6)
            dots[d - 1] = true;
    }
    return dots;
}

DotRuleItem dotRuleItem(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    if (at < 0)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    DotRuleItem item;
    const QString pair = t.left(at);
    item.left = dotFigure(pair.section(QLatin1Char('/'), 0, 0));
    item.right = dotFigure(pair.section(QLatin1Char('/'), 1));
    // Every entry ends with "#"; a last one without it is read all the same.
    const QStringList entries = t.mid(at + 1).split(QLatin1Char('#'));
    for (const QString& entry : entries) {
        // A closing "#" leaves an empty last piece, dropped by the check below. A dropped entry
        // takes no candidate number, so those after it move up by one: in "1,5#x#2,7#" the figure
        // "2" becomes candidate 2.
        const qsizetype comma = entry.indexOf(QLatin1Char(','), 1);
        if (entry.isEmpty() || comma < 0)
            continue;
        DotCandidate c;
        // Going through a number normalises the digits: "023" becomes "23", and text that is not a
        // number becomes "0".
        c.figure = QString::number(entry.left(comma).trimmed().toLongLong());
        c.share = entry.mid(comma + 1).trimmed().toDouble();
        item.candidates.append(c);
    }
    return item;
}

QString dotRulePracticeMessage(double share)
{
    // Right or wrong rests on the share alone, and 60 itself is still wrong. In the practice item
    // only candidate 2, with 66.3, passes.
    return QStringLiteral("嗯，") + (share > 60 ? QStringLiteral("你答对了！") : QStringLiteral("你答错了！"))
        + QStringLiteral("\r\n\r\n有 ") + numberText(share) + QStringLiteral("% 的人和你的选择是一样的！");
}

FrmTest156::FrmTest156()
    : TestWindow(QStringLiteral("FrmTest156"))
{
}

void FrmTest156::loadWindow()
{
    platform::PictureBox* show = PicShow();
    placeItemArea(show, Qt::white, kShowWidth, kShowHeight);
    // No clicks reach the candidates until a practice or an item shows them.
    show->setEnabled(false);
    m_picTarget = new platform::PictureBox(show, QStringLiteral("PicTarget"));
    m_picTarget->setBackColor(Qt::white);
    m_picTarget->setAutoRedraw(true);
    m_picTarget->Move((kShowWidth - kTargetWidth) / 2, 420, kTargetWidth, 1260);
    m_picTarget->hide();
    const double firstLeft = m_picTarget->Left() - 50;
    for (int k = 1; k <= kCandidates; ++k) {
        // Two rows of four, with columns 1.5 * 975 = 1462.5 twips apart: slot 6 gets (6 - 1) % 4 =
        // 1, the second column, in the lower row.
        const double left = firstLeft + ((k - 1) % 4) * 1.5 * kAimSize;
        const double top = k <= 4 ? 2640 : 4440;
        m_home[k - 1] = QPointF(left, top);
        auto* aim = new platform::PictureBox(show, QStringLiteral("PicAims(%1)").arg(k));
        aim->setBackColor(Qt::white);
        aim->setAutoRedraw(true);
        aim->Move(left, top, kAimSize, kAimSize);
        aim->hide();
        m_aim[k - 1] = aim;
        platform::Label* letter = addPlaceLetter(show, QStringLiteral("lblAim(%1)").arg(k), k - 1, 12);
        letter->Move(40 + left + (kAimSize - letter->Width()) / 2, top + kAimSize + 50);
        m_letter[k - 1] = letter;
        auto* area = new platform::ImageArea(show, QStringLiteral("ImgSel(%1)").arg(k));
        area->setCursor(Qt::PointingHandCursor);
        // The area is 1300 twips high against the box's 975, so it also covers the strip below the
        // box where the letter begins.
        area->Move(left, top, kAimSize, kAimSize * 4 / 3);
        area->hide();
        m_img[k - 1] = area;
        // Both connections capture the candidate number and not the slot, so a shuffle needs no
        // reconnecting.
        connect(area, &platform::ImageArea::clicked, this, [this, k] { CmdSelClick(k); });
        connect(aim, &platform::Surface::clicked, this, [this, k] { CmdSelClick(k); });
    }
}

BudgetRule FrmTest156::budgetRule() const
{
    // The engine's budget timer, as in windows without a start screen.
    BudgetRule rule;
    rule.intervalMs = 5000;
    return rule;
}

int FrmTest156::timeoutCode() const
{
    const TestRunState& s = runState();
    return s.CurrentItem >= s.ItemCount ? 99 : 9;
}

void FrmTest156::layoutStartScreen()
{
    const double sw = platform::screenWidthTwips();
    platform::PictureBox* show = PicShow();
    // The field moves first because the buttons hang from its lower edge; each button is then
    // placed from the one before it, so the order matters.
    show->Move((sw - kShowWidth) / 2, 2100, kShowWidth, kShowHeight);
    const double bottom = show->Top() + show->Height();
    CmdPreface()->Move(show->Left() + 600, bottom + 600);
    CmdExample()->Move(CmdPreface()->Left() + CmdPreface()->Width() + 900, bottom + 600);
    CmdStart()->Move(CmdExample()->Left() + CmdExample()->Width() + 3000, bottom + 600);
    Line(0, 460, Width(), bottom + 300, Qt::white, platform::LineKind::FilledBox);
}

QString FrmTest156::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始后，将在屏幕上方呈现两幅图形，从左边的图形，通过一定的规则，可以转化为右边的图形。</li>"
                          "<li>要求你分析其中的转化规则，然后依据这一规则，推断出随后的图形应该是什么？</li>"
                          "<li>在屏幕下方，排列着八幅图形，这是备选的答案。</li>"
                          "<li>请移动你的鼠标到你认为是正确答案的图片的位置，点击即可完成选择。</li>"
                          "</ul></p>");
}

QString FrmTest156::practiceItem() const
{
    return QStringLiteral("3/2@0,2#1,66.3#2,1#3,16.5#4,0.9#6,0.8#23,0.6#123456,1.6#");
}

void FrmTest156::drawFigure(platform::PictureBox* box, const DotFigure& dots, double x0, double y0, double barLeft,
                            double barTop)
{
    box->setFillStyle(platform::FillStyle::Solid);
    box->setFillColor(kBar);
    box->Line(barLeft, barTop, barLeft + 750, barTop + 165, kBar, platform::LineKind::Box);
    // Indexes 0 to 2 form the upper row, 3 to 5 the lower. Half a dot is added so that x0, y0 is
    // the corner of the first dot: index 4 is centred at x0 + 322.5, y0 + 562.5. Callers put the
    // bar 240 below y0, between the rows.
    for (int d = 0; d < 6; ++d) {
        const double x = x0 + (d % 3) * 240 + kDot / 2;
        const double y = y0 + (d / 3) * 480 + kDot / 2;
        const QColor colour = dots.value(d) ? kOn : kOff;
        box->setFillColor(colour);
        box->Circle(x, y, kDot / 2, colour);
    }
}

void FrmTest156::parseItem(const QString& text)
{
    try {
        // A bad text raises before the assignment, so m_item keeps the previous item; the error is
        // reported, passed on, and nothing is repainted.
        m_item = dotRuleItem(text);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_StartIni"), e.number, e.description, text.section(QLatin1Char('@'), 1));
        throw;
    }
    m_picTarget->Cls();
    drawFigure(m_picTarget, m_item.left, 660, 300, 600, 540);
    drawFigure(m_picTarget, m_item.right, 2340, 300, 2280, 540);
    QFont arrow = languageFont();
    arrow.setPointSizeF(14);
    m_picTarget->setDrawFont(arrow);
    m_picTarget->setForeColor(Qt::black);
    m_picTarget->setCurrentX(1500);
    m_picTarget->setCurrentY(450);
    m_picTarget->Print(GBShow(QStringLiteral("－〉 　　　　－〉")), false);
    QFont what(QStringLiteral("Arial Black"));
    what.setPointSizeF(26.25);
    what.setBold(true);
    m_picTarget->setDrawFont(what);
    m_picTarget->setForeColor(Qt::red);
    m_picTarget->setCurrentX(3900);
    m_picTarget->setCurrentY(250);
    m_picTarget->Print(QStringLiteral("?"), false);
    // Every box is repainted even for a shorter list, so no figure of an earlier item stays
    // behind; a missing candidate gets six yellow dots.
    for (int k = 1; k <= kCandidates; ++k) {
        platform::PictureBox* aim = m_aim[k - 1];
        aim->Cls();
        const DotFigure dots = k <= m_item.candidates.size() ? dotFigure(m_item.candidates.at(k - 1).figure) : DotFigure(6, false);
        drawFigure(aim, dots, 180, 180, 120, 420);
    }
}

void FrmTest156::showCandidates()
{
    // The grey bar under the two figures.
    drawGreyBar(PicShow(), m_picTarget->Left(), 1860, kTargetWidth);
    for (int slot = 1; slot <= kCandidates; ++slot) {
        // m_atSlot must hold each number from 1 to 8 once, otherwise two candidates would land on
        // one slot. With 7 at index 2, candidate 7 moves to slot 3.
        const int k = m_atSlot[slot - 1];
        m_aim[k - 1]->Move(m_home[slot - 1].x(), m_home[slot - 1].y());
        m_img[k - 1]->Move(m_home[slot - 1].x(), m_home[slot - 1].y());
        m_aim[k - 1]->show();
        m_img[k - 1]->show();
        m_img[k - 1]->raise();
        m_letter[slot - 1]->show();
    }
    m_picTarget->show();
    PicShow()->show();
    PicShow()->setEnabled(true);
}

void FrmTest156::hideCandidates()
{
    PicShow()->setEnabled(false);
    for (int k = 1; k <= kCandidates; ++k) {
        m_aim[k - 1]->hide();
        m_img[k - 1]->hide();
        m_letter[k - 1]->hide();
    }
    m_picTarget->hide();
}

bool FrmTest156::drawItem(const QString& text)
{
    if (isPractice()) {
        // The practice waits for a click without countdown or stopwatch, and may be repeated.
        parseItem(practiceItem());
        showCandidates();
        // Lets CmdSelClick accept one practice click. The practice does not shuffle, so candidates
        // stand where m_atSlot last put them, in number order at first.
        m_practiceShown = true;
        for (platform::CommandButton* b : {CmdPreface(), CmdExample(), CmdStart()})
            b->setEnabled(true);
        return false;
    }
    m_practiceShown = false;
    // The field stays hidden while the figures are painted and moved; showCandidates brings it
    // back with the whole item in place.
    PicShow()->hide();
    parseItem(text);
    try {
        // The arrangement counts from 0 and m_atSlot from 1. If drawing it raises, m_atSlot keeps
        // its former order and the item is shown all the same.
        const QVector<int> arrangement = drawArrangement(kCandidates);
        for (int slot = 1; slot <= kCandidates; ++slot)
            m_atSlot[slot - 1] = arrangement.at(slot - 1) + 1;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_RandChangeAimPlace"), e.number, e.description, QString());
    }
    showCandidates();
    return true;
}

void FrmTest156::CmdSelClick(int k)
{
    if (isPractice() && m_practiceShown) {
        // Cleared before the message opens, so a further click cannot bring up a second one for
        // the same practice.
        m_practiceShown = false;
        hideCandidates();
        const double share = k <= m_item.candidates.size() ? m_item.candidates.at(k - 1).share : 0;
        platform::msgBox(dotRulePracticeMessage(share), platform::mb::Information | platform::mb::SystemModal,
                         QStringLiteral("提示"));
        return;
    }
    if (!takesInputNow())
        return;
    SelDone(k);
}

void FrmTest156::clearItem() { hideCandidates(); }

} // namespace qemtest
