#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <optional>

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
