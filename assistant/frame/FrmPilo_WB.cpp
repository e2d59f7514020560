/*
 * Drives a web window made of one browser pane with toolbar, menu, waiting panel and progress
 * strip; the constructor wires their signals and the other methods answer them. A link clicked or
 * chosen from the menu goes through linkClicked to the router, and carryOut loads it here, opens
 * another window or unloads this one. New windows, typed addresses and the toolbar's refresh
 * navigate plainly to foreign addresses and send the service's through WebTo. The shared
 * globals().lastWebToUrl is cleared where an address must be fetched afresh.
 */
#include "assistant/frame/FrmPilo_WB.h"

#include "platform/SiteAddress.h"
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/WebPageNotices.h"
#include "assistant/frame/FrmPilo_IESave.h"
#include "assistant/frame/MainWebPane.h"
#include "assistant/frame/WebEditMenu.h"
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

#include <QAction>
#include <QPushButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace pilo {

namespace {
const QString kOwner = QStringLiteral("DLL_PILO2010");

// A page that says it could not be reached.
bool isUnreachablePage(const QString& text)
{
    // The match is case-sensitive, and the blanks let only the separate lower-case word count: "an
    // error occurred" matches, "Error" and "errors" do not.
    return text.contains(QLatin1String("The page cannot be displayed")) ||
           text.contains(QLatin1String("Technical Information (for support personnel)")) || text.contains(QLatin1String(" error "));
}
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
    setBackColor(QColor(240, 233, 233));
    PicWaiting->setBackColor(Qt::white);
    toolbar = new WebToolbar(this);
    dragByTop(this, 400);
    strip = new WebProgressStrip(this);
    TmrPB = new platform::Timer(this);
    connect(TmrPB, &platform::Timer::timeout, this, [this] {
        TmrPB->stop();
        strip->paint(100);
        strip->PB->hide();
    });
    mnuedit = new WebEditMenu(this);
    // Items are numbered in the order of adding, and prepareMenu and menuCommand use the bare
    // numbers. The first caption here is item 12, the "-" after it 13, the two link items 14 and
    // 15, the blank window 17, the close item 18; inserting an entry shifts the later ones.
    static const char* const more[] = {"保存...   Ctrl+s", "-", "当前窗口打开", "新窗口打开", "-", "开启空白窗口"};
    for (const char* caption : more)
        mnuedit->addItem(QString::fromUtf8(caption));
    mnuedit_close = mnuedit->addItem(QStringLiteral("关闭本窗口"));
    mnuedit->resetForMember(meInfo().vip);
    connect(mnuedit, &WebEditMenu::command, this, &FrmPilo_WB::menuCommand);
    connect(toolbar, &WebToolbar::pressed, this, &FrmPilo_WB::toolbarCommand);
    connect(toolbar, &WebToolbar::addressEntered, this, &FrmPilo_WB::openTypedAddress);
    connect(WB, &platform::WebPane::contextMenu, this, [this](const platform::ContextMenuEvent& event) {
        if (prepareMenu(event))
            mnuedit->popupAt(WB, event.position);
    });
    connect(WB, &platform::WebPane::progressChanged, this, &FrmPilo_WB::progress);
    connect(WB, &platform::WebPane::navigateComplete, this, &FrmPilo_WB::navigated);
    connect(WB->page(), &QWebEnginePage::loadingChanged, this, [this] { paintToolbar(); });
    connect(WB, &platform::WebPane::linkClicked, this, [this](const QString& html) { linkClicked(html); });
    connect(WB, &platform::WebPane::documentComplete, this, [this](const QUrl& url, bool ok) {
        paintToolbar();
        const QString address = url.toString();
        if (address.startsWith(QLatin1String("http://")) && (!ok || isUnreachablePage(WB->documentText()))) {
            showNotice();
            return;
        }
        documentCompleted(url);
    });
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

// One set for the whole program, created at the first call and returned by reference so that
// callers can assign to it. Its functions start empty, and calling an empty std::function throws.
WebWindowSeams& webWindowSeams()
{
    static WebWindowSeams seams;
    return seams;
}

// Serves both the pane's click signal and menu items 14 and 15. An error is reported and gives
// back a default LinkRoute, though steps carryOut finished before it stay done.
LinkRoute FrmPilo_WB::linkClicked(const QString& outerHtml)
{
    LinkRoute route;
    try {
        route = routeWebWindowLink(QStringLiteral("A"), outerHtml, WB->url().toString(), globals().BaseURL, globals().ChatWebURL,
                                   meInfo().index);
        carryOut(route);
    } catch (const common::Error& e) {
        common::errReport(QStringLiteral("FrmPilo_WB_mdocDocument_onclick"), e, QString());
        route = LinkRoute();
    }
    return route;
}

// carryOutSharedRoute has the first try, and its true answer ends the work. No branch uses a
// member of the window after Unload().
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
    // Leaves lastWebToUrl alone, unlike OpenHere, which clears it so that even the address posted
    // last is fetched again.
    case LinkRoute::PostHere:
        WebTo(address, QString(), WB);
        break;
    case LinkRoute::CloseWindow:
        Unload();
        break;
    case LinkRoute::EndLibrary:
        Unload();
        // Written after Unload(), because onQueryUnload may set "HIDE." on the way and "END." has
        // to be the final value.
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

void FrmPilo_WB::navigated(const QUrl& url)
{
    const QString address = url.toString();
    // Comes before the scheme test so that every navigation renews it and a chat page's ban does
    // not carry over.
    WB->setSelectionAllowed(!IsChatPagePath(address));
    if (!address.startsWith(QLatin1String("http://")))
        return;
    // The box shows foreign addresses only; the service's pages are posted, never typed.
    toolbar->setAddress(IsForeignUrl(address) && address.size() > 8 ? address : QString());
    paintToolbar();
}

// Cls wipes the logo that resizeEvent drew on this panel; the next resize clears the sentence and
// draws the logo again.
void FrmPilo_WB::showNotice()
{
    PicWaiting->Cls();
    PicWaiting->setFontName(QStringLiteral("黑体"));
    PicWaiting->setFontSize(20);
    PicWaiting->setForeColor(Qt::black);
    PicWaiting->setCurrentX(500);
    PicWaiting->setCurrentY(500);
    PicWaiting->Print(QStringLiteral("抱歉，因故无法顺利访问本内容！"));
    PicWaiting->show();
    PicWaiting->raise();
}

// Values outside 0 to 100 are dropped. At 15 only the strip changes; at 21 a visible waiting panel
// is hidden as well; at 100 the timer starts, so the full bar stays a moment before it goes.
void FrmPilo_WB::progress(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    strip->paint(percent);
    if (percent > 20 && PicWaiting->isVisible()) {
        WB->raise();
        PicWaiting->hide();
    }
    // A page that comes whole at once (the panel still up) also has its bar taken away.
    if (percent == 100)
        TmrPB->start(100);
}

void FrmPilo_WB::paintToolbar()
{
    QWebEngineHistory* history = WB->page()->history();
    toolbar->button(WebToolbar::Back)->setEnabled(history->canGoBack());
    toolbar->button(WebToolbar::Forward)->setEnabled(history->canGoForward());
    toolbar->button(WebToolbar::Stop)->setEnabled(WB->isLoading());
}

void FrmPilo_WB::toolbarCommand(WebToolbar::Button button)
{
    if (WebToolbar::runHistoryButton(button, WB))
        return;
    switch (button) {
    case WebToolbar::Refresh: {
        PicWaiting->show();
        PicWaiting->raise();
        const QString address = WB->url().toString();
        if (IsForeignUrl(address)) {
            WB->navigate(WB->url());
        } else {
            // Cleared so that WebTo fetches the same address again; the post carries an empty
            // body.
            globals().lastWebToUrl.clear();
            WebTo(address, QString(), WB);
        }
        break;
    }
    case WebToolbar::Save:
        // Shares the menu command's test for a foreign page.
        menuCommand(12);
        break;
    default:
        break;
    }
}

void FrmPilo_WB::openTypedAddress(const QString& address)
{
    PicWaiting->show();
    PicWaiting->raise();
    globals().lastWebToUrl.clear();
    // The text is judged as typed; only a foreign address is then completed by fromUserInput,
    // which adds http to a bare host name.
    if (IsForeignUrl(address))
        WB->navigate(QUrl::fromUserInput(address));
    else
        WebTo(address, QString(), WB);
}

// Starts from resetForMember at each right click, then narrows by member, page, field and link.
// The order matters, because a later enableItems overrides an earlier one.
bool FrmPilo_WB::prepareMenu(const platform::ContextMenuEvent& event)
{
    if (!MenuAllowed)
        return false;
    const QString address = WB->url().toString();
    const bool foreign = IsForeignUrl(address);
    mnuedit->resetForMember(meInfo().vip);
    QAction* picture = mnuedit->item(13);
    // Back to a separator each time, as an earlier click may have turned this item into the
    // picture command.
    picture->setSeparator(true);
    if (event.tag == QLatin1String("IMG") && foreign && isSavablePicture(event.imageSrc)) {
        picture->setSeparator(false);
        picture->setText(QStringLiteral("保存图像 ..."));
        fillImageSaveInfo(event, WB->title(), address);
    }
    // Without a member name items 1 to 11 go off and 2 comes back, but the steps below switch 2
    // off again on a chat page or outside an INPUT or TEXTAREA.
    if (meInfo().memberName.isEmpty()) {
        mnuedit->enableItems(1, 11, false);
        mnuedit->item(2)->setEnabled(true);
    }
    if (IsChatPagePath(address))
        mnuedit->enableItems(1, 7, false);
    const bool field = event.tag == QLatin1String("INPUT") || event.tag == QLatin1String("TEXTAREA");
    if (!field)
        mnuedit->enableItems(2, 4, false);
    // The link the click lies in, unless it only points at its own page.
    menuLinkHtml.clear();
    // The span may include the quotes, so they are removed before the last character is tested. A
    // quoted "#" leaves menuLinkHtml empty, which disables items 14 and 15; a value ending in #top
    // is kept.
    int from = 0, length = 0;
    if (!event.linkHtml.isEmpty() && platform::hrefValueSpan(event.linkHtml, from, length) &&
        !event.linkHtml.mid(from, length).remove(QLatin1Char('"')).endsWith(QLatin1Char('#')))
        menuLinkHtml = event.linkHtml;
    mnuedit->enableItems(14, 15, !menuLinkHtml.isEmpty());
    mnuedit->item(12)->setEnabled(foreign);
    return true;
}

void FrmPilo_WB::menuCommand(int n)
{
    try {
        if (runEditCommand(WB, n, this))
            return;
        const QString address = WB->url().toString();
        switch (n) {
        case 9:
            globals().lastWebToUrl.clear();
            WB->hide();
            WB->show();
            PicWaiting->show();
            PicWaiting->raise();
            strip->PB->show();
            WebTo(address, QString(), WB);
            break;
        case 12:
            if (IsForeignUrl(address) && address.contains(QLatin1String("http://"))) {
                QString text = WB->evaluate(QStringLiteral("String(window.getSelection())")).toString();
                if (text.isEmpty())
                    text = WB->bodyText();
                FrmPilo_IESave::instance(FrmPilo_IESave::Clipping)->WBSet(address, WB->title(), text);
            }
            break;
        case 13:
            // Still a separator when the last right click was not on a savable picture; then there
            // is nothing to save.
            if (!mnuedit->item(13)->isSeparator())
                FrmPilo_IESave::instance(FrmPilo_IESave::Picture)->WBSet(address, ImageSaveInfo().alt, WB->title());
            break;
        case 14:
        case 15:
            // The target becomes "_blank" for item 15 and empty for 14, and the result is routed
            // like a click in the page.
            if (!menuLinkHtml.isEmpty())
                linkClicked(linkWithTarget(menuLinkHtml, n == 15 ? QStringLiteral("_blank") : QString()));
            break;
        case 17:
            Pilo_UrlToGo(QStringLiteral("about:blank"), QStringLiteral("Korvane助手"), QString(), true);
            break;
        case 18:
            Unload();
            break;
        default:
            break;
        }
    } catch (const common::Error&) {
        // The menu's handlers go on without a word.
    }
}

// Cuts a copy of vMyCap, so the full text returns when the window grows. A width of 9000 leaves
// 9000 - 3600 = 5400 twips for the caption; below 3600 the limit is negative and the loop stops at
// the empty string.
QString FrmPilo_WB::fittedCaption() const
{
    QString caption = vMyCap;
    const QFont font = this->font();
    while (!caption.isEmpty() && platform::measureTextTwips(font, caption).width() > Width() - 3600)
        caption.chop(1);
    return caption;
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
        // True can mean that cardStep has unloaded the window, so nothing below may run.
        if (address == cardPayResultUrl() && cardStep(WB->documentText()))
            return;
        if (platform::isServiceAddress(url, {globals().BaseURL})) {
            if (globals().language == 2) {
                const QString html = WB->bodyHtml();
                WB->setBodyHtml(QString());
                WB->setBodyHtml(common::lang::GB2BIG5(html));
            }
            if (address.contains(QLatin1String("/2005/ques/done_paper.asp?id=")))
                m_closeTimer->start(3000);
        }
        // "http" also covers https; about:blank keeps the opener's caption.
        if (url.scheme().startsWith(QLatin1String("http")))
            setCaption(WB->title());
    } catch (const common::Error&) {
        // The completion handlers go on without a word.
    }
}

