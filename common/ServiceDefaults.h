#pragma once

// Values the main client and the service must agree on: the account names that carry
// privileges, and the salt of the sister site's automatic login. Each is the built-in default
// of a setting of the same name, so an installation can replace it on both sides at once.

#include "common/Md5.h"
#include "common/SharedConstants.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace common::servicedefaults {

// The developer account: may use a free test again and skips the report checks.
inline constexpr const char* kDeveloperAccount = "qemdev";
// The staff accounts, comma-separated: may transfer to a recipient written with a leading "#".
inline constexpr const char* kStaffAccounts = "qem_staff";
// The seven characters mixed into the signature of the sister site's automatic login.
inline constexpr const char* kSisterSigningSalt = "hVb7x2Q";

inline constexpr const char* kDeveloperAccountKey = "Accounts/Developer";
inline constexpr const char* kStaffAccountsKey = "Accounts/Staff";
inline constexpr const char* kSisterSigningSaltKey = "Sister/SigningSalt";

inline QString developerAccount() { return common::shared::value(kDeveloperAccountKey, kDeveloperAccount); }
inline QStringList staffAccounts()
{
    QStringList names;
    for (const QString& n : common::shared::value(kStaffAccountsKey, kStaffAccounts).split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}
inline QString sisterSigningSalt() { return common::shared::value(kSisterSigningSaltKey, kSisterSigningSalt); }

// The signature of the sister site's automatic login: the MD5 (upper-case hex of the code page
// 936 bytes) of member index, login name, the day as "yyyyMMdd", target number and salt.
inline QString sisterLoginSignature(const QString& userIndex, const QString& loginName, const QDate& day, int target,
                                    const QString& salt)
{
    Cls_Md5 md5;
    return md5.Md5_String_Calc(userIndex + loginName + day.toString(QStringLiteral("yyyyMMdd")) + QString::number(target) +
                               salt);
}

} // namespace common::servicedefaults
