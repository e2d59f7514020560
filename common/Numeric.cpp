#include "common/Numeric.h"

#include "common/ErrorReport.h"

#include <cmath>
#include <limits>

namespace common::num {

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

double roundHalfEven(double value, int decimals)
{
    // The scaled value is rounded as it stands: only an exact half goes to even. A value a
    // hair away from a half (0.03625 summed as 362.50000000000006 ten-thousandths) is not a
    // tie, or the last digit of a reported figure would depend on a guess.
    const double scale = std::pow(10.0, decimals);
    // With one decimal, 0.25 scales to exactly 2.5, rounds to 2 and comes back as 0.2.
    const double scaled = value * scale;
    // A product too large for a double becomes infinite, so the value is returned unrounded;
    // infinities and NaN leave here too.
    if (!std::isfinite(scaled))
        return value;
    return std::nearbyint(scaled) / scale;
}

qint32 cLng(double value)
{
    const double r = roundHalfEven(value);
    // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to
    // 2147483648 and raises. Casting an out-of-range double would be undefined.
    if (!std::isfinite(r) || r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        raise(err::Overflow, "Overflow");
    return qint32(r);
}

qint16 cInt(double value)
{
    const double r = roundHalfEven(value);
    // 32767.5 rounds to the even 32768 and raises; -32768.5 rounds to -32768 and passes.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        raise(err::Overflow, "Overflow");
    return qint16(r);
}

// The two differ below zero: -2.5 gives -3 here and -2 from fixPart.
double intPart(double value) { return std::floor(value); }
double fixPart(double value) { return std::trunc(value); }

qint16 toInt16(qint64 value)
{
    if (value < -32768 || value > 32767)
        raise(err::Overflow, "Overflow");
    return qint16(value);
}

namespace {

bool isBlank(QChar c) { return c == ' ' || c == '\t' || c == QChar(0x3000); }

// Reads "&H..."/"&O..." whole numbers; the text is already trimmed and unsigned.
bool parseRadix(const QString& s, double* out)
{
    if (s.size() < 3 || s[0] != '&')
        return false;
    const QChar kind = s[1].toUpper();
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (!base)
        return false;
    bool ok = false;
    // Read unsigned first; the number of digits then settles the width and so the sign. &HFFFF is
    // -1, but &H0FFFF with its five digits is 65535.
    const qulonglong v = s.mid(2).toULongLong(&ok, base);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    // Values of up to four hex digits are 16-bit, longer ones 32-bit, both signed.
    if (s.size() - 2 <= (base == 16 ? 4 : 6) && v <= 0xFFFF)
        *out = double(qint16(quint16(v)));
    else
        *out = double(qint32(quint32(v)));
    return true;
}

bool parseNumber(QString s, double* out)
{
    s = s.trimmed();
    while (!s.isEmpty() && isBlank(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    if (s.isEmpty())
        return false;
    bool negative = false;
    // Just one form of sign is taken off. Text such as (-5) or -5- keeps a second one, which the
    // digit loop cannot read, and is refused.
    if (s.startsWith('(') && s.endsWith(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s = s.mid(1).trimmed();
    } else if (s.back() == '+' || s.back() == '-') {
        negative = s.back() == '-';
        s.chop(1);
        s = s.trimmed();
    }
    if (s.isEmpty())
        return false;
    double v = 0;
    if (s[0] == '&') {
        if (!parseRadix(s, &v))
            return false;
        *out = negative ? -v : v;
        return true;
    }
    QString digits;
    int i = 0;
    bool anyDigit = false;
    // whole part with thousands separators
    while (i < s.size() && (s[i].isDigit() || (s[i] == ',' && anyDigit))) {
        // Commas are dropped wherever they stand after the first digit, without checking for
        // groups of three: 1,2,3 reads as 123.
        if (s[i] != ',') {
            digits += s[i];
            anyDigit = true;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        digits += '.';
        ++i;
        while (i < s.size() && s[i].isDigit()) {
            digits += s[i];
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        QString exp = "e";
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            exp += s[i++];
        bool expDigit = false;
        while (i < s.size() && s[i].isDigit()) {
            exp += s[i++];
            expDigit = true;
        }
        if (!expDigit)
            return false;
        digits += exp;
    }
    // Anything left over means the text as a whole is not a number.
    if (i != s.size())
        return false;
    bool ok = false;
    v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = negative ? -v : v;
    return true;
}

} // namespace

bool isNumeric(const QString& text)
{
    double v;
    return parseNumber(text, &v);
}

double toDouble(const QString& text, bool* ok)
{
    double v = 0;
    const bool good = parseNumber(text, &v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

double val(const QString& text)
{
    QString s;
    // Line breaks go as well as blanks and tabs, so digits split over two lines join up.
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            s += c;
    if (s.startsWith('&')) {
        // the longest run of radix digits
        if (s.size() < 2)
            return 0;
        const QChar kind = s[1].toUpper();
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (!base)
            return 0;
        int end = 2;
        while (end < s.size()) {
            bool ok = false;
            // Each character is tested alone as a digit of the base, so an 8 ends an octal run.
            QString(s[end]).toInt(&ok, base);
            if (!ok)
                break;
            ++end;
        }
        double v = 0;
        // A run wider than 32 bits fails in parseRadix and gives 0, not a shortened value.
        return end > 2 && parseRadix(s.left(end), &v) ? v : 0.0;
    }
    QString num;
    int i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        num += s[i++];
    bool anyDigit = false;
    while (i < s.size() && s[i].isDigit()) {
        num += s[i++];
        anyDigit = true;
    }
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i].isDigit()) {
            num += s[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        QString exp = "e";
        // A separate index looks ahead, because the e joins the number only when digits follow:
        // 12e+ still reads as 12.
        int j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        bool expDigit = false;
        while (j < s.size() && s[j].isDigit()) {
            exp += s[j++];
            expDigit = true;
        }
        if (expDigit)
            num += exp;
    }
    const double v = num.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

double normalArea(double z, double sigma, double mu, qint64 strips)
{
    // A negative z makes the width negative, and with it the area.
    const double h = z / double(strips);
    const double scale = sigma * std::sqrt(6.28318530717958);
    double sum = 0.0;
    // Each strip adds its height at the end farther from 0; the common width is applied once at
    // the return. For z 1, sigma 1, mu 0 and 2 strips the points are 1 and 0.5, giving about
    // 0.297. Floating-point sums depend on order, so reversing the loop can change the last
    // digits.
    for (qint64 k = strips; k >= 1; --k) {
        const double e = (h * double(k) - mu) / sigma;
        sum += std::exp(-e * e / 2.0) / scale;
    }
    return sum * h;
}

} // namespace common::num
