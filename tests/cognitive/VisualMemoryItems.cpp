/*
 * Draws figure items whose predicted difficulty fits a target ability, reads them back from their
 * text, and trims a finished run before the estimate. FigureCreate first settles the features by
 * drawing until the difficulty is close enough, then builds a figure that has those features and
 * joins both into one string, which visualMemoryItem splits at the same separators. The caller's
 * `used` text carries the figures already made from one call to the next.
 */
#include "tests/cognitive/VisualMemoryItems.h"

#include "tests/engine/core/EngineNumeric.h"

#include <QSet>
#include <QStringList>

#include <cmath>

namespace qemtest {

// A linear sum that is not held to 0 to 1. With 5 parts, probe 4, 4500 ms, study 1000, delay 1100
// and 2 kinds it gives about 0.318, which visualMemoryB turns into a difficulty of about 1.09.
double visualMemoryP(int parts, int probe, double ms, int study, int delay, int kinds)
{
    return 1.541 + 0.0004943 * delay + 0.0005511 * study + 0.00826 * parts - 0.004533 * probe - 0.0005082 * ms
        - 0.02709 * kinds;
}

double visualMemoryB(double p) { return p >= 0 && p <= 1 ? 6 * (0.5 - p) : 999; }

QString FigureCreate(double theta, QString& used, VisualMemoryFeatures* features)
{
    VisualMemoryFeatures f;
    int attempts = 0;
    for (;;) {
        attempts += 1;
        f.draws += 1;
        f.parts = 2 + GetRndNum(7);
        // Above 0.5 the random count is replaced by a fixed one, so θ 1.2 gives 6 parts. The
        // highest limit has to be tested first, because a high target passes the lower ones too.
        if (theta > 2.5)
            f.parts = 9;
        else if (theta > 2)
            f.parts = 8;
        else if (theta > 1.5)
            f.parts = 7;
        else if (theta > 1)
            f.parts = 6;
        else if (theta > 0.5)
            f.parts = 5;
        f.probe = GetRndNum(8);
        for (int draw = 0; draw < 1000 && theta > 1.5 && f.probe == 4; ++draw)
            f.probe = GetRndNum(8);
        for (int draw = 0; draw < 1000; ++draw) {
            f.kinds = 1 + GetRndNum(3);
            // Zero fails the check below and so forces another draw: above θ 2 only 4 kinds pass,
            // above 1 only 3 or 4.
            if ((theta > 2 && f.kinds < 4) || (theta > 1 && f.kinds < 3))
                f.kinds = 0;
            if (f.kinds >= 2 && f.kinds <= f.parts)
                break;
        }
        f.study = 600 + 40 * GetRndNum(100);
        f.delay = 100 + 50 * GetRndNum(100);
        f.difficulty = visualMemoryB(visualMemoryP(f.parts, f.probe, 4500, f.study, f.delay, f.kinds));
        if (attempts > 9998) {
            // Never give up: the tolerance widens instead.
            f.tolerance += 0.1;
            attempts = 0;
        }
        if (std::abs(f.difficulty - theta) < f.tolerance)
            break;
    }
    QString figure;
    for (int round = 0; round < 1000; ++round) {
        QString positions = QString::number(f.probe);
        // The probe cell is already in, so parts - 1 other cells are added. The loop ends because
        // parts is at most 9, the number of cells.
        while (positions.size() < f.parts) {
            const QChar c(u'0' + GetRndNum(8));
            if (!positions.contains(c))
                positions += c;
        }
        QString colours, shapes;
        for (int draw = 0; draw < 1000; ++draw) {
            colours.clear();
            shapes.clear();
            QSet<QString> kinds;
            for (int i = 0; i < f.parts; ++i) {
                colours += QChar(u'0' + 1 + GetRndNum(1));
                shapes += QChar(u'0' + 1 + GetRndNum(1));
                kinds.insert(QString(shapes.at(i)) + colours.at(i));
            }
            // Two colours and two shapes make at most four different pairs; the whole row is drawn
            // again until exactly the wanted number occurs.
            if (kinds.size() == f.kinds)
                break;
        }
        figure = positions + QLatin1Char('#') + colours + QLatin1Char('#') + shapes;
        if (!used.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(figure))
            break;
    }
    used += figure + QLatin1Char(',');
    if (features)
        *features = f;
    return QStringLiteral("%1$%2$%3$").arg(f.study).arg(f.delay).arg(f.probe) + figure;
}

bool visualMemoryItem(const QString& text, VisualMemoryItem& item)
{
    const QStringList fields = text.split(QLatin1Char('$'));
    if (fields.size() != 4)
        return false;
    const QStringList figure = fields[3].split(QLatin1Char('#'));
    if (figure.size() != 3 || figure[0].isEmpty() || figure[0].size() != figure[1].size() || figure[0].size() != figure[2].size())
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    item.study = fields[0].toInt(&ok1);
    item.delay = fields[1].toInt(&ok2);
    item.probe = fields[2].toInt(&ok3);
    item.positions = figure[0];
    item.colours = figure[1];
    item.shapes = figure[2];
    return ok1 && ok2 && ok3;
}

void leaveOutSix(QString& responses, QVector<double>& a, QVector<double>& b, QVector<double>& c)
{
    const int n = int(responses.size());
    for (int pass = 0; pass < 3; ++pass) {
        int lowestWrong = -1, highestRight = -1;
        for (int i = 1; i <= n; ++i) {
            const QChar r = responses.at(i - 1);
            // The strict comparison keeps the earlier item when two share the same b.
            if (r == QLatin1Char('0') && (lowestWrong < 0 || b.value(i) < b.value(lowestWrong)))
                lowestWrong = i;
            if (r == QLatin1Char('1') && (highestRight < 0 || b.value(i) > b.value(highestRight)))
                highestRight = i;
        }
        // The 9 takes an item out of the following passes as well, since those look only for 0 and
        // 1.
        for (const int i : {lowestWrong, highestRight})
            if (i > 0)
                responses[i - 1] = QLatin1Char('9');
    }
    QString kept;
    // The leading 0.0 fills the unused index 0, so the shortened lists stay 1-based.
    QVector<double> ka{0.0}, kb{0.0}, kc{0.0};
    for (int i = 1; i <= n; ++i) {
        if (responses.at(i - 1) == QLatin1Char('9'))
            continue;
        kept += responses.at(i - 1);
        ka << a.value(i);
        kb << b.value(i);
        kc << c.value(i);
    }
    responses = kept;
    a = ka;
    b = kb;
    c = kc;
}

} // namespace qemtest