// NotCard gives false and the normal completion goes on; Refused gives true with the window left
// open. Otherwise the server is asked to add the months, a tip tells the outcome, and the window
// is unloaded either way.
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
        // Changed only after the server answered "True". With 2 months in hand and 3 bought
        // vipMonths becomes 5, and the text is made from that sum, so it must follow the addition.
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

// The window being closed still counts as open, so 1 means it is the last web window. With two
// open nothing happens; with one, and the main form loaded but not visible, the forms are hidden
// and the state becomes "HIDE.".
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
    // The minimums keep the heights below positive in a tiny window. With h at 7000 the strip
    // starts at 6640, and the pane takes 7000 - 360 - 480 = 6160 from 480 down, ending exactly
    // where the strip begins.
    const double w = std::max(6000.0, ScaleWidth()), h = std::max(3000.0, ScaleHeight());
    strip->place(-10, h - 360, w + 20, 360);
    const double browserHeight = h - 360 - 480;
    platform::moveControl(WB, -30, 480, w + 60, browserHeight);
    PicWaiting->Move(-30, 480, w + 60, browserHeight);
    // The old logo or notice has to go before the logo is painted at its new place.
    PicWaiting->Cls();
    const QImage logo = logoPicture();
    const double logoWidth = 1110, logoHeight = 240;
    PicWaiting->PaintPicture(logo, (PicWaiting->Width() - logoWidth) / 2, (PicWaiting->Height() - logoHeight) / 3, logoWidth, logoHeight);
    lblPer->Move((PicWaiting->Width() - 3000) / 2, (PicWaiting->Height() - logoHeight) / 3 + logoHeight + 120, 3000, 300);
    toolbar->PicWBTool->setBackColor(backColor());
    toolbar->place(60, 60, Width() - 120 - 240 - toolbar->toolbarWidth() - 90 - 30, 360, 90, 60);
    DrawTitle(*this, fittedCaption(), 7, backColor(), true);
}

// The empty document gives the HTML a body to go into. The panel is hidden without waiting for
// progress(), and MenuAllowed makes prepareMenu refuse from now on.
void FrmPilo_WB::AddWebMessage(const QString& html)
{
    WB->writeDocument(QStringLiteral("<html><body></body></html>"));
    WB->insertAdjacentHtml(QStringLiteral("beforeEnd"), html);
    PicWaiting->hide();
    MenuAllowed = false;
}

// The panel is raised before Show and the load starts after it. The body is used for service
// addresses only. An error is reported and gives nullptr, so callers must test the result.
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
        // Pulls a negative position back to the screen's edge: -300 becomes 0, 200 stays.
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
