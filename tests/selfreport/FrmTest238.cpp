/*
 * Runs a sorting task in which nine words per screen are dragged as tiles from a tray onto a
 * plane, whose nine columns stand for emotional strength and whose height stands for frequency of
 * use. beforeItemShow gathers a screen's words, drawItem puts them on the tiles, and drags go
 * through dragTileTo, which clamps and snaps the place and stores it in m_places. The done button
 * and its key both end in doneClicked, which refuses a screen with a tile still in the tray.
 * recordAnswer then turns the stored places into a column and a height for each word. The order
 * matters, because recordAnswer counts back from the CurrentItem that beforeItemShow moved to the
 * screen's last word.
 */
#include "tests/selfreport/FrmTest238.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmTipShow.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <cmath>

QEM_TEST_WINDOW(FrmTest238, qemtest::FrmTest238)

namespace qemtest {

namespace wordplane {

namespace {
// Positions are in the picture box's own coordinates, the same ones PlaneDraw uses for its literal
// numbers, so the plane cannot be moved by changing these two constants alone.
constexpr double kPlaneLeft = 2390;
// This is also the 100 end of the height scale. The lowest top that dropClamp sets and the divisor
// in wordHeight belong to it: 660 + 100 * 39.7 = 4630.
constexpr double kPlaneTop = 660;
} // namespace

// Takes the pointer position and the grab offset within the tile, and returns a corrected pointer
// position, so the caller subtracts the offset again to get the tile's corner. With pointer (3400,
// 2000) and grab (300, 200) the corner is (3100, 1800); 3100 is within 400 of 3190, so the left
// edge snaps to 3230, and the word scores column 2 and height 71.
QPointF dropClamp(double x, double y, double grabX, double grabY)
{
    if (x - grabX < kPlaneLeft)
        x = grabX + kPlaneLeft;
    if (y - grabY < kPlaneTop)
        y = grabY + kPlaneTop;
    // The right and bottom limits set a fixed corner, 8885 or 4630, rather than one worked out
    // from the tile size, so a change of tile size needs these numbers changed too.
    if (x - grabX + kTileWidth > 9610)
        x = grabX + 8885;
    if (y - grabY + kTileHeight > 5040)
        y = grabY + 4630;
    // Taken after the clamping, so a tile pushed past the right edge still snaps: 8885 is 95 away
    // from 8790 (m = 10) and ends at 8830, the ninth column.
    const double left = x - grabX;
    for (int m = 2; m <= 10; ++m) {
        if (std::abs(left - (790 + 800 * m)) < 400) {
            // The snapped edge lies 40 to the right of the column's dotted line, which gives lefts
            // of 2430, 3230 and so on up to 8830, the values wordColumn maps to 1 to 9.
            x = grabX + 830 + 800 * m;
            break;
        }
    }
    return QPointF(x, y);
}

// One column is 6400 / 8 = 800 wide. Rounding to the nearest column gives 1 for a left of 2430 and
// 9 for 8830.
int wordColumn(double left) { return int(common::num::roundHalfEven((left - 2430) * 8 / 6400)) + 1; }

// The scale runs upwards while y runs downwards: a top of 660 gives 100 and 4630 gives 0. The
// result is not limited here; a tile still in the tray would give about -20.
int wordHeight(double top) { return int(common::num::roundHalfEven(100 - (top - kPlaneTop) / 39.7)); }

// Word numbers start at 1, so the tray row begins at x = 2450, with the words 800 apart like the
// columns.
QPointF trayPlace(int word) { return QPointF(1650 + 800 * word, 5440); }

// The limit lies between the lowest clamped top, 4630, and the tray's 5440. Since dropClamp also
// lifts a tile dropped over the tray onto the plane, a word that has been dragged counts as placed
// from then on.
bool isPlaced(double top) { return top <= 5000; }

// Writes the time, "$", then "column,height#" for each tile in the order given. One tile at (2430,
// 660) after 45000 ms gives "45000$1,100#".
QString screenLogLine(qint32 ms, const QVector<QPointF>& tiles)
{
    QString line = QString::number(ms) + QLatin1Char('$');
    for (const QPointF& at : tiles)
        line += QStringLiteral("%1,%2#").arg(wordColumn(at.x())).arg(wordHeight(at.y()));
    return line;
}

} // namespace wordplane

using namespace wordplane;

FrmTest238::FrmTest238()
    : TestWindow(QStringLiteral("FrmTest238"))
{
}

void FrmTest238::loadWindow()
{
    const double sw = platform::screenWidthTwips();
    Move(0, 0, sw, platform::screenHeightTwips());
    PicShow()->setBackColor(Qt::white);
    PicShow()->hide();
    PicShow()->Move((sw - 12000) / 2, 1500, 12000, 6000);
    // Must exist before WordTilesCreate, which registers each tile with it as a drag source.
    m_drag = new platform::ControlDrag(this);
    m_drag->addTarget(PicShow());
    // The tile is moved during the drag as well as on the drop, so the member sees it snap to a
    // column and the guide lines follow it before the button is released.
    connect(m_drag, &platform::ControlDrag::dragOver, this,
            [this](QWidget* target, QWidget* source, double x, double y, platform::DragState) {
                for (int i = 1; i <= 9; ++i)
                    if (target == PicShow() && source == m_tiles[i])
                        dragTileTo(i, x, y, m_drag->grabOffset().x(), m_drag->grabOffset().y());
            });
    connect(m_drag, &platform::ControlDrag::dragDrop, this, [this](QWidget* target, QWidget* source, double x, double y) {
        for (int i = 1; i <= 9; ++i)
            if (target == PicShow() && source == m_tiles[i])
                dragTileTo(i, x, y, m_drag->grabOffset().x(), m_drag->grabOffset().y());
    });
    // Movement over the bare plane is the sign that the pointer has left a tile or the done
    // button, so their hover looks are taken back here.
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) { planeHovered(); });
    m_lineW = new platform::PictureBox(PicShow(), QStringLiteral("oLineW"));
    m_lineW->setBackColor(Qt::white);
    m_lineW->hide();
    m_lineH = new platform::PictureBox(PicShow(), QStringLiteral("oLineH"));
    m_lineH->setBackColor(Qt::white);
    m_lineH->hide();
    WordTilesCreate();
    QFont f = languageFont();
    f.setPointSizeF(10.5);
    addSelButton(0, GBShow(QStringLiteral("已经完成")), 10190, 5430, 1710, 430);
    lblSel(0)->setFont(f);
    PicSel(0)->setDrawFont(f);
    PicSel(0)->hide();
    // The done button is a command button of the introduction page's kind in every look.
    connect(PicSel(0), &platform::Surface::mouseMove, this, [this](int, int, double, double) {
        if (PicSel(0)->isEnabled())
            doneButtonDraw(look::Hover);
    });
    connect(PicSel(0), &platform::Surface::mouseDown, this, [this](int, int, double, double) {
        if (PicSel(0)->isEnabled())
            doneButtonDraw(look::Pressed);
    });
    connect(PicSel(0), &platform::Surface::mouseUp, this, [this](int, int, double, double) {
        if (PicSel(0)->isEnabled())
            doneButtonDraw(look::Normal);
    });
}

