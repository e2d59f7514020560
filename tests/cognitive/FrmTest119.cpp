/*
 * Splits an item text into a character and four readings, turns each reading into glyphs of tabled
 * width, and prints them in four boxes that are then dealt out over four places. loadWindow builds
 * the boxes and places once; drawItem refills and moves the boxes, and clearItem empties and hides
 * them. Each click area carries the index of its own box, so shuffling does not change the
 * recorded answer. The parsing functions at the top use no window state.
 */
#include "tests/cognitive/FrmTest119.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/cognitive/StimulusPlaces.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestRunState.h"

#include <QFontMetricsF>

QEM_TEST_WINDOW(FrmTest119, qemtest::FrmTest119)

namespace qemtest {

namespace {

constexpr double kShowWidth = 10515;
constexpr double kShowHeight = 6375;
constexpr int kGlyphHeight = 480;
constexpr int kGlyphGap = 50;

// The letter widths a to z, in twips.
constexpr int kLetterWidth[26] = {240, 240, 210, 240, 240, 210, 240, 225, 90,  180, 225, 90,  330,
                                  225, 225, 225, 225, 210, 225, 240, 225, 225, 300, 255, 255, 225};
// A vowel's index here selects its group of four in the two toned tables, so all three must keep
// the same order. The letter v stands for ü.
const QString kVowels = QStringLiteral("aeiouv");
// The toned vowels a, e, i, o, u, ü with the four tones, and their widths.
const QString kTonedVowels = QStringLiteral("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ");
constexpr int kTonedWidth[24] = {240, 240, 240, 240, 240, 240, 240, 240, 165, 120, 180, 120,
                                 225, 225, 225, 225, 225, 225, 225, 225, 225, 225, 225, 225};

} // namespace

// Reads left to right, taking a tone digit and the vowel after it as one glyph. An empty reading
// gives an empty list and raises nothing.
QVector<ReadingGlyph> readingGlyphs(const QString& reading)
{
    QVector<ReadingGlyph> glyphs;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        const QChar ch = reading.at(i);
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('4') && i + 1 < reading.size()
            && kVowels.contains(reading.at(i + 1))) {
            // For "3i" the vowel index is 2, so the entry is 2 * 4 + 3 - 1 = 10: ǐ, 180 twips
            // wide.
            const int index = int(kVowels.indexOf(reading.at(i + 1))) * 4 + ch.digitValue() - 1;
            glyphs.append({QString(kTonedVowels.at(index)), kTonedWidth[index]});
            // The vowel was used up together with its digit and must not be read again as a plain
            // letter.
            ++i;
        } else if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) {
            const QString shown = ch == QLatin1Char('v') ? QStringLiteral("ü") : QString(ch);
            glyphs.append({shown, kLetterWidth[ch.unicode() - 'a']});
        } else {
            // Capitals, spaces and digits outside 1 to 4 end here too.
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        }
    }
    return glyphs;
}

// For "n3i" in a box of 1800 the glyphs take 225 + 180 = 405 and the three characters 150, less
// the last gap of 50: 1295 / 2 = 647.5, rounded to 648. A reading that raises in readingGlyphs
// raises here as well.
int readingLeft(int boxWidth, const QString& reading)
{
    int width = 0;
    for (const ReadingGlyph& g : readingGlyphs(reading))
        width += g.width;
    return int(common::num::roundHalfEven((boxWidth - width - double(reading.size()) * kGlyphGap + kGlyphGap) / 2));
}

PronunciationItem pronunciationItem(const QString& text)
{
    const QStringList parts = (text.trimmed() + QLatin1Char('#')).split(QLatin1Char('#'));
    PronunciationItem item;
    // Keeps a single QChar, whatever else stands before the first "#".
    item.character = parts.at(0).left(1);
    for (int k = 1; k <= 4; ++k)
        item.readings.append(parts.value(k));
    return item;
}

FrmTest119::FrmTest119()
    : TestWindow(QStringLiteral("FrmTest119"))
{
}

