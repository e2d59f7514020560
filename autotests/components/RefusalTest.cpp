#include "ComponentFixture.h"

#include "platform/Signature.h"

#include <QSettings>

#include <cstdlib>

using namespace platform;

// The trace component appends a line to the trace file whenever its code runs, so a missing
// trace proves that a refused file was never loaded.
class Refusal : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        m_trace = file("trace.txt");
        setenv("QEM_COMPONENT_TRACE", QFile::encodeName(m_trace).constData(), 1);
        m_good = readBytes(testServedDir() + "/QemTrace2010.dll");
        ASSERT_EQ(signing::checkBytes(m_good), signing::Check::Valid);
    }
    void TearDown() override
    {
        unsetenv("QEM_COMPONENT_TRACE");
        ProgramFolderTest::TearDown();
    }

    // A registration as an earlier, sound file left it: the class points at the path.
    void registerByHand(const QString& path)
    {
        QSettings s(registrationFile(), QSettings::IniFormat);
        s.setValue("ProgIDs/QEMTRACE.TraceCls", path);
    }

    QString m_trace;
    QByteArray m_good;
};

TEST_F(Refusal, NothingThatFailsTheSignatureIsRegisteredOrLoaded)
{
    const qint64 payload = signing::payloadLength(m_good);
    QByteArray versionBumped = m_good;
    const qsizetype at = versionBumped.indexOf("version=1.0.0.3");
    ASSERT_GT(at, 0);
    versionBumped[at + 14] = '4'; // the record now says 1.0.0.4, the signature still 1.0.0.3
    const signing::KeyPair other = signing::generateKeyPair();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one byte changed", versionBumped},
        {"signature missing", m_good.left(payload)},
        {"signature truncated", m_good.left(m_good.size() - 20)},
        {"signed by another key", signing::sign(m_good, other.secretKey)},
    };
    const QString path = file("QemTrace2010.dll");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(replaceFile(path, c.bytes));
        EXPECT_EQ(registerComponent(path), RegistrationCode::CannotLoad);
        EXPECT_EQ(registeredPath("QEMTRACE.TraceCls"), "");
        // Even when the registration file points at it, creating refuses it.
        registerByHand(path);
        QString failure;
        ObjectRef obj = createObject("QEMTRACE.TraceCls", &failure);
        EXPECT_FALSE(obj);
        EXPECT_EQ(obj.lastError(), componentError::CannotCreate);
        EXPECT_TRUE(failure.contains("signature")) << failure.toStdString();
        EXPECT_EQ(fileVersionText(path), c.bytes.contains("version=1.0.0.4") ? "1.0.0.4" : "1.0.0.3");
        EXPECT_FALSE(QFile::exists(m_trace));
        QSettings(registrationFile(), QSettings::IniFormat).remove("ProgIDs");
    }

    // The sound file registers without running, and runs only when created.
    ASSERT_TRUE(replaceFile(path, m_good));
    EXPECT_EQ(registerComponent(path), RegistrationCode::Registered);
    EXPECT_EQ(fileVersionText(path), "1.0.0.3");
    EXPECT_FALSE(QFile::exists(m_trace));
    ObjectRef obj = createObject("qemtrace.tracecls");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj.call("ping").toString(), "pong");
    EXPECT_EQ(readBytes(m_trace), "loaded\n");

    // Once loaded, a library stays loaded: a second object runs no load again.
    ObjectRef second = createObject("QEMTRACE.TraceCls");
    ASSERT_TRUE(second);
    EXPECT_EQ(readBytes(m_trace), "loaded\n");
}

TEST_F(Refusal, AFileSwappedAfterRegistrationIsRefusedWhenCreated)
{
    const QString path = file("QemTrace2010.dll");
    ASSERT_TRUE(replaceFile(path, m_good));
    ASSERT_EQ(registerComponent(path), RegistrationCode::Registered);
    QByteArray tampered = m_good;
    tampered[tampered.size() / 3] = char(tampered[tampered.size() / 3] ^ 0x40);
    ASSERT_TRUE(replaceFile(path, tampered));
    EXPECT_FALSE(createObject("QEMTRACE.TraceCls"));
    EXPECT_FALSE(QFile::exists(m_trace));
}
