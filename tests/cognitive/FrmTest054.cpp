/*
 * Runs an estimation task: black bricks cover part of one picture and the member picks the tenth
 * they take up. The picture pack is fetched first, and GetPic starts the items only once the
 * picture is in place. For each item stepText supplies a brick list from the bank, drawItem lays
 * the bricks and opens the buttons, CmdSelClick passes the choice to SelDone, recordAnswer scores
 * it and clearItem removes the bricks. The bank is shared by drawing, scoring and the ability
 * estimate, so its keys, difficulties and lists must stay in the same item order.
 */
#include "tests/cognitive/FrmTest054.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/AbilityEstimation.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QFile>

QEM_TEST_WINDOW(FrmTest054, qemtest::FrmTest054)

namespace qemtest {

namespace {

constexpr double kShowWidth = 8445;
constexpr double kShowHeight = 6240;
constexpr double kBrickWidth = 600;
constexpr double kBrickHeight = 195;
constexpr double kButtonWidth = 795;
constexpr double kButtonHeight = 435;

// Left and top positions of the two lattices: a has 14 columns and 17 rows, b has 13 and 16.
// Lattice b is shifted right by about half a brick and lies between the rows of a: row 1 of a
// covers 10 to 205, row 1 of b starts at 200 and row 2 of a at 375. The array lengths are also the
// limits that blankBricks checks.
constexpr double kLeftA[] = {15, 615, 1215, 1810, 2415, 3015, 3605, 4200, 4800, 5400, 6000, 6590, 7185, 7785};
constexpr double kTopA[] = {10, 375, 750, 1120, 1495, 1870, 2245, 2610, 2985, 3365, 3730, 4105, 4480, 4855, 5230, 5605, 5970};
constexpr double kLeftB[] = {335, 930, 1520, 2115, 2715, 3315, 3905, 4500, 5100, 5700, 6290, 6885, 7485};
constexpr double kTopB[] = {200, 555, 935, 1305, 1680, 2050, 2425, 2800, 3175, 3550, 3915, 4290, 4665, 5040, 5410, 5785};

// One digit per item, in bank order. A digit both scores the answer and sets how many bricks
// bankList lays, so a changed digit also changes the picture of that item.
const char kKeys[] = "12123123723412349126340123041234610872463012863401826347162340192377236224";
const char kDifficulties[] =
    "-2.46/-2.82/-2.82/2.22/-1.32/0.42/-2.88/-2.88/-3/-2.64/-0.36/-2.88/-2.94/1.8/1.68/-2.64/-2.04/-1.2/1.14/1.74/0.18/"
    "-2.94/2.58/1.32/-2.22/0/-2.7/-1.26/-2.94/0.3/-1.62/1.14/0/-2.22/-3/0.9/-2.58/-1.08/1.14/-0.6/-0.9/-2.1/-1.56/-1.62/"
    "-2.94/-1.32/-2.94/-2.34/-2.7/2.82/-1.2/-0.36/0.6/-0.48/0.72/-0.06/2.76/0/-2.82/-2.82/1.08/1.5/-3/-2.46/-2.7/1.26/"
    "0.6/0.6/1.92/-2.82/-0.96/-2.16/-1.38/-2.76/";

// The bank's brick lists: for each item a share of the 334 cells near the middle of its key's
// tenth, picked by a fixed walk over the cells so that the blanks spread over the picture.
// Item 23 is the short row of the bank.
QString bankList(int item, int key)
{
    if (item == 23)
        return QStringLiteral("b4.2b4.3b7.4b12.11");
    struct Cell {
        char kind;
        int column;
        int row;
    };
    QVector<Cell> cells;
    // The outer rows and columns of both lattices are left out: 15 x 12 cells of a and 14 x 11
    // cells of b give 180 + 154 = 334.
    for (int row = 2; row <= 16; ++row)
        for (int column = 2; column <= 13; ++column)
            cells.append({'a', column, row});
    for (int row = 2; row <= 15; ++row)
        for (int column = 2; column <= 12; ++column)
            cells.append({'b', column, row});
    const int total = int(cells.size());
    // The middle of the key's tenth, moved a little by the item so that equal keys differ.
    const double share = (key * 10 + 3 + (item * 7) % 5) / 100.0;
    // Item 1 has key 1: (10 + 3 + 7 % 5) / 100 = 0.15, and 0.15 x 334 cut to a whole number gives
    // 50 bricks.
    const int count = qBound(4, int(share * total), total - 4);
    // A stride prime to the cell count walks every cell once.
    const int stride = 97 + 2 * (item % 11);
    QString list;
    // 334 is 2 x 167 and the strides are odd numbers from 97 to 117, so they share no factor with
    // it. Item 1 starts at cell 31 with stride 99 and goes on to 130 and 229, so its list begins
    // a9.4a12.12b7.6.
    int at = (item * 31) % total;
    QVector<bool> taken(total, false);
    for (int n = 0; n < count; ++n) {
        while (taken[at])
            at = (at + 1) % total;
        taken[at] = true;
        list += QString::fromLatin1("%1%2.%3").arg(QLatin1Char(cells[at].kind)).arg(cells[at].column).arg(cells[at].row);
        at = (at + stride) % total;
    }
    return list;
}

} // namespace

QVector<BlankBrick> blankBricks(const QString& list)
{
    QVector<BlankBrick> bricks;
    qsizetype start = 0;
    while (start < list.size()) {
        // The search starts one past the token's own letter, so a token has at least one character
        // and the loop moves on. An empty list gives no bricks.
        qsizetype next = start + 1;
        while (next < list.size() && list.at(next) != QLatin1Char('a') && list.at(next) != QLatin1Char('b'))
            ++next;
        const QString token = list.mid(start, next - start);
        BlankBrick brick;
        brick.kind = token.at(0);
        const QStringList parts = token.mid(1).split(QLatin1Char('.'));
        bool columnOk = false, rowOk = false;
        if (parts.size() == 2) {
            brick.column = parts.at(0).toInt(&columnOk);
            brick.row = parts.at(1).toInt(&rowOk);
        }
        const bool a = brick.kind == QLatin1Char('a');
        const int columns = a ? int(std::size(kLeftA)) : int(std::size(kLeftB));
        const int rows = a ? int(std::size(kTopA)) : int(std::size(kTopB));
        // blankBrickPlace indexes its tables without a check and relies on this one: b13.16
        // passes, while b14.3 and a1.0 raise.
        if ((!a && brick.kind != QLatin1Char('b')) || !columnOk || !rowOk || brick.column < 1 || brick.column > columns
            || brick.row < 1 || brick.row > rows)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range: brick %1").arg(token));
        bricks.append(brick);
        start = next;
    }
    return bricks;
}

QPointF blankBrickPlace(const BlankBrick& brick)
{
    if (brick.kind == QLatin1Char('a'))
        return QPointF(kLeftA[brick.column - 1], kTopA[brick.row - 1]);
    return QPointF(kLeftB[brick.column - 1], kTopB[brick.row - 1]);
}

// With key 3 the answers 2, 3 and 4 are right; with key 0 only 0 and 1. The time-out needs its own
// flag because recordAnswer then passes index 9, which would otherwise be right for keys 8 and 9.
bool blankShareRight(int index, int key, bool timedOut) { return !timedOut && qAbs(index - key) <= 1; }

const BlankShareBank& blankShareBank()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const BlankShareBank bank = [] {
        BlankShareBank b;
        b.keys = QString::fromLatin1(kKeys);
        // Element 0 is padding that lets item numbers index the difficulties and lists directly;
        // keys has none and is read at item - 1.
        b.b.append(0);
        // The text ends with a slash, and without SkipEmptyParts the empty last part would add a
        // difficulty of 0.
        for (const QString& v : QString::fromLatin1(kDifficulties).split(QLatin1Char('/'), Qt::SkipEmptyParts))
            b.b.append(v.toDouble());
        b.lists.append(QString());
        for (int i = 1; i <= b.keys.size(); ++i)
            b.lists.append(bankList(i, b.keys.at(i - 1).digitValue()));
        return b;
    }();
    return bank;
}

