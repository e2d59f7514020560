/*
 * Turns a Gregorian date into Chinese lunar text by counting days from the lunar new year.
 * GetYLDate reads the date, has H2B spread a table entry into fixed columns, and then takes month
 * lengths off the day count until it falls inside one month.
 */
#include "secondline/core/MDL_NongLi.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace zub {

namespace {

#include "secondline/core/LunarYears.inc"

// One year before the first accepted date, since January 1900 still belongs to lunar 1899.
constexpr int kFirstYear = 1899;

const QString kDays = QStringLiteral("初一初二初三初四初五初六初七初八初九初十十一十二十三十四十五十六十七十八十九二十廿一廿二廿三廿四廿五廿六廿七廿八廿九三十 ");
const QString kMonths = QStringLiteral("正二三四五六七八九十冬腊");
const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");

const QStringList& entries()
{
    static const QStringList list = QString::fromLatin1(kLunarYearTable).split(QLatin1Char(','));
    return list;
}

QDate readDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T].*)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDate newYearOf(const QString& expanded, int gregorianYear)
{
    return QDate(gregorianYear, expanded.mid(14, 2).toInt(), expanded.mid(16, 2).toInt());
}

} // namespace

QString lunarYearTable() { return QString::fromLatin1(kLunarYearTable); }

QString H2B(const QString& entry)
{
    bool ok = false;
    const int bits = entry.left(3).toInt(&ok, 16);
    const int newYear = entry.mid(5, 2).toInt(nullptr, 16);
    if (!ok || entry.size() != 7)
        return {};
    // The added 0 makes the month two digits: a last pair D2 is 210, written 0210, which newYearOf
    // reads as 10 February.
    return QStringLiteral("%1").arg(bits, 12, 2, QLatin1Char('0')) + entry.mid(3, 2) + QLatin1Char('0') +
           QStringLiteral("%1").arg(newYear, 3, 10, QLatin1Char('0'));
}

QString GetYLDate(const QString& dateText)
{
    const QDate day = readDate(dateText);
    if (!day.isValid() || day.year() < 1900 || day.year() > 2100)
        return {};
    int year = day.year();
    QString expanded = H2B(entries().value(year - kFirstYear));
    qint64 s = newYearOf(expanded, year).daysTo(day) + 1;
    // Day 1 is the new year itself, so zero or less means the date falls before it and belongs to
    // the previous lunar year.
    if (s <= 0) {
        --year;
        expanded = H2B(entries().value(year - kFirstYear));
        s = newYearOf(expanded, year).daysTo(day) + 1;
    }
    QString months = expanded.left(12);
    const int leap = expanded.mid(13, 1).toInt(nullptr, 16);
    // The leap month follows the month it repeats: leap 4 puts its bit at index 4, so i = 5 is the
    // leap month and later ones count one less.
    if (leap > 0)
        months.insert(leap, expanded.at(12));
    int month = 0;
    bool isLeap = false;
    for (int i = 1; i <= months.size(); ++i) {
        const int length = (months.at(i - 1) == QLatin1Char('1') ? 1 : 0) + 29;
        if (length >= s) {
            month = (leap > 0 && i > leap) ? i - 1 : i;
            isLeap = leap > 0 && i == leap + 1;
            break;
        }
        s -= length;
    }
    if (month == 0)
        return {};
    // For 2020 the cycle is 36, giving stem 6 and branch 0: 庚子.
    const int cycle = ((year - 4) % 60 + 60) % 60;
    return QString(kStems.at(cycle % 10)) + kBranches.at(cycle % 12) + QLatin1Char('(') + kAnimals.at(cycle % 12) + QStringLiteral(")年") +
           (isLeap ? QStringLiteral("闰") : QString()) + kMonths.at(month - 1) + QStringLiteral("月") + kDays.mid(int(s - 1) * 2, 2);
}

} // namespace zub
