// The one-page web window against the stand-in service: its link router with real clicks, the
// question notice, the prepaid-card step with the service's month credit, the biorhythm chart
// and the hide strip.
#include "AssistantFixture.h"

#include "assistant/core/BodyRhythm.h"
#include "assistant/frame/FrmPilo_Body.h"
#include "assistant/frame/FrmPilo_Hide.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "platform/Label.h"
#include "platform/WebPane.h"

#include <QKeyEvent>

namespace {

class AssistantWebWindow : public AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        // "localhost" stands for another site: the own names are the service's and "127.0.0.".
        platform::setSetting(QStringLiteral("Assistant/OwnDomainList"), QStringLiteral("korvane.com,127.0.0."));
        // Only the host name changes, so the port stays and the foreign address still reaches the
        // same server.
        m_foreign = m_service.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        platform::setSetting(QStringLiteral("Assistant/CardPayResultUrl"), m_foreign + QStringLiteral("/card/CardPay.aspx"));
        // click() finds these links by their id. The text of a link matters too: the router test
        // expects it as the caption of the window that the link opens.
        m_service.server().addPage(QStringLiteral("/2005/ques/links.asp"), [](service::Call& call) {
            call.answer(QStringLiteral(
                "<html><head><title>链接页</title></head><body>"
                "<a id=views href=\"javascript:views('/2005/x.asp?id=3')\">看看</a> "
                "<a id=paper href=\"http://other.example/2008/ie/paperview.asp?id=5\">文章</a> "
                "<a id=hash href=\"#\" onclick=\"javascript:views('/a.asp');return false\">井号</a> "
                "<a id=here href=\"other.asp?id=1\">这里</a> "
                "<a id=regit href=\"/class/regit.asp\">注册</a> "
                "<a id=body href=\"/2005/events/body.asp\">节律</a> "
                "<a id=exit href=\"/group/private/exit.asp\">关闭</a> "
                "<a id=end href=\"/xw_end.asp\">结束</a></body></html>"));
        });
    }
    void TearDown() override
    {
        // The seams are shared by all web windows, so they go back to their defaults here and
        // nothing set in one test reaches the next.
        webWindowSeams() = WebWindowSeams();
        AssistantFixture::TearDown();
    }
    void logIn()
    {
        // ASSERT macros need a function that returns void, and a failure leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(startStandAlone(), "chat.");
        type(QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass"));
        window()->LoginClick();
        ASSERT_EQ(m_object.get("AG").toString(), "login.");
        // The tests build order numbers and query strings from this index and use index + 1 as
        // another member, so it has to be a real, positive one.
        ASSERT_GT(meInfo().index, 0);
    }
    // Picks the web windows out of the library's open forms by their type and keeps the order of
    // openForms. The router test relies on that order when it takes the first entry as the newest
    // window.
    static QList<FrmPilo_WB*> webWindows()
    {
        QList<FrmPilo_WB*> list;
        for (platform::Form* f : platform::openForms(QLatin1String(kLibraryOwner)))
            if (auto* w = qobject_cast<FrmPilo_WB*>(f))
                list << w;
        return list;
    }
    // A web window that shows the address (own: posted) and has completed it.
    FrmPilo_WB* open(const QString& address)
    {
        FrmPilo_WB* w = Pilo_UrlToGo(address, QStringLiteral("测试"), QString(), false);
        EXPECT_NE(w, nullptr);
        // Not loading is not enough, as that can also hold before the navigation has begun. The
        // address must start with http as well. After 20 seconds the wait gives up and fails the
        // test.
        if (w)
            EXPECT_TRUE(platform::waitUntil([&] { return !w->WB->isLoading() && w->WB->url().toString().startsWith("http"); }, 20000));
        return w;
    }
    void click(FrmPilo_WB* w, const QString& id)
    {
        // The page's own click() runs both onclick handlers and the link's address, as a user's
        // click would. The effect may come later, so callers wait for it.
        w->WB->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }
    // The count covers everything logged for the path so far, so a test that looks for one new
    // request compares it with a count taken before.
    int requests(const QString& path) { return int(m_service.requestsTo(path).size()); }
    // Pays a card at the provider's page in a new web window and waits for the window to end.
    void payCard(qint64 member, const QString& amount, const QString& shown = {})
    {
        auto* w = new FrmPilo_WB;
        w->Show(false);
        // The window may end by itself while the payment is handled. The guard turns null when it
        // is deleted, and each later use checks it first.
        QPointer<FrmPilo_WB> guard(w);
        QString body = QStringLiteral("member=%1&amount=%2").arg(member).arg(amount);
        // Left out of the body when empty, so ordinary payments do not name a number of their own.
        if (!shown.isEmpty())
            body += QStringLiteral("&shown=") + shown;
        // This is the same address that SetUp stores as Assistant/CardPayResultUrl, on the foreign
        // host name.
        w->WB->navigatePost(QUrl(m_foreign + QStringLiteral("/card/CardPay.aspx")), body.toLatin1());
        // The wait ends when the window is gone or when the result page has loaded and shows the
        // card balance text. Its outcome is not checked here: the callers judge by the month
        // requests and the member's months.
        platform::waitUntil([&] { return !guard || (!guard->WB->isLoading() && guard->WB->url().isValid() &&
                                                   guard->WB->documentText().contains(QStringLiteral("卡余额"))); }, 20000);
        // Gives the work that follows the page's arrival time to run before the window is
        // unloaded.
        platform::pumpFor(300);
        if (guard)
            guard->Unload();
    }

    // Base address of the service under the name localhost, set in SetUp and used for the card
    // provider's page.
    QString m_foreign;
};

