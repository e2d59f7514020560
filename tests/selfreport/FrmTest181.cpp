/*
 * Runs a test in which statements come in groups of three, and the most and then the least
 * important one are clicked. loadWindow cuts the keys off the item texts and draws the item order;
 * drawItem then shows the three items from the current position on and moves that position to the
 * group's last item. Two clicks complete a group: statementClicked works out the third rank and
 * calls SelDone, and recordAnswer writes record, score and time for all three items. Positions
 * count through the drawn order, while records, answers, times and keys are indexed by item
 * number, both starting at 1.
 */
#include "tests/selfreport/FrmTest181.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/ItemGroups.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest181, qemtest::FrmTest181)

namespace qemtest {

namespace mostleast {

QVector<int> takeKeys(QVector<QString>& texts, int count)
{
    // Entry 0 of the texts is not used, so the vector must hold at least count + 1 entries.
    if (count != kItems || texts.size() <= count)
        common::raise(909, QStringLiteral("GetItemsOrder"));
    QVector<int> keys(count + 1, 0);
    // Splits "3#text" into key 3 and "text", changing the caller's vector. It should run once per
    // loaded set, since a text already cut normally has no "#" left and raises 909.
    for (int i = 1; i <= count; ++i) {
        const qsizetype hash = texts.at(i).indexOf(QLatin1Char('#'));
        // Stays false when there is no "#", so a text without a mark and a key that is not a
        // number end in the same error.
        bool ok = false;
        const int key = hash < 0 ? 0 : texts.at(i).left(hash).trimmed().toInt(&ok);
        if (!ok)
            common::raise(909, QStringLiteral("GetItemsOrder"));
        keys[i] = key;
        texts[i] = texts.at(i).mid(hash + 1);
    }
    return keys;
}

QVector<int> keyRanks(const QVector<int>& keys)
{
    QVector<int> ranks;
    // The rank is the number of keys less than or equal to this one: {7, 3, 5} gives {3, 1, 2}.
    // Equal keys share the higher rank, so {2, 2, 5} gives {2, 2, 3}.
    for (int k : keys)
        ranks << int(std::count_if(keys.begin(), keys.end(), [k](int other) { return other <= k; }));
    return ranks;
}

QVector<int> memberRanks(int first, int second)
{
    // Takes the members picked as most and least important, counted from 1; the one left over
    // keeps rank 2. Picks 3 and 1 give {3, 2, 1}.
    QVector<int> ranks(3, 2);
    ranks[first - 1] = 1;
    ranks[second - 1] = 3;
    return ranks;
}

// Expects a group's first position and tests its last: 19 ends at 21 and is in part 1, 58 ends at
// 60 and is in part 2, 61 ends at 63 and is in part 3.
int partOf(int position) { return position + 2 <= 21 ? 1 : position + 2 > 60 ? 3 : 2; }

PartBox partBox(int position)
{
    const QString rn = QStringLiteral("\r\n");
    // Only the first position of each part has a box. For all others the text is empty, which
    // drawItem takes as no message.
    switch (position) {
    case 1:
        return {QStringLiteral("测验 1/3"), QStringLiteral("本测验由三个部分组成，现在是第一部分的测验内容") + rn + rn
                    + QStringLiteral("本测验的第一部分由七组题目组成，") + rn
                    + QStringLiteral("每组题目包含三句陈述，分别说明了在婚恋关系中的不同的行为表现，") + rn
                    + QStringLiteral("请你分别选出最重要的行为和最不重要的行为！")};
    case 22:
        return {QStringLiteral("测验 2/3"), QStringLiteral("本测验由三个部分组成，现在是第二部分的测验内容") + rn + rn
                    + QStringLiteral("本测验的第二部分由十三组题目组成，") + rn
                    + QStringLiteral("每组题目包含三句陈述，分别说明陈述了在婚恋关系中男性的性格特点，") + rn
                    + QStringLiteral("请你分别选出对男性而言，最重要的性格特点和最不重要的性格特点！")};
    case 61:
        return {QStringLiteral("测验 3/3"), QStringLiteral("本测验由三个部分组成，现在是最后一部分的测验内容") + rn + rn
                    + QStringLiteral("本测验的最后这部分仍旧由十三组题目组成，") + rn
                    + QStringLiteral("每组题目包含三句陈述，分别说明陈述了在婚恋关系中女性的性格特点，") + rn
                    + QStringLiteral("请你分别选出对女性而言，最重要的性格特点和最不重要的性格特点！")};
    default:
        return {};
    }
}

QString instruction(int part)
{
    static const char* const leads[] = {"下面列出的三种行为都有助于维持良好的婚姻或者恋爱关系。",
                                        "下面列出的三种男性的性格特征都有助于维持良好的婚姻或者恋爱关系。",
                                        "下面列出的三种女性的性格特征都有助于维持良好的婚姻或者恋爱关系。"};
    const QString rn2 = QStringLiteral("\r\n\r\n");
    // A part outside 1 to 3 is clamped to the nearest one. The line breaks matter, as drawItem and
    // printLines split the text at them.
    return QString::fromUtf8(leads[qBound(1, part, 3) - 1]) + rn2 + QStringLiteral("请你先点击选择一个你认为相对最重要的陈述，")
        + rn2 + QStringLiteral("然后再选择一个相对最不重要的，剩余一个选项不需做任何标记。") + rn2
        + QStringLiteral("答案没有对错之分，请根据个人的真实想法进行回答。");
}

} // namespace mostleast

namespace {

const QColor kHover(230, 230, 255);

void printLines(platform::PictureBox* box, const QString& text, double x, double y)
{
    box->setCurrentY(y);
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // Only x is reset for each line; the move down to the next line is left to Print.
        box->setCurrentX(x);
        box->Print(line);
    }
}

} // namespace

