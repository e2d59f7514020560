/*
 * Gives the shared tip box the assistant's look, record and link routing. FrmTipShow converts the
 * text for the current language and passes it on with a style built for that call. The style's
 * callbacks lead back here: they keep globals().tipModalOpen in step with a modal box and hand
 * clicked links to routeTipLink, which chooses between the member information, a web window and
 * the shell.
 */
#include "assistant/chat/FrmPilo_Tip.h"

#include "platform/SiteAddress.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "common/LangWrap.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/WebPane.h"

namespace pilo {

namespace {

common::TipInfo g_tip;
TipSeams g_seams;

// Serves two paths: the addresses opened as a box closes, and service links that infoLinkShow did
// not take.
void openClosingAddress(const QString& address)
{
    globals().lastWebToUrl.clear();
    Pilo_UrlToGo(address, QString(), QString(), false);
}

QString absolute(const QString& address)
{
    const QString base = globals().BaseURL;
    if (address.startsWith(QLatin1Char('/')))
        return base + address;
    // The box's own page is "about:blank", which gives no folder to complete a relative address.
    return address;
}

} // namespace

common::TipInfo& tipInfo() { return g_tip; }
TipSeams& tipSeams() { return g_seams; }

common::TipBoxStyle tipStyle(int asWindow)
{
    common::TipBoxStyle style;
    style.owner = QStringLiteral("DLL_PILO2010");
    style.formName = QStringLiteral("FrmPilo_Tip");
    style.width = 10000;
    style.height = 5100;
    style.windowColour = QColor(240, 233, 233);
    style.fontSize = QStringLiteral("12px");
    style.breakFiller = QChar(0xE5E5);
    style.captions[0] = QStringLiteral("取 消(Esc)");
    style.captions[1] = QStringLiteral("帮 助(F1)");
    style.captions[2] = QStringLiteral("确 定(Enter)");
    // With asWindow 1 the box is off screen; 0 and -1 both give false here, and FrmTipShow tells
    // them apart by passing asWindow != 0 separately.
    style.offScreen = asWindow != 0 && asWindow != -1;
    style.openAddress = openClosingAddress;
    style.onModalShow = [] { globals().tipModalOpen = true; };
    style.onUnload = [] { globals().tipModalOpen = false; };
    style.onLinkClick = routeTipLink;
    style.pictures = common::defaultTipPictures();
    return style;
}

QString tipLinkAddress(const QString& outerHtml)
{
    QString address = platform::linkTarget(outerHtml);
    if (address.isEmpty())
        return {};
    address = absolute(address);
    // The service's own addresses carry its base exactly once.
    const QString base = globals().BaseURL;
    // Every occurrence of the base is removed before one is put back, so base + base + "/a.asp"
    // becomes "/a.asp" and then base + "/a.asp".
    if (!base.isEmpty() && address.contains(base))
        address = absolute(QString(address).remove(base));
    address.replace(QStringLiteral("/popchat.asp?id="), QStringLiteral("/info.asp?id="));
    return address;
}

void routeTipLink(const QString& outerHtml)
{
    const QString address = tipLinkAddress(outerHtml);
    if (address.isEmpty())
        return;
    const QString base = globals().BaseURL;
    if (address.contains(QLatin1String(".asp")) && platform::isServiceAddress(address, {base})) {
        // An unset seam counts as a refusal, so the page then opens in a web window.
        if (!(g_seams.infoLinkShow && g_seams.infoLinkShow(address, true)))
            openClosingAddress(address);
        return;
    }
    platform::shellOpen(address);
}

void FrmTipShow(const QString& text, bool modal, bool onTop, int seconds, const QString& cancelUrl, const QString& helpUrl,
                const QString& okUrl, int asWindow, bool withButtons)
{
    common::FrmTipShow(g_tip, tipStyle(asWindow), common::lang::GBShow(globals().language, text), modal, onTop, seconds, cancelUrl, helpUrl, okUrl, asWindow != 0,
                       withButtons);
}

} // namespace pilo
