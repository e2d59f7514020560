/*
 * Drives chat links against a chat server in the same process and compares what reaches a member's
 * views, the link's table and the server's log. A test connects Member objects and then waits with
 * until, because lists, lines and departures arrive later, as frames handled on timer ticks. A log
 * line holds the link's number, a direction and a frame: < came from that link, > went to it.
 * Numbers follow the order of connecting, so checks that name one depend on that order. Links in
 * one test share the same globals and settings.
 */
#include "assistant/core/ChatLink.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/PiloGlobals.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "service/ChatServer.h"
#include "support/ManualTime.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QDir>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace pilo;

namespace {

// One member's chat link with what its views were told.
struct Member {
    // The view callbacks capture this, so a Member must stay where it was built: a copy would
    // leave them writing into the first object. The lists only grow, and a flag keeps its value
    // until the next callback, so a test waiting for a second event clears the flag or counts
    // entries.
    ChatLink link;
    QStringList info, status, tips, sounds, publicLines;
    QList<QPair<QString, QString>> privateLines;
    bool listShown = false;
    bool unloaded = false;
    bool hidden = false;
    explicit Member(const QString& name)
    {
        link.me().name = name;
        ChatLinkViews& v = link.views();
        v.info = [this](const QString& t) { info << t; };
        v.statusLine = [this](const QString& t) { status << t; };
        v.tip = [this](const QString& t, bool, int) { tips << t; };
        v.sound = [this](const QString& s) { sounds << s; };
        v.showList = [this](bool on) { listShown = on; };
        v.unloadMain = [this] { unloaded = true; };
        v.hideMain = [this] { hidden = true; };
        v.privateLine = [this](const UrInfo& r, const QString& t) { privateLines << qMakePair(r.Name, t); };
        // Sender and text are joined with a bar so that one comparison covers both: the notice
        // "one" is kept as admi|one.
        v.publicLine = [this](const QString& s, const QString& t, int) { publicLines << s + QLatin1Char('|') + t; };
        // The table has views of its own. With the same callback its status lines land in the same
        // list as the link's, and status.last() is the newest of either. v.statusLine must already
        // be set here.
        link.tableViews().statusLine = v.statusLine;
    }
};

class ChatLinkTest : public ::testing::Test {
protected:
    // The ports are read after the service has started, and the globals are reset before ChatHost
    // and standAlone are filled in, or the reset would wipe them.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // These numbers come back joined in the user list: 28, 0, 2 as 2802 and, for the second
        // login, 35, 1, 1 as 3511. A name without such an open login is refused.
        chat().openLogin({QStringLiteral("ann"), 28, 0, 2}, QHostAddress::LocalHost);
        chat().openLogin({QStringLiteral("王小明"), 35, 1, 1}, QHostAddress::LocalHost);
        platform::setSetting(QStringLiteral("Assistant/ChatPort"), service.server().chatPort());
        resetGlobals();
        globals().ChatHost = QStringLiteral("127.0.0.1:%1").arg(service.port());
        globals().standAlone = true;
    }
    // The port is a setting, which resetGlobals does not cover. Clearing it keeps the port of a
    // stopped service away from the next test.
    void TearDown() override { platform::setSetting(QStringLiteral("Assistant/ChatPort"), QVariant()); }

    service::ChatServer& chat() { return service.server().chat(); }
    static bool until(const std::function<bool()>& condition) { return platform::waitUntil(condition, 20000); }
    bool logged(const QString& line) { return service.server().chat().log().contains(line); }
    // The connection is settled when ConnectRequest returns, so it is tested at once; the user
    // list follows later. listShown stays true after the first list, so a second call on the same
    // member needs it cleared first.
    static bool connectAndList(Member& m)
    {
        m.link.ConnectRequest();
        return m.link.ChatIsConnected() && until([&] { return m.listShown; });
    }

    // a, then b, on the chat, and a has heard of b.
    static bool bothListed(Member& a, Member& b)
    {
        // The order gives a number 1 and b number 2, and lets a learn of b from his arrival
        // instead of from its own first list. A slot above 0 counts as found.
        return connectAndList(a) && connectAndList(b) &&
               until([&] { return a.link.table().UrIndexByName(b.link.me().name) > 0; });
    }

    // Declared before the service, so the manual clock is in place when the service is built and
    // is removed after it.
    ScopedManualClock clock;
    ServiceFixture service;
};

} // namespace