// Creates each tile with a hidden label that only holds its word and font; PicItemDraw paints the
// tile from them. Tiles start disabled and hidden until drawItem sets them up for a screen.
void FrmTest238::WordTilesCreate()
{
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(true);
    for (int i = 1; i <= 9; ++i) {
        auto* tile = new platform::PictureBox(PicShow(), QStringLiteral("PicItem(%1)").arg(i));
        tile->Move(0, 0, kTileWidth, kTileHeight);
        tile->setEnabled(false);
        tile->hide();
        tile->setDrawFont(f);
        auto* label = new platform::Label(PicShow(), QStringLiteral("lblItem(%1)").arg(i));
        label->setFont(f);
        label->setAutoSize(true);
        label->setCaption(QStringLiteral("词语"));
        label->hide();
        m_tiles[i] = tile;
        m_labels[i] = label;
        m_drag->addSource(tile);
        connect(tile, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { tileHovered(i); });
        PicItemDraw(i, look::Normal);
    }
}

FrmTest238::CountdownLook FrmTest238::countdownLook() const
{
    CountdownLook look;
    look.centre = QPointF(6000, 3000);
    look.digit = QPointF(5470, 2470);
    return look;
}

bool FrmTest238::prepareRun()
{
    TestRunState& s = runState();
    if (s.ItemCount == kItems) {
        // One extra place, because items are numbered from 1. Clearing both rows here removes the
        // columns and heights of an earlier run.
        for (QVector<int>& row : m_wordPos)
            row = QVector<int>(kItems + 1, 0);
        return true;
    }
    // Seven screens of nine words are fixed: another count would leave a screen short of words.
    ErrReport(name() + QStringLiteral("_ItemIniCreate"), 9, QStringLiteral("Subscript out of range"),
              QStringLiteral("%1 items, %2 expected").arg(s.ItemCount).arg(kItems));
    s.StateText = state::Error;
    return false;
}

