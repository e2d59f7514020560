/*
 * Supplies the numeric and text helpers of a test run: random draws and shuffled item orders,
 * conversion between a z value and a normal-curve area, and numbers and result blocks written as
 * text. Every draw goes through GetRndNum to the installed random source, or to a clock-seeded
 * default when none is installed, so installing a source changes the shuffles too. P2Z inverts Z2P
 * by calling it repeatedly. Range and calculation errors there go to the installed message
 * handler, or to the log without one, and the caller receives 0.
 */
#include "tests/engine/core/EngineNumeric.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstdio>
#include <limits>

Q_LOGGING_CATEGORY(lcEngineNumeric, "qem.test.numeric")

namespace qemtest {

namespace {

// 24 random bits make every single-precision value of [0, 1) on its grid, and never 1.
float uniformFrom(std::mt19937& engine)
{
    return float(engine() >> 8) * (1.0f / 16777216.0f);
}

ClockSeededRandom& defaultSource()
{
    static ClockSeededRandom source;
    return source;
}

// Null selects the default source. The pointer is borrowed and never deleted here, so an installed
// source must outlive its use.
RandomSource* g_source = nullptr;

MessageHandler& messageHandler()
{
    static MessageHandler handler;
    return handler;
}

void showMessage(const QString& title, const QString& text)
{
    if (messageHandler())
        messageHandler()(EngineMessage{title, text});
    else
        qCWarning(lcEngineNumeric).noquote() << title << text;
}

const QString kZRangeMessage = QStringLiteral("THE VALUE OF Z CANNOT BE NEGATIVE. (USUALLY KEEP IN 0~4)");
const QString kSigmaMessage = QStringLiteral("THE VALUE OF NORMAL DISTRIBUTION PARAMETERS - SIGMA INVALID!");
const QString kPRangeMessage = QStringLiteral("THE VALUE OF P CANNOT BE OVER 1. (KEEP IN 0~1)");

// Draws numbers from 1 to n - 1 without repeats, in draw order (the used list starts with 0).
QVector<qint32> drawWithoutRepeats(qint32 n)
{
    // For n = 4 the result is a permutation of 1, 2, 3. Marking 0 as used makes a drawn 0 repeat
    // the draw, and the range test comes before used[a] so that the index is valid.
    QVector<qint32> drawn;
    if (n < 2)
        return drawn;
    drawn.reserve(n - 1);
    QVector<bool> used(n, false);
    used[0] = true;
    for (qint32 j = 1; j <= n - 1; ++j) {
        qint32 a;
        do {
            a = GetRndNum(n - 1);
        } while (a < 0 || a >= n || used[a]);
        used[a] = true;
        drawn.append(a);
    }
    return drawn;
}

} // namespace

RandomSource::~RandomSource() = default;

float ClockSeededRandom::uniform()
{
    const platform::Clock& clock = platform::clock();
    const quint64 wall = quint64(clock.now().toMSecsSinceEpoch());
    const quint64 mono = quint64(clock.monotonicMs());
    // The generator is reseeded on every draw. Two outputs of its previous state go into the seed
    // beside both clocks, so draws within the same millisecond still start from different seeds.
    std::seed_seq seq{quint32(m_engine()), quint32(m_engine()), quint32(wall), quint32(wall >> 32), quint32(mono),
                      quint32(mono >> 32)};
    m_engine.seed(seq);
    return uniformFrom(m_engine);
}

float SeededRandom::uniform()
{
    return uniformFrom(m_engine);
}

RandomSource& randomSource()
{
    return g_source ? *g_source : defaultSource();
}

RandomSource* installRandomSource(RandomSource* source)
{
    RandomSource* previous = g_source;
    g_source = source;
    return previous;
}

qint32 GetRndNum(qint32 n)
{
    try {
        const double r = double(randomSource().uniform());
        // r stays below 1, so n itself can come out only through rounding up; drawWithoutRepeats
        // relies on this to reach its highest number.
        return common::num::cLng(double(n) * r);
    } catch (const common::Error&) {
        return 0;
    }
}

bool drawItemOrder(qint32 itemCount, QVector<qint32>& order)
{
    if (itemCount < 1)
        return false;
    // Positions are 1-based and element 0 stays 0. Only the first itemCount - 1 items are shuffled
    // and the last keeps its place: 4 items may give 0, 3, 1, 2, 4. The caller's order is replaced
    // only on success.
    QVector<qint32> result(itemCount + 1, 0);
    const QVector<qint32> drawn = drawWithoutRepeats(itemCount);
    for (qint32 i = 1; i <= itemCount - 1; ++i)
        result[i] = drawn.at(i - 1);
    result[itemCount] = itemCount;
    order = result;
    return true;
}

// Shuffles each section within its own positions and leaves its last item fixed. Section sizes
// start at index 1: sizes 3 and 2 shuffle items 1 and 2, keep 3, then write 4 and 5. The bounds
// are checked before a section is written, but sections already done stay changed when a later one
// fails.
bool ItemRndReCreate(QVector<qint32>& itemOrder, const QVector<qint32>& sections)
{
    const qint64 upper = itemOrder.size() - 1;
    qint64 sum = 0;
    for (qsizetype s = 1; s < sections.size(); ++s) {
        const qint32 n = sections.at(s);
        // Positions sum + 1 .. sum + n are written (only sum + n when the section has no
        // items to shuffle); none may fall outside the order.
        const qint64 first = n >= 2 ? sum + 1 : sum + n;
        if (first < 1 || sum + n > upper) {
            common::errReport(QStringLiteral("ItemRndReCreate"), common::err::SubscriptOutOfRange,
                              QStringLiteral("Subscript out of range"));
            return false;
        }
        const QVector<qint32> drawn = drawWithoutRepeats(n);
        for (qint32 j = 1; j <= n - 1; ++j)
            itemOrder[sum + j] = qint32(sum + drawn.at(j - 1));
        sum += n;
        itemOrder[sum] = qint32(sum);
    }
    return true;
}

MessageHandler installMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(messageHandler());
    messageHandler() = std::move(handler);
    return previous;
}