TEST_F(ChatLinkTest, TwoMembersSeeEachOtherTalkAndPart)
{
    Member a(QStringLiteral("ann"));
    Member b(QStringLiteral("王小明"));
    globals().standAlone = true;
    ASSERT_TRUE(connectAndList(a));
    EXPECT_TRUE(logged(QStringLiteral("1 < NOWLOGINMEann#A") + revision()));
    EXPECT_TRUE(logged(QStringLiteral("1 > USERLISTED1#2802Aann$")));
    // The flag picks the letter sent at login, A when true and B when false. Both links read the
    // same global, so it changes only after a has logged in: b's list then shows 2802A beside
    // 3511B.
    globals().standAlone = false;
    ASSERT_TRUE(connectAndList(b));
    EXPECT_TRUE(logged(QStringLiteral("2 < NOWLOGINME王小明#B") + revision()));
    EXPECT_TRUE(logged(QStringLiteral("2 > USERLISTED2#3511B王小明$1#2802Aann$")));
    EXPECT_TRUE(logged(QStringLiteral("2 > LIVESETTED#")));

    ASSERT_TRUE(until([&] { return a.link.table().UrIndexByName(QStringLiteral("王小明")) > 0; }));
    ASSERT_FALSE(a.status.isEmpty());
    EXPECT_TRUE(a.status.last().startsWith(QStringLiteral("2 - 正式会员 男/35岁，王小明，来。 ")));
    EXPECT_EQ(a.link.table().onlineCount(), 2);

    // 400 characters with Chinese, a line break, the separators and double blanks.
    QString line = QStringLiteral("第一行  #$~ done\r\n");
    // The opening has 15 characters and a round adds 7, so 55 rounds give exactly 400. Cleaning
    // turns the separators of fields, list entries and frames, # $ ~, into @ ￥ ^ and leaves 333
    // characters, so what arrives is compared with the cleaned text and not with line.
    while (line.size() < 400)
        line += QStringLiteral("汉字 abc ");
    // The slot is a's own position for the member, while ServerIndex is the number the server gave
    // him; SendData takes both. The slot stays valid after he leaves, with Online false, and is
    // read again below.
    const int bobSlot = a.link.table().UrIndexByName(QStringLiteral("王小明"));
    ASSERT_TRUE(a.link.SendData(line, false, a.link.table().at(bobSlot).ServerIndex, bobSlot, true));
    ASSERT_TRUE(until([&] { return !b.privateLines.isEmpty(); }));
    EXPECT_EQ(b.privateLines.first().first, QStringLiteral("ann"));
    EXPECT_EQ(b.privateLines.first().second, ChatTextClean(line));
    EXPECT_TRUE(b.privateLines.first().second.startsWith(QStringLiteral("第一行 @￥^ done\r\n汉字")));
    EXPECT_EQ(b.privateLines.first().second.size(), 333);
    // The number in SPEAKTOONE names the recipient on the way in and the sender on the way out:
    // ann sends 2, and the other side receives 1.
    EXPECT_TRUE(logged(QStringLiteral("1 < SPEAKTOONE2#ann#") + *codePrivateText(ChatTextClean(line))));
    EXPECT_TRUE(logged(QStringLiteral("2 > SPEAKTOONE1#ann#") + *codePrivateText(ChatTextClean(line))));

    // Locking and leaving.
    b.link.setLive(false);
    EXPECT_TRUE(until([&] { return a.link.table().at(bobSlot).Inactive; }));
    // The frame carries the opposite of the argument: setLive(false) sends 1, which a's table
    // shows as Inactive.
    EXPECT_TRUE(logged(QStringLiteral("2 < LIVESETTED1")));
    b.link.ChatServiceClose();
    // Checked without a wait, so ChatServiceClose has to return only after the server has read the
    // leave frame.
    EXPECT_TRUE(logged(QStringLiteral("2 < SYSTEMINFO") + revision()));
    EXPECT_FALSE(b.link.ChatIsConnected());
    ASSERT_TRUE(until([&] { return !a.link.table().at(bobSlot).Online; }));
    EXPECT_TRUE(a.status.last().contains(QStringLiteral("王小明，去！停留")));
    EXPECT_EQ(a.link.table().onlineCount(), 1);
}