BudgetRule FrmTest238::budgetRule() const
{
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 1000;
    rule.decrementSeconds = 1;
    rule.overrunSeconds = 180;
    // The words of the later screens and 160 s for the one on show.
    rule.capByItemsLeft = true;
    rule.capExtraItems = 8;
    return rule;
}

QPointF FrmTest238::itemNumberPlace() const { return QPointF(PicShow()->Left() + 3730, 900); }

// Treats CurrentItem as the first word of the coming screen, joins that screen's words into
// m_screenText and leaves CurrentItem on the last of them. Past the last item it changes nothing.
void FrmTest238::beforeItemShow()
{
    TestRunState& s = runState();
    if (s.CurrentItem > s.ItemCount)
        return;
    if (s.CurrentItem == 0)
        s.CurrentItem = 1;
    // Right for the first word of a screen only, so it must come before CurrentItem is advanced: 1
    // / 9 rounds to 0 and gives screen 1, 10 / 9 gives 2, and 55 / 9 gives 7.
    m_screen = int(common::num::roundHalfEven(s.CurrentItem / 9.0)) + 1;
    m_screenText.clear();
    for (int i = s.CurrentItem; i < s.CurrentItem + kWordsPerScreen; ++i)
        if (i >= 1 && i < s.ItemTexts.size())
            m_screenText += s.ItemTexts.at(i);
    // From 1 this goes to 9, from 10 to 18. recordAnswer relies on it to find the nine items of
    // the screen.
    s.CurrentItem += kWordsPerScreen - 1;
}

// Returns the joined words of the whole screen, not one item's text, so beforeItemShow must have
// run first.
QString FrmTest238::stepText(int position) const
{
    Q_UNUSED(position)
    return m_screenText;
}

QString FrmTest238::itemNumberText(int position) const
{
    Q_UNUSED(position)
    return QStringLiteral("- %1/7 -").arg(m_screen);
}

int FrmTest238::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return 20000;
}

bool FrmTest238::drawItem(const QString& text)
{
    if (text.isEmpty())
        return false;
    PicTimeCost()->hide();
    PicTM()->setHeight(210);
    m_lineW->hide();
    m_lineH->hide();
    m_guidesShown = false;
    for (int i = 1; i <= 9; ++i) {
        // The joined text has no separators, so each word must be exactly two characters long;
        // tile 3 takes the characters at 4 and 5. A shorter or longer word would shift all the
        // words after it.
        m_labels[i]->setCaption(text.mid(2 * i - 2, 2));
        PicItemDraw(i, look::Normal);
        m_tiles[i]->setEnabled(true);
        m_tiles[i]->show();
        moveTile(i, trayPlace(i));
    }
    PlaneDraw();
    PicShow()->show();
    m_hoverTile = -1;
    return true;
}