FrmTest054::FrmTest054()
    : TestWindow(QStringLiteral("FrmTest054"))
{
}

int FrmTest054::bricksShown() const
{
    int n = 0;
    for (const platform::PictureBox* brick : m_bricks)
        n += brick->isVisible() ? 1 : 0;
    return n;
}

void FrmTest054::loadWindow()
{
    blankShareBank();
    runState().CurrentItem = 1;
    PicShow()->setBackColor(QColor(64, 64, 64));
    PicShow()->Move((platform::screenWidthTwips() - kShowWidth) / 2, 3000, kShowWidth, kShowHeight);
    addPicturePackBar();
    auto* tip = new platform::Label(this, QStringLiteral("LblTip"));
    QFont f(QStringLiteral("宋体"), 9);
    f.setBold(true);
    tip->setFont(f);
    tip->setForeColor(QColor(128, 0, 0));
    tip->setBackColor(Qt::white);
    tip->setAutoSize(true);
    tip->setCaption(GBShow(QStringLiteral("请您根据直觉估计以上空缺区域占总面积的比例是多少?")));
    tip->hide();
    m_tip = tip;
    // The buttons are only created here; startsWithPicturePack places and shows them, and drawItem
    // enables them.
    for (int i = 0; i < kButtons; ++i) {
        const QString caption = i == 0 ? QStringLiteral("0-9%") : QStringLiteral("%1-%2%").arg(i * 10).arg(i * 10 + 10);
        auto* button = new platform::CommandButton(this, QStringLiteral("CmdSel(%1)").arg(i));
        button->setFont(font());
        button->setCaption(caption);
        button->Move(0, 0, kButtonWidth, kButtonHeight);
        button->setEnabled(false);
        button->hide();
        m_cmdSel[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { CmdSelClick(i); });
    }
    PicPause()->hide();
}

