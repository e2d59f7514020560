#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <random>

// The test engine's small numeric services: the random draw and the presentation orders
// built on it, the normal-distribution conversions, and the text forms of the ability block
// and the run log that the test windows append to their answers.
namespace qemtest {

// Where GetRndNum takes its uniform single-precision numbers in [0, 1) from.
class RandomSource {
public:
    virtual ~RandomSource();
    virtual float uniform() = 0;
};

// Mixes the installed clock into its state before every draw, as the engine's draws are meant
// to be seeded by the time; its previous state is mixed in too, so that draws within one
// clock tick (or on a manual clock that stands still) still differ.
class ClockSeededRandom final : public RandomSource {
public:
    float uniform() override;

private:
    std::mt19937 m_engine;
};

// A fixed sequence for a given seed, for tests and reproducible runs.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(quint32 seed) : m_engine(seed) {}
    float uniform() override;

private:
    std::mt19937 m_engine;
};

// The installed source (a ClockSeededRandom until something else is installed).
RandomSource& randomSource();
// Installs a source; the caller keeps ownership and uninstalls it (nullptr) before destroying
// it. Returns the previously installed one.
RandomSource* installRandomSource(RandomSource* source);

// A random whole number from 0 to n: n x r rounded half to even, so 0 and n come half as
// often as the numbers between. 0 on any failure.
qint32 GetRndNum(qint32 n);

// The presentation order of a run (index 0 unused, so the result has itemCount + 1 entries):
// positions 1..itemCount-1 show items 1..itemCount-1 in a random order without repeats, the
// last position the last item. False (order untouched) for fewer than one item; the caller
// reports the failure under its own name.
bool drawItemOrder(qint32 itemCount, QVector<qint32>& order);

// Re-orders by sections: sections(1..) are consecutive section sizes; each section's items
// are shuffled among themselves and its last item stays last. itemOrder is 1-based. A section
// reaching outside the order reports "ItemRndReCreate" and gives False; the caller then ends
// the run with "ERROR.".
bool ItemRndReCreate(QVector<qint32>& itemOrder, const QVector<qint32>& sections);

// A message box the numeric helpers ask for (error icon). An empty title means the program's
// title.
struct EngineMessage {
    QString title;
    QString text;
};
using MessageHandler = std::function<void(const EngineMessage&)>;
// Installs the handler that shows the boxes (the engine shows system message boxes); returns
// the previous one. Without a handler the messages go to the log.
MessageHandler installMessageHandler(MessageHandler handler);

// The normal probability between 0 and z: a right-end rectangle sum of the density with the
// given sigma and mu over steps - 1 strips, rounded to 3 decimals. z outside 0..4 or a
// negative sigma ask for a message box and give 0.
double Z2P(double z, double sigma, double mu, qint32 steps);
// The signed z for a cumulative probability p, by bisection on [0, 4] against Z2P with sigma 1
// and mu 0 (its sigma is only checked; the two arguments after it are not used).
double P2Z(double p, double sigma, double unused1, double unused2, qint32 steps);

// A number as the answer texts write it: at most 15 significant digits, "." as the point,
// "-" before negatives, a "0" before the point below 1, no trailing zeros, no exponent and no
// grouping (0.25, -1.3862, 3.5, 0, 10).
QString numberText(double value);
// The same text of the value rounded half to even at the given number of decimals.
QString numberText(double value, int decimals);

// The ability block written in front of the answers: three groups "<N>1</N><1>" number
// "</1>" joined by "," and closed by "$".
QString ThetaBlock(double theta, double information, double standardError);

// What the run log records besides the window's log text.
struct TestLogFields {
    qint32 testIndex = 0;
    QString userIndex;   // the user's ID value (the whole user text when it has none)
    QString oi;          // empty when absent
    qint32 revision = 0; // third part of the test library's version
    QString gi;          // empty when absent
    QString logText;     // the window's log lines; CR LF pairs are dropped
};
// The run log as tagged text (TI, UI, ID, AV, AG, KY in that order, values unescaped), ready
// to be scrambled with common::CyptSimple.
QString TestLog(const TestLogFields& fields);

} // namespace qemtest
