/*
 * Runs a browser window in which the service's pages steer the program. A clicked link is
 * completed to a full address and routed either to a program action or back into the pane. While a
 * page loads, a waiting panel covers the pane; progress of 100 starts two timers that uncover it
 * again. Each completed page is examined for a test to hand over and then gives the window its
 * caption. Closing leads through the home page: elsewhere a close request only navigates there,
 * and on it the user is asked first.
 */
#include "client/windows/FrmAgent.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/ClientUtils.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/TestUserInfo.h"
#include "common/UrlEncode.h"
#include "client/core/WebTo.h"
#include "client/windows/FrmLogin.h"
#include "client/core/SeamCalls.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Inet.h"
#include "platform/Label.h"
#include "platform/MessageBox.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEngineView>

namespace qemm {

namespace {
// The QPointer turns null by itself when the window is deleted, so current() cannot return a
// dangling pointer.
QPointer<FrmAgent>& currentAgent()
{
    static QPointer<FrmAgent> w;
    return w;
}

const QColor kWindowColour(214, 211, 206);
const QColor kGrey(132, 130, 132);
} // namespace

FrmAgent::FrmAgent() : platform::Form(QStringLiteral("FrmAgent"), QLatin1String(kOwner))
{
    // The agent window keeps its ordinary title bar.
    setBorderStyle(platform::BorderStyle::FixedSingle);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_waiting = new platform::PictureBox(this, QStringLiteral("PicWaiting"));
    m_logo = new platform::PictureBox(m_waiting, QStringLiteral("ImgLogo"));
    m_sb = new platform::PictureBox(this, QStringLiteral("PicSB"));
    m_track = new platform::PictureBox(m_sb, QStringLiteral("PicPB"));
    m_bar = new platform::PictureBox(m_track, QStringLiteral("PB"));
    m_say = new platform::Label(m_sb, QStringLiteral("lblSay"));
    m_say->hide();
    m_tmrPB = new platform::Timer(700, this);
    m_tmrPB->stop();
    m_tmrWB = new platform::Timer(100, this);
    m_tmrWB->stop();
    // First of two steps after a page reaches 100: the full bar stays for 700 ms, then it is
    // hidden and m_tmrWB waits another 100 ms before the pane is raised over the waiting panel.
    // Both timers stop themselves, so each start gives one run.
    connect(m_tmrPB, &platform::Timer::timeout, this, [this] {
        m_tmrPB->stop();
        PBs(100);
        m_bar->hide();
        m_tmrWB->start();
    });
    connect(m_tmrWB, &platform::Timer::timeout, this, [this] {
        m_tmrWB->stop();
        m_wb->show();
        m_wb->raise();
    });
    connect(m_wb, &platform::WebPane::progressChanged, this, [this](int p) { pageProgress(p, 100); });
    connect(m_wb, &platform::WebPane::documentComplete, this, &FrmAgent::pageCompleted);
    connect(m_wb, &platform::WebPane::linkClicked, this, &FrmAgent::mdocDocument_onclick);
    // The filter sees right clicks before the page does. pageCompleted installs it on the focus
    // proxy as well, the child widget that receives the view's input.
    m_wb->view()->installEventFilter(this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuedit"));
}

FrmAgent* FrmAgent::current()
{
    FrmAgent* w = currentAgent();
    return w && w->isLoaded() ? w : nullptr;
}

// Index 0 and anything above 11 give nullptr, and so does a valid index before onLoad has filled
// the menu.
QAction* FrmAgent::mnuedits(int index) const { return index >= 1 && index <= 11 ? m_items[index] : nullptr; }

// CmdCLose_Click and onQueryUnload recognise the home page by this same path written out again, so
// the three must change together.
QString FrmAgent::homeAddress() { return state().MainSite + QStringLiteral("/qem/adv/user_donelist.asp"); }

QString FrmAgent::agentCaption(const QString& pageTitle)
{
    if (pageTitle.trimmed().isEmpty())
        return QStringLiteral("专业心理测评系统 v") + versionText();
    return pageTitle + QStringLiteral(" v") + versionText();
}

void FrmAgent::onLoad()
{
    // Registered before anything else, so that the window can be found through the shared pointer
    // while the rest of the loading runs.
    currentAgent() = this;
    try {
        SetFormFont(this);
        m_leave = false;
        setCaption(GBShow(QStringLiteral("专业心理测评系统 v") + versionText()));
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));

        Move(0, 0, 15000, 10500);
        // Centres the window across and leaves a quarter of the spare height above it: on a screen
        // 30000 twips wide the left edge is (30000 - 15000) / 2 = 7500. A screen no wider than the
        // window keeps it at 0, 0.
        if (platform::screenWidthTwips() > Width())
            Move((platform::screenWidthTwips() - Width()) / 2, (platform::screenHeightTwips() - Height()) / 4);

        m_wb->raise();
        setBackColor(kWindowColour);
        m_sb->setBackColor(kWindowColour);
        m_track->setBackColor(kWindowColour);
        m_track->setHeight(280);
        m_bar->setBackColor(kGrey);
        m_waiting->setBackColor(Qt::white);
        m_logo->setPicture(FrmImgs::picture(QStringLiteral("ImgQemLogo"), 0));
        m_logo->resize(m_logo->pictureSize());
        layout();
        // The panel has to end up above the pane, which was raised earlier, so that the first page
        // loads behind it.
        m_waiting->raise();
        m_waiting->show();
        ShowDoneList();

        // The position in this array is the item number that menuItem switches on and mnuedits
        // takes; moving a caption means changing both the switch and the index lists below.
        // Position 0 is unused.
        const char* captions[12] = {nullptr, "Copy", "Paste", "Cut", "Delete", "-", "Select all", "Cancel", "-", "Refresh", "-", "Print"};
        for (int i = 1; i <= 11; ++i) {
            QString caption = LangShow(QLatin1String(captions[i]));
            // Pads the caption to ten characters so the shortcut text starts at a fixed place:
            // "Print" gets five blanks before "...Ctrl+P". A longer caption is cut to ten.
            if (i == 11)
                caption = (caption + QString(10, QLatin1Char(' '))).left(10) + QStringLiteral("...Ctrl+P");
            QAction* a = caption == QLatin1String("-") ? m_menu->addSeparator() : m_menu->addAction(caption);
            a->setObjectName(QStringLiteral("mnuedits(%1)").arg(i));
            a->setVisible(true);
            a->setEnabled(true);
            // The lambda copies i; a reference to the loop variable would be dead by the time the
            // item is triggered.
            connect(a, &QAction::triggered, this, [this, i] { menuItem(i); });
            m_items[i] = a;
        }
        for (int i : {1, 2, 3, 4, 6, 9})
            m_items[i]->setEnabled(false);

        Show();
        LoginPBs(100, LangShow(QStringLiteral("Log on successfully")) + QStringLiteral(" ..."));
        // The login window is hidden only after this one is showing, so a failure earlier in the
        // loading leaves it as it was.
        if (FrmLogin* login = FrmLogin::current())
            login->hide();
    } catch (const common::Error& e) {
        hide();
        ErrEnd(QStringLiteral("FrmAgent_Load"), e.description, QString(), e.number);
    }
}

