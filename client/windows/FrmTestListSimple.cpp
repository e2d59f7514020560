/*
 * Shows a member the tests still to be taken as a page it writes into its own web pane, and turns
 * clicks on that page into program actions. Loading sizes and shows the window, runs GetListDone,
 * writes the page and then hides the login window. ShowMyTests takes rows of the test table and
 * has listPage turn them into HTML. A click comes back as the element's HTML to
 * mdocDocument_onclick, which completes the address and picks the action by the parts it contains.
 * One shared pointer names the window to the rest of the program from load to unload.
 */
#include "client/windows/FrmTestListSimple.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientSites.h"
#include "client/core/ClientState.h"
#include "client/core/ClientUtils.h"
#include "client/core/ErrReport.h"
#include "client/core/FrmImgs.h"
#include "client/core/InetFunc.h"
#include "client/core/LangWrap.h"
#include "client/core/LoginCalls.h"
#include "client/core/Payment.h"
#include "client/core/TestTable.h"
#include "client/core/WebTo.h"
#include "client/windows/FrmLogin.h"
#include "client/windows/FrmTip.h"
#include "client/core/SeamCalls.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QIcon>
#include <QPointer>
#include <QRegularExpression>

namespace qemm {

namespace {
// The pointer is a QPointer, so it turns null by itself if the window is destroyed without passing
// through onUnload.
QPointer<FrmTestListSimple>& currentSimple()
{
    static QPointer<FrmTestListSimple> w;
    return w;
}
} // namespace

FrmTestListSimple::FrmTestListSimple() : platform::Form(QStringLiteral("FrmTestListSimple"), QLatin1String(kOwner))
{
    setBorderStyle(platform::BorderStyle::FixedSingle);
    m_wb = new platform::WebPane(this);
    m_wb->setObjectName(QStringLiteral("WB"));
    m_sb = new platform::PictureBox(this, QStringLiteral("SB"));
    // Typing, selecting and dragging in the pane do nothing; nor do the help key and menus.
    m_wb->setTypingAllowed(false);
    m_wb->setSelectionAllowed(false);
    m_wb->setDragAllowed(false);
    m_wb->setKeyRules(platform::blockedKeyRules() + platform::KeyRules{platform::KeyRule{112, false, platform::KeyRule::Cancel, 0, true}});
    connect(m_wb, &platform::WebPane::linkClicked, this, [this](const QString& html) { mdocDocument_onclick(html); });
    // A click on the strip below the pane writes the list again. Whatever that throws is swallowed
    // here, because an exception must not travel back through Qt's signal delivery.
    connect(m_sb, &platform::Surface::clicked, this, [this] {
        try {
            ShowMyTests();
        } catch (...) {
        }
    });
}

FrmTestListSimple* FrmTestListSimple::current()
{
    // Being registered is not enough: a window that is not loaded counts as absent.
    FrmTestListSimple* w = currentSimple();
    return w && w->isLoaded() ? w : nullptr;
}

void FrmTestListSimple::fail(const QString& description, qint64 number)
{
    // The end reports the failure under the same name.
    ErrEnd(name() + QStringLiteral("_from_Load"), description, QString(), number);
}

void FrmTestListSimple::onLoad()
{
    currentSimple() = this;
    try {
        Move(0, 0, 9195, 6585);
        m_wb->setGeometry(0, 0, platform::twipsToPixels(9195), platform::twipsToPixels(6135));
        // A third of the spare height goes above the window, so it sits higher than centre: on a
        // screen 11520 twips high the top is (11520 - 6585) / 3 = 1645.
        Move((platform::screenWidthTwips() - Width()) / 2, (platform::screenHeightTwips() - Height()) / 3);
        setWindowIcon(QIcon(QPixmap::fromImage(FrmImgs::picture(QStringLiteral("ImgIco"), 0))));
        setCaption(GBShow(productTitle()) + QStringLiteral(" v.") + versionText());
        Show();
        LoginPBs(90, GBShow(QStringLiteral("正在准备用户信息 ...")));
        // This comes before ShowMyTests, so that the page is chosen from the test table as this
        // call leaves it.
        GetListDone(this, qint32(common::num::val(member().UserIndex)));
        LoginPBs(95, GBShow(QStringLiteral("正在完成最后的准备工作 ...")));
        ShowMyTests();
        LoginPBs(100, GBShow(QStringLiteral("完成用户登录 ...")));
        show();
        // Reached only when the steps above did not throw; after a failure the login window is not
        // hidden here.
        if (FrmLogin* login = FrmLogin::current())
            login->hide();
    } catch (const common::Error& e) {
        fail(e.description, e.number);
    } catch (const std::exception& e) {
        // A standard exception carries no error number, so a fixed one goes with its text.
        fail(QString::fromLocal8Bit(e.what()), 440);
    }
}

void FrmTestListSimple::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    try {
        // The strip hangs from the pane's bottom edge: a pane 6135 twips high puts its top at
        // 6180. A window narrower than 90 twips gives it width 0, not a negative one.
        const double browserHeight = platform::controlHeight(m_wb);
        m_sb->Move(0, browserHeight + 45, std::max(0.0, ScaleWidth() - 90), 360);
        DrawSBFrame(m_sb, true);
    } catch (...) {
    }
}

