// The lunar date of the status clock, over the library's generated year table.
#include "secondline/core/MDL_NongLi.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zub;

TEST(LunarDate, TheTableHoldsOneEntryPerYearWithTheKnownRows)
{
    // Seven characters for each of 202 years make 1414, and the 201 commas between them bring the
    // length to 1615.
    const QString table = lunarYearTable();
    EXPECT_EQ(table.size(), 1615);
    const QStringList entries = table.split(QLatin1Char(','));
    ASSERT_EQ(entries.size(), 202);
    // An entry's place is its year less 1899, so 2100 stands at 201, the last place.
    EXPECT_EQ(entries.at(1899 - 1899), "AB500D2");
    EXPECT_EQ(entries.at(1900 - 1899), "4BD0883");
    EXPECT_EQ(entries.at(2020 - 1899), "795047D");
    EXPECT_EQ(entries.at(2100 - 1899), "D5200D1");
    for (const QString& e : entries)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{3}[01][0-9A-C][0-9A-F]{2}$")).match(e).hasMatch()) << e.toStdString();
}

TEST(LunarDate, AnEntryExpandsToMonthBitsLeapMonthAndNewYear)
{
    // The digits 795 give the twelve bits, the fifth digit 4 becomes "04" ahead of the fourth
    // digit 0, and hex 7D is 125, month 1 and day 25, which matches the New Year of 2020-01-25
    // below.
    EXPECT_EQ(H2B("795047D"), "011110010101" "04" "0" "125");
    EXPECT_EQ(H2B("AB500D2"), "101010110101" "00" "0" "210");
    EXPECT_EQ(H2B("bad"), "");
}

TEST(LunarDate, DatesAcrossNewYearsAndLeapMonths)
{
    const struct {
        const char* date;
        const char* lunar;
    } cases[] = {
        {"2020-05-30", "庚子(鼠)年闰四月初八"}, {"2020-01-25", "庚子(鼠)年正月初一"}, {"2020-01-24", "己亥(猪)年腊月三十"},
        {"1900-01-30", "己亥(猪)年腊月三十"}, {"1900-01-31", "庚子(鼠)年正月初一"}, {"2023-03-22", "癸卯(兔)年闰二月初一"},
        {"1984-02-02", "甲子(鼠)年正月初一"}, {"2020/5/30 08:15:00", "庚子(鼠)年闰四月初八"},
        {"1899-12-31", ""},                   {"2101-01-01", ""},                   {"not a date", ""},
        {"2020-02-30", ""},
    };
    // January days before New Year need the previous year's entry: 1900-01-30 is read from the row
    // of 1899, though dates in 1899 itself give an empty text.
    for (const auto& c : cases)
        EXPECT_EQ(GetYLDate(QString::fromUtf8(c.date)), QString::fromUtf8(c.lunar)) << c.date;
    // The last day of the table still has a lunar date in the last year.
    EXPECT_TRUE(GetYLDate(QStringLiteral("2100-12-31")).startsWith(QStringLiteral("庚申(猴)年")));
}
