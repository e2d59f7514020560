/*
 * Runs a two-part questionnaire: 42 statements rated with one click, then 80 traits rated with
 * two, one in each row of boxes. drawItem lays out five or ten boxes for the position on screen. A
 * click goes to levelClicked, which either ends the item through SelDone or stores a first rating
 * and restarts the clock for the second. The inventory functions hold the scoring and the log
 * text, while m_records collects each item's digits. recordAnswer adds the last rating or the
 * time-out marks, and runLogCode builds the log from the records.
 */
#include "tests/selfreport/FrmTest185.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/selfreport/ItemGroups.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest185, qemtest::FrmTest185)

namespace qemtest {

namespace inventory {

// The digit is one more than the answer, but the two parts run in opposite directions: box 0 gives
// answer 0 and digit 1 on a statement, answer 4 and digit 5 on a trait. In the partner's row, box
// 7 on item 50 gives item 130, answer 2 and digit 3.
Rating rating(int item, int box)
{
    if (item <= kStatements)
        return {item, box, box + 1};
    if (box > 4)
        return {item + kPartner, 9 - box, 10 - box};
    return {item, 4 - box, 5 - box};
}

QString addToRecord(const QString& record, int item, int box)
{
    const QString digit = QString::number(rating(item, box).digit);
    if (item <= kStatements)
        return digit;
    // The side the digit is added on is all that tells the two ratings apart later. If item 50 is
    // rated in box 5 first, its record is "5"; box 4 then puts a 1 in front, giving "15".
    return box > 4 ? record + digit : digit + record;
}

bool complete(int item, const QString& record) { return item <= kStatements || record.size() >= 2; }

QString timedOutRecord(int item, const QString& record, bool memberGiven, bool partnerGiven)
{
    if (item <= kStatements)
        return QStringLiteral("10");
    const QString missed{QLatin1Char(kMissedMark)};
    // With one rating given the record is a single character, so left(1) and right(1) both return
    // it and the flags decide its place: "4" becomes "40" if the member gave it and "04" if the
    // partner's rating came first. With neither given the result is "00".
    return (memberGiven ? record.left(1) : missed) + (partnerGiven ? record.right(1) : missed);
}

QString partBoxTitle(int item) { return item == 1 ? QStringLiteral("测验 1/2") : item == kStatements + 1 ? QStringLiteral("测验 2/2") : QString(); }

// Must be non-empty for the same items as partBoxTitle, 1 and 43, because drawItem takes an empty
// text to mean that no box is due.
QString partBoxText(int item)
{
    const QString rn = QStringLiteral("\r\n");
    if (item == 1)
        return QStringLiteral("本测验由两个部分组成，现在是第一部分的测验内容") + rn + rn + QStringLiteral("本测验的第一部分由42组题目组成，")
            + rn + QStringLiteral("每组题目包含一句陈述，用于说明你们现在的婚恋关系状态，") + rn + QStringLiteral("请你选择符合程度！");
    if (item == kStatements + 1)
        return QStringLiteral("本测验由两个部分组成，现在是第二部分的测验内容") + rn + rn + QStringLiteral("本测验的这一部分由80组题目组成，")
            + rn + QStringLiteral("每组题目包含一句陈述，用于描述人的性格特征，") + rn
            + QStringLiteral("请你分别选择你和对方在这些特征上的符合程度！");
    return QString();
}

} // namespace inventory

namespace {

const char* const kCaptions[] = {"A.完全符合", "B.比较符合", "C.中间状态", "D.不太符合", "E.很不符合"};

} // namespace

FrmTest185::FrmTest185()
    : TestWindow(QStringLiteral("FrmTest185"))
{
}

void FrmTest185::loadWindow()
{
    using namespace inventory;
    TestRunState& s = runState();
    // The partner's ratings need their 80 places behind the shown items: a shorter list cannot
    // hold them, and the run fails at once instead of losing them.
    if (s.ItemCount < kItems || s.ItemTexts.size() <= kShown)
        common::raise(909, QStringLiteral("GetItemsOrder"));
    // The order has to keep items 1 to 42 in the first 42 positions: drawItem tells the parts
    // apart by position, while levelClicked and recordAnswer do so by item number.
    const QVector<int> order = drawPartOrder({kStatements, kShown - kStatements});
    for (int p = 1; p <= kShown; ++p)
        s.ItemOrder[p] = order.at(p);
    // Indexed by item number, not by position; items count from 1, so place 0 stays unused.
    m_records = QVector<QString>(s.ItemCount + 1);
    PicShow()->setBackColor(Qt::white);
    PicShow()->hide();
    QFont f = languageFont();
    f.setPointSizeF(12);
    m_title = new platform::PictureBox(PicShow(), QStringLiteral("picTitle"));
    m_title->setBackColor(PicShow()->backColor());
    m_title->hide();
    for (int i = 0; i < 10; ++i) {
        // The labels stay hidden. They hold the caption and font that paintBox draws from, and
        // their automatic size sets the size of each box in drawItem.
        auto* label = new platform::Label(PicShow(), QStringLiteral("lblSel(%1)").arg(i));
        label->setFont(f);
        label->setAutoSize(true);
        label->setCaption(QString::fromUtf8(kCaptions[i % 5]));
        label->hide();
        auto* box = new platform::PictureBox(PicShow(), QStringLiteral("PicSel(%1)").arg(i));
        box->setBackColor(PicShow()->backColor());
        box->hide();
        m_labels[i] = label;
        m_boxes[i] = box;
        connect(box, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hover(i); });
        connect(box, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) {
            paintBox(i, QColor(255, 200, 200));
        });
        connect(box, &platform::Surface::clicked, this, [this, i] { levelClicked(i); });
    }
    const char* const tips[] = {"1.你自己在这个方面的符合情况？", "2.对方在这个方面的符合情况？"};
    for (int t = 0; t < 2; ++t) {
        m_tips[t] = new platform::Label(PicShow(), QStringLiteral("lblTip(%1)").arg(t));
        QFont tf = languageFont();
        tf.setPointSizeF(10);
        m_tips[t]->setFont(tf);
        m_tips[t]->setAutoSize(true);
        m_tips[t]->setCaption(QString::fromUtf8(tips[t]));
        m_tips[t]->hide();
    }
    // Moving onto the bare background clears the highlight, since the boxes report only moves over
    // themselves.
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) { hover(-1); });
}

