// A component's signature is computed once for each content its file shows, and what is
// registered or loaded afterwards is exactly what was checked.
#include "ComponentFixture.h"

#include "common/ComponentFiles.h"
#include "common/Inflate.h"
#include "platform/CheckedFile.h"
#include "platform/Signature.h"

#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class CheckedFiles : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        m_good = readBytes(testServedDir() + "/QemProbe2010.dll");
        ASSERT_EQ(signing::checkBytes(m_good), signing::Check::Valid);
        m_tampered = m_good;
        m_tampered[m_tampered.size() / 2] = char(m_tampered[m_tampered.size() / 2] ^ 0x08);
        m_path = file("QemProbe2010.dll");
    }

    QByteArray m_good;
    QByteArray m_tampered;
    QString m_path;
};

TEST_F(CheckedFiles, AStartChecksEachContentOnceWhateverTheCallsAre)
{
    ASSERT_TRUE(replaceFile(m_path, m_good));
    const int before = signatureChecksMade();
    // What a start does with a current component: version check, registration, creation.
    EXPECT_TRUE(verifyFileSignature(m_path));
    EXPECT_TRUE(verifyFileSignature(m_path));
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    EXPECT_TRUE(createObject("QEMPROBE.ProbeCls"));
    EXPECT_EQ(signatureChecksMade(), before + 1);

    // The same size written in place, at once: the new bytes are checked, and refused.
    writeBytes(m_path, m_tampered);
    EXPECT_FALSE(verifyFileSignature(m_path));
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::CannotLoad);
    // A refused content is no proof of anything: the good bytes are checked afresh.
    writeBytes(m_path, m_good);
    EXPECT_TRUE(verifyFileSignature(m_path));
    EXPECT_EQ(signatureChecksMade(), before + 4);
}

TEST_F(CheckedFiles, AFileCheckedWhileItWasUnpackedIsCheckedOnlyAgainWhenItChanges)
{
    writeBytes(m_path, common::wrapForDownload(m_good));
    const int before = signatureChecksMade();
    ASSERT_TRUE(common::FileDeCompress(m_path, {}, nullptr, true, true, 64 << 20));
    EXPECT_EQ(readBytes(m_path), m_good);
    EXPECT_TRUE(verifyFileSignature(m_path));
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    EXPECT_TRUE(createObject("QEMPROBE.ProbeCls"));
    EXPECT_EQ(signatureChecksMade(), before);

    // Bytes that change on disk afterwards are checked afresh, and refused.
    writeBytes(m_path, m_tampered);
    EXPECT_FALSE(verifyFileSignature(m_path));
    EXPECT_EQ(signatureChecksMade(), before + 1);

    // A file that fails while it is unpacked is written, but nothing stands for a check of it.
    writeBytes(m_path, common::wrapForDownload(m_tampered));
    ASSERT_TRUE(common::FileDeCompress(m_path, {}, nullptr, true, true, 64 << 20));
    EXPECT_EQ(readBytes(m_path), m_tampered);
    EXPECT_FALSE(verifyFileSignature(m_path));
    EXPECT_EQ(signatureChecksMade(), before + 2);
}

TEST_F(CheckedFiles, WhatIsLoadedIsTheCopyThatWasChecked)
{
    signing::Check check = signing::Check::Missing;
    QByteArray read;
    ASSERT_TRUE(replaceFile(m_path, m_good));
    const auto copy = checkFile(m_path, &check, &read);
    ASSERT_TRUE(copy);
    EXPECT_EQ(check, signing::Check::Valid);
    EXPECT_EQ(read, m_good);
    // The copy is sealed: nothing, this process included, can change or grow it.
    EXPECT_EQ(copy->size(), m_good.size());
    EXPECT_LT(::pwrite(copy->descriptor(), "x", 1, 0), 0);
    EXPECT_NE(::ftruncate(copy->descriptor(), 1), 0);

    // Changed on disk after the check (here in place, with the same size), the file is
    // checked again when it is created, and refused.
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    writeBytes(m_path, m_tampered);
    QString why;
    EXPECT_FALSE(createObject("QEMPROBE.ProbeCls", &why));
    EXPECT_TRUE(why.contains("signature")) << why.toStdString();

    // A file nobody can read, or that is not there, is no valid file.
    EXPECT_FALSE(checkFile(file("missing.dll"), &check));
    EXPECT_EQ(check, signing::Check::Unreadable);
    writeBytes(m_path, m_good.left(signing::payloadLength(m_good)));
    EXPECT_FALSE(checkFile(m_path, &check));
    EXPECT_EQ(check, signing::Check::Missing);
}

