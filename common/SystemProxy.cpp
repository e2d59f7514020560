#include "common/SystemProxy.h"

#include <QtGlobal>

namespace common {

bool GetProxyAddressAndPort(QString& address, QString& port, const QString&)
{
    QString list = qEnvironmentVariable("http_proxy");
    if (list.isEmpty())
        list = qEnvironmentVariable("HTTP_PROXY");
    list = list.trimmed();
    // The environment writes the proxy as an address: its scheme and a closing "/" are no
    // part of host and port.
    const int scheme = int(list.indexOf(QLatin1String("://")));
    if (scheme >= 0)
        list = list.mid(scheme + 3);
    while (list.endsWith(QLatin1Char('/')))
        list.chop(1);
    const int colon = int(list.indexOf(QLatin1Char(':')));
    if (colon < 0)
        return false;
    const QString host = list.left(colon);
    const QString p = list.mid(colon + 1, 10);
    bool ok = false;
    p.toUInt(&ok);
    if (!ok)
        return false;
    address = host;
    port = p;
    return true;
}

} // namespace common
