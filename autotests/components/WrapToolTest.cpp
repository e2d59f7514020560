/*
 * Runs the wrapping and key tools as child processes and judges them by exit code, messages and
 * the files they leave. Wrapping turns a library into a signed .dll, a .jpg that carries the same
 * bytes deflated behind a head, and a manifest line. Keys and output sit in a temporary folder
 * made for each case, so no case sees what another wrote. The load-path check is also called
 * directly, on the built components and on this test program.
 */
#include "ComponentFixture.h"

#include "common/ResourcePack.h"
#include "platform/Signature.h"
#include "tools/LibraryCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

using namespace platform;

namespace {

// Returns the tool's exit code, or -1 when it does not start, crashes or runs past 60 seconds, so
// 0 stands for a normal finish alone. On a time-out errors keeps its old content, and leaving the
// function kills the child along with its QProcess.
int runWrap(const QStringList& args, QString* errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(QEM_WRAP_TOOL), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(WrapTool, SignsWrapsAndKeepsOneManifestLinePerComponent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const signing::KeyPair pair = signing::generateKeyPair();
    writeBytes(dir.path() + "/signing.key", pair.secretKey.toHex() + "\n");
    writeBytes(dir.path() + "/signing.pub", pair.publicKey.toHex() + "\n");
    const QString out = dir.path() + "/served";
    const QString manifest = out + "/manifest.tsv";
    // The unsigned library as the build made it: the signed one without its trailer.
    const QByteArray signedBuilt = readBytes(testServedDir() + "/QemProbe2010.dll");
    // The outputs below are named QemProbe2010 although the input is libprobe.so: the name comes
    // from inside the library, not from its path.
    writeBytes(dir.path() + "/libprobe.so", signedBuilt.left(signing::payloadLength(signedBuilt)));
    QDir().mkpath(out);
    writeBytes(manifest, "Other2010.dll\t1.0.1\t1.0.0.1\t10\t20\tOther2010.jpg\n");

    const QStringList args{"--key", dir.path() + "/signing.key", "--public-key", dir.path() + "/signing.pub",
                           "--in", dir.path() + "/libprobe.so", "--out-dir", out, "--manifest", manifest};
    QString errors;
    ASSERT_EQ(runWrap(args, &errors), 0) << errors.toStdString();
    // The second run with the same arguments has to replace the component's own line, not add
    // another.
    ASSERT_EQ(runWrap(args, &errors), 0) << errors.toStdString();

    const QByteArray wrapped = readBytes(out + "/QemProbe2010.jpg");
    QByteArray inflated;
    // The compressed stream starts only after the head, so the head is cut off before inflating.
    ASSERT_EQ(common::inflateZlib(wrapped.mid(common::kPictureHeadBytes), &inflated, 64 << 20), common::InflateResult::Ok);
    // The head announces the trailer, so that a receiver checks the file as it inflates it.
    EXPECT_EQ(wrapped.left(common::kPictureHeadBytes), common::pictureHead(signing::trailerOf(inflated)));
    EXPECT_EQ(inflated, readBytes(out + "/QemProbe2010.dll"));
    EXPECT_EQ(signing::checkBytes(inflated, pair.publicKey), signing::Check::Valid);
    EXPECT_EQ(signing::checkBytes(inflated), signing::Check::Invalid); // not the built-in key

    // The other component's line stays first and unchanged. The two numbers are the size of the
    // .jpg, then that of the signed .dll.
    const QString expected = QString("Other2010.dll\t1.0.1\t1.0.0.1\t10\t20\tOther2010.jpg\n"
                                     "QemProbe2010.dll\t1.2.7\t1.2.0.7\t%1\t%2\tQemProbe2010.jpg\n")
                                 .arg(wrapped.size())
                                 .arg(inflated.size());
    EXPECT_EQ(QString::fromUtf8(readBytes(manifest)), expected);
}

TEST(WrapTool, RefusesWhatItCannotSignSoundly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const signing::KeyPair pair = signing::generateKeyPair();
    writeBytes(dir.path() + "/signing.key", pair.secretKey.toHex());
    writeBytes(dir.path() + "/plain.so", "no record in here");
    const QString out = dir.path() + "/served";
    QString errors;
    // No record.
    EXPECT_NE(runWrap({"--key", dir.path() + "/signing.key", "--in", dir.path() + "/plain.so", "--out-dir", out}, &errors), 0);
    // A key that is not the one the clients check against (the built-in one).
    EXPECT_NE(runWrap({"--key", dir.path() + "/signing.key", "--in", testServedDir() + "/QemProbe2010.dll", "--out-dir", out}, &errors), 0);
    // The message tells this refusal from others: without --public-key the tool compares the key
    // with the built-in one.
    EXPECT_TRUE(errors.contains("public key")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(out + "/QemProbe2010.jpg"));
}

TEST(WrapTool, SignsNoLibraryThatWouldLoadCodeFromElsewhere)
{
    // Every component the build signed loads nothing but system libraries and what the process
    // already holds: no search path, no build folder.
    int checked = 0;
    for (const QString& folder : {QStringLiteral(QEM_SERVED_DIR), testServedDir()}) {
        for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.dll")}, QDir::Files)) {
            const QByteArray bytes = readBytes(f.filePath());
            // A resource pack is data: it loads nothing.
            if (common::parseResourcePack(bytes.left(signing::payloadLength(bytes))))
                continue;
            EXPECT_EQ(tools::libraryLoadPathProblems(bytes), QStringList()) << f.filePath().toStdString();
            // Looks for the build's program folder by its path: a served folder /x/served makes
            // the forbidden text /x/bin.
            EXPECT_FALSE(bytes.contains(QByteArrayLiteral(QEM_SERVED_DIR).replace("/served", "/bin")))
                << f.filePath().toStdString();
            ++checked;
        }
    }
    // Without a minimum count an empty or misnamed folder would pass, as the loop would check
    // nothing.
    EXPECT_GE(checked, 4);

    // This test program was built with a search path into the build folder: the tool refuses it.
    const QByteArray withRunpath = readBytes(QCoreApplication::applicationFilePath());
    const QStringList problems = tools::libraryLoadPathProblems(withRunpath);
    ASSERT_FALSE(problems.isEmpty());
    // The linker's settings decide which of the two tags carries the search path, so either
    // counts.
    EXPECT_TRUE(problems.first().startsWith(QStringLiteral("RUNPATH ")) || problems.first().startsWith(QStringLiteral("RPATH ")))
        << problems.first().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const signing::KeyPair pair = signing::generateKeyPair();
    writeBytes(dir.path() + "/signing.key", pair.secretKey.toHex());
    writeBytes(dir.path() + "/signing.pub", pair.publicKey.toHex());
    const QString out = dir.path() + "/served";
    QString errors;
    // The public key given belongs to the secret one, so a key mismatch cannot be the reason for
    // this refusal.
    EXPECT_NE(runWrap({"--key", dir.path() + "/signing.key", "--public-key", dir.path() + "/signing.pub", "--in",
                       QCoreApplication::applicationFilePath(), "--out-dir", out},
                      &errors),
              0);
    EXPECT_TRUE(errors.contains("RUNPATH") || errors.contains("RPATH")) << errors.toStdString();
    // The output folder is missing altogether: the refusal comes before it is created.
    EXPECT_FALSE(QDir(out).exists());

    // Not a library at all.
    EXPECT_EQ(tools::libraryLoadPathProblems("no library"), QStringList{QStringLiteral("not a 64-bit little-endian ELF library")});
}

TEST(KeyTool, MakesAPairOnceAndTakesNoOptionForAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The tool runs inside the temporary folder, so a folder made from a mistaken name such as
    // --force would turn up in the listing below.
    const auto run = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(QEM_KEY_TOOL), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(run({"--help"}, &out), 0);
    EXPECT_TRUE(out.startsWith("usage: qem-keytool")) << out.toStdString();
    EXPECT_EQ(run({"-h"}), 0);
    EXPECT_EQ(run({"--force"}), 2);
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    ASSERT_EQ(run({dir.path() + "/keys"}), 0);
    const QByteArray publicKey = readBytes(dir.path() + "/keys/signing.pub");
    EXPECT_EQ(signing::fromHex(publicKey, signing::kPublicKeyBytes).size(), signing::kPublicKeyBytes);
    EXPECT_EQ(QFileInfo(dir.path() + "/keys/signing.key").permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // A second run on the same folder succeeds but keeps the pair; a new one would make whatever
    // was signed with the old key fail its check.
    ASSERT_EQ(run({dir.path() + "/keys"}), 0);
    EXPECT_EQ(readBytes(dir.path() + "/keys/signing.pub"), publicKey);
}