bool FrmTest054::prepareRun()
{
    // The bank holds 74 items: a longer list can never run.
    return checkItemCount(1, kBankItems);
}

bool FrmTest054::startsWithPicturePack()
{
    TestRunState& s = runState();
    const double sw = platform::screenWidthTwips();
    PicShow()->Move((sw - kShowWidth) / 2, 2100);
    PicShow()->show();
    // The label's width is in pixels and is turned into twips at 15 per pixel, so the caption must
    // be set before this line.
    m_tip->Move((sw - m_tip->width() * 15.0) / 2, PicShow()->Top() + kShowHeight + 60);
    m_tip->show();
    const double top = PicShow()->Top() + kShowHeight + 600;
    for (int i = 0; i < kButtons; ++i) {
        m_cmdSel[i]->Move(PicShow()->Left() + i * (kButtonWidth + 60), top);
        m_cmdSel[i]->show();
    }
    // The three boxes of this row are placed from left to right, each from the edge of the one
    // before, so the order of the Move calls matters.
    PicItemNum()->Move(PicShow()->Left() + 830, 1200, LblItemNumber()->Width() + 30, 350);
    PicItemNum()->show();
    ItemNumShow(QStringLiteral("Ready to start."), PicItemNum(), LblItemNumber());
    PicTimeLeft()->Move(PicItemNum()->Left() + PicItemNum()->Width() + 380, PicItemNum()->Top() - 30);
    PicTimeLeft()->show();
    PicTM()->Move(PicTimeLeft()->Left() + PicTimeLeft()->Width() + 380, PicTimeLeft()->Top() + 10, 1800, 240);
    PicTM()->show();
    PicTimeCost()->hide();
    PicPause()->hide();
    // GetPic takes one off this counter, so it is reset before the pack is asked for.
    s.StartCountdown = 0;
    GetPicFile(s.TestIndex);
    return true;
}

// A picture that cannot be loaded is reported and sets the state to Abort; startItems is then
// never reached.
void FrmTest054::GetPic(QString& fileName)
{
    TestRunState& s = runState();
    try {
        // The whole pack is the one picture of the run.
        QImage picture;
        if (!picture.load(fileName))
            common::raise(481, QStringLiteral("Invalid picture"));
        // The file can go now, because QImage has read it fully into memory.
        QFile::remove(fileName);
        PicShow()->setPicture(picture);
        // PackReady
        s.StartCountdown = qint16(s.StartCountdown - 1);
        PicPause()->setEnabled(true);
        startItems();
        PicPause()->hide();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_GetPic"), e.number, e.description, QString::number(s.TestIndex));
        s.StateText = state::Abort;
    }
}