QString FrmTestListSimple::listPage(const QVector<qint32>& rows)
{
    // A single row 0 means "no test" just as an empty list does; both give the notice in place of
    // a table.
    if (rows.isEmpty() || (rows.size() == 1 && rows[0] == 0))
        return QStringLiteral("<p>尚未为您指定相关专业心理测验，请与服务提供商联系，谢谢！</p>");
    QString page = QStringLiteral("<p>以下专业心理测验，正在等待您来完成 ...</p><table border=1 width=100% cellspacing=0 cellpadding=10>");
    int i = 0;
    for (qint32 row : rows) {
        // Each row is used directly as an index into the test table, so the caller must pass valid
        // ones. The number shown to the member is the position in this list, counted from 1, not
        // the row.
        const TestRec& t = testTable()[row];
        ++i;
        // The link's form matters to the click router: test 302 gives "/qem/about/302.asp", which
        // its first branch hands to DealWithAboutUrl.
        page += QStringLiteral("<tr><td nowrap>") + QString::number(i) + QStringLiteral(". <a href=") + state().MainSite +
                QStringLiteral("/qem/about/") + QString::number(t.TestId) + QStringLiteral(".asp target=_blank>") + t.TestName +
                QStringLiteral("</a></td><td nowrap>") + QString::number(t.ItemCount) + QStringLiteral(" 题</td><td nowrap>已付费</td></tr>");
    }
    page += QStringLiteral("</table>");
    return page;
}

void FrmTestListSimple::ShowMyTests()
{
    QVector<qint32> rows;
    SelectsTests(15, rows, false, true);
    m_wb->show();
    // The list is appended to the body, so the pane goes back to a blank page first; otherwise a
    // second call would add another list below the old one.
    m_wb->navigate(QUrl(QStringLiteral("about:blank")));
    const qint64 start = platform::clock().monotonicMs();
    // The blank page gets a full second, then up to five more to finish loading, before anything
    // is inserted into it.
    platform::waitUntil([start] { return platform::clock().monotonicMs() - start >= 1000; }, 1000);
    m_wb->waitForLoad(5000);
    m_wb->insertAdjacentHtml(QStringLiteral("beforeEnd"), listPage(rows));
}

