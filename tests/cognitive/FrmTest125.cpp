/*
 * Shows a word with its gaps marked and two options in boxes whose left-right order is drawn anew
 * for each item. loadWindow fixes the two places and one shared print position; drawItem parses
 * the text, fits the word's box to its width and prints each option after moving its box. Clicks
 * carry the box index rather than the place, so the recorded number follows the item text.
 */
#include "tests/cognitive/FrmTest125.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest125, qemtest::FrmTest125)

namespace qemtest {

namespace {

constexpr double kShowWidth = 10830;
constexpr double kShowHeight = 6090;
constexpr double kBoxWidth = 3000;
constexpr double kBoxHeight = 2400;

// Used for the word and the options, so both fall back to the language's font together when the
// run names none.
QString itemFontName()
{
    const QString font = runState().ItemFont;
    return font.isEmpty() ? languageFontName() : font;
}

} // namespace

WordCompletionItem wordCompletionItem(const QString& text)
{
    // The window closes the text with one more "#": each option must end in one.
    const QStringList parts = (text.trimmed() + QLatin1Char('#')).split(QLatin1Char('#'));
    // The added "#" yields one extra part, so "w#a#b" gives four and passes, while "w#a" gives
    // three and raises.
    if (parts.size() < 4)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    WordCompletionItem item;
    item.word = parts.at(0);
    item.word.replace(QStringLiteral("?"), QStringLiteral("(?)"));
    item.options = {parts.at(1), parts.at(2)};
    return item;
}

FrmTest125::FrmTest125()
    : TestWindow(QStringLiteral("FrmTest125"))
{
}

void FrmTest125::loadWindow()
{
    platform::PictureBox* show = PicShow();
    placeItemArea(show, Qt::white, kShowWidth, kShowHeight);
    QFont optionFont(itemFontName());
    optionFont.setPointSizeF(99.75);
    // Two boxes of 3000 with a gap of 2000 take 8000 of 10830, so the places start at 1415 and
    // 6415.
    const double start = common::num::roundHalfEven((kShowWidth - (2 * (kBoxWidth + 2000) - 2000)) / 2);
    for (int b = 0; b < 2; ++b) {
        auto* box = new platform::PictureBox(show, QStringLiteral("CmdSel(%1)").arg(b));
        box->setBackColor(Qt::black);
        box->setAutoRedraw(true);
        box->setCursor(Qt::PointingHandCursor);
        box->setDrawFont(optionFont);
        box->setForeColor(Qt::white);
        m_placeLeft[b] = start + b * 5000;
        box->Move(m_placeLeft[b], 3420, kBoxWidth, kBoxHeight);
        m_box[b] = box;
        connect(box, &platform::Surface::clicked, this, [this, b] { answer(b); });
    }
    // An option prints where a one-character caption stands centred in its box.
    const QString placeholder(QChar(0x3000));
    // Measured after the loop because it needs a box with its font set; both boxes share size and
    // font, so one measurement serves. A longer option starts at the same point and extends
    // further right.
    m_printAt = QPointF((kBoxWidth - m_box[0]->TextWidth(placeholder)) / 2, (kBoxHeight - m_box[0]->TextHeight(placeholder)) / 2);
    m_picWord = new platform::PictureBox(show, QStringLiteral("PicWord"));
    m_picWord->setBackColor(Qt::white);
    m_picWord->setAutoRedraw(true);
    QFont wordFont(itemFontName());
    wordFont.setPointSizeF(72);
    m_picWord->setDrawFont(wordFont);
    m_picWord->setForeColor(Qt::black);
    m_picWord->Move(0, 420, kShowWidth, 1515);
}

QPointF FrmTest125::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

// A blank text returns false and changes nothing; a text with too few options raises before
// anything is drawn.
bool FrmTest125::drawItem(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    const WordCompletionItem item = wordCompletionItem(text);
    m_word = item.word;
    m_option[0] = item.options.at(0);
    m_option[1] = item.options.at(1);
    // The light grey bar between the word and the boxes.
    drawGreyBar(PicShow(), m_placeLeft[0], 2040, 2 * kBoxWidth + 2000);
    // The box is cut to the word plus 30 twips and centred again: a width of 3030 puts it at 3900.
    // The word can therefore print from 0.
    const double width = m_picWord->TextWidth(m_word) + 30;
    m_picWord->Move((kShowWidth - width) / 2, 420, width, 1515);
    m_picWord->Cls();
    m_picWord->setCurrentX(0);
    m_picWord->setCurrentY(0);
    m_picWord->Print(m_word);
    try {
        const QVector<int> arrangement = drawArrangement(2);
        for (int place = 0; place < 2; ++place) {
            // The arrangement gives the box for each place; m_option is read by box number, so
            // option and recorded answer stay paired.
            const int b = arrangement.at(place);
            m_boxAt[place] = b;
            platform::PictureBox* box = m_box[b];
            box->Move(m_placeLeft[place], 3420);
            box->Cls();
            box->setCurrentX(m_printAt.x());
            box->setCurrentY(m_printAt.y());
            box->Print(m_option[b]);
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_RandSelPostion"), e.number, e.description, QString());
    }
    PicShow()->show();
    PicShow()->setEnabled(true);
    return true;
}

// Box indexes count from 0 and answer codes from 1; clicks outside the input phase are dropped.
void FrmTest125::answer(int box)
{
    if (!takesInputNow())
        return;
    SelDone(box + 1);
}

void FrmTest125::clearItem()
{
    // The boxes stay, black and empty.
    m_picWord->Cls();
    for (platform::PictureBox* box : m_box)
        box->Cls();
}

} // namespace qemtest
