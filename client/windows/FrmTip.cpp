#include "client/windows/FrmTip.h"

#include "client/core/ClientState.h"
#include "platform/WebPane.h"

namespace qemm {

// Placeholder until the shared box is in place: nothing is shown and every question answers Cancel.
TipResult FrmTipShow(const QString& text, bool modal, bool, int, const QString&, const QString&, const QString&, bool,
                     bool)
{
    qCInfo(lcClient) << "message box:" << text;
    TipResult r;
    r.Cancelled = modal;
    return r;
}

void showNotice(const QString& text) { FrmTipShow(text, false, true, 5, {}, {}, {}, true, false); }

bool askQuestion(const QString& text, int timeOut, bool onTop)
{
    return FrmTipShow(text, true, onTop, timeOut, {}, {}, {}, true, true).Confirmed;
}

namespace {

// The box's page is the blank page; a relative address is completed with its address up to and
// including the last "/".
const QString kPageAddress = QStringLiteral("about:blank");

QString complete(const QString& address)
{
    if (address.startsWith(QLatin1Char('/')))
        return state().AssistantSite + address;
    if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return kPageAddress.left(kPageAddress.lastIndexOf(QLatin1Char('/')) + 1) + address;
    return address;
}

} // namespace

QString tipLinkAddress(const QString& outerHtml)
{
    QString address = platform::linkTarget(outerHtml);
    if (address.isEmpty())
        return {};
    address = complete(address);
    address.remove(state().AssistantSite);
    if (!address.endsWith(QLatin1String("/close.asp")))
        address = complete(address);
    address.replace(QStringLiteral("/popchat.asp?id="), QStringLiteral("/info.asp?id="));
    const bool ownPage = address.contains(QLatin1String(".asp")) &&
                         (address.contains(state().AssistantSite) || address.contains(state().MainSite));
    return ownPage ? QString() : address;
}

} // namespace qemm
