/*
 * Checks the chat features in two parts: the parsing, queue, table, menu and help pieces alone
 * with fixed input, then whole assistants of one or more members against a service running inside
 * the test process. An assistant is built in steps: link and panes, then features, then the
 * connection. The message queue and the globals belong to the process, so two members in one test
 * write into the same queue, and the fixture resets both before each test. Time is a manual clock
 * that moves only when a test moves it. Questions to the user are answered from scripts, which
 * must be filled before the step that asks.
 */
#include "assistant/chat/ChatFeatures.h"
#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/HelpRequest.h"
#include "assistant/core/InfoMenu.h"
#include "assistant/core/ManList.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/MsgTable.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "assistant/core/PubChat.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "service/ChatServer.h"
#include "support/ManualTime.h"
#include "support/ScopedClock.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedTips.h"
#include "support/ServiceFixture.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pilo;
using platform::TipBoxAnswer;

namespace {

// Answers from the chat connection arrive after the call that caused them has returned, so the
// tests wait for a visible result under one shared limit instead of pausing for a fixed time.
bool until(const std::function<bool()>& condition) { return platform::waitUntil(condition, 20000); }

// One member's chat as the main window builds it: the link, its three panes and the features.
struct Assistant {
    // The name is set before the panes are made from the link. Sounds are collected in a list
    // instead of being played, so a test can wait for "new" or "exit" as a sign that a friend came
    // or went.
    explicit Assistant(const QString& name)
    {
        link.me().name = name;
        panes = std::make_unique<ChatPanes>(link, &list, &chat, &input);
        link.views().sound = [this](const QString& s) { sounds << s; };
    }
    // The features take built panes, so a failed pane build stops here and leaves features null. A
    // test that needs a member only as the other side skips build() and uses the link alone.
    bool build()
    {
        if (!panes->build())
            return false;
        features = std::make_unique<ChatFeatures>(link, *panes);
        return true;
    }
    // A connection alone is not enough for the tests: they look members up by name, so this also
    // waits until the member table has entries.
    bool connect()
    {
        link.ConnectRequest();
        return link.ChatIsConnected() && until([&] { return link.table().size() > 0; });
    }
    ChatLink link;
    platform::WebPane list;
    platform::WebPane chat;
    platform::WebPane input;
    // Members are destroyed in reverse order, so the features go before the panes they refer to,
    // and the panes before the web panes and the link. Keep this declaration order.
    std::unique_ptr<ChatPanes> panes;
    std::unique_ptr<ChatFeatures> features;
    QStringList sounds;
};

// Starts a fresh service for each test with zhangwei logged in. The clock is the first member, so
// it is already in place when the service and the scripts are constructed, and it is removed after
// them.
class ChatFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.enableSecondPort();
        ASSERT_TRUE(service.start());
        // These three names get an open login on the chat server, so assistants with these names
        // can connect. A test that uses a further name has to open its login itself, as the one
        // with the help administrator does.
        service.server().chat().openLogin({QStringLiteral("zhangwei"), 38, 1, 0}, QHostAddress::LocalHost);
        service.server().chat().openLogin({QStringLiteral("王芳"), 34, 0, 1}, QHostAddress::LocalHost);
        service.server().chat().openLogin({QStringLiteral("小明"), 25, 1, 0}, QHostAddress::LocalHost);
        platform::setSetting(QStringLiteral("Assistant/ChatPort"), service.server().chatPort());
        // The resets come before the addresses are filled in, since they would otherwise wipe
        // them, and the addresses come before the login request, which needs them.
        resetGlobals();
        resetMsgs();
        globals().BaseURL = service.baseUrl();
        globals().ChatHost = QStringLiteral("127.0.0.1:%1").arg(service.port());
        globals().ChatWebURL = service.secondBaseUrl();
        // The session is zhangwei's: the pages act for him.
        QString answer;
        ASSERT_EQ(login::request(QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass"), answer), login::Outcome::LoggedIn)
            << qPrintable(answer);
        // Set a second time so that the second port's address stands, whatever the login has
        // stored there.
        globals().ChatWebURL = service.secondBaseUrl();
    }
    // The port belongs to this test's server, so the setting must not carry over to the next test.
    void TearDown() override { platform::setSetting(QStringLiteral("Assistant/ChatPort"), QVariant()); }

    // Both connect, and the first lists the second.
    static bool bothOnline(Assistant& a, Assistant& b)
    {
        // The order matters: a connects first, then b, and the last step waits until a's table has
        // b as well. Index 0 means not found, so a valid slot is above 0.
        return a.connect() && b.connect() && until([&] { return a.link.table().UrIndexByName(b.link.me().name) > 0; });
    }
    QList<service::LogEntry> polls() { return service.requestsTo(QStringLiteral("/2008/pubxw/chatt.asp")); }

    ScopedManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(19, 30, 0))};
    ServiceFixture service;
    ScriptedTips tips;
    ScriptedBoxes boxes;
};

} // namespace

// ---- the pieces on their own

