/*
 * Gives the windows that draw their own stimuli a random arrangement of their boxes and a few
 * drawing helpers. The arrangement depends only on n and the random source, while the helpers
 * place and paint in twips on the widget the caller passes in. Nothing is kept between calls.
 */
#include "tests/cognitive/StimulusPlaces.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/core/EngineNumeric.h"

namespace qemtest {

QVector<int> drawArrangement(int n)
{
    QVector<int> placed;
    QVector<bool> used(qMax(0, n), false);
    for (int place = 0; place < n; ++place) {
        int thing = GetRndNum(n - 1);
        // GetRndNum gives every number 0..n-1 with a chance above zero; a source stuck on
        // taken numbers ends in the first free one rather than looping for ever.
        for (int tries = 0; used.at(thing) && tries < 100000; ++tries)
            thing = GetRndNum(n - 1);
        // Fewer than n things are placed at this point, so a free entry exists and indexOf cannot
        // return -1.
        if (used.at(thing))
            thing = int(used.indexOf(false));
        used[thing] = true;
        placed.append(thing);
    }
    return placed;
}

void placeItemArea(platform::PictureBox* show, const QColor& colour, double width, double height, double top)
{
    show->setBackColor(colour);
    show->setAutoRedraw(true);
    show->Move((platform::screenWidthTwips() - width) / 2, top, width, height);
    show->show();
}

platform::Label* addPlaceLetter(QWidget* container, const QString& name, int index, double points)
{
    QFont f = languageFont();
    f.setPointSizeF(points);
    f.setBold(true);
    auto* letter = new platform::Label(container, name);
    letter->setFont(f);
    letter->setAutoSize(true);
    letter->setTransparent(true);
    // U+FF21 is the full-width capital A and the alphabet follows in code order, so index 25, the
    // letter Z, is the last that gives a letter.
    letter->setCaption(QString(QChar(0xFF21 + index)));
    letter->hide();
    return letter;
}

void drawGreyBar(platform::PictureBox* area, double left, double top, double width)
{
    const QColor grey(224, 224, 224);
    area->setFillStyle(platform::FillStyle::Solid);
    area->setFillColor(grey);
    area->Line(left, top, left + width, top + 315, grey, platform::LineKind::Box);
}

} // namespace qemtest
