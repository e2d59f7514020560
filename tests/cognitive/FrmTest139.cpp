/*
 * Shows one picture per item and takes the answer as a click on one of sixteen places around a
 * season dial. loadWindow builds the picture area, the dial and the options; drawItem paints a
 * picture and opens the dial, OPTClick passes on the position, and clearItem closes the dial
 * again. During the run the answers are raw positions from 1 to 16. finishRun sends them to the
 * log first and then overwrites them with scores of 0 or 1, so that order must stay.
 */
#include "tests/cognitive/FrmTest139.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/PicturePack.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPointer>
#include <QtMath>

QEM_TEST_WINDOW(FrmTest139, qemtest::FrmTest139)

namespace qemtest {

namespace {

constexpr double kShowWidth = 11910;
constexpr double kShowHeight = 6435;
// There are 1440 twips to an inch, so this holds at 96 pixels per inch.
constexpr double kTwipsPerPixel = 15;
constexpr double kOptSize = 200;
// The option places on the ring (left, top), counter-clockwise from the right.
constexpr double kOptPlaces[FrmTest139::kPositions][2] = {
    {11570, 3420}, {11450, 2805}, {11090, 2235}, {10560, 1890}, {9930, 1755}, {9270, 1890}, {8750, 2265}, {8420, 2835},
    {8300, 3420},  {8410, 4005},  {8820, 4575},  {9360, 4920},  {9950, 5025}, {10555, 4900}, {11100, 4530}, {11475, 3960},
};

} // namespace

// The marks around both sides make the match a whole number. With the list "4#5#6" answer 5 finds
// "#5#", while answer 1 does not match inside "13".
int seasonScore(int answer, const QString& keyList)
{
    return (QLatin1Char('#') + keyList + QLatin1Char('#')).contains(QLatin1Char('#') + QString::number(answer) + QLatin1Char('#'))
        ? 1
        : 0;
}

FrmTest139::FrmTest139()
    : TestWindow(QStringLiteral("FrmTest139"))
{
}

// Gives null outside the list, and so for every index until loadWindow has filled it.
platform::PictureBox* FrmTest139::OPT(int index) const { return index >= 0 && index < m_opt.size() ? m_opt[index] : nullptr; }

void FrmTest139::loadWindow()
{
    const double sw = platform::screenWidthTwips();
    Move(0, 0, sw + 300, platform::screenHeightTwips() + 300);
    PicShow()->setBackColor(Qt::white);
    PicShow()->Move((sw - kShowWidth) / 2, 2100, kShowWidth, kShowHeight);
    PicShow()->show();
    // No click reaches the dial before the first item is on the screen.
    PicShow()->setEnabled(false);
    // The grey frame reaches 120 twips beyond m_picTarget on all four sides. It is created first,
    // so the picture area lies on top of it.
    auto* frame = new platform::PictureBox(PicShow(), QStringLiteral("SHP(0)"));
    frame->setBackColor(QColor(0x80, 0x80, 0x80));
    frame->Move(240, 360, 7950, 5385);
    m_picTarget = new platform::PictureBox(PicShow(), QStringLiteral("PicTarget"));
    m_picTarget->setBackColor(Qt::black);
    m_picTarget->Move(360, 480, 7710, 5145);
    addPicturePackBar();
    // The new parent comes before the Move, as the coordinates that follow are meant within
    // m_picTarget.
    PicPB()->setParent(m_picTarget);
    PicPB()->Move(60, 4740, 7575, 315);
    PicSpeed()->setWidth(0);
    m_pic = new platform::PictureBox(PicShow(), QStringLiteral("Pic"));
    m_pic->setBackColor(Qt::white);
    m_pic->Move(8520, 1980, 3000, 3000);
    drawDial();
    auto* tip = new platform::Label(PicShow(), QStringLiteral("lbltip"));
    QFont f(QStringLiteral("宋体"), 9);
    f.setBold(true);
    tip->setFont(f);
    tip->setForeColor(QColor(0xC0, 0xC0, 0xC0));
    tip->setAutoSize(true);
    tip->setCaption(GBShow(QStringLiteral("- 请指出左边的图片表示的季节 -")));
    tip->Move(8580, 1080);
    // Options are appended in ring order, so an option's place in m_opt equals the index its click
    // handler passes to OPTClick. raise() keeps them above the dial, which they overlap.
    for (int i = 0; i < kPositions; ++i) {
        auto* opt = new platform::PictureBox(PicShow(), QStringLiteral("OPT(%1)").arg(i));
        opt->setBackColor(Qt::white);
        opt->Move(kOptPlaces[i][0], kOptPlaces[i][1], kOptSize, kOptSize);
        opt->setCursor(Qt::PointingHandCursor);
        opt->raise();
        connect(opt, &platform::Surface::clicked, this, [this, i] { OPTClick(i); });
        m_opt.append(opt);
    }
}

void FrmTest139::drawDial()
{
    // A blue ring of sixteen segments, the seasons at the right, top, left and bottom; the
    // options stand on the ring at (10035, 3490) in PicShow, (1515, 1510) here.
    const QPointF centre(1515, 1510);
    m_pic->Cls();
    m_pic->setDrawWidth(3);
    m_pic->Circle(centre.x(), centre.y(), 1640, QColor(40, 80, 200));
    m_pic->Circle(centre.x(), centre.y(), 1300, QColor(40, 80, 200));
    for (int i = 0; i < kPositions; ++i) {
        // The extra 11.25 degrees puts each mark halfway between two options: the first lies
        // between option 0 at 0 degrees and option 1 at 22.5. The sine is subtracted because y
        // grows downwards, which makes the angles run counter-clockwise.
        const double angle = qDegreesToRadians(i * 22.5 + 11.25);
        m_pic->Line(centre.x() + 1300 * std::cos(angle), centre.y() - 1300 * std::sin(angle), centre.x() + 1480 * std::cos(angle),
                    centre.y() - 1480 * std::sin(angle), QColor(40, 80, 200));
    }
    QFont f(QStringLiteral("宋体"), 14);
    f.setBold(true);
    m_pic->setDrawFont(f);
    m_pic->setForeColor(QColor(40, 80, 200));
    // The names stand beside options 0, 4, 8 and 12, which are recorded as 1, 5, 9 and 13. Moving
    // a name means changing the key lists as well.
    const struct {
        const char16_t* text;
        double x, y;
    } seasons[] = {{u"春", 2500, 1330}, {u"夏", 1370, 350}, {u"秋", 250, 1330}, {u"冬", 1370, 2350}};
    for (const auto& s : seasons) {
        m_pic->setCurrentX(s.x);
        m_pic->setCurrentY(s.y);
        m_pic->Print(GBShow(QString::fromUtf16(s.text)));
    }
}

bool FrmTest139::prepareRun()
{
    // The window holds the pictures of at most 105 items: a longer list can never run.
    return checkItemCount(1, kMaxItems);
}

bool FrmTest139::startsWithPicturePack()
{
    fetchPicturePackInto(m_picTarget);
    return true;
}

void FrmTest139::GetPic(QString& fileName)
{
    TestWindow::GetPic(fileName);
    // The base call can end in Abort, and then the picture area is left alone.
    if (runState().StateText == state::Abort)
        return;
    m_picTarget->Cls();
}

QPointF FrmTest139::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

bool FrmTest139::drawItem(const QString& text)
{
    Q_UNUSED(text)
    const int index = itemIndex(runState().CurrentItem);
    // Img() is read from index 1 on. An index outside it gives a null image and takes the same
    // error path as a picture that failed to load.
    try {
        // SetPic: the pack stores the picture turned over; painted back from the right, it
        // stands the right way round. The target is not cleared first.
        const QImage picture = index >= 1 && index < Img().size() ? Img().at(index) : QImage();
        if (picture.isNull())
            common::raise(481, QStringLiteral("Invalid picture"));
        const double w = picture.width() * kTwipsPerPixel;
        const double h = picture.height() * kTwipsPerPixel;
        // The target starts at the right edge with a negative width, which mirrors the image. A
        // picture 400 pixels wide is painted from x = 6000 with width -6000.
        m_picTarget->StretchPicture(picture, w, 0, -w, h, 0, 0, w, h);
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_SetPic"), e.number, e.description, QString::number(index));
        // The error is reported and passed on, so the dial below is not opened for an item without
        // a picture.
        throw;
    }
    PicShow()->setEnabled(true);
    for (platform::PictureBox* opt : std::as_const(m_opt))
        opt->Cls();
    return true;
}

void FrmTest139::OPTClick(int index)
{
    // This method can be called directly, without a widget that blocks the click, so it tests the
    // enabled state itself.
    if (index < 0 || index >= kPositions || !PicShow()->isEnabled() || !takesInputNow())
        return;
    SelDone(index + 1);
}

void FrmTest139::clearItem()
{
    // Closing the dial keeps a second click from counting until drawItem opens it again.
    PicShow()->setEnabled(false);
    m_picTarget->Cls();
}

// Position 5 with a time of 2300 becomes "5@2300@1a". An item without an entry gets answer 99 and
// time 0, so the list still has one field per item.
QString FrmTest139::runLogCode() const
{
    const TestRunState& s = runState();
    QStringList fields;
    for (int item = 1; item <= s.ItemCount; ++item)
        fields << QStringLiteral("%1@%2@1a").arg(s.ItemAnswers.value(item, 99)).arg(qint64(s.ItemTimes.value(item)));
    return runLogCodeText(true, fields);
}

void FrmTest139::finishRun()
{
    TestRunState& s = runState();
    s.QuitTries = 99;
    // The ideographic space leaves the item number blank.
    ItemNumShow(QString(QChar(0x3000)), PicItemNum(), LblItemNumber());
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    PicShow()->hide();
    // If the log can't be sent, the answers stay raw positions and the run is neither saved nor
    // set to End.
    if (!sendRunLog())
        return;
    // The raw positions went to the log page; the answers become the scores.
    for (int item = 1; item <= s.ItemCount && item < s.ItemAnswers.size() && item < s.ItemTexts.size(); ++item)
        s.ItemAnswers[item] = seasonScore(s.ItemAnswers.at(item), s.ItemTexts.at(item));
    SaveMyData();
    s.StateText = state::End;
}

void FrmTest139::onQueryUnload(bool& cancel, platform::UnloadMode mode)
{
    // Read before the base call, which may change the run state.
    const int current = runState().CurrentItem;
    TestWindow::onQueryUnload(cancel, mode);
    // A cancelled close keeps the run going, so nothing is logged yet.
    if (cancel)
        return;
    // Closed between the first and the last item: the answers so far go to the log page.
    if (current > 1 && current < runState().ItemCount) {
        QPointer<FrmTest139> self(this);
        SaveLog(runLogCode());
    }
}

} // namespace qemtest
