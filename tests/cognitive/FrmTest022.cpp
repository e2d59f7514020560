/*
 * Shows each speeded choice item as a stem in the web pane above a row of eight boxes.
 * speededChoiceItem splits the stored text, drawItem puts the parts on screen, and clearItem
 * blanks the stem and greys the boxes for the gap. loadWindow places the pane before SelBoxesIni,
 * because the boxes are laid out from the position and height of PicShow. The number of a box is
 * fixed, and the recorded code follows from it.
 */
#include "tests/cognitive/FrmTest022.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmFace.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest022, qemtest::FrmTest022)

namespace qemtest {

namespace {

constexpr double kShowWidth = 12000;
constexpr double kShowHeight = 3855;
constexpr double kBoxStep = 1395;
constexpr double kBoxWidth = 1275;
constexpr double kBoxHeight = 615;

} // namespace

SpeededChoiceItem speededChoiceItem(const QString& text)
{
    const qsizetype dollar = text.indexOf(QLatin1Char('$'));
    // This refuses both a text without "$" (-1) and one that begins with it (0), where the stem
    // would be empty.
    if (dollar <= 0)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    SpeededChoiceItem item;
    item.stem = text.left(dollar);
    // The added "#" closes the last field: "a#b#c#d#e#f#g" gives eight parts, the last one empty,
    // and passes, while six options give seven parts and raise.
    const QStringList fields = (text.mid(dollar + 1) + QLatin1Char('#')).split(QLatin1Char('#'));
    // Seven fields and the one the appended "#" closes.
    if (fields.size() < 8)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    item.options = fields.mid(0, 7);
    return item;
}

QString speededChoiceStemHtml(const QString& stem)
{
    return QStringLiteral("<div style=font-size:54pt;line-height:36pt;letter-spacing:6pt;font-family:Arial><br> <br><b>") + stem
        + QStringLiteral("</b><br> <br></div>");
}

int speededChoiceTickMs(int position)
{
    if (position <= 7)
        return 3000;
    if (position <= 17)
        return 5000;
    if (position <= 27)
        return 7000;
    return 9000;
}

FrmTest022::FrmTest022()
    : TestWindow(QStringLiteral("FrmTest022"))
{
}

void FrmTest022::loadWindow()
{
    placeItemPane(QRectF((platform::screenWidthTwips() + 300 - kShowWidth) / 2, 1500, kShowWidth, kShowHeight), 60);
    SelBoxesIni();
    if (FrmFace* face = runState().Face.data())
        face->hide();
}

void FrmTest022::SelBoxesIni()
{
    QFont f = languageFont();
    f.setBold(true);
    f.setPointSizeF(12);
    const double top = PicShow()->Top() + PicShow()->Height() + 300;
    for (int i = 0; i < kBoxes; ++i) {
        // The try stands inside the loop, so a box that fails does not keep the others from being
        // set up.
        try {
            // A step of 1395 leaves 120 twips between boxes. The eighth ends 11040 twips from the
            // left edge, inside the 12000 of the pane.
            addSelButton(i, QString(), PicShow()->Left() + i * kBoxStep, top, kBoxWidth, kBoxHeight, this);
            lblSel(i)->setFont(f);
            lblSel(i)->setCaption(QString(4, QChar(0xE5E5)));
            PicSel(i)->setDrawFont(f);
            PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
            PicSel(i)->hide();
        } catch (...) {
        }
    }
}

QPointF FrmTest022::itemNumberPlace() const { return QPointF(PicShow()->Left(), PicShow()->Top() - 360); }

bool FrmTest022::drawItem(const QString& text)
{
    // The boxes are disabled before the text is parsed, so when the parser raises none of them is
    // left enabled from the item before.
    for (int i = 0; i < kBoxes; ++i)
        PicSel(i)->setEnabled(false);
    const SpeededChoiceItem item = speededChoiceItem(text);
    // The loop stops short of box 7, which is not read from the item and gets its fixed caption
    // below.
    for (int i = 0; i < 7; ++i)
        lblSel(i)->setCaption(GBShow(item.options.at(i)));
    lblSel(kNoAnswerBox)->setCaption(GBShow(QStringLiteral("无答案")));
    WBItem()->show();
    WBItemShow(speededChoiceStemHtml(item.stem));
    RandCmdSelPostion();
    // A box without an option text stays hidden.
    for (int i = 0; i < kBoxes; ++i) {
        platform::PictureBox* box = PicSel(i);
        // An empty option leaves a gap in the row and shifts no codes: with box 2 hidden, box 3
        // still records 4.
        if (!lblSel(i)->caption().isEmpty()) {
            PicSelDraw(i, look::Normal, box, lblSel(i), false);
            box->setEnabled(true);
            box->show();
            box->raise();
        } else {
            box->hide();
        }
    }
    return true;
}

void FrmTest022::RandCmdSelPostion()
{
    try {
        // The boxes keep the stored option order.
        for (int i = 0; i < kBoxes; ++i) {
            const QPointF home = selHome(i);
            PicSel(i)->Move(home.x(), home.y());
        }
    } catch (const common::Error& e) {
        // The error is reported but not thrown on, so drawItem goes on to show the boxes where
        // they stand.
        ErrReport(name() + QStringLiteral("_RandCmdSelPostion"), e.number, e.description, QString());
    }
}

// The tick depends on the position in the run, not on the length or content of the item.
int FrmTest022::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return speededChoiceTickMs(runState().CurrentItem);
}

void FrmTest022::clearItem()
{
    // Only the look changes here: the boxes stay visible through the gap, and the next drawItem
    // disables them before it refills them.
    for (int i = 0; i < kBoxes; ++i)
        PicSelDraw(i, look::Disabled, PicSel(i), lblSel(i), false);
    // The stem disappears during the gap.
    WBItemShow(QStringLiteral("<p></p>"));
}

void FrmTest022::finishRun()
{
    WBItem()->hide();
    TestWindow::finishRun();
}

} // namespace qemtest