TEST(PubChatTest, AnswerIntervalsTimesAndEchoes)
{
    // The first line sets channel 2. The second has "?" where the number belongs and so keeps 2.
    // The fields after the lines (T, urlist, CP, ZN) are read from the same answer.
    const auto a = pubchat::parseAnswer(QStringLiteral("<L><A>ann</A><B>hi</B><D>19:30:05</D><K>2</K></L>"
                                                       "<L><A>bo</A><B>x</B><D>19:30:06</D><K>?</K></L><T>202151930</T><urlist>a b</urlist><CP>1</CP><ZN>ann</ZN>"));
    ASSERT_EQ(a.lines.size(), 2);
    EXPECT_EQ(a.lines[0].speaker, QStringLiteral("ann"));
    EXPECT_EQ(a.lines[1].channel, 2) << "a channel that is no number takes the previous one";
    EXPECT_EQ(a.T, QStringLiteral("202151930"));
    EXPECT_EQ(a.ZN, QStringLiteral("ann"));

    // The checks have a priority. A hidden window gives 90 s whatever the tab is, and another tab
    // gives 30 s. Only then do the private flag and the count of empty polls matter: up to 10
    // gives 15 s private or 5 s public, and from 11 on it is 60 s or 30 s. The pairs with 10 and
    // 11 hold that limit in place.
    struct Case { bool visible, tab, priv; int empty, ms; };
    for (const Case& c : {Case{false, true, false, 0, 90000}, Case{true, false, false, 0, 30000}, Case{true, true, true, 10, 15000},
                          Case{true, true, true, 11, 60000}, Case{true, true, false, 10, 5000}, Case{true, true, false, 11, 30000}})
        EXPECT_EQ(pubchat::pollInterval(c.visible, c.tab, c.priv, c.empty), c.ms) << c.empty;

    // The nine digits split as 2, 02, 15, 19, 30: weekday, month, day, hour and minute. The year
    // is the second argument. The weekday is taken from its digit, with 2 as Monday, and is not
    // worked out from the date.
    EXPECT_EQ(pubchat::nowText(QStringLiteral("202151930"), 2026), QStringLiteral("MON 26-02-15 19:30"));
    // Eight digits, ten digits and nine characters with a letter among them each give an empty
    // text, which lets a caller leave the old time standing.
    for (const QString& bad : {QStringLiteral("20215193"), QStringLiteral("2021519301"), QStringLiteral("20215193x")})
        EXPECT_TRUE(pubchat::nowText(bad, 2026).isEmpty()) << qPrintable(bad);
    // The service sends no seconds, so they come from the second argument. The hour loses its
    // leading zero while the seconds keep theirs: 0930 with 7 becomes 9:30:07.
    EXPECT_EQ(pubchat::serviceTimeText(QStringLiteral("202150930"), 7), QStringLiteral("9:30:07"));
    // The first pair is 40 s apart and counts as the member's own line coming back. The second is
    // 100 s apart and does not.
    EXPECT_TRUE(pubchat::isRecentEcho(QStringLiteral("19:29:30"), QStringLiteral("19:30:10")));
    EXPECT_FALSE(pubchat::isRecentEcho(QStringLiteral("19:28:30"), QStringLiteral("19:30:10")));

    // The word "False" stands for an empty booking list, so no numbered entry may appear and the
    // offer is to book. Otherwise the names are separated by spaces: in "bo ann <i>" ann is
    // second, hence "2.", and because the list holds the member's own name the offer changes to
    // cancelling.
    const QString none = pubchat::night21Html(QStringLiteral("False"), QStringLiteral("ann"));
    EXPECT_TRUE(none.contains(QStringLiteral("21点夜谈")));
    EXPECT_TRUE(none.contains(QStringLiteral("我想预约参与今夜的交流活动")));
    EXPECT_FALSE(none.contains(QStringLiteral("1. ")));
    const QString booked = pubchat::night21Html(QStringLiteral("bo ann <i>"), QStringLiteral("ann"));
    EXPECT_TRUE(booked.contains(QStringLiteral("2. <a href='/info.asp?id=ann'")));
    EXPECT_TRUE(booked.contains(QStringLiteral("取消我预约的今夜的交流活动")));
    EXPECT_FALSE(booked.contains(QStringLiteral("<i>"))) << "names are escaped";
    EXPECT_FALSE(pubchat::dutyHtml(QStringLiteral("<b>x")).contains(QStringLiteral("<b>")));
}

TEST(MsgTableTest, QueueRefusalsRefreshAndTheHostsCount)
{
    resetGlobals();
    resetMsgs();
    msgs().MsgDenyList = QStringLiteral("$bo$");
    // The refusal list holds lower-case names between dollar signs, and "BO" still matches "$bo$".
    // A dropped message adds nothing to the unread count. Accepted senders are stored in lower
    // case too, so "Ann" becomes "ann".
    EXPECT_EQ(queueMsg(QStringLiteral("BO"), QStringLiteral("x"), false), MsgAddOutcome::Dropped);
    EXPECT_EQ(MsgUnread(), 0);
    EXPECT_EQ(queueMsg(QStringLiteral("Ann"), QStringLiteral("one"), false), MsgAddOutcome::Show);
    EXPECT_EQ(msgs().at(1).Sender, QStringLiteral("ann"));
    // The outcome only says how to announce a message that has been queued. With the tag "on" it
    // blinks unless forced, and with the assistant hidden it blinks even when forced. The host's
    // count therefore includes all four accepted messages.
    msgs().buttonTag = QStringLiteral("on");
    EXPECT_EQ(queueMsg(QStringLiteral("ann"), QStringLiteral("two"), false), MsgAddOutcome::Blink);
    EXPECT_EQ(queueMsg(QStringLiteral("ann"), QStringLiteral("three"), true), MsgAddOutcome::Show) << "forced";
    msgs().buttonTag = QStringLiteral("off");
    globals().hiddenFlag = true;
    EXPECT_EQ(queueMsg(QStringLiteral("ann"), QStringLiteral("four"), true), MsgAddOutcome::Blink) << "hidden";
    EXPECT_EQ(globals().unreadMessages, 4) << "the host's EG";

    resetMsgs();
    for (const char* t : {"read", "a", "b"})
        queueMsg(QStringLiteral("ann"), QString::fromLatin1(t), false);
    // The flag is changed directly, which does not touch the counter, so the counter is set to
    // match: three messages less one read. MsgRefresh() then drops the read entry and closes the
    // gap, and "a" moves from position 2 to 1. Positions start at 1.
    msgs().at(1).IsUnread = false;
    setMsgUnread(2);
    MsgRefresh();
    ASSERT_EQ(msgs().MsgCount(), 2);
    EXPECT_EQ(msgs().at(1).Text, QStringLiteral("a"));
    EXPECT_TRUE(msgs().at(1).IsUnread && msgs().at(2).IsUnread);
    EXPECT_EQ(MsgUnread(), 2);
}

