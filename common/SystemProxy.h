#pragma once

#include <QString>

namespace common {

// The system's HTTP proxy (the "http_proxy" environment variable): address and port, true only
// when a port is given and is a number. The scheme asked for is not used.
bool GetProxyAddressAndPort(QString& address, QString& port, const QString& scheme = QStringLiteral("http"));

} // namespace common