TEST_F(AssistantWebWindow, RealClicksFollowTheRouter)
{
    // The login comes first because the posted paper request must carry the member's index.
    logIn();
    const QString page = m_service.baseUrl() + QStringLiteral("/2005/ques/links.asp");
    FrmPilo_WB* w = open(page);
    ASSERT_NE(w, nullptr);
    const struct {
        const char* id;
        const char* opened; // the address a new web window shows, or "" for none
        const char* caption;
    } newWindows[] = {
        {"views", "/2005/x.asp?id=3", "看看"},
        {"hash", "/a.asp", "井号"},
    };
    for (const auto& c : newWindows) {
        // Taken anew in each round, as the wait below looks for exactly one window more than
        // before the click.
        const int before = int(webWindows().size());
        click(w, c.id);
        ASSERT_TRUE(platform::waitUntil([&] { return int(webWindows().size()) == before + 1; }, 20000)) << c.id;
        FrmPilo_WB* opened = webWindows().first();
        EXPECT_EQ(opened->vMyCap, QString::fromUtf8(c.caption));
        EXPECT_TRUE(platform::waitUntil([&] { return opened->WB->url().toString() == m_service.baseUrl() + c.opened; }, 20000)) << c.id;
        // The opened window is closed so that the next round starts again with the links page
        // alone.
        opened->Unload();
    }
    // A paper of any host is posted to the host shown, with the own index.
    const int posts = requests(QStringLiteral("/2008/ie/paperview.asp"));
    click(w, QStringLiteral("paper"));
    ASSERT_TRUE(platform::waitUntil([&] { return requests(QStringLiteral("/2008/ie/paperview.asp")) == posts + 1; }, 20000));
    const service::LogEntry post = m_service.requestsTo(QStringLiteral("/2008/ie/paperview.asp")).last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.query, QStringLiteral("id=5&index=%1").arg(meInfo().index));
    // "SUB.", the chart, then this window's close and the library's end.
    click(w, QStringLiteral("regit"));
    ASSERT_TRUE(platform::waitUntil([&] { return globals().state == QLatin1String("SUB."); }, 20000));
    // Put back by hand, so that the check after the exit link can show that closing a window
    // leaves the state at "login.".
    globals().state = QStringLiteral("login.");
    w = open(page);
    click(w, QStringLiteral("body"));
    ASSERT_TRUE(platform::waitUntil([] { return FormIsLoaded(QStringLiteral("FrmPilo_Body")); }, 20000));
    QPointer<FrmPilo_WB> guard(w);
    click(w, QStringLiteral("exit"));
    // A closed window may be deleted or merely unloaded, and either one counts.
    ASSERT_TRUE(platform::waitUntil([&] { return !guard || !guard->isLoaded(); }, 20000));
    EXPECT_EQ(globals().state, "login.");
    w = open(page);
    guard = w;
    // Unlike the exit link, this one also moves the global state to "END.".
    click(w, QStringLiteral("end"));
    ASSERT_TRUE(platform::waitUntil([&] { return !guard || !guard->isLoaded(); }, 20000));
    EXPECT_EQ(globals().state, "END.");
}

