/*
 * Runs a photo ranking test: the member puts the photos of each set in order along a feeling such
 * as warm to cold. GetPic takes over once the picture pack has come and loads the key numbers;
 * IniPic then lays out a set, the click handlers move photos between thumbnails, the large view
 * and the rank slots, and CmdNextClick scores the set and starts the next one or ends the run.
 * CurrentItem advances by a whole set at a time. A hidden rank button is the sign that its slot is
 * taken, and the handlers rely on it.
 */
#include "tests/cognitive/FrmTest175.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPointer>

QEM_TEST_WINDOW(FrmTest175, qemtest::FrmTest175)

namespace qemtest {

namespace {

constexpr double kShowWidth = 11310;
constexpr double kShowHeight = 6495;
constexpr double kTwipsPerPixel = 15;
constexpr double kThumbWidth = 1350;
constexpr double kThumbHeight = 900;
constexpr double kThumbRows[] = {240, 1305, 2370, 3435, 4515};
constexpr double kSlotLefts[] = {3300, 4080, 4845, 5625, 6390, 7170, 7950, 8715, 9495, 10260};

// The wording of one set: left and right label the two ends of the rank row, with blanks wide
// spaces between them, while orPair and toPair are put into the instruction text.
struct SetWords {
    const char16_t* left;
    int blanks;
    const char16_t* right;
    const char16_t* orPair;
    const char16_t* toPair;
};
const SetWords kSets[6] = {
    {u"<<<<- 最令你感到温暖的", 18, u"最令你感到寒冷的 ->>>>", u"温暖或寒冷", u"温暖到寒冷"},
    {u"<<<<- 最令你感到愉快的", 18, u"最令你感到忧伤的 ->>>>", u"愉快或忧伤", u"愉快到忧伤"},
    {u"<<<<- 最令你感到激动的", 18, u"最令你感到平静的 ->>>>", u"激动或平静", u"激动到平静"},
    {u"<<<<- 最令你感到紧张的", 18, u"最令你感到放松的 ->>>>", u"紧张或放松", u"紧张到放松"},
    {u"<<<<- 你觉得最美丽的", 20, u"你觉得最丑陋的 ->>>>", u"美丽或丑陋", u"美丽到丑陋"},
    {u"<<<<- 你最喜欢的", 24, u"你最讨厌的 ->>>>", u"喜欢或不喜欢", u"喜欢到不喜欢"},
};

} // namespace

// Flags each rank whose photo lies within two places of the order given by the keys, where rank 1
// expects the largest key. With ten photos, rank 1 expects 9 smaller keys: a photo with 7 smaller
// ones gets 1, one with 6 gets 0. Equal keys do not count as smaller, so tied photos share one
// count.
QVector<int> rankingFlags(const QVector<qint64>& keys)
{
    const int n = int(keys.size());
    QVector<int> flags(n, 0);
    for (int r = 1; r <= n; ++r) {
        int smaller = 0;
        for (qint64 k : keys)
            smaller += k < keys[r - 1] ? 1 : 0;
        flags[r - 1] = qAbs(smaller - (n - r)) <= 2 ? 1 : 0;
    }
    return flags;
}

// The slot is padded to two digits, so that set 2 gives "20.03" for slot 3 and "20.10" for slot
// 10.
QString rankCode(int set, int slot) { return QStringLiteral("%1.%2").arg(set * 10).arg(slot, 2, 10, QLatin1Char('0')); }

FrmTest175::FrmTest175()
    : TestWindow(QStringLiteral("FrmTest175"))
{
}

// Asks for the panel's own hidden flag rather than its visibility on screen, so the answer does
// not depend on whether the surfaces around it are shown.
bool FrmTest175::finishShown() const { return m_picNext && !m_picNext->isHidden(); }

void FrmTest175::loadWindow()
{
    const double sw = platform::screenWidthTwips();
    Move(0, 0, sw + 300, platform::screenHeightTwips() + 300);
    PicShow()->setBackColor(Qt::white);
    PicShow()->Move((sw - kShowWidth) / 2, 2100, kShowWidth, kShowHeight);
    PicShow()->hide();
    m_picPBBG = new platform::PictureBox(this, QStringLiteral("PicPBBG"));
    m_picPBBG->setBackColor(Qt::black);
    m_picPBBG->Move(PicShow()->Left(), PicShow()->Top(), 11295, kShowHeight);
    m_picPBBG->hide();
    addPicturePackBar();
    PicPB()->setParent(m_picPBBG);
    PicPB()->setBackColor(Qt::white);
    PicPB()->Move(60, 6120, 11175, 315);
    PicSpeed()->setBackColor(QColor(128, 0, 0));
    PicSpeed()->setWidth(0);

    m_thumbs = QVector<platform::PictureBox*>(kPerSet + 1, nullptr);
    m_slots = QVector<platform::PictureBox*>(kPerSet + 1, nullptr);
    m_cmdSel = QVector<platform::CommandButton*>(kPerSet + 1, nullptr);
    // These lists are indexed from 1 and hold 0 for nothing: m_thumbItem leads from thumbnail to
    // item number, m_slotThumb from rank to thumbnail, m_cmdItem from rank to item number.
    m_thumbItem = QVector<int>(kPerSet + 1, 0);
    m_slotThumb = QVector<int>(kPerSet + 1, 0);
    m_cmdItem = QVector<int>(kPerSet + 1, 0);
    for (int i = 1; i <= kPerSet; ++i) {
        auto* thumb = new platform::PictureBox(PicShow(), QStringLiteral("PicSel(%1)").arg(i));
        thumb->setBackColor(Qt::white);
        // Two columns filled row by row: thumbnail 7 is odd, so it goes to the left column at 180,
        // in row (7 - 1) / 2 = 3, which is at 3435.
        thumb->Move(i % 2 == 1 ? 180 : 1680, kThumbRows[(i - 1) / 2], kThumbWidth, kThumbHeight);
        connect(thumb, &platform::Surface::clicked, this, [this, i] { PicSelClick(i); });
        m_thumbs[i] = thumb;
    }
    m_picTarget = new platform::PictureBox(PicShow(), QStringLiteral("PicTarget"));
    m_picTarget->setBackColor(Qt::white);
    m_picTarget->Move(3300, 240, 7740, 5175);
    m_picNext = new platform::PictureBox(m_picTarget, QStringLiteral("PicNext"));
    m_picNext->setBackColor(Qt::white);
    m_picNext->Move(3000, 2160, 1875, 555);
    m_picNext->hide();
    m_cmdNextSet = new platform::CommandButton(m_picNext, QStringLiteral("CmdNext"));
    m_cmdNextSet->setCaption(GBShow(QStringLiteral("完成等级排列 >>>")));
    m_cmdNextSet->Move(0, 0, 1875, 555);
    connect(m_cmdNextSet, &QPushButton::clicked, this, [this] { CmdNextClick(); });
    QFont numberFont(QStringLiteral("Arial Black"), 15.75);
    numberFont.setBold(true);
    for (int r = 1; r <= kPerSet; ++r) {
        auto* box = new platform::PictureBox(PicShow(), QStringLiteral("PicImg(%1)").arg(r));
        box->setBackColor(Qt::white);
        box->Move(kSlotLefts[r - 1], 5520, 780, 519);
        connect(box, &platform::Surface::doubleClicked, this, [this, r] { PicImgDblClick(r); });
        m_slots[r] = box;
        // The button covers its slot completely. Hiding it uncovers the photo and lets double
        // clicks reach the slot. The control names count from 0, the handlers and lists from 1.
        auto* button = new platform::CommandButton(box, QStringLiteral("CmdSel(%1)").arg(r - 1));
        button->Move(0, 0, 780, 519);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, r] { CmdSelClick(r); });
        m_cmdSel[r] = button;
        auto* number = new platform::Label(button, QStringLiteral("lblNum(%1)").arg(r - 1));
        number->setFont(numberFont);
        number->setTransparent(true);
        number->setAlignment(Qt::AlignCenter);
        number->setCaption(QString::number(r));
        number->Move(0, 0, 725, 465);
        // The number label lies over nearly the whole button; without this attribute it would
        // catch the clicks meant for the button.
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* ask1 = new platform::Label(PicShow(), QStringLiteral("lblask(1)"));
    ask1->setAutoSize(true);
    ask1->setCaption(GBShow(QStringLiteral("备选等级 ->")));
    ask1->Move(2235, 5700);
    m_lblAsk0 = new platform::Label(PicShow(), QStringLiteral("lblask(0)"));
    m_lblAsk0->setAutoSize(true);
    m_lblAsk0->setCaption(QString());
    m_lblAsk0->Move(3585, 6180);
    // One entry more than there are items, so item numbers from 1 serve as indexes directly; qMax
    // keeps a negative count from giving a bad size.
    m_keyValue = QVector<qint64>(qMax(0, runState().ItemCount) + 1, 0);
    m_rankCode = QStringList();
    for (int i = 0; i <= qMax(0, runState().ItemCount); ++i)
        m_rankCode << QString();
}

