// The chat server beside the stand-in service, tried as an attacker would: every test speaks the
// frames over loopback against the real server, a member from 127.0.0.1 and a stranger from
// 127.0.0.2.
#include "common/ChatLine.h"
#include "common/Scrambler.h"
#include "common/UrlEncode.h"
#include "service/ChatServer.h"
#include "service/Server.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <optional>

#include <sys/socket.h>

using common::chatline::FrameReader;
using common::chatline::frameBytes;

namespace {

const QHostAddress kMember(QStringLiteral("127.0.0.1"));
const QHostAddress kStranger(QStringLiteral("127.0.0.2"));

bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// One chat link spoken by hand, from a chosen loopback address.
class Link {
public:
    explicit Link(quint16 port, const QHostAddress& from = kMember, int receiveBuffer = 0)
    {
        m_socket.bind(from, 0);
        if (receiveBuffer > 0) // before the connection, so that the window stays that small
            ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void write(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) {
        }
    }
    void send(const QString& command, const QString& payload = {}) { write(frameBytes(command, payload)); }
    void announce(const QString& name) { send(QStringLiteral("NOWLOGINME"), name + QStringLiteral("#A1")); }

    // The payload of the next frame of `command`, reading until it comes, the link closes or
    // ten seconds pass.
    std::optional<QString> await(const QString& command, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (m_seen < frames.size()) {
                const QString f = frames.at(m_seen++);
                if (f.startsWith(command))
                    return f.mid(command.size());
            }
            if (t.elapsed() > ms)
                return std::nullopt;
            if (!readSome(100) && !isOpen()) {
                frames += m_reader.feed(m_socket.readAll()); // what came before the close
                if (m_seen >= frames.size())
                    return std::nullopt;
            }
        }
    }
    // Reads what comes until the server closes the link; false when it stays open ten seconds.
    bool closedByServer(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (isOpen()) {
            if (t.elapsed() > ms)
                return false;
            readSome(100);
        }
        return true;
    }
    bool got(const QString& command) const
    {
        return std::any_of(frames.begin(), frames.end(), [&](const QString& f) { return f.startsWith(command); });
    }

    QStringList frames;

private:
    bool readSome(int ms)
    {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(ms))
            return false;
        frames += m_reader.feed(m_socket.readAll());
        return true;
    }
    QTcpSocket m_socket;
    FrameReader m_reader;
    qsizetype m_seen = 0;
};

// The assistant's login over HTTP, from 127.0.0.1: the answer's first three characters.
std::string assistantLogin(quint16 port, const QString& email, const QString& password)
{
    QString coded = common::Basse64(email + QLatin1Char('#') + password);
    coded.remove(QStringLiteral("\r\n"));
    coded.replace(QLatin1Char('+'), QLatin1Char('$'));
    httplib::Client client("127.0.0.1", port);
    const auto r = client.Get(("/group/private/xw/xw_login2011.asp?id=" + common::url::URLEnCode(coded)).toStdString());
    return r ? r->body.substr(0, 3) : std::string();
}

// A chat server of its own with a member "a" and a member "b" open from 127.0.0.1.
struct LoneChat {
    explicit LoneChat(const std::function<void(service::ChatLimits&)>& limits = {})
    {
        service::ChatLimits l;
        l.sweepMs = 20;
        if (limits)
            limits(l);
        chat.setLimits(l);
        started = chat.start(QStringLiteral("127.0.0.1"), 0);
        chat.openLogin({QStringLiteral("a"), 30, 1, 0}, kMember);
        chat.openLogin({QStringLiteral("b"), 31, 0, 1}, kMember);
    }
    // A link announced as `name`, its list received.
    std::unique_ptr<Link> member(const QString& name, int receiveBuffer = 0)
    {
        auto link = std::make_unique<Link>(chat.port(), kMember, receiveBuffer);
        link->announce(name);
        return link->await(QStringLiteral("LIVESETTED")) ? std::move(link) : nullptr;
    }
    service::ChatServer chat;
    bool started = false;
};

} // namespace