FrmTest181::FrmTest181()
    : TestWindow(QStringLiteral("FrmTest181"))
{
}

void FrmTest181::loadWindow()
{
    TestRunState& s = runState();
    PicShow()->setBackColor(backColor());
    PicShow()->hide();
    // Must come before the first item is drawn, because drawItem prints the texts with their keys
    // already removed.
    m_keys = mostleast::takeKeys(s.ItemTexts, s.ItemCount);
    // The part sizes must agree with the positions in partBox and partOf: 1 + 21 = 22 and 22 + 39
    // = 61 are the starts of parts two and three.
    s.ItemOrder = drawPartOrder({21, 39, 39});
    // One entry more than there are items, so that a record can be stored under its item number.
    m_records = QVector<QString>(s.ItemCount + 1);
    QFont f = languageFont();
    f.setPointSizeF(12);
    m_title = new platform::PictureBox(PicShow(), QStringLiteral("picTitle"));
    m_title->setBackColor(PicShow()->backColor());
    m_title->setDrawFont(f);
    m_title->hide();
    for (int i = 0; i < 3; ++i) {
        auto* box = new platform::PictureBox(PicShow(), QStringLiteral("PicSel(%1)").arg(i));
        box->setBackColor(PicShow()->backColor());
        box->setDrawFont(f);
        box->hide();
        m_boxes[i] = box;
        connect(box, &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { hover(i); });
        // Pressing returns the statement to the plain background and releasing brings the hover
        // colour back, which gives the click a visible response.
        connect(box, &platform::Surface::mouseDown, this, [this, i](int, int, double, double) {
            drawStatement(i, m_title->backColor());
        });
        connect(box, &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { drawStatement(i, kHover); });
        connect(box, &platform::Surface::clicked, this, [this, i] { statementClicked(i); });
    }
    m_tip = new platform::PictureBox(PicShow(), QStringLiteral("PicTip"));
    m_tip->setBackColor(QColor(255, 255, 225));
    m_tip->setDrawFont(f);
    m_tip->hide();
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) { hover(-1); });
}

QString FrmTest181::stepText(int position) const { return mostleast::instruction(mostleast::partOf(position)); }

QString FrmTest181::itemNumberText(int position) const
{
    // Correct for a group's first position, where the division leaves a third that rounds down: 1
    // gives 1, 4 gives 2, 97 gives 33. A group's last position would give one too many.
    const int group = int(common::num::roundHalfEven(position / 3.0)) + 1;
    return QStringLiteral("- %1 / %2 -").arg(group).arg(runState().ItemCount / 3);
}

