#pragma once

#include <QString>
#include <QStringList>

// The names reserved for the service: its own voices on the chat, its system, staff and
// developer accounts and its help administrators. One list for every side: the service's
// registration and name changes refuse them, the chat server lets a link announce a staff name
// only with that account's open login and never a voice, and the assistant marks them as
// reserved accounts (its ReservedAccountNames setting defaults to this list).
namespace common::reservednames {

// The sender of the chat server's notices.
inline constexpr const char* kNoticeSender = "admi";
// The assistant's own voice: the notices it keeps in a member's history.
inline constexpr const char* kAssistantVoice = "pilo";
// The default of the assistant's system chat account.
inline constexpr const char* kSystemAccount = "pilosys";

// The reserved names, the voices first.
QStringList names();
// The list as the assistant's ReservedAccountNames setting holds it, "#" around every name, with
// `systemAccount` (the assistant's setting of that name) in place of the default one.
QString listText(const QString& systemAccount = QString::fromLatin1(kSystemAccount));

// Whether a name is reserved: a listed name, or one shaped like it (any case, blanks and
// invisible characters left out, a number after it: "ADMI", "pilo 2", "互助管理员9").
bool isReserved(const QString& name);
// Whether a name is one of the service's voices or shaped like one: nobody speaks under it.
bool isServiceVoice(const QString& name);
// Whether a name is exactly one of the listed accounts (not a voice, not a look-alike): such an
// account may use the chat once its own login is open.
bool isStaffAccount(const QString& name);

} // namespace common::reservednames
