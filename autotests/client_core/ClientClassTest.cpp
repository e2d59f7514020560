// The main client library as the launcher meets it: its classes created by programmatic
// identifier from the signed library registered in the program folder.
#include "ClientFixture.h"

#include "common/CallerToken.h"
#include "platform/Clock.h"
#include "support/ScriptedTips.h"

#include <QDeadlineTimer>
#include <QThread>

// Registers the start-up components and the main library in the program folder before each test,
// so that create() can make the classes by identifier as a launcher would.
class ClientClass : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        installStartupComponents();
        install(servedDir(), QStringLiteral("QEMM2010.dll"));
    }

    // A failed creation is reported with the platform's reason but does not stop the test, and the
    // empty reference is returned.
    platform::ObjectRef create(const QString& progId = QStringLiteral("QEMM.QEMMCLS"))
    {
        QString why;
        platform::ObjectRef obj = platform::createObject(progId, &why);
        EXPECT_TRUE(obj) << why.toStdString();
        return obj;
    }

    // The launcher's hand-over, member by member in its order, the token last.
    void handOver(platform::ObjectRef& cls, const QString& compatCode, const QString& token)
    {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(m_service.port());
        EXPECT_TRUE(cls.set("AL", m_service.url("/qem/dll/dl/")));
        EXPECT_TRUE(cls.set("BL", "1.0.5#40960"));
        EXPECT_TRUE(cls.set("CL", "1.0.6#512000"));
        EXPECT_TRUE(cls.set("DL", host + "," + host + "," + compatCode));
        EXPECT_TRUE(cls.set("EL", "1.0.1#20480"));
        EXPECT_TRUE(cls.set("FL", "1.0.2#20480"));
        EXPECT_TRUE(cls.set("GL", 0));
        EXPECT_TRUE(cls.set("HL", "1.3"));
        EXPECT_TRUE(cls.set("jl", 0));
        // The tests look at the outcome straight after this assignment, so each value above has to
        // be in place before it.
        EXPECT_TRUE(cls.set("il", token));
    }
};

TEST_F(ClientClass, ATokenOfNowIsAcceptedAndOneMoreThanAMinuteAheadIsRefused)
{
    const QDateTime now = platform::clock().now();
    struct Case {
        const char* what;
        // Time of the token relative to the client's clock; a positive number lies ahead of it.
        qint64 tokenOffsetSeconds;
        bool accepted;
    };
    // The limit works in one direction only: a token a day old passes, 60 seconds ahead still
    // passes and 120 do not. The refused case runs last, so it also needs the login windows of the
    // earlier rounds to be gone.
    const Case cases[] = {
        {"now", 0, true},
        {"yesterday", -86400, true},
        {"one minute boundary ahead", 60, true},
        {"two minutes ahead", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied in each round, so the error report check at its end sees this case alone.
        m_service.clearLog();
        // The clock is moved just to stamp the token and set back before the hand-over, so the
        // client judges it at the original time.
        m_clock->setNow(now.addSecs(c.tokenOffsetSeconds));
        const QString token = common::token::buildClientToken();
        m_clock->setNow(now);
        platform::ObjectRef cls = create();
        EXPECT_EQ(cls.get("AG").toString(), "DOING.");
        handOver(cls, "ABCDEF00003", token);
        // Accepted: the start-up runs to the login window, where the client now lives.
        // Refused: nothing happens. The client stays "DOING." either way.
        EXPECT_EQ(cls.get("AG").toString(), "DOING.");
        platform::Form* login = platform::findForm(QStringLiteral("FrmLogin"), QStringLiteral("QEMM"));
        EXPECT_EQ(login != nullptr, c.accepted);
        if (login)
            EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(errorReports().isEmpty());
    }
    platform::ObjectRef cls = create();
    // An empty token and then one built for downloads go to the same object, and neither moves it
    // away from "DOING.".
    handOver(cls, "ABCDEF00003", QString());
    EXPECT_EQ(cls.get("AG").toString(), "DOING.");
    handOver(cls, "ABCDEF00003", common::token::buildDownloadToken("x", "y"));
    EXPECT_EQ(cls.get("AG").toString(), "DOING.");
}

TEST_F(ClientClass, TheMd5ClassGivesTheRfcDigestsInCapitals)
{
    platform::ObjectRef md5 = create(QStringLiteral("QEMM.Cls_Md5"));
    struct Case {
        const char* text;
        const char* digest;
    };
    // The empty text leaves only the padding to digest, and the 80 characters exceed one 64-byte
    // block, so the state must carry over into a second.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5.call("md5_string_calc", {QString::fromUtf8(c.text)}).toString(), c.digest) << c.text;

    // The same digest fed piece by piece, and the state words after it.
    md5.call("MD5Init");
    // The first argument is the number of bytes to take: 3 of the 6 given, so the result is the
    // digest of "abc". MD5Final has to come before the digest is read.
    md5.call("MD5Update", {3, QByteArray("abcdef")});
    md5.call("MD5Final");
    EXPECT_EQ(md5.call("GetValues").toString(), "900150983CD24FB0D6963F7D28E17F72");
    // Register A holds the digest's first four bytes 90 01 50 98 with the lowest first, which is
    // 0x98500190. Read as a signed number it is -1739587184.
    EXPECT_EQ(md5.get("RegisterA").toString(), QString::number(qint32(0x98500190)));
    // The top bit leaves on the left and comes back at the right: 0x80000001 turned by one gives 2
    // + 1 = 3.
    EXPECT_EQ(md5.call("LongLeftRotate", {qint32(0x80000001), 1}).toInt(), 3);

    writeBytes(file("digest.bin"), "abc");
    EXPECT_EQ(md5.call("Md5_File_Calc", {file("digest.bin")}).toString(), "900150983CD24FB0D6963F7D28E17F72");
    // A file that cannot be read goes back to the caller as its error.
    EXPECT_FALSE(md5.call("Md5_File_Calc", {file("missing.bin")}).isValid());
    EXPECT_EQ(md5.lastError(), 53);
}

TEST_F(ClientClass, AnotherCompatibilityCodeOffersTheUpgradeAndTheClientEndsEitherWay)
{
    // A small script that leaves a trace file when it runs, signed with the build's key like a
    // published program.
    const QByteArray setup = platform::signing::sign("#!/bin/sh\necho ran >> setup-trace\nexit 0\n", signingSecretKey());
    m_service.addDownload(QStringLiteral("qem_setup.jpg"), setup, QStringLiteral("qem_setup.exe"));
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("是否让QEM自动完成自动升级工作？"));
        platform::ObjectRef cls = create();
        // The code differs in its last digit from the ABCDEF00003 that leads to the login window
        // in the token test.
        handOver(cls, "ABCDEF00002", common::token::buildClientToken());
        EXPECT_EQ(cls.get("AG").toString(), "END.");
        // Request counts add up over the whole test. The declined offer must leave none, so the
        // single request counted after the second pass belongs to the accepted one.
        EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 0);
    }
    {
        ScriptedTips tips;
        tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("是否让QEM自动完成自动升级工作？"));
        platform::ObjectRef cls = create();
        handOver(cls, "ABCDEF00002", common::token::buildClientToken());
        EXPECT_EQ(cls.get("AG").toString(), "END.");
        EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 1);
    }
    // The setup program runs on its own, so its trace may appear after the client has ended. The
    // deadline uses real time and does not depend on the test's clock.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(file("setup-trace")) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(file("setup-trace")));
    EXPECT_TRUE(errorReports().isEmpty());
}