TEST_F(AssistantWebWindow, TheQuestionNoticeOnlyForTheOwnUnratedQuestion)
{
    logIn();
    // The service's question page names the session's member unless told another index.
    const QString other = QString::number(meInfo().index + 1);
    // With r=3&k=1 two replies still wait for a rating, so the notice is due. With 3 and 3 or 0
    // and 0 none is waiting, and the last case has waiting replies but belongs to another member.
    const struct {
        QString value; // replies, rated[, member]
        bool notice;
    } cases[] = {
        {"r=3&k=1", true}, {"r=3&k=3", false}, {"r=0&k=0", false}, {"r=3&k=1&index=" + other, false},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the number of boxes counted below belongs to that case
        // alone.
        ScriptedTips tips;
        if (c.notice)
            tips.answer(TipBoxAnswer::Confirm, QStringLiteral("位朋友的回复期待您的评价和反馈！"));
        FrmPilo_WB* w = open(m_service.baseUrl() + "/paper/ask/GP.12.asp?" + c.value);
        ASSERT_NE(w, nullptr);
        // An unwanted notice needs time to appear, otherwise a count of zero would prove nothing.
        platform::pumpFor(300);
        EXPECT_EQ(tips.boxes().size(), c.notice ? 1 : 0) << qPrintable(c.value);
        w->Unload();
    }
}

TEST_F(AssistantWebWindow, ACardPaymentCreditsTheConfirmedMonthsOnce)
{
    logIn();
    ScriptedTips tips;
    // Later checks are relative to this value, so the test does not depend on the months the
    // member starts with.
    const int start = meInfo().vipMonths;
    const QString monthPage = QStringLiteral("/2007/card/month_add.asp");
    payCard(meInfo().index, QStringLiteral("30.00"));
    ASSERT_EQ(requests(monthPage), 1);
    // A payment of 30.00 gives six months and the later one of 20.00 gives one, which makes start
    // + 7 in the end.
    EXPECT_EQ(meInfo().vipMonths, start + 6);
    EXPECT_TRUE(meInfo().vip);
    ASSERT_FALSE(tips.boxes().isEmpty());
    EXPECT_TRUE(tips.boxes().last().html.contains(QStringLiteral("已经为您增加了 6 个月的VIP资格！")));
    const QString code = m_service.requestsTo(monthPage).last().query;
    // The same request again credits nothing: the order was used.
    QString answer;
    // The logged query holds spaces where the request had plus signs, so they are put back before
    // it is sent again. The replace works on a copy because code is const.
    ASSERT_TRUE(InetFunc(m_service.baseUrl() + monthPage + "?" + QString(code).replace(" ", "+"), answer));
    EXPECT_EQ(answer, "False");
    // Twenty yuan buy one month.
    payCard(meInfo().index, QStringLiteral("20.00"));
    EXPECT_EQ(meInfo().vipMonths, start + 7);
    // Another member's order, or an order number of 15 or 17 characters: no request at all.
    payCard(meInfo().index + 1, QStringLiteral("30.00"));
    payCard(meInfo().index, QStringLiteral("30.00"), QStringLiteral("%1000001").arg(meInfo().index, 9, 10, QLatin1Char('0')));
    payCard(meInfo().index, QStringLiteral("30.00"), QStringLiteral("%100000011").arg(meInfo().index, 9, 10, QLatin1Char('0')));
    EXPECT_EQ(requests(monthPage), 4); // the two payments and the replay
    EXPECT_EQ(meInfo().vipMonths, start + 7);
}