TEST_F(ChatLinkTest, AForgedSenderArrivesUnderTheLinksOwnName)
{
    Member a(QStringLiteral("ann"));
    Member b(QStringLiteral("王小明"));
    ASSERT_TRUE(bothListed(a, b));
    // b claims to be ann, under ann's index.
    b.link.WinSckSend(QStringLiteral("SPEAKTOONE"), QStringLiteral("1#ann#") + *codePrivateText(QStringLiteral("hello")));
    // The 1 in the frame is taken as the recipient, so the line does reach ann. The sender shown
    // comes from the link that carried the frame, not from the name written in it.
    ASSERT_TRUE(until([&] { return !a.privateLines.isEmpty(); }));
    EXPECT_EQ(a.privateLines.first(), qMakePair(QStringLiteral("王小明"), QStringLiteral("hello")));
}

TEST_F(ChatLinkTest, ANameWithoutAnOpenLoginIsRefusedAndTheNextTryWaits)
{
    Member x(QStringLiteral("nobody"));
    globals().standAlone = true;
    x.link.ConnectRequest();
    ASSERT_TRUE(until([&] { return x.unloaded; }));
    EXPECT_TRUE(x.tips.last().startsWith(QStringLiteral("用户认证发生错误！")));
    EXPECT_TRUE(until([&] { return logged(QStringLiteral("1 < SYSTEMINFO") + revision()); }));
    EXPECT_TRUE(until([&] { return !x.link.ChatIsConnected(); })) << "the server closes after the leave";
    x.link.ConnectRequest();
    EXPECT_EQ(x.info.last(), QStringLiteral("主机繁忙，请稍候再连接，谢谢！"));
    EXPECT_FALSE(x.link.ChatIsConnected());
}

TEST_F(ChatLinkTest, AFullServerSendsTheNewcomerAway)
{
    // Set before either member connects. Both have open logins, so the one place is the only
    // reason for turning the second away.
    chat().setCapacity(1);
    Member a(QStringLiteral("ann"));
    Member b(QStringLiteral("王小明"));
    ASSERT_TRUE(connectAndList(a));
    b.link.ConnectRequest();
    ASSERT_TRUE(until([&] { return b.unloaded; }));
    EXPECT_TRUE(b.hidden);
    EXPECT_TRUE(b.link.exitFlag());
    EXPECT_TRUE(b.tips.last().startsWith(QStringLiteral("服务器空闲连接已经全部被连接")));
}

TEST_F(ChatLinkTest, ADroppedLinkIsOpenedOnceAtTheNextCheck)
{
    Member a(QStringLiteral("ann"));
    ASSERT_TRUE(connectAndList(a));
    ASSERT_TRUE(chat().drop(QStringLiteral("ann")));
    ASSERT_TRUE(until([&] { return !a.link.ChatIsConnected(); }));
    // Cleared so that only a fresh list can end the wait below. The drop cuts the link but not the
    // login, so ann gets in without a new openLogin.
    a.listShown = false;
    // The next check tick notices the loss and connects again.
    ASSERT_TRUE(until([&] { return a.listShown; }));
    EXPECT_EQ(chat().online(), QStringList{QStringLiteral("ann")});
    EXPECT_EQ(a.link.connectRequests(), 1) << "the reconnection is not a request of the member";

    // With the service gone, the one reconnection fails and nothing tries again.
    service.stop();
    ASSERT_TRUE(until([&] { return a.info.contains(QStringLiteral("远程主机连接失败……")); }));
    // Taken after the failure message, so it includes the tries of the failed cycle; a further
    // minute must not add to it.
    const int tries = int(a.info.count(QStringLiteral("正在连接远程主机……")));
    platform::pumpFor(60000);
    EXPECT_EQ(a.info.count(QStringLiteral("正在连接远程主机……")), tries);
}

TEST_F(ChatLinkTest, TheFourthRequestOnlyClicks)
{
    Member a(QStringLiteral("ann"));
    // Closing in each round makes the next request start from an unconnected link. The request
    // after the loop still clicks, for 4 clicks in all, but adds no connecting message.
    for (int i = 0; i < 3; ++i) {
        a.link.ConnectRequest();
        ASSERT_TRUE(a.link.ChatIsConnected());
        a.link.ChatServiceClose();
    }
    const int tries = int(a.info.count(QStringLiteral("正在连接远程主机……")));
    a.link.ConnectRequest();
    EXPECT_EQ(a.sounds.count(QStringLiteral("CLICK")), 4);
    EXPECT_EQ(a.info.count(QStringLiteral("正在连接远程主机……")), tries);
    EXPECT_FALSE(a.link.ChatIsConnected());
}