void FrmTest238::PlaneDraw()
{
    platform::PictureBox* p = PicShow();
    p->Cls();
    p->setDrawWidth(1);
    p->setDrawStyle(platform::DrawStyle::Solid);
    p->setFillStyle(platform::FillStyle::Solid);
    // Painted in this order, so the white ground comes first and the grey bars lie over it.
    const std::pair<QRectF, QColor> bands[] = {
        {QRectF(QPointF(0, 0), QPointF(12000, 6000)), Qt::white},
        {QRectF(QPointF(0, 5300), QPointF(12000, 5930)), QColor(215, 215, 215)},
        {QRectF(QPointF(0, 5960), QPointF(12000, 6000)), QColor(235, 235, 235)},
        {QRectF(QPointF(0, 2360), QPointF(12000, 3320)), QColor(235, 235, 235)},
        {QRectF(QPointF(0, 60), QPointF(12000, 420)), QColor(145, 145, 145)},
        {QRectF(QPointF(0, 0), QPointF(12000, 30)), QColor(195, 195, 195)},
    };
    for (const auto& [r, c] : bands)
        p->Line(r.left(), r.top(), r.right(), r.bottom(), c, platform::LineKind::FilledBox);
    p->setDrawStyle(platform::DrawStyle::Dot);
    for (int k = 0; k <= 9; ++k)
        p->Line(2390 + 800 * k, 660, 2390 + 800 * k, 5000, QColor(180, 180, 180));
    p->setDrawStyle(platform::DrawStyle::Solid);
    for (int i = 1; i <= 9; ++i)
        for (int j = 2; j <= 51; ++j)
            p->Line((j - 2) % 5 == 0 ? 1890 + 800 * i : 2090 + 800 * i, 680 + 80 * j, 2330 + 800 * i, 680 + 80 * j,
                    QColor(220, 220, 220));
    QFont f = languageFont();
    f.setPointSizeF(9);
    f.setBold(true);
    auto print = [p](const QFont& font, const QColor& colour, double x, double y, const QString& text) {
        p->setDrawFont(font);
        p->setForeColor(colour);
        p->setCurrentX(x);
        p->setCurrentY(y);
        p->Print(text);
    };
    print(f, Qt::white, 4950, 160, GBShow(QStringLiteral("- 情绪体验强弱程度 -")));
    print(f, Qt::black, 9700, 500, GBShow(QStringLiteral("最高(日常使用频率)")));
    print(f, Qt::black, 9700, 4800, GBShow(QStringLiteral("最低(日常使用频率)")));
    print(f, QColor(200, 0, 0), 330, 2760, GBShow(QStringLiteral("情绪体验最弱(强度)")));
    QFont digits(QStringLiteral("Arial"), 38);
    digits.setBold(true);
    for (int i = 1; i <= 9; ++i)
        print(digits, Qt::white, 1560 + 800 * i, 2400, QString::number(i));
    QFont scale(QStringLiteral("Arial"), 7);
    for (int i = 1; i <= 9; ++i)
        for (int n = 0; n < 10; ++n)
            print(scale, QColor(220, 220, 220), 2390 + 800 * i, 760 + 400 * n, QString::number(100 - 10 * n));
    print(f, QColor(200, 0, 0), 9900, 2760, GBShow(QStringLiteral("情绪体验最强(强度)")));
    PicSel(0)->Move(10190, 5430, 1710, 430);
    PicSel(0)->show();
    PicSel(0)->raise();
    doneButtonDraw(look::Normal);
    PicSel(0)->setEnabled(true);
    for (int i = 1; i <= 9; ++i)
        moveTile(i, trayPlace(i));
    print(f, Qt::white, 360, 5560, GBShow(QStringLiteral("请用鼠标拖动按钮 ..")));
    p->setFillStyle(platform::FillStyle::Transparent);
}

