#pragma once

// Built-in defaults of settings of the same name. The salt of the sister site's automatic login
// is shared: the main client and the service both read it, so an installation replaces it on
// both sides at once. The developer and staff account names are the main client's alone: it
// uses them to decide what to offer and check before it sends anything. The service never reads
// them; it decides by the staff and developer flags of its own member records.

#include "common/Md5.h"
#include "common/SharedConstants.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace common::servicedefaults {

// The developer account (client side): may use a free test again and skips the report checks.
inline constexpr const char* kDeveloperAccount = "qemdev";
// The staff accounts (client side), comma-separated: may transfer to a recipient written with a
// leading "#".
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
// The operator's name as the prepaid-card provider prints it on its payment result page: the
// assistant looks for it there, and the stand-in provider prints it.
inline constexpr const char* kMerchantName = "科文在线测评中心";
inline constexpr const char* kMerchantNameKey = "Assistant/MerchantName";
inline QString merchantName()
{
    const QString v = common::shared::value(kMerchantNameKey, "");
    return v.isEmpty() ? QString::fromUtf8(kMerchantName) : v;
}

// The VIP months a prepaid-card amount buys ("10.00" 1, "30.00" 6, "45.00" 12, anything else 1).
inline int cardMonthsFor(const QString& amount)
{
    if (amount == QLatin1String("30.00"))
        return 6;
    if (amount == QLatin1String("45.00"))
        return 12;
    return 1;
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