TEST_F(ChatLinkTest, RawBytesAreHandledOneFramePerTick)
{
    Member a(QStringLiteral("ann"));
    ASSERT_TRUE(connectAndList(a));
    // Two notices in one segment, then a frame and a Chinese character split over two.
    const QByteArray two = QByteArray("FANRENMINGone~") + platform::codepage::toGbk(QStringLiteral("FANRENMING二~"));
    ASSERT_TRUE(chat().sendRaw(QStringLiteral("ann"), two));
    // Both frames must be queued before a tick takes one, hence the wait on queued() and not on a
    // public line. One frame is handled per 300 ms: one line after 300, both after 600.
    ASSERT_TRUE(until([&] { return a.link.queued() == 2; }));
    advanceClock(*clock, 300);
    EXPECT_EQ(a.publicLines.size(), 1);
    advanceClock(*clock, 300);
    EXPECT_EQ(a.publicLines, (QStringList{QStringLiteral("admi|one"), QStringLiteral("admi|二")}));

    const QByteArray split = platform::codepage::toGbk(QStringLiteral("PUBLICINTO#1#~FANRENMING三个字~"));
    // PUBLICINTO#1#~ takes 14 bytes and FANRENMING 10, so the character starts at byte 24 and the
    // cut at 25 falls between its two bytes. The first part holds one whole frame, which gives the
    // third public line. The rest has to be kept as bytes until the second part comes, because
    // half a character cannot be decoded.
    const qsizetype cut = split.indexOf(platform::codepage::toGbk(QStringLiteral("三"))) + 1;
    ASSERT_TRUE(chat().sendRaw(QStringLiteral("ann"), split.left(cut)));
    ASSERT_TRUE(until([&] { return a.publicLines.size() == 3; }));
    EXPECT_TRUE(a.publicLines.last().startsWith(QStringLiteral("admi|<font style=color:#808080>当前闲聊广场会员 女性[28岁] ")));
    ASSERT_TRUE(chat().sendRaw(QStringLiteral("ann"), split.mid(cut) + "tiny~"));
    ASSERT_TRUE(until([&] { return a.publicLines.size() == 4; }));
    EXPECT_EQ(a.publicLines.last(), QStringLiteral("admi|三个字"));
}

TEST_F(ChatLinkTest, TheTraditionalScriptModeConnectsNothing)
{
    Member a(QStringLiteral("ann"));
    // The request ends before the click and before it is counted, so it does not use up one of the
    // member's tries.
    globals().language = 2;
    a.link.ConnectRequest();
    EXPECT_FALSE(a.link.ChatIsConnected());
    EXPECT_TRUE(a.sounds.isEmpty());
    EXPECT_EQ(a.link.connectRequests(), 0);
}

TEST_F(ChatLinkTest, TheChatWebBaseIsReadAt12SecondsThenEvery10Minutes)
{
    Member a(QStringLiteral("ann"));
    globals().BaseURL = service.baseUrl();
    service.clearLog();
    a.link.startChatWebTimer();
    advanceClock(*clock, 11000);
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/2008/fan_ip.asp")).isEmpty());
    advanceClock(*clock, 1000);
    ASSERT_TRUE(until([&] { return service.requestsTo(QStringLiteral("/2008/fan_ip.asp")).size() == 1; }));
    EXPECT_EQ(globals().ChatWebURL, service.baseUrl()) << "the service has no second listener here";
    // An answer that is more than a host and port is not taken as the base.
    service.answerNext(QStringLiteral("/2008/fan_ip.asp"), 1, QStringLiteral("evil.example/x?y"));
    // This step stops at 594 s, 6 s short of the next read, and the second completes the 600 s.
    // The answer has a path and a query, so the base falls back to the default host instead of
    // keeping its earlier value.
    advanceClock(*clock, 600000 - 6000);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/2008/fan_ip.asp")).size(), 1);
    advanceClock(*clock, 6000);
    ASSERT_TRUE(until([&] { return service.requestsTo(QStringLiteral("/2008/fan_ip.asp")).size() == 2; }));
    EXPECT_EQ(globals().ChatWebURL, QStringLiteral("http://") + defaultChatHost());
}