void FrmTest238::doneButtonDraw(int state)
{
    // Its caption stands at (30, 0), wherever an answer-button look moved it.
    lblSel(0)->Move(30, 0);
    PicSubCmdDraw(4, state, PicSel(0), lblSel(0));
}

// Paints the tile afresh from its label's caption and font, so the caption must be set before the
// call. Looks other than hover are drawn as normal.
void FrmTest238::PicItemDraw(int index, int state)
{
    platform::PictureBox* tile = m_tiles[index];
    const QString word = m_labels[index]->caption();
    const bool hover = state == look::Hover;
    tile->Cls();
    const double h = tile->ScaleHeight();
    const double w = tile->ScaleWidth();
    // A grey gradient from top to bottom, darker in the hover look.
    static const int levels[] = {243, 228, 235, 237, 241, 243, 246, 247, 250, 253, 255};
    for (int k = 0; k < 11; ++k) {
        // The darkest level is 228, so the hover look goes down to 198 and stays a valid colour
        // value.
        const int g = levels[k] - (hover ? 30 : 0);
        tile->Line(0, h * k / 11, w, h * (k + 1) / 11, QColor(g, g, g), platform::LineKind::FilledBox);
    }
    QFont f = m_labels[index]->font();
    f.setBold(hover);
    tile->setDrawFont(f);
    if (!hover) {
        // The white copy, 10 to the right of and below the grey one, must be printed first so that
        // it shows only as a light edge.
        tile->setForeColor(Qt::white);
        tile->setCurrentX(110);
        tile->setCurrentY(90);
        tile->Print(word);
        tile->setForeColor(QColor(110, 110, 110));
    } else {
        tile->setForeColor(Qt::black);
    }
    tile->setCurrentX(100);
    tile->setCurrentY(80);
    tile->Print(word);
}

// m_places is what the placed check, the guide lines and the scores read, so a tile moved without
// this method would be scored at its old place.
void FrmTest238::moveTile(int i, const QPointF& place)
{
    m_places[i] = place;
    m_tiles[i]->Move(place.x(), place.y(), kTileWidth, kTileHeight);
}

void FrmTest238::dragTileTo(int i, double x, double y, double grabX, double grabY)
{
    // Tiles are disabled by clearItem, so a drag still going on when the screen ends cannot change
    // a place afterwards.
    if (i < 1 || i > 9 || !m_tiles[i]->isEnabled())
        return;
    const QPointF at = dropClamp(x, y, grabX, grabY);
    moveTile(i, QPointF(at.x() - grabX, at.y() - grabY));
    m_tiles[i]->raise();
    // The guides follow the tile: its height across the plane, its column down it.
    m_lineH->setBackColor(Qt::black);
    m_lineH->Move(2440, m_places[i].y() + 190, 9570 - 2440, 15);
    m_lineW->setBackColor(QColor(200, 0, 0));
    m_lineW->Move(m_places[i].x() + 390, 700, 15, 5000 - 700);
    m_lineH->show();
    m_lineW->show();
    m_guidesShown = true;
}

void FrmTest238::tileHovered(int i)
{
    // Mouse moves arrive in a stream; leaving early for the tile already lit avoids repainting it
    // each time.
    if (m_hoverTile == i || !m_tiles[i]->isEnabled())
        return;
    if (m_hoverTile >= 1 && m_hoverTile <= 9 && m_tiles[m_hoverTile]->isEnabled())
        PicItemDraw(m_hoverTile, look::Normal);
    PicItemDraw(i, look::Hover);
    m_hoverTile = i;
}

void FrmTest238::planeHovered()
{
    SelHoverClear();
    if (m_hoverTile >= 1 && m_hoverTile <= 9 && m_tiles[m_hoverTile]->isEnabled())
        PicItemDraw(m_hoverTile, look::Normal);
    // Without this reset, going back to the same tile would be taken as no change and it would not
    // light up again.
    m_hoverTile = -1;
    if (PicSel(0) && PicSel(0)->isEnabled() && PicSel(0)->isVisible())
        doneButtonDraw(look::Normal);
}