TEST_F(AssistantWebWindow, TheServiceTakesTheMonthsFromTheOrderNotTheRequest)
{
    logIn();
    ScriptedTips tips;
    // The payment still leaves an order at the service, and the first request below names it.
    payCard(meInfo().index + 1, QStringLiteral("45.00")); // refused by the client: another member's
    // Naming another member's order, or asking for more months, gets "False" and "True" with the
    // order's own months.
    const auto ask = [&](const QString& order, int months) {
        // InetFunc returns whether the transfer worked, while the service's decision is in the
        // answer text. A refusal therefore passes the check and comes back as "False".
        QString answer;
        EXPECT_TRUE(InetFunc(QStringLiteral("%1/2007/card/month_add.asp?id=x&opt=1&money=%2&by=DediZu&code=DedizuCardFor10.00/ActuallyInPut%2MONTH+VIP/NO:%3/CardLeft:0")
                                 .arg(m_service.baseUrl())
                                 .arg(months)
                                 .arg(order),
                             answer));
        return answer;
    };
    // The member index padded to nine digits plus a seven-digit running number gives 16
    // characters. Index 1001 makes the other member 1002 and the order 0000010020000001.
    const QString othersOrder = QStringLiteral("%1").arg(meInfo().index + 1, 9, 10, QLatin1Char('0')) + "0000001";
    EXPECT_EQ(ask(othersOrder, 12), "False");
    // The length is right, but no payment in this test made an order with this number.
    EXPECT_EQ(ask(QStringLiteral("0000000000000099"), 12), "False");
}

TEST_F(AssistantWebWindow, TheBiorhythmChart)
{
    const QDate today = platform::clock().now().date();
    FrmPilo_Body none;
    // The limit lies between 365 days, which are refused, and 366, which are drawn further down.
    // Text that is no date is refused as well.
    EXPECT_FALSE(none.draw(QStringLiteral("甲"), today.addDays(-365).toString(Qt::ISODate)));
    EXPECT_FALSE(none.draw(QStringLiteral("甲"), QStringLiteral("not a date")));
    FrmPilo_Body chart;
    ASSERT_TRUE(chart.draw(QStringLiteral("甲"), today.addDays(-366).toString(Qt::ISODate)));
    chart.show();
    // The same 366 days as the birth date above, so the table holds the values the chart must
    // show.
    const RhythmTable t = rhythmTable(366);
    // Columns are numbered from one and the table from zero, hence the - 1 for today's column.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(chart.lblInfo[c]->caption(), rhythmValueText(t[size_t(c)][kRhythmToday - 1]));
    EXPECT_EQ(chart.lblDate.size(), kRhythmColumns);
    EXPECT_EQ(chart.lblDate[kRhythmToday - 1]->caption(), QString::number(today.day()));
    const QImage shot = chart.grab().toImage();
    // Positions are in twips, 15 to a pixel, so 4140 becomes pixel row 276. The mask drops the
    // alpha byte, so only red, green and blue are compared.
    const auto px = [&](double x, double y) { return shot.pixelColor(int(x / 15), int(y / 15)).rgb() & 0xFFFFFF; };
    // Today's grid line above the curves, the axis, and a curve point of column 20.
    EXPECT_EQ(px(rhythmColumnLeft(kRhythmToday) + 60, 2300), QColor(150, 150, 100).rgb() & 0xFFFFFF);
    EXPECT_EQ(px(600, 4140), QColor(100, 100, 100).rgb() & 0xFFFFFF);
    // Searches the pixel and its eight neighbours, because rounding to whole pixels can move a
    // thin curve by one.
    const auto nearColour = [&](double x, double y, const QColor& colour) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (px(x + 15 * dx, y + 15 * dy) == (colour.rgb() & 0xFFFFFF))
                    return true;
        return false;
    };
    // Column 30 has table index 29. Two of the four curves are looked up there, each by its own
    // colour.
    EXPECT_TRUE(nearColour(rhythmColumnLeft(30) + 60, rhythmY(t[3][29]), QColor(15, 161, 60)));
    EXPECT_TRUE(nearColour(rhythmColumnLeft(30) + 60, rhythmY(t[0][29]), QColor(0, 121, 201)));
}

TEST_F(AssistantWebWindow, TheHideStripRestoresWhatWasVisible)
{
    FrmPilo_WB shown;
    shown.Show(false);
    // Never shown, so it must still be invisible after the strip has brought the other window
    // back.
    FrmPilo_Body hidden;
    FrmPilo_Hide* strip = FrmPilo_Hide::open();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(globals().hiddenFlag);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_TRUE(strip->isVisible());
    // Any key must not do: F7 leaves everything hidden, and only then is F8 tried. sendEvent
    // delivers at once, so the checks can follow directly.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &other);
    EXPECT_TRUE(globals().hiddenFlag);
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &f8);
    EXPECT_FALSE(globals().hiddenFlag);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
}

} // namespace