TEST_F(CheckedFiles, AnUnchangedComponentIsNotRegisteredAgain)
{
    ASSERT_TRUE(replaceFile(m_path, m_good));
    ASSERT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    const ino_t written = inodeOf(registrationFile());
    ASSERT_NE(written, ino_t(0));

    // Registered as it stands: the registration file is left as it is.
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    EXPECT_EQ(inodeOf(registrationFile()), written);
    EXPECT_EQ(registeredPath("QEMPROBE.ProbeCls"), QFileInfo(m_path).absoluteFilePath());

    // The class moved to another file, or its entry spelled in another case: written again.
    const QString other = file("sub/QemProbe2010.dll");
    QDir().mkpath(file("sub"));
    ASSERT_TRUE(replaceFile(other, m_good));
    EXPECT_EQ(registerComponent(other), RegistrationCode::Registered);
    EXPECT_EQ(registeredPath("QEMPROBE.ProbeCls"), QFileInfo(other).absoluteFilePath());
    const ino_t moved = inodeOf(registrationFile());
    EXPECT_NE(moved, written);
    {
        QSettings s(registrationFile(), QSettings::IniFormat);
        s.remove("ProgIDs/QEMPROBE.ProbeCls");
        s.setValue("ProgIDs/qemprobe.probecls", QFileInfo(m_path).absoluteFilePath());
    }
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    QSettings s(registrationFile(), QSettings::IniFormat);
    s.beginGroup("ProgIDs");
    EXPECT_EQ(s.childKeys(), QStringList{"QEMPROBE.ProbeCls"});
}

TEST_F(CheckedFiles, AComponentIsReplacedWholeAndNothingIsLeftBesideIt)
{
    ASSERT_TRUE(replaceFile(m_path, "old"));
    const ino_t before = inodeOf(m_path);
    EXPECT_TRUE(replaceCheckedFile(m_path, m_good));
    EXPECT_EQ(readBytes(m_path), m_good);
    EXPECT_NE(inodeOf(m_path), before) << "renamed over the old file, never written in place";
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"QemProbe2010.dll"});
    QString error;
    EXPECT_FALSE(replaceCheckedFile(file("missing/QemProbe2010.dll"), m_good, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CheckedFiles, AFileWrittenWhileItIsProducedIsPutInPlaceOnlyWhole)
{
    ASSERT_TRUE(replaceFile(m_path, "old"));
    const int half = int(m_good.size() / 2);
    {
        // Given up before it is whole: the old file stays and nothing is left beside it.
        CheckedFileWriter writer(m_path);
        ASSERT_TRUE(writer.isOpen());
        EXPECT_TRUE(writer.append(m_good.constData(), half));
    }
    EXPECT_EQ(readBytes(m_path), "old");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"QemProbe2010.dll"});
    {
        // Fewer bytes written than the content it is to hold: refused, the old file stays.
        CheckedFileWriter writer(m_path);
        EXPECT_TRUE(writer.append(m_good.constData(), half));
        QString error;
        EXPECT_FALSE(writer.commit(m_good, &error, signing::publicKey()));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readBytes(m_path), "old");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"QemProbe2010.dll"});

    // Written in pieces and committed with the key it was checked with: in place, and its
    // later checks compare bytes instead of computing the signature again.
    const int before = signatureChecksMade();
    CheckedFileWriter writer(m_path);
    EXPECT_TRUE(writer.append(m_good.constData(), half));
    EXPECT_TRUE(writer.append(m_good.constData() + half, m_good.size() - half));
    EXPECT_TRUE(writer.commit(m_good, nullptr, signing::publicKey()));
    EXPECT_EQ(readBytes(m_path), m_good);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"QemProbe2010.dll"});
    EXPECT_TRUE(verifyFileSignature(m_path));
    EXPECT_EQ(registerComponent(m_path), RegistrationCode::Registered);
    EXPECT_TRUE(createObject("QEMPROBE.ProbeCls"));
    EXPECT_EQ(signatureChecksMade(), before);

    // A folder that is not there takes no file.
    CheckedFileWriter nowhere(file("missing/QemProbe2010.dll"));
    EXPECT_FALSE(nowhere.isOpen());
    QString error;
    EXPECT_FALSE(nowhere.commit(m_good, &error));
    EXPECT_FALSE(error.isEmpty());
}