void FrmTest238::selClicked(int index)
{
    if (index == 0)
        doneClicked();
}

void FrmTest238::doneClicked()
{
    if (!takesInputNow())
        return;
    // The first tile still in the tray brings up the reminder and ends the attempt; nothing is
    // recorded and the screen goes on.
    for (int i = 1; i <= 9; ++i) {
        if (!isPlaced(m_places[i].y())) {
            FrmTipShow(GBShow(QStringLiteral("<p style=font-size:10.5pt;color:#CC0000><b>请完成所有词语的排列</b></p>"
                                             "<p style=font-size:10.5pt;line-height:16pt;letter-spacing:1pt>请用鼠标拖动各个词汇到您认为合适的位置，"
                                             "使之符合情感体验的“强度”以及日常使用的“频率”。<br><font color=green>"
                                             "完全所有词语的排列之后，请再点击“已经完成”按钮。</font></p>")),
                       false, true, 60, QString(), QString(), QString(), QString(), QString(), true, true);
            return;
        }
    }
    selectOption(0);
}

void FrmTest238::onKeyUp(int& keyCode, int shift)
{
    // 99 stands for no option, so only a key that KeySelCheck accepts and maps to option 0 goes
    // further.
    Q_UNUSED(shift)
    int option = 99;
    if (!KeySelCheck(keyCode, option) || option != 0)
        return;
    // The key acts as a click on the done button, with the same check.
    runState().LastKeyUpTime = keyClockSeconds();
    if (PicSel(0)->isEnabled())
        doneButtonDraw(look::Normal);
    doneClicked();
}

// Scores the nine words of the screen together. The answer code is ignored, since the answer of
// each word is the column its tile stands in.
void FrmTest238::recordAnswer(int answerCode, qint32 ms)
{
    Q_UNUSED(answerCode)
    TestRunState& s = runState();
    const int last = s.CurrentItem;
    QVector<QPointF> places;
    for (int i = 1; i <= 9; ++i)
        places.append(m_places[i]);
    for (int i = 1; i <= 9; ++i) {
        // With CurrentItem at 18, tiles 1 to 9 belong to items 10 to 18.
        const int item = last - 9 + i;
        if (item < 1 || item >= s.ItemAnswers.size() || item >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const int column = wordColumn(m_places[i].x());
        // Row 0 keeps the columns and row 1 the heights, both by item number; the height goes into
        // no other per-item record here.
        m_wordPos[0][item] = column;
        m_wordPos[1][item] = wordHeight(m_places[i].y());
        s.ItemAnswers[item] = column;
        // The screen has one time, shared equally among its words: 20000 ms gives 2222 for each.
        // The log line below keeps the undivided time.
        s.ItemTimes[item] = common::num::roundHalfEven(ms / 9.0);
    }
    appendLog(screenLogLine(ms, places));
}

void FrmTest238::clearItem()
{
    PicShow()->Cls();
    PicShow()->hide();
    if (PicSel(0)) {
        doneButtonDraw(look::Disabled);
        PicSel(0)->setEnabled(false);
    }
    // The tiles are only disabled, not hidden; they are out of sight because the picture box
    // holding them is hidden.
    for (int i = 1; i <= 9; ++i)
        m_tiles[i]->setEnabled(false);
}

void FrmTest238::finishRun()
{
    stopBudget();
    // clearItem hid the picture box, and showing it for the end text would bring its tiles, guide
    // lines and done button back, so these are hidden one by one.
    PicShow()->show();
    PicShow()->Cls();
    for (int i = 1; i <= 9; ++i)
        m_tiles[i]->hide();
    m_lineW->hide();
    m_lineH->hide();
    PicSel(0)->hide();
    TheEndShow(PicShow(), 3900, 2470);
    TestWindow::finishRun();
}

} // namespace qemtest