void FrmAgent::resizeEvent(QResizeEvent* event)
{
    // Resizing can begin in the constructor, where the border style is set before the pane exists;
    // m_wb is still null then and the layout is skipped.
    platform::Form::resizeEvent(event);
    if (m_wb)
        layout();
}

void FrmAgent::layout()
{
    // Works in twips, apart from the pane, which is a plain widget and needs pixels. The clamps to
    // 0 keep a very small window from producing negative sizes.
    try {
        const double w = ScaleWidth();
        const double sbHeight = 360;
        const double browserHeight = std::max(0.0, ScaleHeight() - sbHeight - 30);
        m_wb->setGeometry(0, 0, platform::twipsToPixels(w), platform::twipsToPixels(browserHeight));
        platform::moveControl(m_waiting, 0, 0, w, browserHeight);
        m_sb->Move(0, browserHeight + 60, w, sbHeight);
        DrawSBFrame(m_sb, true);
        m_logo->Move((m_waiting->Width() - m_logo->Width()) / 2, (m_waiting->Height() - m_logo->Height()) / 3);
        // Right-aligns the track in the status strip: a strip 15000 wide puts it at 11940, and its
        // 3000 twips end at 14940.
        m_track->Move(std::max(0.0, m_sb->Width() - 3030 - 30), 30, 3000, std::max(0.0, m_sb->Height() - 60));
        m_track->Line(20, 10, 20, m_track->ScaleHeight() - 20, kGrey);
        m_track->Line(30, 10, 30, m_track->ScaleHeight() - 20, Qt::white);
    } catch (...) {
    }
}

