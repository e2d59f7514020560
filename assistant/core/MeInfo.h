#pragma once

#include <QString>
#include <QStringList>

namespace pilo {

// The member's own record, filled from the login answer's thirty fields; the views read what
// they need and the rest is kept as it came.
struct MeInfo {
    QStringList fields;      // the thirty answer fields in order, as they came
    QString vipMonthsText;   // 1
    int vipMonths = 0;
    bool vip = false;
    QString email;           // 2
    QString loginCounter;    // 10, one more than the answer says once parsed
    QString onlineMinutes;   // 14
    qint64 index = 0;        // 15
    int memberClass = 0;     // 16: above 0 for a paying member
    QString sex;             // 24
    QString birthday;        // 25
    int age = 0;             // this year minus the birthday's
    QString memberName;      // 30: the chat name
    // Written by the chat link once the member list names the member.
    qint64 chatIndex = 0;
    qint64 listSlot = 0;
    QString tag;
    int flag = 0;
};

MeInfo& meInfo();

// Fills the record from the fields after "OK."; false when fewer than thirty fields came or a
// numeric field is not a number (the record is left as it was). `currentYear` gives the age.
bool parseMeInfo(const QString& fieldsText, int currentYear, MeInfo& record);

} // namespace pilo
