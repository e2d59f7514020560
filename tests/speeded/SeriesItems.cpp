/*
 * Checks the short codes that describe speeded items and draws the random material for them: digit
 * rows, signed sums, figure keys, block layouts and trial orders. A code checker splits a code
 * into numbers and refuses those the matching generator could not serve, so it has to run first.
 * The generators draw, test and draw again until their rules hold, with bounds on most of these
 * loops. Sum generators share a history string owned by the caller, which keeps a sum from coming
 * back. GetRndNum(n) is used throughout as a draw from 0 to n, both ends included.
 */
#include "tests/speeded/SeriesItems.h"

#include "common/Numeric.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QSet>
#include <QStringList>

#include <cstdlib>

namespace qemtest {

namespace {

using common::num::roundHalfEven;

// A decimal whole number of plain digits only.
bool digitsValue(const QString& text, int& value)
{
    // At most four digits, so the value stays within 9999 and toInt() cannot overflow.
    if (text.isEmpty() || text.size() > 4)
        return false;
    // toInt() alone would also take a sign or surrounding blanks. On a refusal the caller's value
    // is left untouched.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toInt();
    return true;
}

// The marks on both sides make the match exact: "3 + 4" is not found inside "#3 + 4 - 1#".
bool inHistory(const QString& history, const QString& stem)
{
    return history.contains(QLatin1Char('#') + stem + QLatin1Char('#'));
}

void addToHistory(QString& history, const QString& stem)
{
    history += QLatin1Char('#') + stem + QLatin1Char('#');
}

// The text of signed operands: the first magnitude, then " + " or " - " and each further one.
QString sumText(const QVector<int>& operands)
{
    QString text;
    for (int j = 0; j < operands.size(); ++j) {
        // {5, -3, 2} becomes "5 - 3 + 2". The sign of the first operand is not written, so callers
        // must make sure it is positive, or text and total would disagree.
        if (j > 0)
            text += operands[j] < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
        text += QString::number(std::abs(operands[j]));
    }
    return text;
}

// Every partial sum must be one digit, not just the total: {5, -3, 7} passes with 5, 2, 9, while
// {3, -5, 4} fails at -2. A negative first operand fails as well.
bool runningSumsInDigits(const QVector<int>& operands)
{
    int running = 0;
    for (const int v : operands) {
        running += v;
        if (running < 0 || running > 9)
            return false;
    }
    return true;
}

int total(const QVector<int>& operands)
{
    int sum = 0;
    for (const int v : operands)
        sum += v;
    return sum;
}

// Draws are bounded: a draw that keeps failing gives up after this many tries.
constexpr int kDrawBound = 10000;

int uniformSign() { return randomSource().uniform() < 0.5f ? 1 : -1; }

} // namespace

// --- Digit span with sums ---

bool spanCode(const QString& code, int& digits, int& operands)
{
    if (code.size() < 2)
        return false;
    // The last character is the number of operands and the rest the number of digits: "123" means
    // 12 digits and 3 operands. The outputs may already be written when a range test fails.
    return digitsValue(code.left(code.size() - 1), digits) && digitsValue(code.right(1), operands) && digits >= 1
        && digits <= 12 && operands >= 1;
}

// Each later digit differs from the first and lies at least 2 from the one before. After "47" the
// choices are 0, 1, 2, 3, 5 and 9.
QString spanDigits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i) {
        int d = 0;
        for (int tries = 0; tries < kDrawBound; ++tries) {
            d = GetRndNum(9);
            if (i == 0)
                break;
            if (d != digits.at(0).digitValue() && std::abs(d - digits.at(i - 1).digitValue()) >= 2)
                break;
        }
        digits += QChar(u'0' + d);
    }
    return digits;
}

// A z of 0 asks about the middle: for 7 digits 3.5 * 6 / 7 + 1 = 4. Results outside 1 to count
// fall back to half the count, rounded.
int spanAskPosition(int count)
{
    const double z = P2Z(randomSource().uniform(), 1, 0, 0, 1000);
    const int k = int(roundHalfEven((z + count / 2.0) * (count - 1) / count + 1));
    if (k > count || k <= 0)
        return int(roundHalfEven(count / 2.0));
    return k;
}