TEST(ManListTest, TheFixtureTableGivesTheExpectedMarkup)
{
    resetGlobals();
    ScopedManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(20, 0, 0))};
    ChatMe me;
    UrTableViews views;
    UrTable table(me, views);
    // Sixty members of 30, one of 0 and one of 101 (counted, no row), one offline and one reserved.
    QString list;
    // Each entry is a number, "#", a two-digit age, a digit for the sex, a digit for the level, a
    // letter and the name. The first one reads 10#3002Am10$: age 30, sex 0, level 2, letter A,
    // name m10.
    for (int i = 0; i < 60; ++i)
        list += QStringLiteral("%1#30%2%3%4m%1$").arg(i + 10).arg(i % 2).arg(i == 0 ? 2 : 0).arg(i < 15 ? QLatin1Char('A') : QLatin1Char('B'));
    list += QStringLiteral("80#0010Bbaby$81#0100Bold$82#4010Bpilo$");
    ASSERT_TRUE(table.UserList(list));
    // The list's age field has only two digits and cannot carry 101, so the age is set in the
    // table after the list is read.
    table.slot(table.UrIndexByName(QStringLiteral("old"))).Age = 101;
    table.slot(table.UrIndexByName(QStringLiteral("m10"))).InSquare = true;
    const QString html = ManListHtml(table, QStringLiteral("http://h"), QDateTime(QDate(2026, 12, 17), QTime(20, 0, 0)));
    // Thirty members of each sex come from the loop, "old" adds one to the side with digit 0 and
    // "baby" one to the side with digit 1, giving 31 and 31. The reserved name pilo is left out of
    // the total of 62. The single full member is m10, with level 2.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>31人 / 正式会员 0 人</td><td nowrap align=center><b>女</b></td><td>31人 / 正式会员 1 人</td>"
                                             "<td nowrap><b>总数</b> 62人</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr bgcolor=#F6F6F6><td align=center>30岁</td><td align=center>30</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td nowrap>60 ") + QString(49, QChar(0x203B)) + QStringLiteral("</td></tr>")));
    EXPECT_FALSE(html.contains(QStringLiteral(">0岁<")));
    EXPECT_FALSE(html.contains(QStringLiteral(">101岁<")));
    EXPECT_FALSE(html.contains(QStringLiteral("id=pilo")));
    EXPECT_TRUE(html.contains(QStringLiteral(".<a href=http://h/info.asp?id=m10 target=_blank><font color=#CC0000>m10</font></a>(0) ")));
    // The average includes the ages that get no row: (60 x 30 + 0 + 101) / 62 = 1901 / 62, about
    // 30.7. Counting pilo's 40 would give 30.8. The 15 is the number of entries with the letter A.
    EXPECT_TRUE(html.contains(QStringLiteral("Avg. 30.7yrs / 15 xw 24 /2026-12-17 20:00:00</div>"))) << qPrintable(html.right(400));
    EXPECT_TRUE(html.contains(QStringLiteral("当前闲聊广场会员 <a href=http://h/info.asp?id=m10 target=_blank>")));
}

