// A transfer window's handler is delivered from the event queue and waits inside itself while
// it reads; the wait around it must notice its end at once.
#include "platform/Wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(NestedWait, AWaitEndsWhenAQueuedHandlerWithLongNestedWaitsSetsItsFlag)
{
    for (int round = 0; round < 5; ++round) {
        bool done = false;
        QObject context;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                platform::pumpFor(120); // longer than the outer wait's own wake-up
                done = true;
            },
            Qt::QueuedConnection);
        // Only a stray timer could wake a wait that went to sleep after the handler.
        QTimer rescue;
        rescue.setSingleShot(true);
        rescue.start(3000);
        QElapsedTimer real;
        real.start();
        EXPECT_TRUE(platform::waitUntil([&] { return done; }, 10000));
        EXPECT_LT(real.elapsed(), 1500) << "round " << round;
    }
}
