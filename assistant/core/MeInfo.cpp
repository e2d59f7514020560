/*
 * Holds one shared member record and fills it from "#"-separated text; parsing works on a local
 * copy that replaces the caller's record only after the numeric fields have converted.
 */
#include "assistant/core/MeInfo.h"

#include <QDate>

namespace pilo {

namespace {
MeInfo g_me;

bool toLong(const QString& text, qint64& out)
{
    bool ok = false;
    out = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

MeInfo& meInfo() { return g_me; }

bool parseMeInfo(const QString& fieldsText, int currentYear, MeInfo& record)
{
    // A "#" closes the last field like the others.
    QStringList f = (fieldsText + QLatin1Char('#')).split(QLatin1Char('#'));
    // The added "#" leaves an empty piece at the end, so thirty fields split into at least 31.
    if (f.size() < 31)
        return false;
    f = f.mid(0, 30);
    MeInfo r;
    r.fields = f;
    qint64 n = 0;
    if (!toLong(f[0], n))
        return false;
    r.vipMonthsText = f[0];
    r.vipMonths = int(n);
    r.vip = n > 0;
    r.email = f[1];
    qint64 counter = 0;
    if (!toLong(f[9], counter))
        return false;
    r.loginCounter = QString::number(counter + 1);
    r.onlineMinutes = f[13];
    if (!toLong(f[14], r.index) || !toLong(f[15], n))
        return false;
    r.memberClass = int(n);
    r.sex = f[23];
    r.birthday = f[24];
    const QDate born = QDate::fromString(f[24].trimmed().left(10), QStringLiteral("yyyy-M-d"));
    // Only years are compared: 1980 against 2010 gives 30 whatever the month; an unreadable
    // birthday gives 0.
    r.age = born.isValid() ? currentYear - born.year() : 0;
    r.memberName = f[29];
    record = r;
    return true;
}

} // namespace pilo
