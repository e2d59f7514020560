#include "platform/Inet.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

TEST(Wait, TwentyFiveSecondTimeOutPassesInNoRealTime)
{
    ScopedManualClock clock;
    QElapsedTimer real;
    real.start();
    const qint64 t0 = clock->monotonicMs();
    EXPECT_FALSE(waitUntil([] { return false; }, 25000));
    EXPECT_GE(clock->monotonicMs() - t0, 25000);
    EXPECT_LT(real.elapsed(), 2000);
}

TEST(Wait, ConditionEndsTheWaitEarly)
{
    ScopedManualClock clock;
    Timer t(300, nullptr);
    bool flag = false;
    QObject::connect(&t, &Timer::timeout, [&] { flag = true; });
    t.start();
    const qint64 t0 = clock->monotonicMs();
    EXPECT_TRUE(waitUntil([&] { return flag; }, 25000));
    EXPECT_EQ(clock->monotonicMs() - t0, 300);
}

TEST(Timer, FiresInOrderInsideNestedWaits)
{
    ScopedManualClock clock;
    QStringList log;
    Timer fast(100, nullptr), slow(250, nullptr);
    QObject::connect(&fast, &Timer::timeout, [&] { log << QString("fast@%1").arg(clock->monotonicMs()); });
    bool nested = false;
    QObject::connect(&slow, &Timer::timeout, [&] {
        log << QString("slow@%1").arg(clock->monotonicMs());
        if (!nested) {
            nested = true;
            // A wait inside a handler: other timers keep ticking, this one does not re-enter.
            pumpFor(300);
            log << QString("slow-done@%1").arg(clock->monotonicMs());
        }
    });
    fast.start();
    slow.start();
    pumpFor(600);
    fast.stop();
    slow.stop();
    const QStringList expected = {"fast@100", "fast@200", "slow@250", "fast@300", "fast@400", "fast@500",
                                  // the slow timer, overdue when its handler returns, ticks at once
                                  "slow-done@550", "slow@550"};
    EXPECT_EQ(log, expected);
}

TEST(Timer, DisableAndIntervalChangeRestartTheCount)
{
    ScopedManualClock clock;
    int ticks = 0;
    Timer t(1000, nullptr);
    QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
    t.start();
    clock->advance(900);
    pump();
    t.setInterval(1000); // restarts the count
    clock->advance(900);
    pump();
    EXPECT_EQ(ticks, 0);
    clock->advance(100);
    pump();
    EXPECT_EQ(ticks, 1);
    t.stop();
    clock->advance(5000);
    pump();
    EXPECT_EQ(ticks, 1);
    // A long jump gives one tick, not a burst of missed ones.
    t.start();
    clock->advance(10000);
    pump();
    EXPECT_EQ(ticks, 2);
}

TEST(Timer, RealClockTimerTicks)
{
    int ticks = 0;
    Timer t(10, nullptr);
    QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
    t.start();
    EXPECT_TRUE(waitUntil([&] { return ticks >= 3; }, 2000));
}

TEST(Wait, ManualClockWaitsForARealSocketWithoutJumpingPastIt)
{
    ScopedManualClock clock;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    EXPECT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 25000));
    QTcpSocket* peer = server.nextPendingConnection();
    peer->write("hello");
    EXPECT_TRUE(waitUntil([&] { return client.bytesAvailable() >= 5; }, 25000));
    EXPECT_EQ(client.readAll(), "hello");
    // Answered long before any jump of the clock.
    EXPECT_LT(clock->monotonicMs(), 1000);
}

TEST(Timer, WhatATickLeavesToTheEventLoopIsDoneAtTheNextPassOnEitherClock)
{
    // A handler that lets go of an object (a window it unloads) leaves its deletion to the event
    // loop; the waits that follow do it, on the manual clock as on the real one.
    for (const bool manual : {false, true}) {
        std::optional<ScopedManualClock> clock;
        if (manual)
            clock.emplace();
        QPointer<QObject> doomed = new QObject;
        Timer t(20, nullptr);
        QObject::connect(&t, &Timer::timeout, [&] {
            t.stop();
            if (doomed)
                doomed->deleteLater();
        });
        t.start();
        EXPECT_TRUE(waitUntil([&] { return doomed.isNull(); }, 5000)) << (manual ? "manual clock" : "real clock");
        delete doomed.data();
    }
}

namespace {

// A peer on loopback that answers one HTTP request only after the given real time, as a peer
// starved of processor time by a busy machine would: nothing moves on the link meanwhile.
class SlowPeer {
public:
    explicit SlowPeer(int delayMs)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 1);
        m_thread = std::thread([this, delayMs] {
            const int link = ::accept(m_listen, nullptr, nullptr);
            if (link < 0)
                return;
            char buffer[4096];
            (void)::recv(link, buffer, sizeof buffer, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)::send(link, answer, sizeof answer - 1, MSG_NOSIGNAL);
            ::close(link);
        });
    }
    ~SlowPeer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/slow.asp").arg(m_port); }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

TEST(Wait, WorkInFlightHoldsTheManualClockWhileAStarvedPeerStandsStill)
{
    // The transfer times out after 2 s on the manual clock; the peer takes 4.5 s of real time
    // with nothing moving, longer than any short hold. The clock waits for the real work, unless
    // the work has stood still past the stall limit (a peer that never answers).
    for (const bool shortLimit : {false, true}) {
        SCOPED_TRACE(shortLimit ? "stall limit 300 ms" : "default stall limit");
        ScopedManualClock clock;
        const qint64 t0 = clock->monotonicMs();
        std::optional<StalledWorkLimit> limit;
        if (shortLimit)
            limit.emplace(300);
        SlowPeer peer(4500);
        Inet inet;
        inet.setRequestTimeout(2);
        int state = 0;
        QObject::connect(&inet, &Inet::StateChanged, [&](int s) { state = s; });
        ASSERT_TRUE(inet.Execute(peer.url()));
        EXPECT_TRUE(waitUntil([&] { return state != 0; }, 30000));
        if (shortLimit) {
            EXPECT_EQ(state, int(Inet::StateError));
        } else {
            EXPECT_EQ(state, int(Inet::StateResponseCompleted));
            EXPECT_LT(clock->monotonicMs() - t0, 2000)
                << "the clock moved past the transfer's time-out while the peer was working";
        }
    }
}

TEST(Wait, WorkUnderWayHoldsTheManualClockUntilItEnds)
{
    ScopedManualClock clock;
    QElapsedTimer real;
    real.start();
    const qint64 t0 = clock->monotonicMs();
    bool done = false;
    {
        WorkUnderWay work;
        // Nothing moves for 3.5 s of real time; the wait's own time-out is 1 s on the manual clock.
        EXPECT_TRUE(waitUntil([&] { return done = real.elapsed() >= 3500; }, 1000));
    }
    EXPECT_TRUE(done);
    EXPECT_LT(clock->monotonicMs() - t0, 1000);
    // Without work under way the same wait times out at once.
    real.restart();
    EXPECT_FALSE(waitUntil([] { return false; }, 1000));
    EXPECT_LT(real.elapsed(), 3000);
}