double Z2P(double z, double sigma, double mu, qint32 steps)
{
    if (z > 4.0 || z < 0.0) {
        showMessage(QString(), kZRangeMessage);
        return 0.0;
    }
    if (sigma < 0.0) {
        showMessage(QString(), kSigmaMessage);
        return 0.0;
    }
    if (z == 0.0)
        return 0.0;
    try {
        // Widened to 64 bits so that subtracting 1 from the smallest 32-bit value can be detected
        // instead of wrapping. One step leaves zero strips, which is reported as a division by
        // zero.
        const qint64 strips = qint64(steps) - 1;
        if (strips < std::numeric_limits<qint32>::min())
            common::raise(common::err::Overflow, QStringLiteral("Overflow"));
        if (strips == 0)
            common::raise(common::err::DivisionByZero, QStringLiteral("Division by zero"));
        if (sigma == 0.0) {
            // The first strip's density already divides by the zero sigma.
            const double h = z / double(strips);
            // A zero numerator over the zero sigma is reported as overflow, any other as division
            // by zero: z = 1 gives overflow with mu = 1 and division by zero with mu = 0.
            if (h * double(strips) - mu == 0.0)
                common::raise(common::err::Overflow, QStringLiteral("Overflow"));
            common::raise(common::err::DivisionByZero, QStringLiteral("Division by zero"));
        }
        const double result = common::num::roundHalfEven(common::num::normalArea(z, sigma, mu, strips), 3);
        return result == 0.0 ? 0.0 : result; // no negative zero
    } catch (const common::Error& e) {
        showMessage(platform::programFolder() + QStringLiteral("- Z2P PROCEDURE"), e.description);
        return 0.0;
    }
}

// Sigma is only checked for being negative; the search itself uses the standard curve with sigma 1
// and mean 0.
double P2Z(double p, double sigma, double /*unused1*/, double /*unused2*/, qint32 steps)
{
    if (p > 1.0 || p < 0.0) {
        showMessage(QString(), kPRangeMessage);
        return 0.0;
    }
    if (sigma < 0.0) {
        showMessage(QString(), kSigmaMessage);
        return 0.0;
    }
    if (p == 0.5)
        return 0.0;
    const double a = std::fabs(p - 0.5);
    const double sign = p < 0.5 ? -1.0 : 1.0;
    // Areas beyond the one at z = 4 are held to 4 with the sign of the side. A failed Z2P returns
    // 0 and so also ends here.
    if (a > Z2P(4.0, 1.0, 0.0, steps))
        return sign * 4.0;
    double low = 0.0;
    double high = 4.0;
    double middle;
    // Halves the interval 0 to 4 until the area is within 0.001. With enough steps, p = 0.8413
    // gives a = 0.3413: the middle 2 is too high, then 1 has area 0.341 and is accepted. p =
    // 0.1587 gives -1.
    do {
        middle = (low + high) / 2.0;
        const double atMiddle = Z2P(middle, 1.0, 0.0, steps);
        if (a > atMiddle)
            low = middle;
        else if (a < atMiddle)
            high = middle;
        else
            break;
    } while (std::fabs(Z2P(middle, 1.0, 0.0, steps) - a) >= 0.001);
    return sign * middle;
}

QString numberText(double value, int decimals) { return numberText(common::num::roundHalfEven(value, decimals)); }

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits as d.dddddddddddddde±x, then written out without the exponent.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QByteArray text(buffer);
    const qsizetype ePos = text.indexOf('e');
    // Joins the digits around the decimal mark and drops trailing zeros, keeping at least one
    // digit.
    QByteArray digits = text.left(1) + text.mid(2, ePos - 2);
    const int exponent = text.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    // The exponent places the point: 1500 has digits 15 and exponent 3, so two zeros are appended;
    // 1234.5 is split after four digits; 0.05 has exponent -2, so one zero goes between the point
    // and the 5.
    QByteArray out;
    if (exponent >= 0) {
        const qsizetype intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            out = digits + QByteArray(intDigits - digits.size(), '0');
        } else {
            out = digits.left(intDigits) + '.' + digits.mid(intDigits);
        }
    } else {
        out = "0." + QByteArray(-exponent - 1, '0') + digits;
    }
    if (value < 0)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString ThetaBlock(double theta, double information, double standardError)
{
    const QString open = QStringLiteral("<N>1</N><1>");
    const QString close = QStringLiteral("</1>");
    return open + numberText(theta) + close + u',' + open + numberText(information) + close + u',' + open
        + numberText(standardError) + close + u'$';
}

QString TestLog(const TestLogFields& fields)
{
    QString log = fields.logText;
    // Only paired carriage return and line feed are removed; a lone one of either stays in the
    // log.
    log.remove(QStringLiteral("\r\n"));
    return QStringLiteral("<TI>") + QString::number(fields.testIndex) + QStringLiteral("</TI><UI>") + fields.userIndex
        + QStringLiteral("</UI><ID>") + fields.oi + QStringLiteral("</ID><AV>") + QString::number(fields.revision)
        + QStringLiteral("</AV><AG>") + fields.gi + QStringLiteral("</AG><KY>") + log + QStringLiteral("</KY>");
}

} // namespace qemtest
