/*
 * Takes the HTTP proxy from the process environment and keeps it in the launcher's shared state.
 * GetProxy asks GetProxyAddressAndPort, which lets parseProxyList split the text. Each FrmInet
 * reads the stored pair when it is constructed, so GetProxy has to run before the first request.
 */
#include "launcher/GetProxy.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "launcher/ErrReport.h"
#include "launcher/Main.h"

namespace launcher {

bool parseProxyList(const QString& proxyList, QString& address, QString& port)
{
    QString list = proxyList.trimmed();
    // The environment writes the proxy as an address: its scheme and path are not part of it.
    const int scheme = list.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        list = list.mid(scheme + 3);
    if (list.endsWith(QLatin1Char('/')))
        list.chop(1);
    // The scheme must be gone by now, or its colon would be found first. "box:8080/" has lost its
    // slash, the colon is at 3, and the result is "box" and "8080".
    const int colon = list.indexOf(QLatin1Char(':'));
    if (colon < 0 || list.contains(QLatin1Char('=')))
        return false;
    const QString p = list.mid(colon + 1, 10);
    if (!common::num::isNumeric(p))
        return false;
    // The outputs are written after all checks, so a false return leaves the caller's values
    // untouched.
    address = list.left(colon);
    port = p;
    return true;
}

bool GetProxyAddressAndPort(QString& address, QString& port, const QString& protocol)
{
    Q_UNUSED(protocol)
    try {
        QString list = qEnvironmentVariable("http_proxy");
        if (list.isEmpty())
            list = qEnvironmentVariable("HTTP_PROXY");
        return parseProxyList(list, address, port);
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetProxyAddressAndPort"), e.number, e.description, QString());
        return false;
    }
}

void GetProxy()
{
    QString address, port;
    LauncherState& s = state();
    if (GetProxyAddressAndPort(address, port, QStringLiteral("http"))) {
        s.proxyAddress = address;
        s.proxyPort = port;
    } else {
        s.proxyAddress.clear();
        s.proxyPort.clear();
    }
}

} // namespace launcher