void FrmAgent::ShowDoneList()
{
    // The panel stays in front until the page's progress reaches 100 and the two timers have run.
    m_waiting->raise();
    m_waiting->show();
    m_wb->navigate(platform::Inet::toUrl(homeAddress()));
}

void FrmAgent::pageProgress(int progress, int maximum)
{
    try {
        // Drops values outside 0 to maximum; the check on maximum also prevents a division by zero
        // below.
        if (!(maximum > 0 && progress <= maximum && progress >= 0))
            return;
        PBs(common::num::roundHalfEven(progress * 100.0 / maximum));
        if (progress == maximum) {
            // Stopping and starting begins the 700 ms again, so repeated reports of 100 lead to
            // one uncovering, counted from the last of them.
            m_tmrPB->stop();
            m_tmrPB->start();
        }
    } catch (...) {
    }
}

void FrmAgent::PBs(double percent)
{
    try {
        if (percent > 100)
            percent = 100;
        const QString text = QStringLiteral("... ") + QString::number(qint64(percent)) + QStringLiteral("% processing ...");
        // The label is hidden by the constructor and merely carries the text; what the user sees
        // is printed on the track and the bar below.
        m_say->setCaption(text);
        const double fw = m_track->ScaleWidth();
        const double tw = m_track->TextWidth(text);
        m_bar->show();
        // The bar starts 60 twips inside the track and grows over the remaining width: with a
        // scale width of 3000, 50 percent gives 2940 * 50 / 100 = 1470.
        m_bar->Move(60, 0, std::max(0.0, (fw - 60) * percent / 100), m_track->ScaleHeight());
        m_bar->setBackColor(kGrey);
        m_bar->Cls();
        m_bar->setForeColor(kWindowColour);
        // The 60 taken off here equals the bar's left offset in the track, so this text lies
        // exactly over the track's copy. As the bar grows, the letters it covers appear to change
        // colour; altering one offset without the other would split them.
        m_bar->setCurrentX((fw - tw) / 2 - 60);
        m_bar->setCurrentY(50);
        m_bar->Print(text);
        m_track->Cls();
        m_track->setForeColor(Qt::white);
        // White copy, shifted by 10 twips both ways and printed first, so that the darker text
        // printed next gets a light edge.
        m_track->setCurrentX((fw - tw) / 2 + 10);
        m_track->setCurrentY(60);
        m_track->Print(text);
        m_track->setForeColor(QColor(132, 120, 132));
        m_track->setCurrentX((fw - tw) / 2);
        m_track->setCurrentY(50);
        m_track->Print(text);
        // Cls has wiped the two edge lines that layout drew, so they are drawn again.
        m_track->Line(20, 10, 20, m_track->ScaleHeight() - 20, kGrey);
        m_track->Line(30, 10, 30, m_track->ScaleHeight() - 20, Qt::white);
    } catch (...) {
    }
}