void FrmTest119::loadWindow()
{
    platform::PictureBox* show = PicShow();
    placeItemArea(show, Qt::white, kShowWidth, kShowHeight);
    m_picWord = new platform::PictureBox(show, QStringLiteral("PicWord"));
    m_picWord->setBackColor(Qt::black);
    m_picWord->setAutoRedraw(true);
    m_picWord->Move((kShowWidth - 4215) / 2, 480, 4215, 3495);
    // The font set for the run wins; the language's font is used only when that name is empty.
    QFont wordFont(runState().ItemFont.isEmpty() ? languageFontName() : runState().ItemFont);
    wordFont.setPointSizeF(150);
    m_picWord->setDrawFont(wordFont);
    m_picWord->setForeColor(show->backColor());
    // Four boxes with gaps of 400 take 8400, leaving 1057.5 on each side, rounded to 1058. The
    // places then start at 1058, 3258, 5458 and 7658.
    const double start = common::num::roundHalfEven((kShowWidth - (4.0 * (kBoxWidth + 400) - 400)) / 2);
    QFont glyphFont(QStringLiteral("Arial"));
    for (int b = 0; b < 4; ++b) {
        auto* box = new platform::PictureBox(show, QStringLiteral("CmdSel(%1)").arg(b));
        box->setBackColor(Qt::white);
        box->setAutoRedraw(true);
        m_placeLeft[b] = start + b * (kBoxWidth + 400);
        box->Move(m_placeLeft[b], 5760, kBoxWidth, kBoxHeight);
        box->setDrawFont(glyphFont);
        box->hide();
        m_box[b] = box;
        // The click area is a child of its box, so it follows when drawItem moves the box to
        // another place.
        auto* area = new platform::ImageArea(box, QStringLiteral("ImgSel(%1)").arg(b));
        area->setCursor(Qt::PointingHandCursor);
        area->Move(0, 0, kBoxWidth, kBoxHeight);
        m_img[b] = area;
        connect(area, &platform::ImageArea::clicked, this, [this, b] { answer(b); });
    }
}

QPointF FrmTest119::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

// Returns false for a blank text without touching the screen. Errors from the readings are not
// caught here and leave the method; only the shuffle further down has a handler.
bool FrmTest119::drawItem(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    const PronunciationItem item = pronunciationItem(text);
    QVector<QVector<ReadingGlyph>> glyphs;
    for (const QString& reading : item.readings)
        glyphs.append(readingGlyphs(reading)); // a reading without glyphs fails before drawing
    // The light grey bar under the character.
    drawGreyBar(PicShow(), m_placeLeft[0], 4920, m_placeLeft[3] + kBoxWidth - m_placeLeft[0]);
    m_picWord->Cls();
    const QFontMetricsF metrics(m_picWord->drawFont());
    const double w = m_picWord->fromPixels(metrics.horizontalAdvance(item.character));
    const double h = m_picWord->fromPixels(metrics.height());
    m_picWord->setCurrentX((m_picWord->ScaleWidth() - w) / 2);
    m_picWord->setCurrentY((m_picWord->ScaleHeight() - h) / 2);
    m_picWord->Print(item.character);
    for (int b = 0; b < 4; ++b) {
        platform::PictureBox* box = m_box[b];
        box->Cls();
        const int x0 = readingLeft(kBoxWidth, item.readings.at(b));
        // Limits clicks to the reading, with equal margins: a start of 648 leaves an area 504
        // wide.
        m_img[b]->Move(x0, 0, kBoxWidth - 2 * x0, kBoxHeight);
        // Each glyph fills its width and the 480-twip height, drawn from the font.
        QFont f = box->drawFont();
        // setPixelSize needs a value above 0, hence the lower bound of 1.
        f.setPixelSize(qMax(1, int(box->toPixels(kGlyphHeight) * 0.8)));
        box->setDrawFont(f);
        box->setForeColor(Qt::black);
        const QFontMetricsF fm(f);
        double x = x0;
        for (const ReadingGlyph& g : glyphs.at(b)) {
            const double gw = box->fromPixels(fm.horizontalAdvance(g.shown));
            // Centres the glyph in its tabled width. The pen then advances by that width and the
            // gap, so spacing does not depend on the font's own metrics.
            box->setCurrentX(x + (g.width - gw) / 2);
            box->setCurrentY((kGlyphHeight - box->fromPixels(fm.height())) / 2);
            box->Print(g.shown, false);
            x += g.width + kGlyphGap;
        }
    }
    try {
        const QVector<int> arrangement = drawArrangement(4);
        for (int place = 0; place < 4; ++place) {
            // The arrangement is indexed by place and holds box numbers: a 2 at index 0 puts the
            // third reading leftmost.
            const int b = arrangement.at(place);
            m_boxAt[place] = b;
            m_box[b]->Move(m_placeLeft[place], 5760);
            m_box[b]->raise();
            m_box[b]->show();
        }
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_RandSelPostion"), e.number, e.description, QString());
    }
    PicShow()->show();
    PicShow()->setEnabled(true);
    return true;
}

void FrmTest119::answer(int box)
{
    if (!takesInputNow())
        return;
    SelDone(box + 1);
}

// The boxes stay hidden until the next drawItem has filled and placed them.
void FrmTest119::clearItem()
{
    m_picWord->Cls();
    for (platform::PictureBox* box : m_box) {
        box->Cls();
        box->hide();
    }
}

} // namespace qemtest