// Position is 1-based and must lie in 1 to count: count 5 and position 2 give one blank, the
// question mark and three blanks, so the mask is as long as the digit row.
QString spanMask(int count, int position)
{
    return QString(position - 1, QLatin1Char(' ')) + QLatin1Char('?') + QString(count - position, QLatin1Char(' '));
}

SignedSum spanSum(int operands, QString& history)
{
    SignedSum sum;
    for (int tries = 1; tries <= 10000; ++tries) {
        sum.operands.clear();
        for (int j = 0; j < operands; ++j) {
            const int magnitude = GetRndNum(8) + 1;
            sum.operands << (GetRndNum(1) == 0 ? magnitude : -magnitude);
        }
        sum.text = sumText(sum.operands);
        sum.tries = tries;
        // From try 999 on, a repeated sum is accepted, so a full history cannot block the draw;
        // the digit rule for running sums still holds.
        if (runningSumsInDigits(sum.operands) && (tries > 998 || !inHistory(history, sum.text)))
            break;
    }
    addToHistory(history, sum.text);
    // Starting over keeps the history short but lets old sums return. Sums of two operands take 7
    // characters with their marks, so an empty history is cleared at the 93rd.
    if (history.size() > 650)
        history.clear();
    sum.value = total(sum.operands);
    return sum;
}

// --- Signed digit chains ---

bool chainCode(const QString& code, int& operands) { return digitsValue(code, operands) && operands >= 1 && operands <= 20; }

// Unlike spanSum(), only the total has to lie in 0 to 9; partial sums may leave that range. At
// least one operand is needed, as the first is accessed directly; chainCode() sees to that.
SignedSum digitChain(int operands, QString& history)
{
    SignedSum sum;
    for (int tries = 1; tries <= 10000; ++tries) {
        sum.operands.clear();
        int previous = 0;
        for (int j = 0; j < operands; ++j) {
            int value = 0;
            for (int draw = 0; draw < kDrawBound; ++draw) {
                const int sign = uniformSign();
                value = sign * (GetRndNum(8) + 1);
                if (j == 0 || value + previous != 0)
                    break;
            }
            previous = value; // the drawn value, before the first is made positive
            sum.operands << value;
        }
        // Done before text and total are formed so that they agree: a draw of {-5, 3} becomes "5 +
        // 3" with the value 8, not -2.
        sum.operands[0] = std::abs(sum.operands[0]);
        sum.text = sumText(sum.operands);
        sum.value = total(sum.operands);
        sum.tries = tries;
        if (sum.value >= 0 && sum.value <= 9 && !inHistory(history, sum.text))
            break;
    }
    addToHistory(history, sum.text);
    return sum;
}

// --- Equation from given digits ---

bool equationCode(const QString& code, int& digits, int& bound)
{
    if (code.size() < 3)
        return false;
    // The last two characters are the bound: "510" means 5 digits and bound 10. More than 9 digits
    // could not all differ, and a bound below 2 leaves no value from 1 up.
    return digitsValue(code.left(code.size() - 2), digits) && digitsValue(code.right(2), bound) && digits >= 1 && digits <= 9
        && bound >= 2;
}

// Draws operands with different magnitudes, which givenDigitsList() relies on to list each digit
// once. When no try passes, the last draw is kept.
SignedSum givenDigitsEquation(int digits, int bound, QString& history)
{
    SignedSum sum;
    for (int tries = 1; tries <= 10000; ++tries) {
        sum.operands.clear();
        QSet<int> used;
        int previous = 0;
        for (int j = 0; j < digits; ++j) {
            int value = 0;
            for (int draw = 0; draw < kDrawBound; ++draw) {
                const int sign = uniformSign();
                value = sign * (GetRndNum(8) + 1);
                if ((j == 0 || value + previous != 0) && !used.contains(std::abs(value)))
                    break;
            }
            used.insert(std::abs(value));
            previous = value;
            sum.operands << value;
        }
        sum.operands[0] = std::abs(sum.operands[0]);
        sum.text = sumText(sum.operands);
        sum.value = total(sum.operands);
        sum.tries = tries;
        const int minus = int(sum.text.count(QLatin1Char('-')));
        // Three or four digits need at least one minus, five or six need two, and seven to nine
        // need three.
        const bool minusOk = (digits <= 2 || minus > 0) && (digits <= 4 || (minus > 0 && digits <= 3 * minus));
        // The result lies in the five values below the bound, but not under 1: bound 10 allows 5
        // to 9, bound 3 only 1 and 2.
        if (!inHistory(history, sum.text) && sum.value >= 1 && sum.value < bound && sum.value >= bound - 5 && minusOk)
            break;
    }
    addToHistory(history, sum.text);
    return sum;
}