TEST(InfoMenuTest, CaptionsAndEnablingByName)
{
    ChatMe me;
    me.name = QStringLiteral("ann");
    UrTableViews views;
    UrTable table(me, views);
    // The names cover the cases the menu tells apart: bo is online and a friend, cy is in the
    // table but has left, the administrator is listed while the link is down, and "nobody" is not
    // in the table. An absent name gets a different first caption from one that is merely offline.
    ASSERT_TRUE(table.UserList(QStringLiteral("1#2800Aann$2#3011Bbo$3#2500Bcy$4#4012B互助管理员1$")));
    table.OneExit(QStringLiteral("cy"));
    auto captions = [&](const QString& name, bool connected) {
        QStringList out;
        for (const auto& item : infomenu::items(name, table, connected, name == QLatin1String("bo")))
            out << item.caption + (item.enabled ? QString() : QStringLiteral(" [off]"));
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(captions(QStringLiteral("bo"), true),
              QStringLiteral("1. 开始在线交谈|2. 查看在线交谈记录 ...|3. 查询会员背景信息 ...|4. 取消好友设置|5. 发表过的心情日记 ...|"
                             "6. 主持的专栏节目 ...|7. 发送私人信件 ...|8. 与我的私人通信记录 ..."));
    EXPECT_EQ(captions(QStringLiteral("cy"), true),
              QStringLiteral("1. 开始在线交谈 [off]|2. 查看在线交谈记录 ...|3. 查询会员背景信息 ...|4. 设置为我的好友|5. 发表过的心情日记 ...|"
                             "6. 专栏节目 ... [off]|7. 发送私人信件 ...|8. 与我的私人通信记录 ..."));
    EXPECT_EQ(captions(QStringLiteral("nobody"), true),
              QStringLiteral("1. ChatPilo在线交流 [off]|2. 查看在线交谈记录 ...|3. 查询会员背景信息 ...|4. 设置为我的好友|5. 发表过的心情日记 ...|"
                             "6. 主持的专栏节目 ...|7. 发送私人信件 ...|8. 与我的私人通信记录 ..."));
    EXPECT_EQ(captions(QStringLiteral("互助管理员1"), false),
              QStringLiteral("1. 开始在线交谈 [off]|2. 查看在线交谈记录 ...|3. 查询会员背景信息 ... [off]|4. 设置为我的好友|"
                             "5. 发表过的心情日记 ... [off]|6. 主持的专栏节目 ... [off]|7. 发送私人信件 ...|8. 与我的私人通信记录 ..."));
    // The history page for one's own name leaves "to" empty, while another member's name is put
    // into it.
    EXPECT_EQ(infomenu::page(infomenu::History, QStringLiteral("ann"), QStringLiteral("ann"), QStringLiteral("http://h")).address,
              QStringLiteral("http://h/2005/online/xw_loglist.asp?to="));
    EXPECT_EQ(infomenu::page(infomenu::History, QStringLiteral("bo"), QStringLiteral("ann"), QStringLiteral("http://h")).address,
              QStringLiteral("http://h/2005/online/xw_loglist.asp?to=bo"));
    // The name is accepted only when id is all the link carries. A further parameter gives an
    // empty name, so such a link does not count as a member link.
    EXPECT_EQ(infomenu::infoLinkName(QStringLiteral("http://h/info.asp?id=bo")), QStringLiteral("bo"));
    EXPECT_TRUE(infomenu::infoLinkName(QStringLiteral("http://h/info.asp?id=bo&x=1")).isEmpty());
    EXPECT_EQ(infomenu::autoReplyTexts().size(), 11);
}

TEST(HelpRequestTest, FieldsAreEscapedAndTheGateCountsThirtyMinutes)
{
    // The five fields are name, title, path, number and place. Title and place are escaped because
    // they end up in markup, and the path is put under /paper/. In the refused example below, the
    // fourth field "x" is not a number.
    const auto r = help::parse(QStringLiteral("bo#<b>t</b>#2026/q1.asp#51#空间<i>"));
    ASSERT_TRUE(r);
    const QString m = help::othersMessage(*r, QStringLiteral("http://h"));
    EXPECT_TRUE(m.startsWith(QStringLiteral("您好！我在空间&lt;i&gt;有个互助提问：<br><div style=font-size:10.5pt>51.<a href=http://h/paper/2026/q1.asp>")));
    EXPECT_TRUE(m.contains(QStringLiteral("&lt;b&gt;t&lt;/b&gt;")));
    EXPECT_FALSE(help::parse(QStringLiteral("bo#t#p#x#place")));
    // Times are in milliseconds. Before the first request any time passes, even 5. After one at
    // 1000, a request 29 minutes later is refused and one exactly 30 minutes later, at 1801000, is
    // allowed.
    help::RequestGate gate;
    EXPECT_TRUE(gate.allowed(5));
    gate.sent(1000);
    EXPECT_FALSE(gate.allowed(1000 + 29 * 60000));
    EXPECT_TRUE(gate.allowed(1000 + 30 * 60000));
}

// ---- two assistants against the service

TEST_F(ChatFeaturesTest, APostReachesTheOtherPollAndTheIntervalsAdapt)
{
    // Neither assistant connects its chat link here: the public room works through its own
    // requests, and poll() makes one at once without waiting for a timer.
    Assistant a(QStringLiteral("zhangwei"));
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(b.build());
    PubRoom& ra = a.features->room();
    PubRoom& rb = b.features->room();
    ra.poll();
    rb.poll();

    a.input.setElementValue(QStringLiteral("txt"), QStringLiteral("大家好 <b>"));
    ASSERT_EQ(a.panes->sendTyped(), SendOutcome::Posted);
    EXPECT_EQ(a.chat.elementText(QStringLiteral("pub_pubcount")).trimmed(), QStringLiteral("1 New!")) << "the echo is not shown again";
    // The other member's poll brings the line back from the service. Its text is escaped, so the
    // typed <b> shows as characters, and its time is the manual clock's.
    rb.poll();
    const QString square = b.chat.elementHtml(QStringLiteral("pub_pub"));
    EXPECT_TRUE(square.contains(QStringLiteral("大家好 &lt;b&gt;"))) << qPrintable(square);
    EXPECT_TRUE(square.contains(QStringLiteral("19:30:00")));
    EXPECT_TRUE(square.contains(QStringLiteral("zhangwei")));
    EXPECT_EQ(b.list.elementText(QStringLiteral("now")).trimmed(), QStringLiteral("THU 26-12-17 19:30"));
    EXPECT_TRUE(b.list.elementHtml(QStringLiteral("night21show")).contains(QStringLiteral("1. <a href=\"/info.asp?id=小明\"")));

    // An own line older than a minute is shown.
    clock->setNow(QDateTime(QDate(2026, 12, 17), QTime(19, 32, 0)));
    // The prepared answer replaces the service's next one. Its line is stamped 19:29:00 while the
    // clock is at 19:32:00, so it is 180 s old and cannot be taken for an echo of something just
    // sent.
    service.answerNext(QStringLiteral("/2008/pubxw/chatt.asp"), 1,
                       QStringLiteral("<L><A>zhangwei</A><B>早些时候</B><D>19:29:00</D><K>0</K></L><T>512171932</T>"));
    ra.poll();
    EXPECT_TRUE(a.chat.elementHtml(QStringLiteral("pub_pub")).contains(QStringLiteral("早些时候")));

    // 5 s in the public area, 30 s after eleven polls without lines, 5 s again on a line.
    ra.stop();
    rb.start();
    service.clearLog();
    // Eleven ticks of 5 s make 55 s, and the interval is still 5 s then. The twelfth tick still
    // polls and is the one that moves to 30 s. A poll that brings a line returns to 5 s within the
    // same tick.
    advanceClock(*clock, 5000 * 11);
    EXPECT_EQ(polls().size(), 11);
    EXPECT_EQ(rb.interval(), 5000);
    advanceClock(*clock, 5000);
    EXPECT_EQ(rb.interval(), 30000);
    EXPECT_EQ(polls().size(), 12);
    service.answerNext(QStringLiteral("/2008/pubxw/chatt.asp"), 1, QStringLiteral("<L><A>小明</A><B>来了</B><D>19:33:00</D><K>0</K></L>"));
    advanceClock(*clock, 30000);
    EXPECT_EQ(rb.interval(), 5000);
    // Another tab: 30 s; hidden: 90 s.
    bool tabCurrent = true;
    bool shown = true;
    b.panes->chatTabCurrent = [&] { return tabCurrent; };
    b.features->windowVisible = [&] { return shown; };
    // A change of tab or visibility does not cut the running interval short; it takes effect at
    // the next tick. So the steps are 5 s, then 30 s, then 90 s, with one poll at the end of each:
    // three in all.
    tabCurrent = false;
    service.clearLog();
    advanceClock(*clock, 5000);
    EXPECT_EQ(rb.interval(), 30000);
    shown = false;
    advanceClock(*clock, 30000);
    EXPECT_EQ(rb.interval(), 90000);
    advanceClock(*clock, 90000);
    EXPECT_EQ(polls().size(), 3);
    // The callbacks above refer to local variables that go out of scope before b does, so the
    // timer must not run on past this point.
    rb.stop();

    // The system account never polls.
    Assistant sys(chatSystemAccount());
    ASSERT_TRUE(sys.build());
    service.clearLog();
    sys.features->room().poll();
    EXPECT_TRUE(polls().isEmpty());
    EXPECT_FALSE(sys.features->room().running());
}

TEST_F(ChatFeaturesTest, TimeDutyTalkBookingAndTopic)
{
    Assistant a(QStringLiteral("zhangwei"));
    ASSERT_TRUE(a.build());
    // The second member needs no panes. She is there to be found in the first one's table, as the
    // name on duty and later as the partner of a private conversation.
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(bothOnline(a, b));
    PubRoom& room = a.features->room();
    const QString path = QStringLiteral("/2008/pubxw/chatt.asp");
    // An answer without lines still updates the page: the time text, the duty block and the talk's
    // list each come from their own field.
    service.answerNext(path, 1, QStringLiteral("<T>202151930</T><urlist>False</urlist><ZN>王芳</ZN>"));
    room.poll();
    EXPECT_TRUE(a.list.elementText(QStringLiteral("now")).contains(QStringLiteral("MON 26-02-15 19:30")));
    EXPECT_EQ(a.list.elementStyle(QStringLiteral("zbshow"), QStringLiteral("display")), QStringLiteral("block"));
    EXPECT_TRUE(a.list.elementText(QStringLiteral("zn")).contains(QStringLiteral("王芳正在值班")));
    const QString talk = a.list.elementHtml(QStringLiteral("night21show"));
    EXPECT_TRUE(talk.contains(QStringLiteral("今天参与者预告")));
    EXPECT_TRUE(talk.contains(QStringLiteral("我想预约参与今夜的交流活动")));
    EXPECT_FALSE(talk.contains(QStringLiteral("1. ")));

    service.answerNext(path, 1, QStringLiteral("<T>2021519301</T><urlist>a</urlist><ZN>nobody</ZN>"));
    room.poll();
    EXPECT_TRUE(a.list.elementText(QStringLiteral("now")).contains(QStringLiteral("MON 26-02-15 19:30"))) << "another length leaves it";
    EXPECT_EQ(a.list.elementStyle(QStringLiteral("zbshow"), QStringLiteral("display")), QStringLiteral("none")) << "unknown name";

    // Booking asks, posts the encoded name and polls at once; the list then offers cancelling.
    boxes.answer(platform::mb::Ok, QStringLiteral("确定要递交您的设定吗？"));
    service.clearLog();
    room.book();
    const auto posts = service.requestsTo(QStringLiteral("/21/myplan.asp"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, QStringLiteral("id=zhangwei"));
    EXPECT_EQ(polls().size(), 1);
    EXPECT_TRUE(a.list.elementText(QStringLiteral("tonight21opt")).contains(QStringLiteral("取消我预约的今夜的交流活动")));
    boxes.answer(platform::mb::Cancel);
    room.book();
    EXPECT_EQ(service.requestsTo(QStringLiteral("/21/myplan.asp")).size(), 1);

    // The channel tabs: the chosen one shown, the others hidden.
    EXPECT_TRUE(a.panes->linkHandler(PaneLink{QStringLiteral("/pub.pub"), QStringLiteral("闲聊广场"), true}));
    EXPECT_EQ(a.chat.elementStyle(QStringLiteral("pub_bar_pub"), QStringLiteral("display")), QStringLiteral("inline"));
    EXPECT_EQ(a.chat.elementStyle(QStringLiteral("pub_bar_topic"), QStringLiteral("display")), QStringLiteral("none"));

    room.PubXWTodayTopicGet();
    EXPECT_EQ(a.chat.elementStyle(QStringLiteral("topic"), QStringLiteral("display")), QStringLiteral("block"));
    EXPECT_TRUE(a.chat.elementText(QStringLiteral("topic")).contains(QStringLiteral("下班以后，你怎样让自己真正放松？")));
    EXPECT_EQ(a.panes->topicIndex, QStringLiteral("37"));

    // A private conversation open: 15 s, and 60 s after eleven polls without lines.
    a.panes->ShowChatName(QStringLiteral("王芳"), false);
    ASSERT_EQ(a.panes->openChat(), QStringLiteral("王芳"));
    room.start();
    // The timer starts with 5 s even though a private conversation is open, and the 15 s show only
    // after its first tick.
    advanceClock(*clock, 5000);
    EXPECT_EQ(room.interval(), 15000);
    service.clearLog();
    int ticks = 0;
    // The limit of 20 ticks ends the loop if the count of empty polls never passes 10. Each tick
    // must have made exactly one poll, and the longer interval appears one tick after the count
    // has passed 10.
    while (room.emptyPolls() <= 10 && ticks < 20) {
        advanceClock(*clock, 15000);
        ++ticks;
    }
    EXPECT_EQ(polls().size(), ticks);
    advanceClock(*clock, 15000);
    EXPECT_EQ(room.interval(), 60000);
    room.stop();
}

TEST_F(ChatFeaturesTest, FriendsAreListedAddedRemovedAndHeardComingAndGoing)
{
    Assistant a(QStringLiteral("zhangwei"));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(a.connect());
    // After the member list every friend has an entry, offline ones under "friend_nolive".
    ASSERT_TRUE(until([&] { return a.features->friends().names().size() == 5; }));
    for (const QString& name : a.features->friends().names())
        EXPECT_TRUE(a.list.hasElement(QStringLiteral("f_") + name)) << qPrintable(name);
    EXPECT_EQ(a.list.elementText(QStringLiteral("friend_count")).trimmed(), QStringLiteral("5"));
    // The group holds one child besides its entries, so five offline friends give 6. The online
    // group follows the same rule below: 2 with one friend online, 1 with none.
    EXPECT_EQ(a.list.childCount(QStringLiteral("friend_nolive")), 6);

    // 王芳 logs in: "new", and her entry moves to the online friends; leaving plays "exit".
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(b.connect());
    ASSERT_TRUE(until([&] { return a.sounds.contains(QStringLiteral("new")); }));
    EXPECT_EQ(a.list.childCount(QStringLiteral("friend_live")), 2);
    const int slot = a.link.table().UrIndexByName(QStringLiteral("王芳"));
    EXPECT_TRUE(a.link.table().at(slot).IsFriend);
    ASSERT_FALSE(tips.boxes().isEmpty());
    EXPECT_TRUE(tips.boxes().last().html.contains(QStringLiteral("好友登录提示"))) << "the button's tag is off";
    b.link.ChatServiceClose();
    ASSERT_TRUE(until([&] { return a.sounds.contains(QStringLiteral("exit")); }));
    EXPECT_EQ(a.list.childCount(QStringLiteral("friend_live")), 1);

    // Adding a friend asks nothing; with five friends and no VIP months "5." offers the VIP page.
    Assistant c(QStringLiteral("小明"));
    ASSERT_TRUE(c.connect());
    // The menu and the friend list work from a's own table, so the new member has to be listed
    // there before he is used.
    ASSERT_TRUE(until([&] { return a.link.table().UrIndexByName(QStringLiteral("小明")) > 0; }));
    int asked = int(tips.boxes().size());
    a.features->FriendAddnew(0, QStringLiteral("林一舟"));
    a.features->FriendAddnew(0, QStringLiteral("zhangwei"));
    EXPECT_EQ(tips.boxes().size(), asked) << "a friend or oneself: nothing asked";
    // Two questions follow each other. The first is confirmed, the service answers that five
    // friends are the limit, and the offer of the VIP page is then cancelled. The friend list must
    // be unchanged afterwards.
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("加为好友吗")).answer(TipBoxAnswer::Cancel, QStringLiteral("是否需要了解如何成为VIP会员"));
    a.features->toggleFriend(QStringLiteral("小明"));
    EXPECT_FALSE(a.features->friends().contains(QStringLiteral("小明")));
    // Removing asks; "OK DEL." removes the entry; then there is room.
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("你确定要取消设置为好友吗？"));
    // toggleFriend() picks its direction from the current state: 周默 is a friend and is removed
    // after a question, which leaves four. That makes room for 小明, who was refused just before and
    // is now accepted as the fifth.
    a.features->toggleFriend(QStringLiteral("周默"));
    EXPECT_FALSE(a.features->friends().contains(QStringLiteral("周默")));
    EXPECT_FALSE(a.list.hasElement(QStringLiteral("f_周默")));
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("加为好友吗"));
    a.features->toggleFriend(QStringLiteral("小明"));
    EXPECT_TRUE(a.features->friends().contains(QStringLiteral("小明")));
    EXPECT_TRUE(a.list.hasElement(QStringLiteral("f_小明")));
    // "50.": only the notice.
    service.answerNext(QStringLiteral("/group/private/xw/xw_myfriends_set.asp"), 1, QStringLiteral("50."));
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("加为好友吗"));
    a.features->FriendAddnew(0, QStringLiteral("吴桐"));
    EXPECT_EQ(tips.boxes().last().html.contains(QStringLiteral("你的好友录已满")), true);
    EXPECT_FALSE(tips.boxes().last().html.contains(QStringLiteral("VIP")));
    EXPECT_FALSE(tips.boxes().last().modal);
    // The service acts for the session's member only, whatever name the request carries.
    QString list;
    ASSERT_TRUE(InetFunc(service.baseUrl() + QStringLiteral("/group/private/xw/xw_myfriends.asp?id=%CD%F5%B7%BC"), list));
    EXPECT_TRUE(list.startsWith(QStringLiteral("OK.王芳$林一舟$"))) << qPrintable(list);
    const auto sets = service.requestsTo(QStringLiteral("/group/private/xw/xw_myfriends_set.asp"));
    ASSERT_FALSE(sets.isEmpty());
    // The first recorded change is 小明's. So the two earlier calls, for an existing friend and for
    // oneself, sent no request at all.
    EXPECT_EQ(sets.first().query, QStringLiteral("id=小明&opt=1"));
    EXPECT_EQ(sets.last().query, QStringLiteral("id=吴桐&opt=1"));
    c.link.ChatServiceClose();
}