TEST(ChatImpostors, AStrangerCannotTakeAnOpenLoginAndStaffNamesOpenOnlyByTheirOwnLogin)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    service::ChatServer& chat = service.server().chat();
    const quint16 port = service.server().chatPort();
    EXPECT_FALSE(chat.isLoginOpen(QStringLiteral("互助管理员1"))) << "no help administrator before his login";

    ASSERT_EQ(assistantLogin(service.port(), QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass")), "OK.");
    Link member(port, kMember);
    member.announce(QStringLiteral("zhangwei"));
    ASSERT_TRUE(member.await(QStringLiteral("USERLISTED")));

    // The stranger, with no password, from another address: refused, and zhangwei stays.
    Link stranger(port, kStranger);
    stranger.announce(QStringLiteral("zhangwei"));
    EXPECT_TRUE(stranger.await(QStringLiteral("ERRLOGINED")));
    stranger.send(QStringLiteral("SPEAKTOALL"), QStringLiteral("1#zhangwei#send me your password"));
    member.send(QStringLiteral("LIVESETTED"), QStringLiteral("0")); // a round trip after the stranger's frames
    ASSERT_TRUE(member.await(QStringLiteral("LIVESETTED")));
    EXPECT_FALSE(member.got(QStringLiteral("NEEDTOEXIT")));
    EXPECT_FALSE(member.got(QStringLiteral("SPEAKTOALL")));
    EXPECT_EQ(chat.online(), QStringList{QStringLiteral("zhangwei")});

    // A help administrator's name, and names only the service speaks under or shaped like its
    // accounts, even when a login of them is open (a member registered before they were reserved).
    for (const QString& name : {QStringLiteral("互助管理员1"), QStringLiteral("admi"), QStringLiteral("pilo"), QStringLiteral("互助管理员9")}) {
        if (name != QStringLiteral("互助管理员1"))
            chat.openLogin({name, 30, 1, 0}, kMember);
        Link link(port, kMember);
        link.announce(name);
        EXPECT_TRUE(link.await(QStringLiteral("ERRLOGINED"))) << qPrintable(name);
    }
    // The help administrator's own login opens his name, from where he logged in only.
    ASSERT_EQ(assistantLogin(service.port(), QStringLiteral("helpadmin@example.com"), QStringLiteral("helpadm1n")), "OK.");
    Link elsewhere(port, kStranger);
    elsewhere.announce(QStringLiteral("互助管理员1"));
    EXPECT_TRUE(elsewhere.await(QStringLiteral("ERRLOGINED")));
    Link admin(port, kMember);
    admin.announce(QStringLiteral("互助管理员1"));
    const auto list = admin.await(QStringLiteral("USERLISTED"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->contains(QStringLiteral("互助管理员1$")));
    EXPECT_EQ(chat.online(), (QStringList{QStringLiteral("zhangwei"), QStringLiteral("互助管理员1")}));
}

TEST(ChatImpostors, ALoginWithoutLinksClosesOnlyAfterTheAssistantsWholeReconnectCycle)
{
    ScopedManualClock clock;
    ServiceFixture service;
    ASSERT_TRUE(service.start());
    service::ChatServer& chat = service.server().chat();
    const quint16 port = service.server().chatPort();
    const int idle = chat.limits().loginIdleMs;
    // Noticing a loss (a check tick of 10 s) and three tries of 10 s, 3 s apart.
    ASSERT_GT(idle, 10000 + 3 * 10000 + 2 * 3000);
    ASSERT_EQ(assistantLogin(service.port(), QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass")), "OK.");

    // A link that lives long keeps the login open.
    auto first = std::make_unique<Link>(port);
    first->announce(QStringLiteral("zhangwei"));
    ASSERT_TRUE(first->await(QStringLiteral("USERLISTED")));
    clock->advance(10 * idle);
    EXPECT_TRUE(chat.isLoginOpen(QStringLiteral("zhangwei")));

    // The assistant is killed; it comes back just within the time.
    first.reset();
    ASSERT_TRUE(waitFor([&] { return chat.online().isEmpty(); }));
    clock->advance(idle - 1000);
    Link again(port);
    again.announce(QStringLiteral("zhangwei"));
    EXPECT_TRUE(again.await(QStringLiteral("USERLISTED")));

    // Killed again and not back in time: the login is closed, for the member himself too.
    again.send(QStringLiteral("SYSTEMINFO"), QStringLiteral("1"));
    ASSERT_TRUE(again.closedByServer());
    clock->advance(idle + 1000);
    EXPECT_TRUE(waitFor([&] { return !chat.isLoginOpen(QStringLiteral("zhangwei")); }));
    Link late(port);
    late.announce(QStringLiteral("zhangwei"));
    EXPECT_TRUE(late.await(QStringLiteral("ERRLOGINED")));
    // A new login opens it again.
    ASSERT_EQ(assistantLogin(service.port(), QStringLiteral("zhangwei@example.com"), QStringLiteral("zw2024pass")), "OK.");
    Link fresh(port);
    fresh.announce(QStringLiteral("zhangwei"));
    EXPECT_TRUE(fresh.await(QStringLiteral("USERLISTED")));
}

TEST(ChatBounds, ALongFrameOrAnUnendedOneClosesItsLinkAndLeavesNothingBehind)
{
    LoneChat lone([](service::ChatLimits& l) { l.frameBytes = 4096; });
    ASSERT_TRUE(lone.started);
    auto b = lone.member(QStringLiteral("b"));
    ASSERT_TRUE(b);
    // Before announcing: 64 KB without a "~".
    Link unended(lone.chat.port());
    unended.write(QByteArray("NOWLOGINME") + QByteArray(64 * 1024, 'x'));
    EXPECT_TRUE(unended.closedByServer());
    // An announced member: one frame of 5,000 bytes, with its "~".
    auto a = lone.member(QStringLiteral("a"));
    ASSERT_TRUE(a);
    a->send(QStringLiteral("SPEAKTOALL"), QStringLiteral("1#a#") + QString(4990, QLatin1Char('y')));
    EXPECT_TRUE(a->closedByServer());
    EXPECT_TRUE(b->await(QStringLiteral("SOMEONEEND")));
    EXPECT_FALSE(b->got(QStringLiteral("SPEAKTOALL")));
    // A frame at the limit passes.
    auto again = lone.member(QStringLiteral("a"));
    ASSERT_TRUE(again);
    again->send(QStringLiteral("SPEAKTOALL"), QStringLiteral("1#a#") + QString(4096 - 14, QLatin1Char('z')));
    EXPECT_TRUE(b->await(QStringLiteral("SPEAKTOALL")));
    EXPECT_EQ(lone.chat.linkCount(), 2);
    EXPECT_TRUE(waitFor([&] { return lone.chat.queuedBytes() == 0; }));
}

TEST(ChatBounds, ALinkThatDoesNotAnnounceWithinAMinuteIsClosed)
{
    ScopedManualClock clock;
    LoneChat lone([](service::ChatLimits& l) { l.sweepMs = 60000; }); // here the time limits are checked as links come
    ASSERT_TRUE(lone.started);
    const quint16 port = lone.chat.port();
    Link silent(port);
    Link talker(port);
    talker.send(QStringLiteral("SPEAKTOALL"), QStringLiteral("0#a#not announced")); // talking is not announcing
    ASSERT_TRUE(waitFor([&] { return lone.chat.linkCount() == 2; }));
    clock->advance(59000);
    Link early(port);
    ASSERT_TRUE(waitFor([&] { return lone.chat.linkCount() == 3; })) << "no link closed before its minute";
    EXPECT_TRUE(silent.isOpen());
    clock->advance(2000);
    Link late(port);
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(talker.closedByServer());
    EXPECT_TRUE(waitFor([&] { return lone.chat.linkCount() == 2; }));
    EXPECT_TRUE(early.isOpen());
    // An announced member stays however long.
    auto a = lone.member(QStringLiteral("a"));
    ASSERT_TRUE(a);
    clock->advance(10 * 60000);
    Link next(port);
    EXPECT_TRUE(early.closedByServer());
    EXPECT_TRUE(late.closedByServer());
    EXPECT_TRUE(waitFor([&] { return lone.chat.linkCount() == 2; }));
    EXPECT_TRUE(a->isOpen());
    EXPECT_EQ(lone.chat.online(), QStringList{QStringLiteral("a")});
}

TEST(ChatBounds, AMemberWhoDoesNotReadIsDroppedWithWhatWaitedForHim)
{
    LoneChat lone([](service::ChatLimits& l) {
        l.queuedBytes = 256 * 1024;
        l.burstFrames = 1000000; // this test floods on purpose
    });
    ASSERT_TRUE(lone.started);
    auto reader = lone.member(QStringLiteral("a"), 4096);
    ASSERT_TRUE(reader);
    auto b = lone.member(QStringLiteral("b"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(reader->await(QStringLiteral("ANNEWLOGIN")));
    // b writes to a, who reads no more: far more than the kernel's buffers and the limit hold.
    const QByteArray line = frameBytes(QStringLiteral("SPEAKTOONE"), QStringLiteral("1#b#") + QString(800, QLatin1Char('Q')));
    QByteArray burst;
    for (int i = 0; i < 100; ++i)
        burst += line;
    for (int i = 0; i < 200 && lone.chat.online().contains(QStringLiteral("a")); ++i)
        b->write(burst);
    EXPECT_TRUE(b->await(QStringLiteral("SOMEONEEND")));
    EXPECT_EQ(lone.chat.online(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(lone.chat.linkCount(), 1);
    EXPECT_TRUE(waitFor([&] { return lone.chat.queuedBytes() == 0; })) << lone.chat.queuedBytes();
}

TEST(ChatBounds, AFloodOfLinesClosesTheLinkWhileAMembersPaceGoesThrough)
{
    ScopedManualClock clock;
    LoneChat lone;
    ASSERT_TRUE(lone.started);
    const service::ChatLimits limits = lone.chat.limits();
    auto a = lone.member(QStringLiteral("a"));
    auto b = lone.member(QStringLiteral("b"));
    ASSERT_TRUE(a && b);
    // A member who types a line every five seconds (the assistant's own gate), for an hour, and
    // locks and unlocks himself now and then.
    for (int i = 0; i < 720; ++i) {
        b->send(QStringLiteral("SPEAKTOONE"), QStringLiteral("1#b#aGk="));
        if (i % 100 == 0)
            b->send(QStringLiteral("LIVESETTED"), i % 200 ? QStringLiteral("0") : QStringLiteral("1"));
        ASSERT_TRUE(a->await(QStringLiteral("SPEAKTOONE"))) << i;
        clock->advance(5000);
    }
    EXPECT_TRUE(b->isOpen());

    // Ten thousand at once: the link is closed, and no more than its burst reached anyone.
    const QByteArray line = frameBytes(QStringLiteral("SPEAKTOALL"), QStringLiteral("2#b#flood"));
    QByteArray flood;
    for (int i = 0; i < 10000; ++i)
        flood += line;
    b->write(flood);
    EXPECT_TRUE(b->closedByServer());
    ASSERT_TRUE(a->await(QStringLiteral("SOMEONEEND")));
    EXPECT_LE(a->frames.count(QStringLiteral("SPEAKTOALL2#b#flood")), limits.burstFrames);
    EXPECT_EQ(lone.chat.online(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(waitFor([&] { return lone.chat.queuedBytes() == 0; }));
}

TEST(ChatBounds, LinksAreLimitedPerAddressAndInAll)
{
    LoneChat lone([](service::ChatLimits& l) {
        l.linksPerAddress = 3;
        l.links = 5;
    });
    ASSERT_TRUE(lone.started);
    const quint16 port = lone.chat.port();
    std::vector<std::unique_ptr<Link>> links;
    for (int i = 0; i < 3; ++i)
        links.push_back(std::make_unique<Link>(port, kMember));
    ASSERT_TRUE(waitFor([&] { return lone.chat.linkCount() == 3; }));
    Link fourth(port, kMember);
    EXPECT_TRUE(fourth.closedByServer());
    // Another address still comes in, up to the limit of all links.
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        links.push_back(std::make_unique<Link>(port, QHostAddress(QString::fromLatin1(from))));
    ASSERT_TRUE(waitFor([&] { return lone.chat.linkCount() == 5; }));
    Link sixth(port, QHostAddress(QStringLiteral("127.0.0.4")));
    EXPECT_TRUE(sixth.closedByServer());
    for (const auto& link : links)
        EXPECT_TRUE(link->isOpen());
    // A place that frees is taken again.
    links.front().reset();
    ASSERT_TRUE(waitFor([&] { return lone.chat.linkCount() == 4; }));
    Link next(port, kMember);
    next.announce(QStringLiteral("a"));
    EXPECT_TRUE(next.await(QStringLiteral("USERLISTED")));
}