QPointF FrmTest185::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

void FrmTest185::paintBox(int i, const QColor& back)
{
    platform::PictureBox* box = m_boxes[i];
    platform::Label* label = m_labels[i];
    // The first two characters are the level's letter and dot, the rest its wording, so a caption
    // must keep the form "A.text".
    const QString caption = label->caption();
    box->setBackColor(back);
    box->Cls();
    QFont f = label->font();
    box->setDrawFont(f);
    // The wording is printed twice, first in grey and then in black, shifted by 5 units each way,
    // which leaves a grey shadow. The black pass has to come last to lie on top.
    box->setForeColor(QColor(180, 180, 180));
    box->setCurrentX(390);
    box->setCurrentY(100);
    box->Print(caption.mid(2));
    QFont letter(QStringLiteral("Arial"), 9);
    letter.setBold(true);
    box->setDrawFont(letter);
    box->setForeColor(QColor(150, 80, 80));
    box->setCurrentX(145);
    box->setCurrentY(125);
    box->Print(caption.left(2));
    box->setDrawFont(f);
    box->setForeColor(Qt::black);
    box->setCurrentX(395);
    box->setCurrentY(95);
    box->Print(caption.mid(2));
}

void FrmTest185::hover(int i)
{
    // Mouse moves arrive in quick succession; repainting only on a change of box avoids needless
    // drawing.
    if (i == m_hovered)
        return;
    if (m_hovered >= 0)
        paintBox(m_hovered, PicShow()->backColor());
    m_hovered = i;
    if (i >= 0)
        paintBox(i, QColor(255, 230, 230));
}

bool FrmTest185::drawItem(const QString& text)
{
    using namespace inventory;
    TestRunState& s = runState();
    const int position = s.CurrentItem;
    const QString boxText = partBoxText(position);
    if (!boxText.isEmpty()) {
        // The window can be destroyed while the message box is open, so the guard is checked
        // before any member is touched again.
        QPointer<FrmTest185> self(this);
        platform::msgBox(boxText, platform::mb::Exclamation, partBoxTitle(position));
        if (!self)
            return false;
    }
    m_hovered = -1;
    QFont f(s.ItemFont.isEmpty() ? languageFontName() : s.ItemFont, 19);
    f.setBold(true);
    m_title->setDrawFont(f);
    // Five columns of 1695 make 8475, so the row is centred in the pane. With a pane 11475 wide,
    // rowLeft is 1500 and the boxes start at 1500, 3195, 4890, 6585 and 8280.
    const double rowLeft = common::num::roundHalfEven((PicShow()->Width() - 8475) / 2);
    m_title->Move(rowLeft + 200, 0, m_title->TextWidth(text) + 300, m_title->TextHeight(text) + 200);
    m_title->Cls();
    m_title->setForeColor(Qt::black);
    m_title->setCurrentX(0);
    m_title->setCurrentY(100);
    m_title->Print(text);
    const int boxes = position > kStatements ? 10 : 5;
    for (int i = 0; i < 10; ++i) {
        platform::PictureBox* box = m_boxes[i];
        if (i >= boxes) {
            box->hide();
            continue;
        }
        const double top = m_title->Top() + 1500 + (i > 4 ? 1500 : 0);
        box->Move(rowLeft + (i % 5) * 1695, top, m_labels[i]->Width() + 300, m_labels[i]->Height() + 200);
        paintBox(i, PicShow()->backColor());
        box->show();
        // Reopens a row that levelClicked closed after the first rating of an earlier trait.
        box->setEnabled(true);
    }
    for (int t = 0; t < 2; ++t) {
        m_tips[t]->setVisible(boxes == 10);
        // Boxes 0 and 5 start the two rows, so each tip sits just above the row it explains. This
        // must follow the loop that places the boxes.
        m_tips[t]->Move(m_boxes[5 * t]->Left() + 150, m_boxes[5 * t]->Top() - 300);
    }
    m_title->show();
    PicShow()->show();
    return true;
}