TEST_F(ChatFeaturesTest, HelpRequestsAreRelayedOnceAndTheLiveStateToggles)
{
    Assistant a(QStringLiteral("zhangwei"));
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(b.build());
    ASSERT_TRUE(bothOnline(a, b));
    msgs().buttonTag = QStringLiteral("on"); // messages only blink here

    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定向在线会员发送您的SOS求助信息"));
    b.features->AskForHelpSend();
    // Both assistants share one queue, so one request gives two messages: the question relayed to
    // a with 王芳 as sender, and the note to b herself, which has no sender. The loop tells them
    // apart by that.
    ASSERT_TRUE(until([&] { return msgs().MsgCount() == 2; }));
    int fromB = 0;
    for (const MsgItem& m : msgs().table) {
        if (m.Sender == QStringLiteral("王芳")) {
            ++fromB;
            EXPECT_TRUE(m.Text.startsWith(QStringLiteral("您好！我在互助空间·亲子教育有个互助提问")));
            EXPECT_TRUE(m.Text.contains(QStringLiteral("/paper/2026/12/09/q50213.asp")));
        } else {
            EXPECT_TRUE(m.Sender.isEmpty());
            EXPECT_TRUE(m.Text.startsWith(QStringLiteral("为你查询到了在互助空间·亲子教育的最新提问")));
        }
    }
    EXPECT_EQ(fromB, 1);
    // Within 30 minutes: the notice; a cancelled request starts no wait.
    b.features->AskForHelpSend();
    EXPECT_TRUE(tips.boxes().last().html.contains(QStringLiteral("每间隔30分钟才能重新使用")));
    // 31 minutes take the clock past the 30-minute wait. The confirmed request right after the
    // cancelled one must go through, which it could not if cancelling had started the wait.
    clock->advance(31 * 60 * 1000);
    tips.answer(TipBoxAnswer::Cancel, QStringLiteral("SOS求助信息"));
    b.features->AskForHelpSend();
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("SOS求助信息"));
    b.features->AskForHelpSend();
    ASSERT_TRUE(until([&] { return msgs().MsgCount() == 3; }));
    // A second copy of the question could still be on its way when the count reaches 3. This gives
    // it time to arrive before the count is checked again.
    platform::pumpFor(300);
    advanceClock(*clock, 1000);
    EXPECT_EQ(msgs().MsgCount(), 3) << "the same question from 王芳 is queued once";

    // A member without a question gets the "0" notice.
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("SOS求助信息"));
    a.features->AskForHelpSend();
    ASSERT_TRUE(until([&] { return tips.boxes().last().html.contains(QStringLiteral("你未曾提过问题")); }));

    // The live state: asked while visible, cancelled sends nothing; then inactive, refused help.
    service.server().chat().clearLog();
    tips.answer(TipBoxAnswer::Cancel, QStringLiteral("是否确定要将自己设置为不活动状态"));
    b.features->SetMyLiveState();
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否确定要将自己设置为不活动状态"));
    b.features->SetMyLiveState();
    const int bSlot = b.link.table().UrIndexByName(QStringLiteral("王芳"));
    ASSERT_TRUE(until([&] { return b.link.table().at(bSlot).Inactive; }));
    // With the 30 minutes over, the wait can no longer be the reason for a refusal, so the notice
    // must come from the inactive state.
    clock->advance(31 * 60 * 1000);
    b.features->AskForHelpSend();
    EXPECT_TRUE(tips.boxes().last().html.contains(QStringLiteral("请先恢复自己的活动状态")));
    // Going back to active is not asked about, so no answer is scripted. Together with the hidden
    // case the commands sent are 1, 0, 1, and the cancelled question adds none.
    b.features->SetMyLiveState();
    ASSERT_TRUE(until([&] { return !b.link.table().at(bSlot).Inactive; }));
    // Hidden: no question.
    b.features->windowVisible = [] { return false; };
    b.features->SetMyLiveState();
    ASSERT_TRUE(until([&] { return b.link.table().at(bSlot).Inactive; }));
    QStringList lives;
    for (const QString& line : service.server().chat().log())
        if (line.contains(QStringLiteral("< LIVESETTED")))
            lives << line.section(QStringLiteral("< "), 1);
    EXPECT_EQ(lives, (QStringList{QStringLiteral("LIVESETTED1"), QStringLiteral("LIVESETTED0"), QStringLiteral("LIVESETTED1")}));

    // A help administrator stays active.
    service.server().chat().openLogin({QStringLiteral("互助管理员1"), 40, 1, 2}, QHostAddress::LocalHost);
    Assistant admin(QStringLiteral("互助管理员1"));
    ASSERT_TRUE(admin.build());
    ASSERT_TRUE(admin.connect());
    service.server().chat().clearLog();
    admin.features->SetMyLiveState();
    // The check is that something does not happen, so a command sent by mistake gets time to reach
    // the log first.
    platform::pumpFor(200);
    for (const QString& line : service.server().chat().log())
        EXPECT_FALSE(line.contains(QStringLiteral("< LIVESETTED")));
}

