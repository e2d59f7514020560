#include "assistant/frame/FrmPilo_WB.h"

#include "assistant/core/Mdl2008.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/WebPane.h"

namespace pilo {

namespace {
const QString kOwner = QStringLiteral("DLL_PILO2010");
} // namespace

FrmPilo_WB::FrmPilo_WB() : platform::Form(QStringLiteral("FrmPilo_WB"), kOwner)
{
    WB = new platform::WebPane(this);
    WB->setObjectName(QStringLiteral("WB"));
    PicWaiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    lblPer = new platform::Label(PicWaiting, QStringLiteral("lblPer"));
    Move(0, 0, 9000, 7000);
}

void FrmPilo_WB::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    platform::moveControl(WB, 0, 0, ScaleWidth(), ScaleHeight());
    PicWaiting->Move((ScaleWidth() - 3000) / 2, (ScaleHeight() - 600) / 2, 3000, 600);
}

void FrmPilo_WB::AddWebMessage(const QString& html)
{
    WB->writeDocument(QStringLiteral("<html><body></body></html>"));
    WB->insertAdjacentHtml(QStringLiteral("beforeEnd"), html);
}

FrmPilo_WB* Pilo_UrlToGo(const QString& address, const QString& caption, const QString& body, bool topmost)
{
    try {
        globals().lastWebToUrl.clear();
        auto* w = new FrmPilo_WB;
        const QString cap = caption.isEmpty() ? QStringLiteral("Korvane Helper 2011") : caption;
        w->vMyCap = cap;
        w->setCaption(cap);
        w->PicWaiting->raise();
        w->lblPer->setCaption(QString());
        if (platform::Form* main = platform::findForm(QStringLiteral("FrmPilo_Main"), kOwner); main && main->isMaximized())
            w->showMaximized();
        platform::SetFormTopmost(w, topmost);
        w->Show(false);
        if (IsForeignUrl(address))
            w->WB->navigate(QUrl(address));
        else
            WebTo(address, body, w->WB);
        return w;
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("Pilo_UrlToGo"), e, caption + QStringLiteral(" - ") + address);
    }
    return nullptr;
}

FrmPilo_WB* PiloWebFormShow(const QString& html, const QString& caption, bool topmost)
{
    try {
        const QString cap = caption.isEmpty() ? QStringLiteral("Korvane Helper 2008") : caption;
        auto* w = new FrmPilo_WB;
        w->vMyCap = cap;
        w->setCaption(cap);
        w->PicWaiting->raise();
        w->lblPer->setCaption(QString());
        platform::RemoveTitleBar(w);
        platform::SetFormTopmost(w, topmost);
        w->Move(std::max(0.0, w->Left()), std::max(0.0, w->Top()));
        w->Show(false);
        w->AddWebMessage(html);
        return w;
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("PiloWebFormShow"), e, caption);
    }
    return nullptr;
}

} // namespace pilo
