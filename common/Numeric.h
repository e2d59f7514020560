#pragma once

#include <QString>
#include <QtGlobal>

// Numbers as the programs mean them: halves rounded to even, whole-number conversions that
// fail on overflow, the lax "is a number" test and the leading-number reader.
namespace common::num {

// Nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);
// Rounded to `decimals` places: value x 10^decimals to the nearest whole number, an exact
// half of that product to the even one, divided back.
double roundHalfEven(double value, int decimals);

// The area under the normal density (sigma > 0, mean mu) from 0 to z: a right-end rectangle sum
// over `strips` equal strips (at least 1), added from the far end, unrounded. The programs' Z2P
// routines round it and set their own edges around it.
double normalArea(double z, double sigma, double mu, qint64 strips);

// Whole-number conversions: rounded half to even; raise Overflow (6) outside the range.
qint32 cLng(double value);
qint16 cInt(double value);
// The greatest whole number not above the value, and the value with its fraction cut off.
double intPart(double value);
double fixPart(double value);

// True when the text as a whole reads as a number: blanks around it, a sign in front or
// behind, parentheses for a negative, thousands separators, one decimal point, an exponent
// (E or D), or a "&H" / "&O" whole number.
bool isNumeric(const QString& text);
// The value of a text for which isNumeric is true; ok is false (and 0 returned) otherwise.
double toDouble(const QString& text, bool* ok = nullptr);

// The number at the start of a text: blanks and tabs are skipped anywhere, reading stops at
// the first character that cannot continue the number; "&H"/"&O" whole numbers; 0 when none.
double val(const QString& text);

// A 16-bit field read as signed (a version half, a stored Integer).
inline qint16 signed16(quint16 v) { return qint16(v); }
// A whole number kept in a 16-bit field: raises Overflow outside -32768..32767.
qint16 toInt16(qint64 value);

// The most items a test can have. A count from the catalogue or a caller outside 0 to this is
// damage: the row is refused, and no array is ever sized by it.
inline constexpr qint32 kMostItems = 5000;
inline bool itemCountInRange(qint64 n) { return n >= 0 && n <= kMostItems; }

} // namespace common::num