QPointF FrmTest054::itemNumberPlace() const { return QPointF(PicShow()->Left() + 830, 1200); }

// The text drawn for a position comes from the bank. A position outside 1 to 74 gives an empty
// text, which draws no bricks.
QString FrmTest054::stepText(int position) const
{
    const BlankShareBank& bank = blankShareBank();
    return position >= 1 && position < bank.lists.size() ? bank.lists.at(position) : QString();
}

bool FrmTest054::drawItem(const QString& text)
{
    BlanksClear();
    try {
        // The whole list is parsed before the first box is made, so a bad token leaves no
        // half-drawn item. The error is reported here and thrown on to the caller, with the
        // buttons not yet enabled.
        for (const BlankBrick& brick : blankBricks(text)) {
            auto* box = new platform::PictureBox(PicShow(), QStringLiteral("Img(%1)").arg(m_bricks.size() + 1));
            box->setBackColor(Qt::black);
            const QPointF at = blankBrickPlace(brick);
            box->Move(at.x(), at.y(), kBrickWidth, kBrickHeight);
            box->show();
            m_bricks.append(box);
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ShowIt"), e.number, e.description, text);
        throw;
    }
    for (platform::CommandButton* button : m_cmdSel)
        button->setEnabled(true);
    return true;
}

void FrmTest054::CmdSelClick(int index)
{
    if (!takesInputNow())
        return;
    SelDone(index);
}

// The list is emptied together with the deletes, because bricksShown and the next clearing would
// otherwise use dead pointers. Calling it with no bricks does nothing.
void FrmTest054::BlanksClear()
{
    for (platform::PictureBox* brick : std::as_const(m_bricks))
        delete brick;
    m_bricks.clear();
}

void FrmTest054::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    const int item = s.CurrentItem;
    // The time-out code 100 lies outside the button indices 0 to 9, so it cannot be mistaken for
    // the last button, although the log shows 9 for both.
    const bool timedOut = answerCode == kTimedOut;
    const int index = timedOut ? 9 : answerCode;
    const BlankShareBank& bank = blankShareBank();
    // Checked before anything is logged or stored, so an item outside the bank leaves no partial
    // record.
    if (item < 1 || item > bank.keys.size() || item >= s.ItemAnswers.size())
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const int key = bank.keys.at(item - 1).digitValue();
    // The item number is padded to three digits: item 7 answered with button 3 starts $007#3#,
    // followed by the difficulty and the milliseconds.
    appendLog(QStringLiteral("$%1#%2#%3#%4")
                  .arg(item, 3, 10, QLatin1Char('0'))
                  .arg(index)
                  .arg(numberText(bank.b.at(item), 2))
                  .arg(ms));
    const int right = blankShareRight(index, key, timedOut) ? 1 : 0;
    // One character is added per recorded item. abilityEstimate pairs character k with difficulty
    // k, so the items must be recorded in bank order without gaps. ItemAnswers also gets only 1 or
    // 0; the chosen tenth is kept in the log.
    m_responses += QString::number(right);
    s.ItemAnswers[item] = right;
    s.ItemTimes[item] = ms;
}

void FrmTest054::clearItem()
{
    BlanksClear();
    for (platform::CommandButton* button : m_cmdSel)
        button->setEnabled(false);
}

// Gives no estimate when nothing was answered or when there are more responses than difficulties.
bool FrmTest054::abilityEstimate(double& theta, double& information, double& standardError)
{
    const int n = int(m_responses.size());
    const BlankShareBank& bank = blankShareBank();
    if (n < 1 || n >= bank.b.size())
        return false;
    // The vectors have n + 1 elements to match the padded difficulties: after three answers
    // b.mid(0, 4) is 0, -2.46, -2.82, -2.82, with element 0 as the padding.
    const QVector<double> a(n + 1, 1.0);
    const QVector<double> c(n + 1, 0.05);
    return GetTheta(m_responses, a, bank.b.mid(0, n + 1), c, theta, information, standardError);
}

} // namespace qemtest
