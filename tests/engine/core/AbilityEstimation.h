#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Ability estimation under item response theory: the estimate, the test information at the
// estimate and its standard error, from the answers of an ability-scored test.
//
// Parameter arrays are 1-based: element 0 is never read, so an array for N items has size
// N + 1 (its upper bound is size() - 1). Every result is rounded to four decimals, halves to
// even. A call depends on its arguments alone; after False the outputs are left untouched.
namespace qemtest {

// Right/wrong estimate with its input checks: the upper bounds of a and b must equal the
// number of items N (the length of the text), every character must be a digit and the text
// must not be empty. The digit "1" is a right answer, every other digit a wrong one. A
// guessing array holding no item entries (upper bound 0) selects the two-parameter model;
// otherwise the three-parameter model is used and c needs an entry for every item.
bool GetTheta(const QString& responses, const QVector<double>& a, const QVector<double>& b,
              const QVector<double>& c, double& theta, double& information, double& standardError);

// The right/wrong estimate (Fisher scoring) without GetTheta's checks: any character other
// than "1" counts as wrong. θ is held to ±3.5, the information is at least 0.01; all right
// gives 3.5 and all wrong -3.5 without iterating. Fails on an empty text, on arrays too short
// for the items, on more than 32767 items and on a zero information in a pass.
bool GetThetaMLE(const QString& responses, const QVector<double>& a, const QVector<double>& b,
                 const QVector<double>& c, double& theta, double& information, double& standardError);

// Graded estimate (Newton-Raphson on the graded response model). Each digit is the item's
// category 0..K; thresholds(i) holds item i's K thresholds in ascending order joined by "#",
// K being read from item 1's text. θ is held to ±3; the information has no floor. Fails on a
// non-digit, an empty text, arrays too short for the items, a threshold text with fewer than
// K numbers, a zero divisor or a zero information.
bool GetThetaGRM(const QString& responses, const QVector<double>& a, const QStringList& thresholds,
                 double& theta, double& information, double& standardError);

} // namespace qemtest
