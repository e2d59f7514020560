#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Whether an address belongs to the service, decided on the parsed address and never on its
// text: an address is the service's when its scheme, host and port are those of one of the
// service's base addresses and its path lies under that base's path. A base's address merely
// standing somewhere inside an address (in its query, or as the start of a longer host name)
// does not count. Empty bases are skipped.

// Scheme, host and port of two addresses are the same (ports by the scheme's default when
// left out). False when either is not a valid http(s) address.
bool sameSite(const QUrl& a, const QUrl& b);
// The address lies on the site of one of the bases, under the base's path.
bool isServiceAddress(const QUrl& address, const QStringList& bases);
bool isServiceAddress(const QString& address, const QStringList& bases);
// The address is the service's and its path contains the marker ("/kyx", "/xw_end.asp"): a
// marker in the query or on another host does not count.
bool servicePathHas(const QString& address, const QStringList& bases, const QString& marker);

} // namespace platform