void FrmAgent::pageCompleted(const QUrl& url, bool ok)
{
    // Reading the page waits for the engine, and the window may be deleted meanwhile.
    const QPointer<FrmAgent> self(this);
    try {
        // Cleared before the address is looked at, so a name can come only from the page that has
        // just completed.
        agentTestName().clear();
        const QString address = url.toString(QUrl::FullyEncoded);
        static const QString tid = QStringLiteral("/qem/adv/user_testinfo.asp?tid=");
        // All three marks must be present before the address is cut up; the positions computed
        // below rely on each being found.
        if (address.contains(tid) && address.contains(QLatin1String("&urid=")) && address.contains(QLatin1String("&tname="))) {
            platform::setMousePointer(this, 0);
            setEnabled(true);
            // Takes the text between "tid=" and "&urid=": an address ending in
            // "?tid=42&urid=7&tname=X" gives the id 42. The 4 here and the 7 below are the lengths
            // of "tid=" and "&tname=".
            const int from = int(address.indexOf(QLatin1String("tid="))) + 4;
            const QString id = address.mid(from, address.indexOf(QLatin1String("&urid=")) - from);
            agentTestName() = common::url::queryValueDecoded(address.mid(address.indexOf(QLatin1String("&tname=")) + 7));
            const bool fee = m_wb->documentHtml().contains(QLatin1String("fee.gif"));
            // The HTML has been fetched into a local value first because m_wb must not be touched
            // once the window is gone.
            if (!self)
                return;
            // Only a page whose HTML mentions fee.gif is passed on; with id 42 the path ends in
            // "qem_42.asp".
            if (fee)
                DealWithAboutUrl(state().MainSite + QStringLiteral("/qem/pri/about/qem_") + id + QStringLiteral(".asp"));
        } else if (!ok || m_wb->documentText().contains(QLatin1String("Microsoft"))) {
            // The engine's own error page is not shown.
            if (!self)
                return;
            m_wb->navigate(QUrl(QStringLiteral("about:blank")));
        }
        if (!self)
            return;
        // A page without a title shows its address as its title.
        const QString title = m_wb->title();
        // An untitled page goes on as an empty title, for which agentCaption puts in the product
        // name.
        const bool untitled = title == address || title == url.toString() || title.contains(QLatin1String("://"));
        setCaption(GBShow(agentCaption(untitled ? QString() : title)));
        if (state().Language == Big5) {
            // The body is read before it is emptied, and the window is checked between the two
            // because the read may outlive it.
            const QString body = m_wb->bodyHtml();
            if (!self)
                return;
            m_wb->setBodyHtml(QString());
            m_wb->setBodyHtml(GB2BIG5(body));
        }
        // The proxy may be a different widget after a page change, so this is repeated for each
        // page; Qt keeps one registration if the filter is already installed there.
        if (QWidget* proxy = m_wb->view()->focusProxy())
            proxy->installEventFilter(this);
    } catch (...) {
    }
}

QString FrmAgent::completeAddress(const QString& address, const QString& pageAddress)
{
    // A leading slash is taken relative to the main site. Another link that does not start with
    // "http" replaces everything after the last slash of the page: "b.asp" on a page ending in
    // "/adv/a.asp" gives "/adv/b.asp". An empty page address leaves the link alone.
    if (address.startsWith(QLatin1Char('/')))
        return state().MainSite + address;
    if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return pageAddress.left(pageAddress.lastIndexOf(QLatin1Char('/')) + 1) + address;
    return address;
}

QString FrmAgent::takeTestLink(const QString& target)
{
    QString t = target;
    // Cuts the link from its end, so the fields are expected in the order id, st, op.
    // "?urid=5&id=12&st=3&op=AB" stores "AB" in OP and 12 in OI and returns "?urid=5&id=12". A
    // link without "&op=" comes back unchanged and stores nothing.
    const int op = int(t.indexOf(QLatin1String("&op=")));
    if (op < 0)
        return t;
    testUserInfo().OP = t.mid(op + 4);
    t = t.left(op);
    const int st = int(t.indexOf(QLatin1String("&st=")));
    if (st >= 0)
        t = t.left(st);
    const int id = int(t.indexOf(QLatin1String("&id=")));
    if (id >= 0)
        testUserInfo().OI = qint32(common::num::val(t.mid(id + 4)));
    return t;
}

void FrmAgent::goTo(const QString& address)
{
    m_waiting->raise();
    m_waiting->show();
    WebTo(address, QString(), m_wb);
}

void FrmAgent::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        QString target = platform::linkTarget(outerHtml);
        if (target.isEmpty())
            return;
        // Completion must come before the tests below: they look for a slash before the page name,
        // which a relative "cpw.asp" gains only here.
        target = completeAddress(target, m_wb->url().toString(QUrl::FullyEncoded));
        // Matches the clicked form of the address, with urid first; pageCompleted waits for the
        // form with tid first.
        if (target.contains(QLatin1String("/qem/adv/user_testinfo.asp?urid="))) {
            goTo(takeTestLink(target));
        } else if (target.contains(QLatin1String("/cpw.asp"))) {
            openPassword(this);
        } else if (target.contains(QLatin1String("/close.asp"))) {
            CmdCLose_Click();
        } else if (target.contains(QLatin1String("/relogin.asp"))) {
            relogin();
        } else {
            goTo(target);
        }
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("FrmAgent_mdocDocument_onclick"), e.number, e.description, QString());
    }
}