QPointF FrmTest181::itemNumberPlace() const { return QPointF(PicShow()->Left() + 1200, PicShow()->Top() - 900); }

void FrmTest181::drawStatement(int i, const QColor& back)
{
    platform::PictureBox* box = m_boxes[i];
    box->setBackColor(back);
    box->Cls();
    box->setForeColor(Qt::black);
    box->setCurrentX(150);
    box->setCurrentY(100);
    box->Print(m_captions[i]);
}

void FrmTest181::hover(int i)
{
    if (i == m_hovered)
        return;
    // Restores the statement the mouse has left before the new one is lit.
    if (m_hovered >= 0)
        drawStatement(m_hovered, PicShow()->backColor());
    m_hovered = i;
    if (i < 0) {
        m_tip->hide();
        return;
    }
    drawStatement(i, kHover);
    // The hint stands left of the statement, centred on its height.
    const QString hint = m_clickCount == 0 ? QStringLiteral("最重要的？") : QStringLiteral("最不重要的？");
    const double width = m_tip->TextWidth(hint) + 240;
    const double height = m_tip->TextHeight(hint) + 120;
    platform::PictureBox* box = m_boxes[i];
    m_tip->Move(box->Left() - width, box->Top() + (box->Height() - height) / 2, width, height);
    m_tip->Cls();
    m_tip->setCurrentX(120);
    m_tip->setCurrentY(60);
    m_tip->Print(hint);
    m_tip->show();
}

bool FrmTest181::drawItem(const QString& text)
{
    TestRunState& s = runState();
    const int p = s.CurrentItem;
    const mostleast::PartBox box = mostleast::partBox(p);
    if (!box.text.isEmpty()) {
        // The message box runs its own event loop, in which the window may be destroyed. The
        // guarded pointer turns null then, and the method leaves without touching a member.
        QPointer<FrmTest181> self(this);
        platform::msgBox(box.text, platform::mb::Exclamation, box.title);
        if (!self)
            return false;
    }
    // All three positions of the group are checked before the layout starts.
    if (p + 2 >= s.ItemOrder.size() || p + 2 >= s.ItemTexts.size())
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // The instruction on top, the three statements under it in random slots lettered A to C.
    m_title->Cls();
    // As wide as the instruction's widest line and 300 more, as the label that measures it.
    double titleWidth = 0;
    // Starts with 100 above and 100 below the text. Empty lines are measured as a space so that
    // they count with a full line height.
    double titleHeight = 200;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        titleWidth = qMax(titleWidth, m_title->TextWidth(line) + 300);
        titleHeight += m_title->TextHeight(line.isEmpty() ? QStringLiteral(" ") : line);
    }
    m_title->Move(0, 0, titleWidth, titleHeight);
    m_title->setForeColor(Qt::black);
    printLines(m_title, text, 0, 100);
    QString placed = QStringLiteral(" 9 ");
    static const QString letters = QStringLiteral("A.B.C.");
    double top = titleHeight + 800;
    double widest = titleWidth;
    // Deals the statements to the slots. The 9 already in the list forces at least one draw per
    // slot, and numbers already placed are drawn again. Draws of 2, 0, 1 put the group's third
    // statement on top as A, the first as B and the second as C.
    for (int slot = 0; slot < 3; ++slot) {
        int b = 9;
        while (placed.contains(QLatin1Char(' ') + QString::number(b) + QLatin1Char(' ')))
            b = GetRndNum(2);
        placed += QLatin1Char(' ') + QString::number(b) + QLatin1Char(' ');
        m_slotStatement[slot] = b;
        // Box b keeps the group's member b whatever slot and letter it gets, so a click identifies
        // the item without looking at the slot.
        m_captions[b] = letters.mid(2 * slot, 2) + QLatin1Char(' ') + s.ItemTexts.at(s.ItemOrder.at(p + b));
        platform::PictureBox* statement = m_boxes[b];
        const double height = statement->TextHeight(m_captions[b]) + 200;
        const double width = statement->TextWidth(m_captions[b]) + 300;
        statement->Move(0, top, width, height);
        widest = qMax(widest, width);
        top += height + 450;
    }
    // Known only after all statements are measured, as the widest text decides the common left
    // edge.
    const double left = common::num::roundHalfEven((PicShow()->Width() - widest) / 2);
    m_title->setLeft(left + 110);
    m_title->show();
    for (int i = 0; i < 3; ++i) {
        m_boxes[i]->setLeft(left);
        drawStatement(i, PicShow()->backColor());
        m_boxes[i]->show();
    }
    m_hovered = -1;
    m_clickCount = 0;
    m_tip->hide();
    PicShow()->show();
    // recordAnswer counts back from this position to find the group's three items.
    s.CurrentItem = p + 2; // the group's last position
    return true;
}