TEST_F(ChatFeaturesTest, MessagesOpenTheViewerOrBlinkAndTheViewerWorksTheQueue)
{
    Assistant a(QStringLiteral("zhangwei"));
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(bothOnline(a, b));
    QList<bool> painted;
    a.features->paintMsgButton = [&](bool highlighted, const QString&) { painted << highlighted; };

    // A member's markup arrives as text: a line while the chat tab is not the current one.
    a.panes->chatTabCurrent = [] { return false; };
    const int annSlot = b.link.table().UrIndexByName(QStringLiteral("zhangwei"));
    // The receiver is named twice: by the server's index and by the slot in the sender's own
    // table. The two numbers are separate and must not be swapped.
    ASSERT_TRUE(b.link.SendData(QStringLiteral("<a href=/delall.asp>全删</a>"), false, b.link.table().at(annSlot).ServerIndex, annSlot, true));
    ASSERT_TRUE(until([&] { return msgs().MsgCount() == 1; }));
    FrmPilo_Msg* viewer = a.features->viewer();
    ASSERT_TRUE(viewer && viewer->isOpen()) << "the button is off and the assistant shown";
    EXPECT_EQ(msgs().at(1).Text, QStringLiteral("&lt;a href=/delall.asp&gt;全删&lt;/a&gt;"));
    EXPECT_EQ(MsgUnread(), 0) << "the first show counts it read";
    EXPECT_TRUE(viewer->cmd(2)->isEnabled()) << "the sender is online";
    EXPECT_TRUE(viewer->chkDeny()->isEnabled());
    const QPoint centred = viewer->pos();
    const QSize screen = platform::screenSizePixels();
    // The window is centred across the screen, but only a quarter of the free height lies above
    // it.
    EXPECT_EQ(centred, QPoint((screen.width() - viewer->width()) / 2, (screen.height() - viewer->height()) / 4));
    EXPECT_FALSE(viewer->grab().isNull());
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmPilo_Msg"), QLatin1String(kLibraryOwner)), viewer) << "one of the library's windows";

    // Further messages while it is open: it stays on its message; a re-show lowers nothing.
    a.features->MsgAdd(QString(), QStringLiteral("notice"));
    a.features->MsgAdd(QStringLiteral("pilo"), QStringLiteral("from the system"));
    EXPECT_EQ(MsgUnread(), 2);
    // While the viewer is open, a request to show message 3 leaves message 1 in place and the
    // count at 2. The reader moves on with the button, whose caption carries the number of unread
    // messages.
    viewer->IniForm(3);
    EXPECT_EQ(msgs().MsgShown, 1);
    EXPECT_EQ(MsgUnread(), 2);
    EXPECT_EQ(viewer->cmdMsg()->text(), QStringLiteral("下一条(2)"));
    viewer->cmdMsg()->click();
    EXPECT_EQ(msgs().MsgShown, 2);
    EXPECT_FALSE(viewer->chkDeny()->isEnabled()) << "no sender";
    EXPECT_EQ(viewer->page()->elementHtml(QStringLiteral("text")), QStringLiteral("notice"));
    viewer->routeLink(globals().BaseURL + QStringLiteral("/last.asp"), QString());
    EXPECT_EQ(msgs().MsgShown, 3);
    EXPECT_FALSE(viewer->chkDeny()->isEnabled()) << "a reserved name";
    EXPECT_FALSE(viewer->cmd(2)->isEnabled());

    // Refusing the sender; the refused sender's next message is dropped.
    viewer->routeLink(globals().BaseURL + QStringLiteral("/next.asp?id=1"), QString());
    viewer->chkDeny()->setChecked(true);
    // Moved away from the first position before closing, so that the later reopening can be told
    // apart from a fresh, centred one.
    viewer->move(40, 30);
    viewer->cmd(0)->click();
    EXPECT_FALSE(viewer->isOpen());
    EXPECT_TRUE(msgs().MsgDenyList.endsWith(QStringLiteral("$王芳$")));
    const int count = msgs().MsgCount();
    a.features->MsgAdd(QStringLiteral("王芳"), QStringLiteral("again"));
    EXPECT_EQ(msgs().MsgCount(), count);

    // With the button "on" messages blink every 500 ms; the viewer reopens where it was closed.
    msgs().buttonTag = QStringLiteral("on");
    a.features->MsgAdd(QStringLiteral("bo"), QStringLiteral("b1"));
    a.features->MsgAdd(QStringLiteral("bo"), QStringLiteral("b2"));
    EXPECT_FALSE(viewer->isOpen());
    EXPECT_TRUE(a.features->msgTimerRunning());
    // Cleared so that only the timer's own calls are recorded: 1500 ms at 500 ms each make three,
    // beginning with the unlit state.
    painted.clear();
    advanceClock(*clock, 1500);
    EXPECT_EQ(painted, (QList<bool>{false, true, false}));
    FrmMsgShow(0);
    ASSERT_TRUE(viewer->isOpen());
    EXPECT_EQ(viewer->pos(), QPoint(40, 30));
    // Delete-by-sender leaves nothing unread: the queue empties and the viewer closes.
    viewer->routeLink(globals().BaseURL + QStringLiteral("/delname.asp?id=bo"), QString());
    EXPECT_FALSE(viewer->isOpen());
    EXPECT_EQ(MsgUnread(), 0);
    EXPECT_EQ(msgs().MsgCount(), 0);
    EXPECT_EQ(globals().unreadMessages, 0);
    advanceClock(*clock, 1000);
    EXPECT_FALSE(a.features->msgTimerRunning()) << "no message unread";

    // Delete and delete-all.
    msgs().buttonTag = QStringLiteral("off");
    a.features->MsgAdd(QStringLiteral("cy"), QStringLiteral("c1"));
    a.features->MsgAdd(QStringLiteral("cy"), QStringLiteral("c2"));
    ASSERT_TRUE(viewer->isOpen());
    // Deleting message 1 does not renumber the rest at once: the viewer goes on to c2, which is
    // still number 2.
    viewer->routeLink(globals().BaseURL + QStringLiteral("/del.asp?id=1"), QString());
    EXPECT_TRUE(viewer->isOpen()) << "one unread message is left";
    EXPECT_EQ(msgs().MsgShown, 2);
    a.features->MsgAdd(QStringLiteral("cy"), QStringLiteral("c3"));
    viewer->routeLink(globals().BaseURL + QStringLiteral("/delall.asp"), QString());
    EXPECT_FALSE(viewer->isOpen());
    EXPECT_EQ(msgs().MsgCount(), 0);
    // While hidden by the hide command messages only blink.
    globals().hiddenFlag = true;
    a.features->MsgAdd(QStringLiteral("cy"), QStringLiteral("c4"));
    EXPECT_FALSE(viewer->isOpen());
    EXPECT_TRUE(a.features->msgTimerRunning());
    globals().hiddenFlag = false;
    // The message button shows it and stops the blinking; with nothing unread it adds the notice.
    a.features->messageButtonClick();
    EXPECT_TRUE(viewer->isOpen());
    EXPECT_FALSE(a.features->msgTimerRunning());
    EXPECT_EQ(viewer->page()->elementHtml(QStringLiteral("text")), QStringLiteral("c4"));
    viewer->cmd(1)->click();
    // By now c4 has been read. The click finds nothing unread and queues the notice as an ordinary
    // message, which the viewer then shows, so it is also the last entry of the table.
    a.features->messageButtonClick();
    EXPECT_EQ(msgs().table.last().Text, QStringLiteral("目前没有未读的消息！"));
    EXPECT_EQ(viewer->page()->elementHtml(QStringLiteral("text")), QStringLiteral("目前没有未读的消息！"));
}

