/*
 * Decides whether a name belongs to the service by comparing it with one fixed list. isReserved
 * and isServiceVoice compare shapes, so look-alikes match too, while isStaffAccount asks for the
 * exact listed spelling, case included. names and listText hand out the same list.
 */
#include "common/ReservedNames.h"

namespace common::reservednames {

namespace {

const QStringList& listed()
{
    static const QStringList all = {QString::fromLatin1(kNoticeSender),
                                    QString::fromLatin1(kAssistantVoice),
                                    QString::fromLatin1(kSystemAccount),
                                    QStringLiteral("korvane"),
                                    QStringLiteral("qemstaff"),
                                    QStringLiteral("qemdev"),
                                    QStringLiteral("互助管理员"),
                                    QStringLiteral("互助管理员1"),
                                    QStringLiteral("互助管理员2"),
                                    QStringLiteral("互助管理员3"),
                                    QStringLiteral("互助管理员4"),
                                    QStringLiteral("互助管理员5")};
    return all;
}

// The name as its shape: lower case, full-width letters and digits as plain ones, without
// blanks, invisible characters and a number at its end.
QString shape(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // Full-width forms are converted first, so that a full-width underscore or digit is
        // dropped like a plain one. U+FF21 less 0xFEE0 is U+0041, the letter A.
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0)); // full-width forms of the ASCII characters
        if (c.isSpace() || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control ||
            c.category() == QChar::Mark_NonSpacing || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        out += c.toLower();
    }
    // Runs once the separators are gone, so "pilo 2" becomes "pilo2" and then "pilo".
    while (!out.isEmpty() && out.back().isDigit())
        out.chop(1);
    return out;
}

} // namespace

QStringList names() { return listed(); }

QString listText(const QString& systemAccount)
{
    // With "#" on both sides of a name, a search for "#name#" cannot match part of a longer one.
    QString text = QStringLiteral("#");
    for (const QString& n : listed())
        text += (n == QLatin1String(kSystemAccount) ? systemAccount : n) + QLatin1Char('#');
    return text;
}

bool isReserved(const QString& name)
{
    const QString s = shape(name);
    // A name made of digits or separators alone has an empty shape and matches nothing.
    if (s.isEmpty())
        return false;
    // The listed names are shaped too, or an entry ending in a digit could never match.
    for (const QString& n : listed())
        if (shape(n) == s)
            return true;
    return false;
}

bool isServiceVoice(const QString& name)
{
    const QString s = shape(name);
    // The constants are compared as they stand, so they must stay lower case, without separators
    // or trailing digits.
    return s == QLatin1String(kNoticeSender) || s == QLatin1String(kAssistantVoice);
}

bool isStaffAccount(const QString& name) { return !isServiceVoice(name) && listed().contains(name); }

} // namespace common::reservednames
