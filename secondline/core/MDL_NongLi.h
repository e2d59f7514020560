#pragma once

#include <QString>

// The lunar date of the status clock: a Gregorian date as its Chinese lunar date, from the
// library's own table of lunar years 1899 to 2100.
namespace zub {

// The year table: 202 entries of seven hexadecimal digits joined by ",".
QString lunarYearTable();
// One entry of the table as 18 characters: the twelve month bits as "0"/"1", the leap month's
// length bit and the leap month as they stand, "0", and the new year's month x 100 + day in three
// decimal digits.
QString H2B(const QString& entry);
// The lunar date of a date text ("yyyy-mm-dd" or "yyyy/m/d", a time may follow), such as
// 庚子(鼠)年闰四月初八; empty for a text that is no date or a year outside 1900 to 2100.
QString GetYLDate(const QString& dateText);

} // namespace zub
