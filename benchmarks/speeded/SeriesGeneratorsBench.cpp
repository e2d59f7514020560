// Tries and milliseconds per item of each item generator of the speeded series, over the sample
// codes and the hardest codes still valid, and of the adaptive windows' generators over targets
// from the bottom to the top of the scale: the median, the 99th percentile and the worst of many
// items, with the draws seeded so that a run can be repeated. The windows draw on the main
// thread, so the worst figure bounds the pause before an item appears.
#include "tests/engine/core/EngineNumeric.h"
#include "tests/cognitive/Anticipation.h"
#include "tests/cognitive/JumpingBall.h"
#include "tests/cognitive/VisualMemoryItems.h"
#include "tests/speeded/SeriesItems.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qemtest;

namespace {

struct Figures {
    std::vector<double> tries;
    std::vector<double> ms;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// One item: returns the tries the generator used.
using Make = std::function<int(QString& history)>;

void run(const char* generator, const char* code, int items, const Make& make)
{
    SeededRandom random(20260302u);
    installRandomSource(&random);
    Figures f;
    QString history; // kept over the items, as a window keeps it over its life
    for (int i = 0; i < items; ++i) {
        QElapsedTimer t;
        t.start();
        const int tries = make(history);
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        f.tries.push_back(tries);
    }
    installRandomSource(nullptr);
    std::printf("%-22s %-5s %6d items  tries p50 %6.0f p99 %6.0f worst %6.0f   ms p50 %8.4f p99 %8.4f worst %8.4f\n", generator,
                code, items, percentile(f.tries, 0.5), percentile(f.tries, 0.99), percentile(f.tries, 1.0),
                percentile(f.ms, 0.5), percentile(f.ms, 0.99), percentile(f.ms, 1.0));
}

} // namespace

int main()
{
    std::printf("Item generators of the speeded series (seeded draws)\n");
    for (const char* code : {"22", "42", "62", "93"}) {
        int n = 0, m = 0;
        spanCode(QString::fromLatin1(code), n, m);
        run("span digits + sums", code, 500, [n, m](QString& history) {
            spanDigits(n);
            int tries = 0;
            for (int s = 0; s < 3; ++s)
                tries += spanSum(m, history).tries;
            return tries;
        });
    }
    for (const char* code : {"2", "4", "6", "9"}) {
        const int b = QString::fromLatin1(code).toInt();
        run("signed digit chain", code, 500, [b](QString& history) { return digitChain(b, history).tries; });
    }
    for (const char* code : {"330", "542", "773", "624"}) {
        int c = 0, r = 0, e = 0;
        if (!connectionCode(QString::fromLatin1(code), c, r, e))
            continue;
        run("connection layout", code, 500, [c, r, e](QString&) {
            connectionLayout(c, r, e);
            return 1;
        });
    }
    for (const char* code : {"122", "232", "342", "144", "494"}) {
        int p = 0, k = 0, o = 0;
        if (!keyCode(QString::fromLatin1(code), p, k, o))
            continue;
        run("figure key + sum", code, 300, [p, k, o](QString& history) {
            FigureKey key;
            figureKey(p, k, o, history, key);
            return key.keys;
        });
    }
    for (const char* code : {"210", "313", "515", "818", "912"}) {
        int d = 0, t = 0;
        equationCode(QString::fromLatin1(code), d, t);
        run("given digits equation", code, 300, [d, t](QString& history) { return givenDigitsEquation(d, t, history).tries; });
    }
    run("reaction trial list", "18", 500, [](QString&) {
        reactionTrials();
        return 1;
    });
    std::printf("\nItem generators of the adaptive windows, by target ability\n");
    for (const double theta : {-3.0, 0.0, 3.5}) {
        const QByteArray label = QByteArray::number(theta);
        run("FigureCreate (55)", label.constData(), 100, [theta](QString& used) {
            VisualMemoryFeatures f;
            FigureCreate(theta, used, &f);
            return f.draws;
        });
        run("ItemCreate (157)", label.constData(), 300, [theta](QString&) { return jumpingBallItem(theta).attempts; });
        run("BallItemCreate (155)", label.constData(), 300, [theta](QString&) { return BallItemCreate(theta).attempts; });
    }
    return 0;
}