QString equationText(const SignedSum& sum)
{
    return QString(sum.text).remove(QLatin1Char(' ')) + QLatin1Char('=') + QString::number(sum.value);
}

// Lists the magnitudes in random order, so neither the signs nor the order of the solution shows:
// 5 - 3 + 2 may be listed as 3, 5, 2.
QString givenDigitsList(const SignedSum& sum)
{
    QStringList listed;
    const int n = int(sum.operands.size());
    while (listed.size() < n) {
        QString digit;
        for (int draw = 0; draw < kDrawBound; ++draw) {
            digit = QString::number(std::abs(sum.operands.value(GetRndNum(n - 1))));
            if (!listed.contains(digit))
                break;
        }
        if (listed.contains(digit)) // the bound: the first digit not yet listed
            for (const int v : sum.operands)
                if (!listed.contains(QString::number(std::abs(v)))) {
                    digit = QString::number(std::abs(v));
                    break;
                }
        listed << digit;
    }
    return listed.join(QStringLiteral("、"));
}

// Reads the boxes from left to right and skips empty ones. A sign holds until another one is
// entered, so "5", "-", "3", "2" gives 5 - 3 - 2 = 0, and of two signs in a row the last counts.
EquationEntry evaluateEntries(const QStringList& entries, const SignedSum& sum)
{
    EquationEntry entry;
    int sign = 1;
    QVector<int> entered;
    for (const QString& e : entries) {
        if (e == QLatin1String("+")) {
            sign = 1;
        } else if (e == QLatin1String("-")) {
            sign = -1;
        } else if (!e.isEmpty()) {
            const int digit = e.toInt();
            entry.value += sign * digit;
            entry.text += (sign > 0 ? QLatin1Char('+') : QLatin1Char('-')) + e;
            entered << digit;
        }
    }
    QVector<int> given;
    for (const int v : sum.operands)
        given << std::abs(v);
    std::sort(entered.begin(), entered.end());
    std::sort(given.begin(), given.end());
    // Sorted lists are compared, so order is free, but a digit left out or used twice fails.
    // Whether the value is right is not decided here.
    entry.usesGivenDigits = entered == given;
    return entry;
}

// --- Figure-to-digit key ---

bool keyCode(const QString& code, int& parts, int& pairs, int& operands)
{
    if (code.size() != 3)
        return false;
    // One character each: "234" means two parts per figure, three figure-digit pairs and four
    // operands.
    if (!digitsValue(code.mid(0, 1), parts) || !digitsValue(code.mid(1, 1), pairs) || !digitsValue(code.mid(2, 1), operands))
        return false;
    if (parts < 1 || parts > 4 || pairs < 1 || operands < 1)
        return false;
    if (parts == 1 && pairs > 4)
        return false; // four patterns make four one-part figures
    // Two figures sharing the pattern at every position would be the same figure.
    if (parts >= 2 && pairs < 3)
        return false;
    return true;
}

