// The service's storage lets reads go on beside a write: a read never waits for a transaction
// of another thread and sees what was last committed, while the writing thread sees its own
// changes at once.
#include "service/Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

TEST(StoreReads, GoOnBesideAnOpenWriteAndSeeOnlyWhatWasCommitted)
{
    QTemporaryDir dir;
    service::Store store;
    ASSERT_TRUE(store.open(dir.filePath("store.sqlite")));
    service::MemberRecord member;
    member.index = 10001;
    member.name = QStringLiteral("lin");
    member.email = QStringLiteral("old@example.org");
    ASSERT_TRUE(store.addMember(member, QStringLiteral("first-pass")));

    std::promise<void> written, release;
    std::shared_future<void> released = release.get_future().share();
    QString seenByWriter;
    std::thread writer([&] {
        store.inTransaction([&] {
            store.setEmail(10001, QStringLiteral("new@example.org"));
            seenByWriter = store.memberByIndex(10001)->email;
            written.set_value();
            released.wait();
            return true;
        });
    });
    written.get_future().wait();
    std::future<QString> read = std::async(std::launch::async, [&] { return store.memberByIndex(10001)->email; });
    const bool answered = read.wait_for(5s) == std::future_status::ready;
    release.set_value();
    writer.join();

    EXPECT_EQ(seenByWriter, QStringLiteral("new@example.org"));
    ASSERT_TRUE(answered) << "a read waited for another thread's transaction";
    EXPECT_EQ(read.get(), QStringLiteral("old@example.org"));
    EXPECT_EQ(store.memberByIndex(10001)->email, QStringLiteral("new@example.org"));
    EXPECT_TRUE(store.checkPassword(10001, QStringLiteral("first-pass")));
    EXPECT_FALSE(store.checkPassword(10001, QStringLiteral("other")));
}
