#pragma once

#include <QString>

namespace launcher {

// Reads the system's HTTP proxy ("http_proxy" of the environment). True when it names one
// address and a numeric port; a list with per-protocol entries ("http=...;https=...") gives
// false. The protocol argument is not used.
bool GetProxyAddressAndPort(QString& address, QString& port, const QString& protocol);
// The same rule on a given proxy text.
bool parseProxyList(const QString& proxyList, QString& address, QString& port);
// Stores a found proxy as the launcher's proxy address and port; empty when there is none.
void GetProxy();

} // namespace launcher