namespace {

// A key of K digits 1 to 9, all different, neighbours 2 or more apart; empty after a dead end.
QString drawKeyDigits(int pairs)
{
    QString key;
    for (int i = 0; i < pairs; ++i) {
        bool found = false;
        for (int draw = 0; draw < 200 && !found; ++draw) {
            const int d = GetRndNum(8) + 1;
            const QChar c(u'0' + d);
            found = !key.contains(c) && (i == 0 || std::abs(d - key.at(i - 1).digitValue()) >= 2);
            if (found)
                key += c;
        }
        // A long key can run into a dead end: after 13682794 only 5 is left, and it is too close
        // to 4. The empty result makes figureKey() start a new key.
        if (!found)
            return {};
    }
    return key;
}

// Patterns are the digits 2 to 5, each at most once in a figure. More than four parts would never
// finish, which keyCode() rules out.
QString drawFigure(int parts)
{
    QString code;
    while (code.size() < parts) {
        const QChar c(u'0' + GetRndNum(3) + 2);
        if (!code.contains(c))
            code += c;
    }
    return code;
}

// Every part position shows one pattern on at least two figures.
bool positionsShared(const QVector<QString>& figures, int parts)
{
    // 23, 25 and 43 pass, sharing 2 in the first place and 3 in the second; 23, 24 and 25 fail, as
    // their second patterns all differ.
    for (int p = 0; p < parts; ++p) {
        QSet<QChar> seen;
        bool shared = false;
        for (const QString& f : figures) {
            if (seen.contains(f.at(p)))
                shared = true;
            seen.insert(f.at(p));
        }
        if (!shared)
            return false;
    }
    return true;
}

bool drawFigures(int parts, int pairs, FigureKey& key)
{
    for (int round = 0; round < 1000; ++round) {
        key.figures.clear();
        // The opening mark lets the search below match whole codes, as in "#23#45#".
        key.figureList = QStringLiteral("#");
        bool complete = true;
        for (int m = 0; m < pairs && complete; ++m) {
            QString code;
            complete = false;
            for (int draw = 0; draw < 1000 && !complete; ++draw) {
                code = drawFigure(parts);
                complete = !key.figureList.contains(QLatin1Char('#') + code + QLatin1Char('#'));
            }
            key.figures << code;
            key.figureList += code + QLatin1Char('#');
        }
        // One-part figures skip the sharing test: they must all differ, so their only position can
        // never be shared.
        if (complete && (parts < 2 || positionsShared(key.figures, parts)))
            return true;
    }
    return false;
}

bool keySum(const QString& digits, int operands, QString& history, SignedSum& sum)
{
    const int pairs = int(digits.size());
    for (int tries = 1; tries <= 1000; ++tries) {
        sum.operands.clear();
        QString taken;
        for (int j = 0; j < operands; ++j) {
            const int sign = GetRndNum(10) > 5 ? 1 : -1;
            int magnitude = 0;
            // With more operands than key digits, each key digit is used once in key order before
            // repeats are drawn. Key 472 then starts with 4 and 7, where 4 + 7 and 4 - 7 both
            // leave 0 to 9, so the tries run out and figureKey() needs another key.
            if (pairs < operands && j < pairs) {
                magnitude = digits.at(j).digitValue();
            } else {
                for (int draw = 0; draw < kDrawBound; ++draw) {
                    magnitude = GetRndNum(8) + 1;
                    const QChar c(u'0' + magnitude);
                    if (digits.contains(c) && (pairs < operands || !taken.contains(c)))
                        break;
                }
            }
            taken += QChar(u'0' + magnitude);
            sum.operands << sign * magnitude;
        }
        bool cancels = false;
        // Looks at all pairs, not just neighbours: a 3 and a -3 anywhere in the sum reject it.
        for (int i = 0; i < operands && !cancels; ++i)
            for (int j = i + 1; j < operands && !cancels; ++j)
                cancels = sum.operands[i] == -sum.operands[j];
        sum.text = sumText(sum.operands);
        sum.tries = tries;
        if (runningSumsInDigits(sum.operands) && !cancels && (tries > 899 || !inHistory(history, sum.text))) {
            if (tries >= 1000)
                return false; // an acceptance at the last try counts as a failure
            addToHistory(history, sum.text);
            sum.value = total(sum.operands);
            return true;
        }
    }
    return false;
}

} // namespace

// Digits come first, then a sum that uses only those digits, then the figures. A dead end in the
// first two steps costs one round, while the outcome of the figures is final. After a false return
// the key may be partly filled.
bool figureKey(int parts, int pairs, int operands, QString& history, FigureKey& key)
{
    key = FigureKey();
    for (int round = 1; round <= 1000; ++round) {
        key.keys = round;
        key.digits = drawKeyDigits(pairs);
        if (key.digits.isEmpty())
            continue;
        if (!keySum(key.digits, operands, history, key.sum))
            continue;
        return drawFigures(parts, pairs, key);
    }
    return false;
}

// --- Number connection ---

int connectionColumns(int columns, int spread) { return int(roundHalfEven(columns + columns * spread / 2.0)); }