void FrmTest181::statementClicked(int statement)
{
    // A picked statement is hidden, so it cannot be picked twice and the two choices always
    // differ.
    if (!takesInputNow() || !m_boxes[statement]->isVisible())
        return;
    m_clickCount += 1;
    m_clicks[m_clickCount] = statement + 1;
    m_boxes[statement]->hide();
    m_tip->hide();
    // Set directly rather than through hover, which would redraw the statement just hidden.
    m_hovered = -1;
    if (m_clickCount < 2)
        return;
    // Reorders the clicks to most, middle, least. The members add up to 1 + 2 + 3 = 6, so picks 3
    // and then 1 leave 6 - 3 - 1 = 2 for the middle.
    m_clicks[3] = m_clicks[2];
    m_clicks[2] = 6 - m_clicks[1] - m_clicks[3];
    // The code carries no information here: recordAnswer ignores it and reads m_clicks.
    SelDone(0);
}

void FrmTest181::recordAnswer(int answerCode, qint32 ms)
{
    Q_UNUSED(answerCode)
    TestRunState& s = runState();
    const int last = s.CurrentItem;
    const int group = last / 3;
    QVector<int> items, keys;
    // With the last position at 24 the loop reads positions 22, 23 and 24, and the group is 24 / 3
    // = 8. All three item numbers are checked before anything is written.
    for (int k = 1; k <= 3; ++k) {
        const int item = s.ItemOrder.value(last - 3 + k);
        if (item < 1 || item >= s.ItemAnswers.size() || item >= s.ItemTimes.size())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        items << item;
        keys << m_keys.value(item);
    }
    const QVector<int> keyRank = mostleast::keyRanks(keys);
    const QVector<int> ranks = mostleast::memberRanks(m_clicks[1], m_clicks[3]);
    // An item scores 1 when its chosen rank equals its key's rank in the group. Keys {7, 3, 5}
    // rank {3, 1, 2}; picking member 2 as most and 3 as least gives {2, 1, 3}, so only the second
    // item scores. In group 8 its record is "8.1".
    for (int k = 0; k < 3; ++k) {
        m_records[items[k]] = QStringLiteral("%1.%2").arg(group).arg(ranks[k]);
        s.ItemAnswers[items[k]] = ranks[k] == keyRank[k] ? 1 : 0;
        s.ItemTimes[items[k]] = shareOfTime(ms, 3);
    }
}

void FrmTest181::clearItem()
{
    m_title->Cls();
    m_title->hide();
    m_tip->hide();
    for (platform::PictureBox* b : m_boxes) {
        b->Cls();
        b->hide();
    }
}

QString FrmTest181::runLogCode() const
{
    const TestRunState& s = runState();
    QStringList fields;
    // Fields follow the item number, not the order shown, and stop before the current position.
    // Each joins record and time, such as "8.1@1500@1a"; an item without a record starts with the
    // "@".
    for (int item = 1; item <= s.CurrentItem - 1 && item <= s.ItemCount; ++item)
        fields << m_records.value(item) + QLatin1Char('@') + QString::number(qint64(s.ItemTimes.value(item)))
                + QStringLiteral("@1a");
    return runLogCodeText(true, fields);
}

void FrmTest181::finishRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    ItemNumShow(QString(QChar(0x3000)), PicItemNum(), LblItemNumber());
    PicShow()->hide();
    // The log goes out first. If that fails, the method returns without saving and without setting
    // the state to End.
    if (!sendRunLog())
        return;
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