QString FrmTestListSimple::completeAddress(const QString& address, const QString& pageAddress)
{
    if (address.startsWith(QLatin1Char('/')))
        return state().MainSite + address;
    // A relative link replaces what follows the last "/" of the page's address: "b.asp" on a page
    // ending in "dir/a.asp" ends in "dir/b.asp". The blank page has no "/", so the prefix is empty
    // and the link stays as it was.
    if (address.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return pageAddress.left(pageAddress.lastIndexOf(QLatin1Char('/')) + 1) + address;
    return address;
}

bool FrmTestListSimple::mdocDocument_onclick(const QString& outerHtml)
{
    try {
        QString address = platform::linkTarget(outerHtml);
        if (address.isEmpty())
            return false;
        address = completeAddress(address, m_wb->url().toString());
        const ClientState& s = state();
        const bool ours = address.contains(QLatin1String(".asp")) || address.contains(QLatin1String(".htm")) ||
                          address.contains(s.MainSite) || address.contains(s.AssistantHost);
        if (ours) {
            // The first matching branch wins, so these specific pages must be tested before the
            // general branches at the end, which would also accept them.
            if (address.contains(QLatin1String("/qem/about/")) || address.contains(QLatin1String("/qem/pri/about/"))) {
                DealWithAboutUrl(address);
            } else if (address.contains(QLatin1String("/private/mytest.asp"))) {
                // Up to ten characters after "?id=" become the test number: "?id=302" leads to
                // "/qem/about/302.asp". Without "?id=" the click does nothing.
                const int at = int(address.indexOf(QLatin1String("?id=")));
                if (at >= 0)
                    DealWithAboutUrl(s.MainSite + QStringLiteral("/qem/about/") + address.mid(at + 4, 10) + QStringLiteral(".asp"));
            } else if (address.contains(QLatin1String("usemycard.asp"))) {
                openCard(this);
            } else if (address.contains(QLatin1String("cpw.asp"))) {
                openPassword(this);
            } else if (address.contains(QLatin1String("cemail.asp"))) {
                MemberInfo& m = member();
                // The address is asked for only while none is known, and then kept in the member's
                // data. The part after the first "#" is taken, or the whole answer when it has no
                // "#". A failed request ends the click without opening the window.
                if (m.CurrentEmail.isEmpty()) {
                    QString answer;
                    if (!InetFunc(s.MainSite + QStringLiteral("/qem/pri/qem_cmail_2004.asp"), answer, this, true, false, false,
                                  true, false, QStringLiteral("GET"), 25))
                        return false;
                    m.CurrentEmail = answer.mid(answer.indexOf(QLatin1Char('#')) + 1);
                }
                openEmail(this);
            } else if (address.contains(QLatin1String("movemoney.asp"))) {
                MoveMoney(this);
            } else if (address.contains(QLatin1String("querymoney.asp"))) {
                if (member().Balance <= 0)
                    FrmTipShow(GBShow(QStringLiteral("因帐户余额为 0.00 元，暂时无交易记录！")), false, true, 5, {}, {}, {}, true, false);
                else
                    UrlToGO(s.MainSite + QStringLiteral("/qem/pri/qem_query_money.asp"), QString(), this);
            } else if ((!outerHtml.contains(QLatin1String("_blank")) && !outerHtml.contains(QLatin1String("javascript:"))) ||
                       !address.contains(QLatin1String(".asp"))) {
                // Links that stay in the pane also rename the window: the element's tags are
                // stripped and the remaining text is put before the program's caption.
                WebTo(address, QString(), m_wb);
                QString text = outerHtml;
                text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                setCaption(text + QStringLiteral(" - ") + s.AppCaption);
            } else if (!address.startsWith(s.AssistantSite)) {
                // What remains are ".asp" links marked "_blank" or "javascript:"; those that begin
                // with the assistant site are ignored.
                UrlToGO(address, QString(), this);
            }
        } else {
            platform::shellOpen(address);
        }
        // Tested after the action, against the address the pane reports at that moment.
        if (m_wb->url().toString().startsWith(s.MainSite + QStringLiteral("/qem/pri/qem_pri_ad_2008.asp")))
            Unload();
    } catch (const common::Error& e) {
        ErrReport(name() + QStringLiteral("_mdocDocument_onclick"), e.number, e.description, QString());
    }
    return false;
}

void FrmTestListSimple::onQueryUnload(bool& cancel, platform::UnloadMode)
{
    try {
        // The flag stops a second question if another unload query arrives while AppExit is still
        // running. When the exit is refused or throws, it is cleared, so that the next attempt
        // asks again.
        if (m_exiting || state().StateText == QLatin1String("END."))
            return;
        m_exiting = true;
        if (!AppExit(this, true)) {
            m_exiting = false;
            cancel = true;
        }
    } catch (...) {
        m_exiting = false;
        cancel = true;
    }
}

void FrmTestListSimple::onUnload()
{
    // The pointer is cleared only if it still names this window, so a newer one that has
    // registered since keeps its place.
    if (currentSimple() == this)
        currentSimple() = nullptr;
}

// The simple list's operation for the other windows: after a finished test the list is
// written again.
void ShowMyTests()
{
    // With no simple list loaded the call does nothing, so callers need not know which main window
    // is in use.
    if (FrmTestListSimple* w = FrmTestListSimple::current())
        w->ShowMyTests();
}

} // namespace qemm
