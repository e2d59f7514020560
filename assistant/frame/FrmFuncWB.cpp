/*
 * Loads a page in a pane that is never shown and hands back its HTML. The pane's documentComplete
 * handler stores the completed address with a done flag, and loadPage waits on both.
 */
#include "assistant/frame/FrmFuncWB.h"

#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "platform/Inet.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

namespace pilo {

FrmFuncWB::FrmFuncWB() : platform::Form(QStringLiteral("FrmFuncWB"), QStringLiteral("DLL_PILO2010"))
{
    WB = new platform::WebPane(this);
    WB->setObjectName(QStringLiteral("WB"));
    hide();
    connect(WB, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool) {
        FuncWBUrl = url.toString();
        FuncWBDone = true;
    });
}

bool FrmFuncWB::loadPage(const QString& address, const QString& body, QString* html)
{
    // Both are cleared before the post, or a page completed earlier at the same address would end
    // the wait at once.
    FuncWBDone = false;
    FuncWBUrl.clear();
    globals().lastWebToUrl.clear();
    WebTo(address, body, WB);
    // A page of another address (a redirect, the blank page) does not end the wait.
    const QUrl wanted = platform::Inet::toUrl(address);
    const bool loaded = platform::waitUntil([&] { return FuncWBDone && QUrl(FuncWBUrl) == wanted; }, 20000);
    if (loaded && html)
        *html = WB->documentHtml();
    return loaded;
}

} // namespace pilo