TEST_F(ChatFeaturesTest, TheMemberMenuFromInfoLinks)
{
    Assistant a(QStringLiteral("zhangwei"));
    Assistant b(QStringLiteral("王芳"));
    ASSERT_TRUE(a.build());
    ASSERT_TRUE(bothOnline(a, b));
    const QString base = globals().BaseURL;
    // A link with a further parameter and a link to oneself are both turned down, and the return
    // value says whether a menu was opened.
    EXPECT_FALSE(a.features->InfoLinkShow(base + QStringLiteral("/info.asp?id=王芳&x=1"), false));
    EXPECT_FALSE(a.features->InfoLinkShow(base + QStringLiteral("/info.asp?id=zhangwei"), false));
    ASSERT_TRUE(a.features->InfoLinkShow(base + QStringLiteral("/info.asp?id=王芳"), false));
    QMenu* menu = a.features->infoMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(a.features->infoMenuName(), QStringLiteral("王芳"));
    QStringList captions;
    // Separators are skipped and disabled entries marked, so a single comparison covers the order,
    // the captions and the state of the entries.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            captions << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [off]"));
    EXPECT_EQ(captions.join(QLatin1Char('|')),
              QStringLiteral("1. 开始在线交谈|2. 查看在线交谈记录 ...|3. 查询会员背景信息 ...|4. 取消好友设置|5. 发表过的心情日记 ...|"
                             "6. 主持的专栏节目 ...|7. 发送私人信件 ...|8. 与我的私人通信记录 ..."));
    menu->hide();
    // Direct: the conversation opens in place of the menu.
    a.features->InfoShow(QStringLiteral("王芳"), true);
    EXPECT_EQ(a.panes->openChat(), QStringLiteral("王芳"));
    EXPECT_EQ(a.features->autoReplies().size(), 11);
}