// The spread adds rows up to a limit of 7: 5 rows with spread 1 give 6, 6 rows with spread 3 give
// 7.
int connectionRows(int rows, int spread) { return qMin(rows + spread, 7); }

bool connectionCode(const QString& code, int& columns, int& rows, int& spread)
{
    if (code.size() != 3)
        return false;
    if (!digitsValue(code.mid(0, 1), columns) || !digitsValue(code.mid(1, 1), rows) || !digitsValue(code.mid(2, 1), spread))
        return false;
    if (columns < 1 || rows < 1)
        return false;
    const int c2 = connectionColumns(columns, spread);
    // The grid must hold all blocks, which the row limit can prevent: "490" has 4 * 7 = 28 cells
    // for 36 blocks and is refused. The width test allows at most 20 columns.
    return c2 * connectionRows(rows, spread) >= columns * rows && c2 * 570 + 120 <= 12000;
}

// Needs at least as many cells as blocks, as connectionCode() checks; otherwise no free cell would
// be left for the fallback.
ConnectionLayout connectionLayout(int columns, int rows, int spread)
{
    ConnectionLayout layout;
    const int cells = connectionColumns(columns, spread) * connectionRows(rows, spread);
    const int blocks = columns * rows;
    QVector<bool> taken(cells, false);
    // Drawn once per layout, this sets the share of upright blocks in tenths: with 7 about seven
    // in ten stand upright, with 0 none does.
    const int g = int(roundHalfEven(10 * randomSource().uniform()));
    for (int n = 0; n < blocks; ++n) {
        int cell = -1;
        for (int draw = 0; draw < 100000 && cell < 0; ++draw) {
            const int c = GetRndNum(cells - 1);
            if (!taken[c])
                cell = c;
        }
        if (cell < 0) // the bound: the first free cell
            cell = int(taken.indexOf(false));
        taken[cell] = true;
        layout.cells << cell;
        int angle = 0;
        if (!(g > 10 * randomSource().uniform()))
            angle = randomSource().uniform() < 0.5f ? 45 : -45;
        // Entry n of the angles belongs to entry n of the cells, so both lists must grow together.
        layout.angles << angle;
        (angle == 0 ? layout.upright : angle == 45 ? layout.turnedUp : layout.turnedDown) += 1;
    }
    return layout;
}

// --- Choice reaction ---

namespace {

// Fills trials offset .. offset + n - 1 with the n entries in a random order.
void shuffleInto(const QVector<int>& entries, QVector<int>& trials, int offset)
{
    const int n = int(entries.size());
    QVector<bool> used(n + 1, false);
    // The draw can give 0, which stands for no entry; marking it as used forces another draw and
    // keeps entries[e - 1] in range.
    used[0] = true;
    for (int t = 0; t < n; ++t) {
        int e = 0;
        for (int draw = 0; draw < kDrawBound; ++draw) {
            e = GetRndNum(n);
            if (!used[e])
                break;
        }
        if (used[e]) // the bound: the first entry not yet used
            e = int(used.indexOf(false));
        used[e] = true;
        trials[offset + t] = entries[e - 1];
    }
}

} // namespace

QVector<int> reactionTrials()
{
    QVector<int> trials(180, 0);
    for (int block = 0; block < 6; ++block) {
        QVector<int> entries;
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 10; ++r)
                entries << 3 * block + k + 1;
        // Each block of 30 holds three items of its own, ten times each: block 0 has items 1 to 3,
        // block 2 items 7 to 9, block 5 items 16 to 18.
        shuffleInto(entries, trials, 30 * block);
    }
    // Mixes the third and fourth block, so trials 61 to 120 draw on items 7 to 12 together. mid()
    // makes a copy, so the entries stay intact while the same stretch is overwritten.
    shuffleInto(trials.mid(60, 60), trials, 60);
    return trials;
}

// The first character is the wait in seconds, so 0 is refused; the second is the letter. The third
// may be anything.
bool reactionCode(const QString& code)
{
    return code.size() == 3 && code.at(0) >= QLatin1Char('1') && code.at(0) <= QLatin1Char('9')
        && (code.at(1) == QLatin1Char('A') || code.at(1) == QLatin1Char('L'));
}

} // namespace qemtest
