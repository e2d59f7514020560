#pragma once

#include <QString>
#include <QVector>

// The item generators of the speeded series: each makes one item from its short code with
// the installed random source, bounded in its tries, and keeps the window's text of stems
// already shown ("#" & stem & "#") so that a stem is not shown twice.
namespace qemtest {

// A signed sum: the operands (the first positive), its text ("5 + 3 - 2"), its value and the
// tries the generator needed.
struct SignedSum {
    QVector<int> operands;
    QString text;
    int value = 0;
    int tries = 0;
};

// --- Digit span with sums ---
// The item code: all characters but the last give the digit count N, the last the operand
// count M of each sum. False for a code without them (N and M at least 1).
bool spanCode(const QString& code, int& digits, int& operands);
// N digits 0 to 9: each differs from the string's first digit and, from the second one on,
// by 2 or more from the digit before it.
QString spanDigits(int count);
// The position asked about (1 to N), about the middle, from a normal deviate.
int spanAskPosition(int count);
// The mask of the recall question: blanks with "?" at the position.
QString spanMask(int count, int position);
// A sum of M operands 1 to 9 whose every running sum lies in 0 to 9, not yet in the history
// while fewer than 998 tries were needed; it enters the history, which is emptied when it grows
// past 650 characters.
SignedSum spanSum(int operands, QString& history);

// --- Signed digit chains ---
// The item code: the operand count b (1 or more).
bool chainCode(const QString& code, int& operands);
// A chain of b operands 1 to 9 whose result lies in 0 to 9 (running sums may leave it), in
// which no operand cancels the one before it, not yet in the history.
SignedSum digitChain(int operands, QString& history);

// --- Equation from given digits ---
// The item code: all characters but the last two give the digit count D (1 to 9), the last
// two the target bound T (a result lies in T - 5 to T - 1).
bool equationCode(const QString& code, int& digits, int& bound);
// D different digits joined by signs with a result in max(1, T - 5) to T - 1, with a minus sign
// for D > 2 and at least D / 3 minus signs for D > 4, not yet in the history.
SignedSum givenDigitsEquation(int digits, int bound, QString& history);
// The equation without blanks and with its result ("5+3-2=6").
QString equationText(const SignedSum& sum);
// The digits of the equation in a random order, joined by "、".
QString givenDigitsList(const SignedSum& sum);
// The value of the entries (digits and signs, left to right) and the entry text ("+5+3-2");
// the entries are accepted when the value is the expected one and the digits entered are
// exactly the given ones.
struct EquationEntry {
    int value = 0;
    QString text;
    bool usesGivenDigits = false;
};
EquationEntry evaluateEntries(const QStringList& entries, const SignedSum& sum);

// --- Figure-to-digit key ---
// The item code: P parts per figure, K pairs in the key, O operands in the sum. False also for
// codes no key can satisfy: P outside 1 to 4, K outside 1 to 9, O below 1, P = 1 with K > 4,
// P >= 2 with K < 2, and more figures than the patterns allow.
bool keyCode(const QString& code, int& parts, int& pairs, int& operands);
struct FigureKey {
    QString digits;          // K different digits 1 to 9, neighbours 2 or more apart
    QVector<QString> figures; // figure m (0-based) stands for digits[m]: P pattern digits 2 to 5
    QString figureList;      // "#" & code & "#" & code ... "#"
    SignedSum sum;           // the sum of key digits, its text in digits
    int keys = 0;            // keys drawn (a key without a valid sum is drawn anew)
};
// A key with its figures and a sum of O key digits (running sums in 0 to 9, no two operands
// cancelling each other), the sum not yet in the history while fewer than 899 tries were
// needed. False only after the bound on new keys.
bool figureKey(int parts, int pairs, int operands, QString& history, FigureKey& key);

// --- Number connection ---
// The item code: three digits, columns C, rows R, spread e. False also for codes whose
// scattered grid cannot hold the blocks or is wider than the picture.
bool connectionCode(const QString& code, int& columns, int& rows, int& spread);
// The scattered grid: columns C + C x e / 2 rounded (halves to even), rows R + e, at most 7.
int connectionColumns(int columns, int spread);
int connectionRows(int rows, int spread);
struct ConnectionLayout {
    QVector<int> cells;  // block n (0-based) stands in cell cells[n] (0-based, row by row)
    QVector<int> angles; // 0, 45 or -45
    int upright = 0, turnedUp = 0, turnedDown = 0;
};
ConnectionLayout connectionLayout(int columns, int rows, int spread);

// --- Choice reaction ---
// 180 trials: block j (0 to 5) holds items 3j + 1 to 3j + 3 ten times each, shuffled within
// the block; blocks 3 and 4 (trials 61 to 120) are shuffled once more together. Each entry is
// the item number (1 to 18).
QVector<int> reactionTrials();
// An item code of the choice reaction: a foreperiod digit 1 to 9, "A" or "L", one more
// character.
bool reactionCode(const QString& code);

} // namespace qemtest
