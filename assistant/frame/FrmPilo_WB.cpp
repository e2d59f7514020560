#include "assistant/frame/FrmPilo_WB.h"

#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/WebPageNotices.h"
#include "assistant/frame/MainWebPane.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/LangWrap.h"
#include "common/ServiceDefaults.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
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
    m_closeTimer = new platform::Timer(this);
    connect(m_closeTimer, &platform::Timer::timeout, this, [this] {
        m_closeTimer->stop();
        Unload();
    });
    connect(WB, &platform::WebPane::linkClicked, this, [this](const QString& html) { linkClicked(html); });
    connect(WB, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool) { documentCompleted(url); });
    // The window's own caption follows its page; the caption strip keeps `vMyCap`.
    connect(WB, &platform::WebPane::navigateComplete, this, [this](const QUrl& url) {
        const QString address = url.toString();
        if (!address.startsWith(QLatin1String("http://")))
            return;
        setCaption(!IsForeignUrl(address) || address.size() <= 8 ? QStringLiteral("Korvane助手") : WB->title());
    });
    // A page's pop-up opens in a web window of its own.
    connect(WB, &platform::WebPane::newWindowRequested, this, [](const QUrl& url) {
        Pilo_UrlToGo(url.toString(), QString(), QString(), false);
    });
}

FrmPilo_WB::~FrmPilo_WB() = default;

WebWindowSeams& webWindowSeams()
{
    static WebWindowSeams seams;
    return seams;
}

LinkRoute FrmPilo_WB::linkClicked(const QString& outerHtml)
{
    LinkRoute route;
    try {
        route = routeWebWindowLink(QStringLiteral("A"), outerHtml, WB->url().toString(), globals().ChatWebURL, meInfo().index);
        carryOut(route);
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("FrmPilo_WB_mdocDocument_onclick"), e, QString());
        route = LinkRoute();
    }
    return route;
}

void FrmPilo_WB::carryOut(const LinkRoute& route)
{
    const QString& address = route.address;
    if (carryOutSharedRoute(route))
        return;
    switch (route.action) {
    case LinkRoute::None:
        // A link the browser follows itself (its "#" dropped): the pane reported it, so it goes here.
        if (route.result && !address.isEmpty())
            WB->navigate(QUrl(address));
        break;
    case LinkRoute::Pump:
        platform::pump();
        WB->navigate(QUrl(address));
        break;
    case LinkRoute::StateToSub:
        StateToSub();
        break;
    case LinkRoute::PostHere:
        WebTo(address, QString(), WB);
        break;
    case LinkRoute::CloseWindow:
        Unload();
        break;
    case LinkRoute::EndLibrary:
        Unload();
        globals().state = QStringLiteral("END.");
        break;
    case LinkRoute::OpenHere:
        WB->raise();
        PicWaiting->raise();
        globals().lastWebToUrl.clear();
        if (IsForeignUrl(address))
            WB->navigate(QUrl(address));
        else
            WebTo(address, QString(), WB);
        break;
    default: // a new window (the main pane's own routes do not come here)
        if (infoLinkShow(address, 0))
            break;
        globals().lastWebToUrl.clear();
        Pilo_UrlToGo(address, route.text, QString(), false);
        break;
    }
}

void FrmPilo_WB::documentCompleted(const QUrl& url)
{
    try {
        const QString address = url.toString();
        if (address.contains(QLatin1String("/paper/")) && address.contains(QLatin1String("/GP."))) {
            QuestionInfo info;
            if (parseQuestionInfo(WB->bodyHtml(), info) && questionNoticeDue(info, meInfo().index))
                FrmTipShow(questionNoticeHtml(info, globals().BaseURL), true, true, 35, {}, {}, {}, -1, true);
        }
        if (address == cardPayResultUrl() && cardStep(WB->documentText()))
            return;
        if (!globals().BaseURL.isEmpty() && address.contains(globals().BaseURL)) {
            if (globals().language == 2) {
                const QString html = WB->bodyHtml();
                WB->setBodyHtml(QString());
                WB->setBodyHtml(common::lang::GB2BIG5(html));
            }
            if (address.contains(QLatin1String("/2005/ques/done_paper.asp?id=")))
                m_closeTimer->start(3000);
        }
        if (url.scheme().startsWith(QLatin1String("http")))
            setCaption(WB->title());
    } catch (const common::Error&) {
        // The completion handlers go on without a word.
    }
}

bool FrmPilo_WB::cardStep(const QString& pageText)
{
    const CardResult result = readCardResult(pageText, common::servicedefaults::merchantName(), meInfo().index);
    if (result.outcome == CardResult::NotCard)
        return false;
    if (result.outcome == CardResult::Refused)
        return true;
    QString answer;
    const bool ok = InetFunc(monthAddUrl(globals().BaseURL, meInfo().memberName, result), answer, this, true, false, false,
                             QStringLiteral("GET"), 25, {}, true);
    hide();
    if (ok && answer == QLatin1String("True")) {
        FrmTipShow(QStringLiteral("<p style=color:#006600;font-size:10.5pt;line-height:19pt;letter-spacing:1pt><img src=") +
                       globals().BaseURL +
                       QStringLiteral("/i/current.gif height=31 width=32> <font color=#006600>在线付费成功！</font><br>"
                                      "<font font-size:12px;color:#000000>已经为您增加了 ") +
                       QString::number(result.months) + QStringLiteral(" 个月的VIP资格！</p>"),
                   false, true, 65);
        MeInfo& me = meInfo();
        me.vipMonths += result.months;
        me.vipMonthsText = QString::number(me.vipMonths);
        me.vip = true;
        me.memberClass = 1;
    } else {
        FrmTipShow(QStringLiteral("<p style=color:#006600;font-size:10.5pt>在线付费失败！<br><font style=font-size:12px;color:#000000>"
                                  "如发现自己的帐户上未曾顺利VIP资格月，<br>请和管理员联系以便人工为你设置！</font></p>"),
                   false, true, 65);
    }
    Unload();
    return true;
}

void FrmPilo_WB::onQueryUnload(bool&, platform::UnloadMode)
{
    int webWindows = 0;
    for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
        if (f->name() == name())
            ++webWindows;
    platform::Form* main = platform::findForm(QStringLiteral("FrmPilo_Main"), QLatin1String(kLibraryOwner));
    if (main && !main->isVisible() && webWindows <= 1) {
        HideForms();
        globals().state = QStringLiteral("HIDE.");
    }
}

void FrmPilo_WB::onUnload()
{
    // Closing the farewell page's window ends the library.
    if (WB->property("Tag").toString().contains(QLatin1String("/xw/xw_exit.asp"))) {
        setFormTag(this, QStringLiteral("LAST."));
        UnloadForms(name());
        globals().state = QStringLiteral("END.");
    }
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