// Takes a click only on a visible, enabled box, so a row closed after its rating cannot be rated
// again for the same trait.
void FrmTest185::levelClicked(int box)
{
    using namespace inventory;
    TestRunState& s = runState();
    if (!takesInputNow() || !m_boxes[box]->isVisible() || !m_boxes[box]->isEnabled())
        return;
    const int item = s.ItemOrder.value(s.CurrentItem);
    m_hovered = -1;
    // The record is only tried out with this click, not stored, because recordAnswer adds the
    // digit itself; storing it here as well would put it in twice.
    if (complete(item, addToRecord(m_records.value(item), item, box))) {
        SelDone(box);
        return;
    }
    // The first rating of a trait: stored, its row closed, and the countdown and stopwatch
    // start again for the other rating.
    TmrItem()->stop();
    const Rating r = rating(item, box);
    s.ItemAnswers[r.item] = r.answer;
    // The time is read before TimeStart below sets the stopwatch going again, so each rating of a
    // trait gets its own time.
    s.ItemTimes[r.item] = TimeSpan();
    m_records[item] = addToRecord(m_records.value(item), item, box);
    // Closes only the row just used: a click on box 7 disables 5 to 9 and leaves 0 to 4 open for
    // the other rating.
    for (int i = box > 4 ? 5 : 0; i < (box > 4 ? 10 : 5); ++i) {
        m_boxes[i]->setEnabled(false);
        paintBox(i, PicShow()->backColor());
    }
    s.TickCount = 0;
    PicTMReset();
    TmrItem()->start();
    TimeStart();
}

void FrmTest185::recordAnswer(int answerCode, qint32 ms)
{
    using namespace inventory;
    TestRunState& s = runState();
    const int item = s.ItemOrder.value(s.CurrentItem);
    // A trait writes to two places, so the further one is checked: item 122 needs index 202 to
    // exist.
    if (item < 1 || item + (item > kStatements ? kPartner : 0) >= s.ItemAnswers.size())
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    if (answerCode >= 0) {
        const Rating r = rating(item, answerCode);
        s.ItemAnswers[r.item] = r.answer;
        s.ItemTimes[r.item] = ms;
        m_records[item] = addToRecord(m_records.value(item), item, answerCode);
        return;
    }
    // A time-out: 9 for each rating still missing, with the missed mark in its place.
    const bool memberGiven = item > kStatements && s.ItemAnswers.at(item) != 99;
    // An answer still at 99 counts as not given. Both flags must be read before the 9s are written
    // below, or a missing rating would look given.
    const bool partnerGiven = item > kStatements && s.ItemAnswers.at(item + kPartner) != 99;
    if (!memberGiven) {
        s.ItemAnswers[item] = 9;
        s.ItemTimes[item] = ms;
    }
    if (item > kStatements && !partnerGiven) {
        s.ItemAnswers[item + kPartner] = 9;
        s.ItemTimes[item + kPartner] = ms;
    }
    // If only the partner's rating of item 50 was given, in box 7, item 130 keeps answer 2 and its
    // time, item 50 gets 9, and the record "3" becomes "03".
    m_records[item] = timedOutRecord(item, m_records.value(item), memberGiven, partnerGiven);
}

void FrmTest185::clearItem()
{
    m_title->Cls();
    m_title->hide();
    for (platform::PictureBox* b : m_boxes)
        b->hide();
    for (platform::Label* t : m_tips)
        t->hide();
}

QString FrmTest185::runLogCode() const
{
    const TestRunState& s = runState();
    QStringList fields;
    // Fields follow item number, not the order shown. Each joins the record, the time stored at
    // the item's own place and a fixed ending, such as "3@2150@1a" for a statement.
    for (int item = 1; item <= inventory::kShown; ++item)
        fields << m_records.value(item) + QLatin1Char('@') + QString::number(qint64(s.ItemTimes.value(item))) + QStringLiteral("@1a");
    return runLogCodeText(true, fields);
}

void FrmTest185::finishRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    PicShow()->hide();
    ItemNumShow(QString(QChar(0x3000)), PicItemNum(), LblItemNumber());
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    // If the log is not sent, the run stops here: the data is not saved and the state does not
    // become End.
    if (!sendRunLog())
        return;
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