bool FrmTest175::prepareRun()
{
    // The run is six sets of ten photos: any other count can never run.
    if (checkItemCount(kPhotos, kPhotos))
        return true;
    hide();
    return false;
}

bool FrmTest175::startsWithPicturePack()
{
    // The black panel has the photo area's place and must be raised to cover it during loading;
    // GetPic hides it when the pack is in.
    m_picPBBG->show();
    m_picPBBG->raise();
    fetchPicturePackInto(m_picPBBG);
    return true;
}

void FrmTest175::GetPic(QString& fileName)
{
    TestRunState& s = runState();
    TestWindow::GetPic(fileName);
    if (s.StateText == state::Abort)
        return;
    // Without usable keys no set could be scored, so the timer and the budget are stopped before
    // the window closes down into the error state.
    if (!IniKey()) {
        TmrItemShow()->stop();
        stopBudget();
        hide();
        s.StateText = state::Error;
        return;
    }
    // PackReady: the sets begin from item number 0.
    PicShow()->show();
    PicShow()->raise();
    s.CurrentItem = 0;
    m_picPBBG->hide();
}

// Loads the key number of each photo. The errors raised here are caught at the end, reported and
// turned into false, which GetPic treats as the end of the run.
bool FrmTest175::IniKey()
{
    TestRunState& s = runState();
    try {
        if (s.ItemCount < kPhotos)
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        for (int i = 1; i <= kPhotos; ++i) {
            const int a = s.ItemOrder.value(i);
            // The added "#" yields one more, empty part: six numbers split into seven parts and
            // pass the check below, five numbers give six parts and fail.
            const QStringList numbers = (s.ItemTexts.value(a) + QLatin1Char('#')).split(QLatin1Char('#'));
            if (numbers.size() < 7)
                common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            qint64 first = 0;
            // The six numbers must all parse, though the first alone is kept as the key.
            for (int k = 0; k < 6; ++k) {
                bool ok = false;
                const qint64 v = numbers.at(k).trimmed().toLongLong(&ok);
                if (!ok)
                    common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
                if (k == 0)
                    first = v;
            }
            // Stored under the item number, not the position in the run, because CmdNextClick
            // looks keys up by item.
            m_keyValue[a] = first;
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_IniKey"), e.number, e.description, QString());
        return false;
    }
}

QPointF FrmTest175::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

// Expects the position before IniPic moves it on: with 60 photos, 0 gives "- 1/6 -" and 10 gives
// "- 2/6 -".
QString FrmTest175::itemNumberText(int position) const
{
    return QStringLiteral("- %1/%2 -").arg(1 + position / kPerSet).arg(runState().ItemCount / kPerSet);
}

bool FrmTest175::drawItem(const QString& text)
{
    Q_UNUSED(text)
    PicTM()->hide(); // no countdown: a set runs on the budget alone
    IniPic();
    return false;
}

// A number outside the pack or an empty image leaves the box blank, since the old picture is
// removed before the check.
void FrmTest175::paintPhoto(int item, platform::PictureBox* box)
{
    const QImage picture = item >= 1 && item < Img().size() ? Img().at(item) : QImage();
    box->setPicture(QImage());
    box->Cls();
    if (picture.isNull())
        return;
    const double w = box->Width();
    const double h = box->Height();
    // The pack stores the photo turned over: painted back from the right, it stands right.
    box->StretchPicture(picture, w - 10, 0, -w, h, 0, 0, picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel);
}

// Taken slots are enabled too, but their buttons are hidden and CmdSelClick refuses hidden ones.
void FrmTest175::setRankButtons(bool enabled)
{
    for (int r = 1; r <= kPerSet; ++r)
        m_cmdSel[r]->setEnabled(enabled);
}

// Lays out the next set, shows its instructions and starts the clock. On entry CurrentItem is the
// number of photos already dealt out, so the set takes the ten positions after it.
void FrmTest175::IniPic()
{
    TestRunState& s = runState();
    try {
        for (int i = 1; i <= kPerSet; ++i) {
            const int item = s.ItemOrder.value(s.CurrentItem + i);
            m_thumbItem[i] = item;
            m_thumbs[i]->setBackColor(Qt::white);
            paintPhoto(item, m_thumbs[i]);
            m_thumbs[i]->setEnabled(true);
            m_slots[i]->setPicture(QImage());
            m_slots[i]->Cls();
            m_slots[i]->setEnabled(true);
            m_slotThumb[i] = 0;
            m_cmdItem[i] = 0;
            m_cmdSel[i]->show();
            m_cmdSel[i]->setEnabled(false);
        }
        m_selPhoto = 0;
        m_targetThumb = 0;
        m_picTarget->Cls();
        m_picNext->hide();
        // Must come after the loop, which counts from the old value. From here on CurrentItem is
        // the set's last position, so the first set has 10 and 10 / 10 = 1. The bound below keeps
        // the index inside kSets.
        s.CurrentItem += kPerSet;
        const int set = qBound(1, s.CurrentItem / kPerSet, 6);
        const SetWords& words = kSets[set - 1];
        m_lblAsk0->setCaption(GBShow(QString::fromUtf16(words.left) + QString(words.blanks, QChar(0x3000))
                                     + QString::fromUtf16(words.right)));
        // The window may be destroyed while the message box is open. The pointer then turns null
        // and no member is touched afterwards.
        QPointer<FrmTest175> self(this);
        platform::msgBox(GBShow(QStringLiteral("下面将为你呈现第") + QStringLiteral("一二三四五六").at(set - 1)
                                + QStringLiteral("套题目，包含十幅自然风景相片。\r\n请你体验一下这些图片是否给你带来")
                                + QString::fromUtf16(words.orPair) + QStringLiteral("的感觉。\r\n\r\n请尽快将这些图片按照让你感到")
                                + QString::fromUtf16(words.toPair) + QStringLiteral("的程度顺序排列！")),
                         platform::mb::Information, GBShow(QStringLiteral("指导语")));
        if (!self)
            return;
        ShowPicTips();
        // The clock starts after the box is closed, so reading the instructions does not count
        // towards the set's time.
        TimeStart();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_IniPic"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

void FrmTest175::ShowPicTips()
{
    try {
        const QString blank(2, QChar(0x3000));
        const QStringList lines{blank + QStringLiteral("请用鼠标单击选择左侧相应的图片，"),
                                blank + QStringLiteral("然后点选下面的等级按钮，完成排序！"), QString(),
                                blank + QStringLiteral("双击下面已选定的图片，可以修改选择！")};
        QFont f(runState().ItemFont.isEmpty() ? languageFontName() : runState().ItemFont, 18);
        m_picTarget->setDrawFont(f);
        m_picTarget->setForeColor(Qt::black);
        // Room for four lines, the empty third one included, to centre the block vertically.
        const double height = m_picTarget->TextHeight(QStringLiteral("X")) * lines.size();
        m_picTarget->setCurrentX(0);
        m_picTarget->setCurrentY((m_picTarget->Height() - height) / 2);
        for (const QString& line : lines) {
            m_picTarget->setCurrentX(0);
            m_picTarget->Print(GBShow(line));
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_ShowPicTips"), e.number, e.description, QString());
    }
}

// Makes a photo the pending choice and opens the rank buttons. Its thumbnail stays enabled until a
// rank is given, so clicking another photo simply replaces the choice.
void FrmTest175::PicSelClick(int i)
{
    if (i < 1 || i > kPerSet || !m_thumbs[i]->isEnabled() || m_thumbItem[i] == 0)
        return;
    if (m_selPhoto == m_thumbItem[i])
        return;
    m_selPhoto = m_thumbItem[i];
    paintPhoto(m_selPhoto, m_picTarget);
    m_targetThumb = i;
    setRankButtons(true);
}

// Puts the pending photo into slot r and blanks its thumbnail, so a photo can hold one rank at a
// time. Nothing happens without a pending photo or on a taken slot.
void FrmTest175::CmdSelClick(int r)
{
    if (r < 1 || r > kPerSet || m_selPhoto == 0 || m_cmdSel[r]->isHidden())
        return;
    paintPhoto(m_selPhoto, m_slots[r]);
    platform::PictureBox* thumb = m_thumbs[m_targetThumb];
    thumb->setPicture(QImage());
    thumb->setBackColor(Qt::white);
    thumb->setEnabled(false);
    m_picTarget->setPicture(QImage());
    m_picTarget->Cls();
    // Kept so that a double click on the slot can find the thumbnail to give the photo back to.
    m_slotThumb[r] = m_targetThumb;
    m_cmdSel[r]->hide();
    m_cmdItem[r] = m_selPhoto;
    // With no photo pending, the rank buttons are closed until the next one is chosen.
    m_selPhoto = 0;
    setRankButtons(false);
    bool allRanked = true;
    for (int k = 1; k <= kPerSet; ++k)
        allRanked = allRanked && m_cmdSel[k]->isHidden();
    if (allRanked)
        m_picNext->show();
    else
        ShowPicTips();
}

// Undoes CmdSelClick: the photo returns to its thumbnail, the slot becomes free and the photo is
// pending again, ready for another rank. The slot must be taken and still enabled; CmdNextClick
// disables the slots once the set is finished. A photo that was pending before is replaced and
// keeps its thumbnail.
void FrmTest175::PicImgDblClick(int r)
{
    if (r < 1 || r > kPerSet || !m_cmdSel[r]->isHidden() || !m_slots[r]->isEnabled())
        return;
    // With a slot free again the set is incomplete, so the finish button has to go.
    m_picNext->hide();
    const int a = m_slotThumb[r];
    m_selPhoto = m_thumbItem[a];
    m_thumbs[a]->setEnabled(true);
    paintPhoto(m_selPhoto, m_thumbs[a]);
    paintPhoto(m_selPhoto, m_picTarget);
    m_targetThumb = a;
    m_slots[r]->setPicture(QImage());
    m_slots[r]->Cls();
    m_slotThumb[r] = 0;
    m_cmdItem[r] = 0;
    m_cmdSel[r]->show();
    setRankButtons(true);
}

// Scores a finished set. The time is taken first, so the work below is not counted, and hiding the
// panel makes a second call stop at the check above it.
void FrmTest175::CmdNextClick()
{
    TestRunState& s = runState();
    if (!finishShown())
        return;
    try {
        const qint32 ms = TimeSpan();
        m_picNext->hide();
        m_lblAsk0->setCaption(QString());
        for (int r = 1; r <= kPerSet; ++r)
            m_slots[r]->setEnabled(false);
        // CurrentItem already stands at the end of this set: 30 / 10 gives set 3.
        const int set = s.CurrentItem / kPerSet;
        QVector<qint64> keys;
        for (int r = 1; r <= kPerSet; ++r) {
            // Goes from rank to thumbnail to item number, so keys ends up in the member's order,
            // as rankingFlags expects.
            const int item = m_thumbItem[m_slotThumb[r]];
            keys << m_keyValue.value(item);
            m_rankCode[item] = rankCode(set, r);
        }
        const QVector<int> flags = rankingFlags(keys);
        // Each photo records its flag (the rank reaches the service in its rank code) and a
        // tenth of the set's time in whole milliseconds.
        const double share = common::num::roundHalfEven(ms / double(kPerSet));
        // Each photo gets the same share of the time: a set of 45678 ms gives 4567.8, recorded as
        // 4568.
        for (int r = 1; r <= kPerSet; ++r) {
            const int item = m_thumbItem[m_slotThumb[r]];
            s.ItemAnswers[item] = flags[r - 1];
            s.ItemTimes[item] = share;
        }
        // The timer brings up the next set after the gap; after the last set the run ends at once.
        if (s.CurrentItem < s.ItemCount)
            TmrItemShow()->start(firstGapMs());
        else
            endRun();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_CmdNext_Click"), e.number, e.description, QString::number(s.CurrentItem));
    }
}

void FrmTest175::endRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    ItemNumShow(QString(QChar(0x3000)), PicItemNum(), LblItemNumber());
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    PicShow()->hide();
    // If the log is not sent, the answers are not saved here and the state is not set to End.
    if (!sendRunLog())
        return;
    SaveMyData();
    s.StateText = state::End;
}

// Writes one field per item number up to the end of the current set: rank code "20.03" with 4568
// ms becomes "20.03@4568@1a". A photo not yet ranked has an empty code.
QString FrmTest175::runLogCode() const
{
    const TestRunState& s = runState();
    QStringList fields;
    for (int item = 1; item <= s.CurrentItem && item <= s.ItemCount; ++item)
        fields << QStringLiteral("%1@%2@1a").arg(m_rankCode.value(item)).arg(qint64(s.ItemTimes.value(item)));
    return runLogCodeText(true, fields);
}

void FrmTest175::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    // Read before the base handler runs, so the test below uses the position at the moment of
    // closing, whatever the handler does to the run state.
    const int current = runState().CurrentItem;
    TestWindow::onQueryUnload(cancel, mode);
    if (cancel)
        return;
    // Closed during sets 2 to 5: the ranks so far go to the log page.
    if (current > kPerSet && current < runState().ItemCount)
        SaveLog(runLogCode());
}

} // namespace qemtest
