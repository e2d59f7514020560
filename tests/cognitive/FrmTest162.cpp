/*
 * Runs a letter memory test: four patterns are drawn at fixed places, and once the member has
 * learnt them they return in one row with one of them altered. drawItem cuts the item text into
 * patterns and probe and fills the state the later steps use; CmdSureClick alters the keyed
 * pattern, shuffles again and opens the click areas; answer passes the choice to the base window.
 * Two arrays map place to pattern and pattern to place, and both must be refilled at each shuffle.
 * The free functions at the top hold the rules and touch no window state.
 */
#include "tests/cognitive/FrmTest162.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QFontMetricsF>

QEM_TEST_WINDOW(FrmTest162, qemtest::FrmTest162)

namespace qemtest {

namespace {

constexpr double kShowWidth = 11595;
constexpr double kShowHeight = 5415;
constexpr int kRowPoints = 25;

QFont patternFont(double points)
{
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPointSizeF(points);
    return f;
}

} // namespace

// A fifth of a whole number never ends in exactly one half, so ties cannot occur: 12 characters
// give 2.4 and so 2, 13 give 2.6 and so 3.
int letterPatternLength(const QString& text) { return int(common::num::roundHalfEven(text.size() / 5.0)); }

// The default also takes lengths outside 1 to 4; drawItem turns those away before it calls this.
int letterPatternPoints(int length)
{
    switch (length) {
    case 1:
        return 70;
    case 2:
        return 65;
    case 3:
        return 60;
    default:
        return 55;
    }
}

int letterPatternTickMs(int item)
{
    if (item <= 5)
        return 4000;
    if (item <= 15)
        return 8000;
    if (item <= 30)
        return 11000;
    return 15000;
}

// The codes are two characters per item without separators, so item 3 reads characters 4 and 5
// counted from 0. A string that ends before the item gives an empty piece, which fails the
// conversion and raises.
int letterPatternKey(const QString& responseCodes, int item)
{
    bool ok = false;
    const int key = responseCodes.mid(2 * (item - 1), 2).toInt(&ok);
    if (!ok || key < 1 || key > 4)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    return key;
}

QString PatternAlter(const QString& pattern, const QString& probe, int position)
{
    if (position < 1 || position > pattern.size())
        return {};
    const QChar c = pattern.at(position - 1);
    QString out;
    // Each differing probe letter starts again from the unchanged pattern, so exactly one letter
    // is replaced and the last one wins: "ABCD" with probe "ABXY" at position 1 passes through
    // "BBCD" and "XBCD" and ends as "YBCD".
    for (qsizetype i = 0; i < qMin(pattern.size(), probe.size()); ++i) {
        if (probe.at(i) != c) {
            out = pattern;
            out[position - 1] = probe.at(i);
        }
    }
    return out;
}

// Places less than 1000 apart count as one column. Patterns of length 4 start at 280, 6400, 340
// and 6460: 0 and 1 are far apart, 0 and 2 are near, so 0 takes 340 from 2, 3 takes 6400 from 1,
// and both columns line up.
QVector<double> alignedColumns(QVector<double> x)
{
    if (x.size() < 4)
        return x;
    if (qAbs(x[0] - x[1]) >= 1000) {
        if (qAbs(x[0] - x[2]) >= 1000) {
            x[0] = x[3];
            x[1] = x[2];
        } else {
            x[0] = x[2];
            x[3] = x[1];
        }
    } else {
        x[0] = x[1];
        x[2] = x[3];
    }
    return x;
}

FrmTest162::FrmTest162()
    : TestWindow(QStringLiteral("FrmTest162"))
{
}

void FrmTest162::loadWindow()
{
    platform::PictureBox* show = PicShow();
    Move(0, 0, platform::screenWidthTwips() + 300, platform::screenHeightTwips() + 300);
    placeItemArea(show, backColor(), kShowWidth, kShowHeight);
    const QPointF homes[4] = {{240, 660}, {6360, 660}, {300, 2880}, {6420, 2880}};
    for (int i = 0; i < 4; ++i) {
        m_home[i] = homes[i];
        auto* area = new platform::ImageArea(show, QStringLiteral("CmdSel(%1)").arg(i));
        area->setCursor(Qt::PointingHandCursor);
        area->setEnabled(false);
        area->hide();
        m_cmdSel[i] = area;
        connect(area, &platform::ImageArea::clicked, this, [this, i] { answer(i); });
        // The press reprints the pattern in red exactly over its black print. The area belongs to
        // a pattern, not a place, so the coordinates are looked up through m_placeOf.
        connect(area, &platform::ImageArea::mouseDown, this, [this, i](int, int, double, double) {
            if (m_cmdSel[i]->isEnabled())
                printPattern(m_patterns.value(i), m_x[m_placeOf[i]], m_y[m_placeOf[i]], Qt::red);
        });
    }
    m_cmdSure = new platform::CommandButton(this, QStringLiteral("CmdSure"));
    m_cmdSure->setFont(languageFont());
    m_cmdSure->setCaption(GBShow(QStringLiteral("我已经记住了")));
    m_cmdSure->Move(0, 0, 1455, 495);
    m_cmdSure->setEnabled(false);
    m_cmdSure->hide();
    connect(m_cmdSure, &QPushButton::clicked, this, [this] { CmdSureClick(); });
    CmdNext()->setCaption(GBShow(QStringLiteral("下一题 >>>")));
}

bool FrmTest162::prepareRun()
{
    const double top = PicShow()->Top() + PicShow()->Height() + 600;
    const double left = (platform::screenWidthTwips() - m_cmdSure->Width() - 500 - CmdNext()->Width()) / 2;
    m_cmdSure->Move(left, top);
    CmdNext()->Move(left + m_cmdSure->Width() + 350, top);
    m_cmdSure->setEnabled(false);
    m_cmdSure->show();
    CmdNext()->setEnabled(false);
    CmdNext()->show();
    return true;
}

QPointF FrmTest162::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

int FrmTest162::tickIntervalMs(const QString&) const { return letterPatternTickMs(runState().CurrentItem); }

void FrmTest162::printPattern(const QString& text, double x, double y, const QColor& color)
{
    platform::PictureBox* show = PicShow();
    show->setForeColor(color);
    show->setCurrentX(x);
    show->setCurrentY(y);
    show->Print(text, false);
}

// The text is four patterns followed by the probe: "ABCDEFGHXY" has length 2 and gives AB, CD, EF,
// GH and the probe XY. Key and length are checked before any member changes, so a bad item raises
// with the previous state intact.
bool FrmTest162::drawItem(const QString& text)
{
    const TestRunState& s = runState();
    const int length = letterPatternLength(text);
    const int key = letterPatternKey(s.ResponseCodes, s.CurrentItem);
    if (length < 1 || length > 4)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    m_length = length;
    m_key = key;
    m_points = letterPatternPoints(length);
    m_patterns.clear();
    for (int i = 0; i < 4; ++i)
        m_patterns.append(text.mid(i * length, length));
    m_probe = text.mid(4 * length, length);
    const QVector<int> arrangement = drawArrangement(4);
    QVector<double> x(4);
    for (int place = 0; place < 4; ++place) {
        m_atPlace[place] = arrangement.at(place);
        m_placeOf[arrangement.at(place)] = place;
        // Centres the pattern in a width of 5000, reckoning 1230 per letter: one letter is moved
        // in by 1885, four letters by 40.
        x[place] = double(qint64(common::num::roundHalfEven(m_home[place].x() + (5000.0 - length * 1230) / 2)));
        m_y[place] = m_home[place].y();
    }
    x = alignedColumns(x);
    PicShow()->Cls();
    PicShow()->setDrawFont(patternFont(m_points));
    for (int place = 0; place < 4; ++place) {
        m_x[place] = x[place];
        printPattern(m_patterns.at(m_atPlace[place]), m_x[place], m_y[place], Qt::black);
    }
    // The click areas stay closed while the patterns are being learnt; CmdSureClick opens them.
    for (platform::ImageArea* area : m_cmdSel) {
        area->setEnabled(false);
        area->hide();
    }
    m_cmdSure->show();
    m_cmdSure->setEnabled(true);
    return true;
}

void FrmTest162::CmdSureClick()
{
    if (!m_cmdSure->isEnabled() || !isItemLive())
        return;
    // Disabled first, so that a second call stops at the check above and cannot alter the pattern
    // twice.
    m_cmdSure->setEnabled(false);
    platform::PictureBox* show = PicShow();
    show->Cls();
    // A one-letter pattern has a single position to change, so no random number is drawn for it.
    const int p = m_length <= 1 ? 1 : GetRndNum(m_length - 1) + 1;
    m_patterns[m_key - 1] = PatternAlter(m_patterns.at(m_key - 1), m_probe, p);
    // A fresh shuffle, so a pattern's place in the row does not follow from where it was learnt.
    const QVector<int> arrangement = drawArrangement(4);
    for (int place = 0; place < 4; ++place) {
        m_atPlace[place] = arrangement.at(place);
        m_placeOf[arrangement.at(place)] = place;
    }
    m_points = kRowPoints;
    show->setDrawFont(patternFont(kRowPoints));
    double widths[4];
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        widths[i] = show->TextWidth(m_patterns.at(i));
        total += widths[i];
    }
    const double height = show->TextHeight(QStringLiteral("A"));
    // Centres the row: 3450 is the three gaps of 1150 between four patterns. A total width of 4000
    // gives 4145 / 2 + 150 = 2222.5, rounded half to even to 2222.
    const double d = double(qint64(common::num::roundHalfEven((kShowWidth - total - 3450) / 2 + 150)));
    QFont numberFont(QStringLiteral("宋体"));
    numberFont.setPointSizeF(11.25);
    numberFont.setBold(true);
    for (int place = 0; place < 4; ++place) {
        m_x[place] = double(qint64(common::num::roundHalfEven(d + place * (widths[place] + 1150))));
        m_y[place] = double(qint64(common::num::roundHalfEven(kShowHeight / 2)));
        const int f = m_atPlace[place];
        platform::ImageArea* area = m_cmdSel[f];
        area->Move(m_x[place], m_y[place], qMax(1.0, widths[place]), height);
        area->setEnabled(true);
        area->show();
        area->raise();
        const QString number = QStringLiteral("%1) ").arg(place + 1);
        // The number is measured in its own font to end where the pattern begins. The pattern font
        // must be set again afterwards, for the pattern itself and for the red reprint on a mouse
        // press.
        show->setDrawFont(numberFont);
        printPattern(number, m_x[place] - show->TextWidth(number), m_y[place] + 210, Qt::black);
        show->setDrawFont(patternFont(kRowPoints));
        printPattern(m_patterns.at(f), m_x[place], m_y[place], Qt::black);
    }
}

// Records the pattern's number, not its place in the row, so the code compares directly with m_key
// however the row was shuffled.
void FrmTest162::answer(int f)
{
    if (!takesInputNow() || !m_cmdSel[f]->isEnabled())
        return;
    SelDone(f + 1);
}

void FrmTest162::clearItem()
{
    m_cmdSure->setEnabled(false);
    PicShow()->Cls();
    for (platform::ImageArea* area : m_cmdSel) {
        area->setEnabled(false);
        area->hide();
    }
}

void FrmTest162::showFeedback(int answerCode, qint64 ms)
{
    Q_UNUSED(ms)
    platform::PictureBox* show = PicShow();
    show->setDrawFont(patternFont(100));
    // The key runs from 1 to 4, so the time-out code 10 can never match it.
    m_feedback = answerCode == m_key ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    printPattern(m_feedback, 2500, show->ScaleHeight() / 4, CmdNext()->palette().color(QPalette::Button));
    if (runState().CurrentItem <= stepCount())
        CmdNext()->show();
}

void FrmTest162::finishRun()
{
    PicShow()->hide();
    plainEnd();
}

} // namespace qemtest