TEST_F(ChatLinkTest, ALineThatCannotBeCodedIsReportedAndNotSent)
{
    Member a(QStringLiteral("ann"));
    Member b(QStringLiteral("王小明"));
    ASSERT_TRUE(bothListed(a, b));
    // With a key of letters every code moves up by 24: from a character whose second byte is
    // 0xFE onto a pair the code page does not hold.
    const QString uncodable = platform::codepage::fromGbk(QByteArray("\x81\xFE"));
    // 0xFE plus 24 leaves 0x16 in the low byte, below 0x40 where second bytes start in GBK. The
    // key is set only after both members are listed, and cleared right after the send because the
    // setting is shared; the EXPECT between them lets the clearing run even when it fails.
    platform::setSetting(QStringLiteral("Cipher/ShiftKey"), QString(1000, QLatin1Char('z')));
    const int slot = a.link.table().UrIndexByName(QStringLiteral("王小明"));
    service.server().chat().clearLog();
    EXPECT_FALSE(a.link.SendData(uncodable, false, a.link.table().at(slot).ServerIndex, slot, true));
    platform::setSetting(QStringLiteral("Cipher/ShiftKey"), QVariant());
    // Gives a frame sent by mistake the time to reach the server, so that its absence from the log
    // means something.
    platform::pumpFor(1000);
    for (const QString& line : chat().log())
        EXPECT_FALSE(line.contains(QStringLiteral("SPEAKTOONE"))) << qPrintable(line);
    EXPECT_TRUE(a.link.table().history(slot).isEmpty());
}

TEST_F(ChatLinkTest, AnAssistantBackWithinItsReconnectCycleGetsInAndOneAwayLongerIsRefused)
{
    Member a(QStringLiteral("ann"));
    ASSERT_TRUE(connectAndList(a));
    const quint16 port = chat().port();
    // The failure message comes once per cycle, not once per try, and a.info is not emptied
    // between outages, so failures is a running total: 1, then 2.
    const auto outage = [&](int failures) {
        chat().stop();
        // The next check notices the loss; three tries fail, 3 s apart.
        return until([&] { return a.info.count(QStringLiteral("远程主机连接失败……")) == failures; });
    };
    // Away for the whole cycle, then asked again by the member: he gets in.
    ASSERT_TRUE(outage(1));
    advanceClock(*clock, 30000);
    // The same port is needed because the setting from SetUp still names it. The login outlives
    // the stopped chat server, so ann is not opened again.
    ASSERT_TRUE(chat().start(QStringLiteral("127.0.0.1"), port));
    a.listShown = false;
    a.link.ConnectRequest();
    ASSERT_TRUE(until([&] { return a.listShown; }));
    EXPECT_EQ(chat().online(), QStringList{QStringLiteral("ann")});

    // Away for longer than the login outlives its last link: the login has closed.
    ASSERT_TRUE(outage(2));
    // This comes on top of the time the outage itself took, so the login is past its limit before
    // the server returns.
    advanceClock(*clock, chat().limits().loginIdleMs);
    EXPECT_FALSE(chat().isLoginOpen(QStringLiteral("ann")));
    ASSERT_TRUE(chat().start(QStringLiteral("127.0.0.1"), port));
    a.link.ConnectRequest();
    ASSERT_TRUE(until([&] { return a.unloaded; }));
    EXPECT_TRUE(a.tips.last().startsWith(QStringLiteral("用户认证发生错误！")));
    EXPECT_TRUE(chat().online().isEmpty());
}

TEST_F(ChatLinkTest, BothEndsOfTheLinkSendWithoutNaglesDelay)
{
    Member a(QStringLiteral("ann"));
    ASSERT_TRUE(connectAndList(a));
    // The assistant's socket and the server's, both in this process: a line leaves at once
    // instead of waiting for the acknowledgement of the one before.
    const quint16 port = chat().port();
    int ends = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        // Files and pipes fail this call and are passed over. The listening socket fails
        // getpeername below, since it has no peer.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            (ntohs(local.sin_port) != port && ntohs(peer.sin_port) != port))
            continue;
        int on = 0;
        length = sizeof on;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length), 0);
        EXPECT_NE(on, 0) << (ntohs(local.sin_port) == port ? "the server's end" : "the assistant's end");
        ++ends;
    }
    // Without this count the test would pass when the loop found no socket at all.
    EXPECT_EQ(ends, 2);
}
