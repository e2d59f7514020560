// A downloaded program starts only with a valid signature, and what starts is exactly the
// checked content, whatever happens to its file after the check.
#include "ComponentFixture.h"

#include "platform/CheckedFile.h"
#include "platform/Signature.h"
#include "platform/VerifiedProgram.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace platform;

namespace {

// A program that leaves a line in the folder it runs in, with its arguments.
QByteArray traceScript(const char* word) { return QByteArray("#!/bin/sh\necho ") + word + " \"$@\" >> trace\nexit 0\n"; }

QByteArray traceAfter(const QString& path, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !QFile::exists(path))
        QThread::msleep(10);
    QThread::msleep(50); // the line may still be on its way
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class VerifiedPrograms : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        m_key = signing::generateKeyPair();
        signing::setPublicKeyOverride(m_key.publicKey);
    }
    void TearDown() override
    {
        signing::setPublicKeyOverride({});
        ProgramFolderTest::TearDown();
    }
    QByteArray signedScript(const char* word) { return signing::sign(traceScript(word), m_key.secretKey); }

    signing::KeyPair m_key;
};

TEST_F(VerifiedPrograms, OnlyASignedProgramStartsInTheProgramFolderWithItsArguments)
{
    const QString path = file("setup.exe");
    QByteArray tampered = signedScript("good");
    tampered.replace("echo good", "echo evil");
    for (const QByteArray& bad : {traceScript("evil"), tampered}) {
        writeBytes(path, bad);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        EXPECT_FALSE(startVerifiedProgram(path, {"a"}));
    }
    writeBytes(path, signedScript("good"));
    EXPECT_TRUE(startVerifiedProgram(path, {"one", "two words"}));
    EXPECT_EQ(traceAfter(file("trace"), 5000), "good one two words\n");
}

TEST_F(VerifiedPrograms, AFileSwappedAfterItsCheckRunsNothingOfItsOwn)
{
    const QString path = file("setup.exe");
    writeBytes(path, signedScript("good"));
    const std::shared_ptr<const CheckedFile> checked = checkFile(path);
    ASSERT_TRUE(checked);

    // Another program renamed over it after the check: the checked copy runs, not the new file.
    const QString other = file("other.exe");
    writeBytes(other, traceScript("evil"));
    QFile::setPermissions(other, QFile::permissions(other) | QFileDevice::ExeOwner);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_TRUE(startCheckedProgram(*checked, path));
    EXPECT_EQ(traceAfter(file("trace"), 5000), "good\n");
}
