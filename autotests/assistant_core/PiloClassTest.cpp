// The assistant's public class: the caller check on FL, the host's commands and the close.
#include "assistant/core/PILOCLS.h"
#include "assistant/core/PiloGlobals.h"
#include "common/Scrambler.h"
#include "common/SharedConstants.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "support/ScopedClock.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pilo;

namespace {

// Holds the object through the component layer, so the tests set and read properties by name as a
// host would. Each test starts with a fresh object and no settings file.
class PiloClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
    }
    void TearDown() override
    {
        m_object.release();
        // The seams are global and the tests put lambdas in them that refer to their own local
        // variables, so they must not stay for the next test.
        classSeams() = ClassSeams();
    }
    // A token made by hand: the head, then the date, the caller value for the blank, the time.
    static QString token(const QString& value, const QDateTime& t, const QString& before = {})
    {
        // The caller value stands in two places, after the head and between date and time, so a
        // wrong value spoils both. Text in "before" pushes the head away from the first position.
        return common::CyptSimple(before + "DLL_XW.DLL" + value + common::shared::assistantCallerConstant() +
                                  t.toString("yyyy-MM-dd") + value + t.toString("hh:mm:ss"));
    }
    // Sets the token and the caller value ahead of the address and returns the state read
    // afterwards: "chat." when the caller is accepted, "ini." when it is refused.
    QString start(const QString& tokenText, const QString& address = QStringLiteral("http://127.0.0.1:8123"))
    {
        m_object.set("AL", tokenText);
        m_object.set("DL", common::shared::assistantCallerValue());
        m_object.set("EL", "PILO");
        m_object.set("FL", address);
        return m_object.get("AG").toString();
    }

    // Declared before the object so that the manual clock is destroyed after it.
    ScopedManualClock m_clock;
    platform::ObjectRef m_object;
};

TEST_F(PiloClass, TheCallerCheck)
{
    const QString value = common::shared::assistantCallerValue();
    const QDateTime now = m_clock->now();
    int loads = 0;
    classSeams().loadLogin = [&] { ++loads; };
    struct Case {
        QString token;
        const char* state;
    };
    // The time limits are not symmetrical: a token an hour old passes, one two minutes ahead of
    // the clock does not.
    const Case cases[] = {
        {token(value, now), "chat."},
        {token(value, now.addSecs(-3600)), "chat."}, // an hour old
        {token(value, now.addSecs(120)), "ini."},    // two minutes ahead
        {token(value, now, "x"), "ini."},            // the head not at the start
        {token(QStringLiteral("another value of 25 chars"), now), "ini."},
        {QString(), "ini."},
    };
    for (const Case& c : cases) {
        // Every case gets a new object, so a state reached in one case cannot decide the next.
        m_object.release();
        m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
        EXPECT_EQ(start(c.token), c.state) << c.token.toStdString();
    }
    // Two of the six tokens are accepted, and the login is loaded once for each; refused callers
    // load nothing.
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(globals().standAlone);
    EXPECT_EQ(m_object.get("DL").toString(), value);

    // An address without "http://" takes the built-in ones and is still checked.
    m_object.release();
    m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
    EXPECT_EQ(start(token(value, now), QStringLiteral("127.0.0.1:1")), "chat.");
    EXPECT_EQ(globals().BaseURL, defaultServiceAddress());
    EXPECT_EQ(globals().ChatHost, defaultChatHost());
    // An https base stays https.
    m_object.release();
    m_object = platform::ObjectRef::fromObject(std::make_unique<PILOCLS>(), QStringLiteral("PILOHELPER.PILOCLS"));
    EXPECT_EQ(start(token(value, now), QStringLiteral("https://service.example:8443")), "chat.");
    EXPECT_EQ(globals().BaseURL, "https://service.example:8443");
    // The chat host is taken from the address without its scheme but with its port.
    EXPECT_EQ(globals().ChatHost, "service.example:8443");
}

TEST_F(PiloClass, CommandsAndTheClose)
{
    // "kyx" matches as a prefix in either case, while "chat" must match exactly: "Chat" falls
    // through to the member lookup. That takes texts of 2 to 14 characters, so 1 and 15 give None.
    const std::pair<const char*, HostCommand> commands[] = {
        {"kyx0001", HostCommand::SecondLine}, {"KYX", HostCommand::SecondLine}, {"chat", HostCommand::Chat},
        {"Chat", HostCommand::MemberInfo},     {"msg1", HostCommand::Msg1},      {"Active0", HostCommand::Active0},
        {"x", HostCommand::None},              {"ab", HostCommand::MemberInfo},  {"123456789012345", HostCommand::None},
        {"12345678901234", HostCommand::MemberInfo},
    };
    for (const auto& [text, command] : commands)
        EXPECT_EQ(hostCommandOf(text), command) << text;

    QStringList opened;
    classSeams().openWebWindow = [&](const QString& url, const QString& caption) { opened << url + "|" + caption; };
    int unloads = 0;
    classSeams().unloadAll = [&] { ++unloads; };
    m_object.set("OL", "http://h/a.asp");
    m_object.set("OL", "http://h/b.asp$标题$二");
    // The address without a "$" opened no window. In the second text the first "$" ends the
    // address, and the later one stays part of the caption.
    EXPECT_EQ(opened, QStringList({"http://h/b.asp|标题$二"}));
    m_object.set("PL", "SUB.");
    EXPECT_EQ(m_object.get("AG").toString(), "SUB.");
    // The order of these reads matters, because the state changes along the way: "SUB." before
    // this read, "chat." after it, and "END." with a single unload once the last time has been
    // read.
    EXPECT_EQ(m_object.get("BG").toString(), "2026-03-02 10:00:00");
    EXPECT_EQ(m_object.get("AG").toString(), "chat.");
    EXPECT_EQ(m_object.get("DG").toString(), "0");
    EXPECT_EQ(m_object.get("CG").toString(), "2026-03-02 10:00:00");
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
    EXPECT_EQ(unloads, 1);
}

} // namespace
