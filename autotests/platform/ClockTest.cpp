#include "support/ScopedClock.h"

#include <gtest/gtest.h>

TEST(ManualClock, MovesMonotonicWallAndMultimediaTogether)
{
    ScopedManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 500)));
    platform::Clock& c = platform::clock();
    ASSERT_TRUE(c.isManual());
    const qint64 m0 = c.monotonicMs();
    const quint32 mm0 = c.multimediaMs();
    EXPECT_DOUBLE_EQ(c.secondsSinceMidnight(), 86399.5);

    clock->advance(25000);
    EXPECT_EQ(c.monotonicMs() - m0, 25000);
    EXPECT_EQ(platform::multimediaSpan(mm0, c.multimediaMs()), 25000u);
    // The wall clock crossed midnight; seconds since midnight start again.
    EXPECT_EQ(c.now(), QDateTime(QDate(2026, 3, 3), QTime(0, 0, 24, 500)));
    EXPECT_DOUBLE_EQ(c.secondsSinceMidnight(), 24.5);
}

TEST(ManualClock, MultimediaValueWrapsAndSpanStaysRight)
{
    ScopedManualClock clock;
    clock->setMultimediaMs(0xFFFFFF00u);
    const quint32 before = platform::clock().multimediaMs();
    clock->advance(0x200);
    const quint32 after = platform::clock().multimediaMs();
    EXPECT_LT(after, before);
    EXPECT_EQ(after, 0x100u);
    EXPECT_EQ(platform::multimediaSpan(before, after), 0x200u);
}

TEST(ManualClock, ListenersSeeEveryAdvanceUntilRemoved)
{
    ScopedManualClock clock;
    QList<qint64> seen;
    const int id = clock->addListener([&](qint64 ms) { seen.append(ms); });
    clock->advance(10);
    clock->advance(0); // no movement, no call
    clock->advance(5);
    clock->removeListener(id);
    clock->advance(5);
    EXPECT_EQ(seen, (QList<qint64>{10, 15}));
}

TEST(ManualClock, SetNowMovesOnlyTheWallClock)
{
    ScopedManualClock clock;
    const qint64 m0 = platform::clock().monotonicMs();
    clock->setNow(QDateTime(QDate(2027, 1, 1), QTime(8, 0)));
    EXPECT_EQ(platform::clock().now(), QDateTime(QDate(2027, 1, 1), QTime(8, 0)));
    EXPECT_EQ(platform::clock().monotonicMs(), m0);
    clock->advance(1000);
    EXPECT_EQ(platform::clock().now(), QDateTime(QDate(2027, 1, 1), QTime(8, 0, 1)));
}

TEST(RealClock, IsInstalledByDefaultAndMonotonic)
{
    platform::Clock& c = platform::clock();
    EXPECT_FALSE(c.isManual());
    EXPECT_EQ(platform::manualClock(), nullptr);
    const qint64 a = c.monotonicMs();
    const qint64 b = c.monotonicMs();
    EXPECT_LE(a, b);
    EXPECT_LE(qAbs(c.now().msecsTo(QDateTime::currentDateTime())), 1000);
}
