/*
 * Gives the shared message box the client's look and its rule for links, and translates the box's
 * answer into the client's own result type. FrmTipShow passes one lasting TipInfo and a newly
 * built style to the shared box; the notice and question helpers are fixed sets of its arguments.
 * The style carries openLink, which asks tipLinkAddress where a clicked link leads and hands a
 * non-empty result to the desktop.
 */
#include "client/windows/FrmTip.h"

#include "client/core/ClientState.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "platform/Shell.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

namespace qemm {

namespace {

// The box's page is the blank page; a relative address is completed with its address up to and
// including the last "/".
const QString kPageAddress = QStringLiteral("about:blank");

QString complete(const QString& address)
{
    if (address.startsWith(QLatin1Char('/')))
        return state().AssistantSite + address;
    // The blank page's address has no "/", so the prefix is empty here and "a.htm" stays "a.htm";
    // only an address starting with "/" gains a host.
    if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return kPageAddress.left(kPageAddress.lastIndexOf(QLatin1Char('/')) + 1) + address;
    return address;
}

void openLink(const QString& outerHtml)
{
    const QString address = tipLinkAddress(outerHtml);
    if (address.isEmpty())
        return;
    // Only web addresses ever reach the desktop's opener.
    platform::shellOpen(address);
    platform::pump();
}

} // namespace

// One object serves every box for the life of the process, so what the shared code keeps in it
// carries over from one call to the next.
common::TipInfo& tipInfo()
{
    static common::TipInfo tip;
    return tip;
}

// Built anew for each box, so captions, button font and scale follow the client's settings at that
// moment.
common::TipBoxStyle tipStyle()
{
    common::TipBoxStyle style;
    style.owner = QLatin1String(kOwner);
    style.border = platform::BorderStyle::FixedSingle;
    // The message keeps this font in every language; only the text itself is converted.
    style.fontName = QStringLiteral("宋体");
    style.captions[0] = LangShow(QStringLiteral("Cancel(Esc)"));
    style.captions[1] = LangShow(QStringLiteral("Help(F1)"));
    style.captions[2] = LangShow(QStringLiteral("Sure(Enter)"));
    const FontRec& rec = ClientFontRec();
    QFont font(rec.Name);
    font.setPointSizeF(rec.Size);
    font.setBold(rec.Bold);
    style.buttonFont = font;
    style.replacesOpenBoxes = true;
    style.opensOffScreenBoxes = false;
    style.panel = false;
    style.pageKeyCode = 67;
    style.onLinkClick = openLink;
    // The three buttons have pictures 0 to 2 each, while the close mark below has only 0 and 1.
    for (int s = 0; s < 3; ++s) {
        style.pictures.cancel[s] = FrmImgs::picture(QStringLiteral("ImgCancel"), s);
        style.pictures.help[s] = FrmImgs::picture(QStringLiteral("ImgHelp"), s);
        style.pictures.ok[s] = FrmImgs::picture(QStringLiteral("ImgOk"), s);
    }
    style.pictures.close[0] = FrmImgs::picture(QStringLiteral("CmdCLose"), 0);
    style.pictures.close[1] = FrmImgs::picture(QStringLiteral("CmdCLose"), 1);
    style.pixelScale = state().PixelScale;
    return style;
}

TipResult FrmTipShow(const QString& text, bool modal, bool onTop, int timeOut, const QString& cancelUrl,
                     const QString& helpUrl, const QString& okUrl, bool asWindow, bool showButtons)
{
    // The shared box reports its own failures (as "FrmTipShow") through this library's reporter.
    const common::TipAnswer a = common::FrmTipShow(tipInfo(), tipStyle(), text, modal, onTop, timeOut, cancelUrl,
                                                   helpUrl, okUrl, asWindow, showButtons);
    TipResult r;
    r.Cancelled = a.cancelled;
    r.Confirmed = a.confirmed;
    return r;
}

void showNotice(const QString& text) { FrmTipShow(text, false, true, 5, {}, {}, {}, true, false); }

bool askQuestion(const QString& text, int timeOut, bool onTop)
{
    // The box is modal, so the answer is known on return; anything but a confirmation counts as
    // no.
    return FrmTipShow(text, true, onTop, timeOut, {}, {}, {}, true, true).Confirmed;
}

QString tipLinkAddress(const QString& outerHtml)
{
    QString address = platform::linkTarget(outerHtml);
    if (address.isEmpty())
        return {};
    address = complete(address);
    // The site is taken off and put back by the second completion: "/news.htm" gains the assistant
    // site, loses it, gains it again and is returned for opening.
    address.remove(state().AssistantSite);
    if (!address.endsWith(QLatin1String("/close.asp")))
        address = complete(address);
    address.replace(QStringLiteral("/popchat.asp?id="), QStringLiteral("/info.asp?id="));
    // Both conditions are needed: an ".asp" page on another host still goes out, and so does a
    // page of the own hosts that is not ".asp". "/popchat.asp?id=7" becomes the assistant site's
    // "/info.asp?id=7", which counts as an own page and gives an empty result.
    const bool ownPage = address.contains(QLatin1String(".asp")) &&
                         (address.contains(state().AssistantSite) || address.contains(state().MainSite));
    return ownPage ? QString() : address;
}

} // namespace qemm