void FrmAgent::relogin()
{
    const int answer = platform::msgBox(LangShow(QStringLiteral("Are you sure to log out?")),
                                        platform::mb::YesNo | platform::mb::Question | platform::mb::SystemModal,
                                        LangShow(QStringLiteral("Message")));
    if (answer != platform::mb::Yes)
        return;
    LoginPBs(15, LangShow(QStringLiteral("Inputing Name and Password")) + QStringLiteral(" ..."));
    if (FrmLogin* login = FrmLogin::current()) {
        platform::setMousePointer(login, 0);
        platform::SetFormTopmost(login, false);
        login->Show();
        login->TxtUserName()->clear();
        login->TxtUserPW()->clear();
        login->PicSubDraw(3, 0);
    }
    LoginTries() = 0;
    // Must be set before Unload, since onQueryUnload then lets the window go without asking,
    // without navigating home and without ReleaseAll.
    m_leave = true;
    Unload();
}

void FrmAgent::CmdCLose_Click()
{
    // On the home page the unload still goes through onQueryUnload, which asks the user; this
    // method does not ask itself.
    if (m_wb->url().toString().contains(QLatin1String("/qem/adv/user_donelist.asp")))
        Unload(platform::UnloadMode::UserClose);
    else
        ShowDoneList();
}

void FrmAgent::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    try {
        // A new login, or a program that is already ending, passes without a question.
        if (m_leave || state().StateText == QLatin1String("END."))
            return;
        // From any other page the first close request just leads home; a second one, made there,
        // brings the question.
        if (!m_wb->url().toString().contains(QLatin1String("/qem/adv/user_donelist.asp"))) {
            ShowDoneList();
            cancel = true;
            return;
        }
        const int answer = platform::msgBox(LangShow(QStringLiteral("Are you sure to exit?")),
                                            platform::mb::YesNo | platform::mb::Question | platform::mb::SystemModal,
                                            LangShow(QStringLiteral("Message")));
        if (answer != platform::mb::Yes) {
            cancel = true;
            return;
        }
        ReleaseAll();
        // Marks the program as ending, so a further unload query returns at the first test and
        // does not ask twice.
        state().StateText = QStringLiteral("END.");
    } catch (...) {
    }
}

void FrmAgent::onUnload()
{
    // Another agent window may have registered itself meanwhile; its entry must not be wiped.
    if (currentAgent() == this)
        currentAgent() = nullptr;
}

void FrmAgent::updateMenu()
{
    const QString address = m_wb->url().toString();
    // Print is offered when the address has both the report path and "?pt=1&".
    m_items[11]->setEnabled(address.contains(QLatin1String("/qem/adv/exp/qem_web_")) && address.contains(QLatin1String("?pt=1&")));
}

void FrmAgent::popupMenu()
{
    updateMenu();
    m_menu->popup(QCursor::pos());
}

bool FrmAgent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu ||
        (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)) {
        // The menu opens on release of the right button, and that event still reaches the page.
        // The context menu event is swallowed, so that the engine's own menu does not appear as
        // well.
        if (event->type() == QEvent::MouseButtonRelease)
            popupMenu();
        return event->type() == QEvent::ContextMenu;
    }
    return platform::Form::eventFilter(watched, event);
}

void FrmAgent::menuItem(int index)
{
    try {
        // The numbers are positions in the caption array of onLoad; 5, 8 and 10 are separators and
        // have no case.
        switch (index) {
        case 1: {
            // Clearing first means that the earlier clipboard content is gone even if reading the
            // selection throws.
            QApplication::clipboard()->clear();
            QApplication::clipboard()->setText(m_wb->evaluate(QStringLiteral("window.getSelection().toString()")).toString());
            break;
        }
        case 2:
            m_wb->execCommand(QStringLiteral("Paste"));
            break;
        case 3:
            m_wb->execCommand(QStringLiteral("Cut"));
            break;
        case 4:
            m_wb->execCommand(QStringLiteral("Delete"));
            break;
        case 6:
            m_wb->execCommand(QStringLiteral("SelectAll"));
            break;
        case 7:
            m_wb->execCommand(QStringLiteral("Unselect"));
            break;
        case 9:
            m_wb->hide();
            // Raised while the pane is hidden, the panel stays on top when the pane is shown
            // again, until the timers raise the pane.
            m_waiting->raise();
            m_waiting->show();
            m_bar->show();
            m_wb->show();
            // Refreshing loads the current address again as a form post with an empty body.
            WebTo(m_wb->url().toString(QUrl::FullyEncoded), QString(), m_wb);
            break;
        case 11:
            PrintMe(m_wb, this);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

} // namespace qemm
