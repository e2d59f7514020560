// The remembered login: kept sealed, read back whole, whatever the password holds.
#include "common/CallerToken.h"
#include "common/RememberedLogin.h"

#include <gtest/gtest.h>

using namespace common::remembered;

namespace {

TEST(RememberedLogin, AnyPasswordReadsBackAndTodaysEntriesStillRead)
{
    // Whole seconds, so the time compares equal after its trip through text whether or not the
    // format keeps milliseconds.
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30, 0));
    const QString time = common::token::formatTime(at);
    // The text is the address, the password and the time, with "#" between them. The first "#"
    // ends the address and the last one starts the time, so a "#" inside the password needs no
    // escaping: "p#w#" comes back from "#p#w##" plus the time. Fewer than two separators, or an
    // address without "@", give no login.
    const struct {
        const char* text;
        bool valid;
        const char* email;
        const char* password;
    } cases[] = {
        {"li.ming@example.org#pw2024#", true, "li.ming@example.org", "pw2024"},
        {"li.ming@example.org#p#w##", true, "li.ming@example.org", "p#w#"},
        {"li.ming@example.org##", true, "li.ming@example.org", ""},
        {"li.ming@example.org###", true, "li.ming@example.org", "#"},
        {"li.ming.example.org#pw#", false, "", ""},
        {"li.ming@example.org#", false, "", ""},
        {"li.ming@example.org", false, "", ""},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The row without a closing "#" gets no time, so it stays a bare address with no separator
        // at all.
        if (text.endsWith(QLatin1Char('#')))
            text += time;
        const std::optional<Login> login = parse(text);
        ASSERT_EQ(login.has_value(), c.valid) << c.text;
        // A refused text leaves the optional empty; reading its fields below would be undefined
        // behaviour.
        if (!login)
            continue;
        EXPECT_EQ(login->email, QString::fromUtf8(c.email)) << c.text;
        EXPECT_EQ(login->password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(login->time, at) << c.text;
    }
    EXPECT_FALSE(parse(QStringLiteral("a@b.c#pw#not a time")).has_value());

    // Kept and read through the store.
    const QString name = QStringLiteral("tests/remembered");
    // One name serves all four passwords, so each round must also replace the entry of the round
    // before.
    for (const QString& password : {QStringLiteral("a#b"), QStringLiteral("#"), QStringLiteral("密#码##"), QStringLiteral("plain")}) {
        ASSERT_TRUE(keep(name, QStringLiteral("li.ming@example.org"), password, at));
        const std::optional<QString> kept = text(name, QStringLiteral("HKEY_CURRENT_USER\\Software\\qem-tests"), QStringLiteral("none"));
        ASSERT_TRUE(kept.has_value());
        const std::optional<Login> login = parse(*kept);
        ASSERT_TRUE(login.has_value()) << password.toStdString();
        EXPECT_EQ(login->password, password);
    }
    EXPECT_TRUE(forget(name));
}

} // namespace
