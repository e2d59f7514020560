#include "ComponentFixture.h"

#include "platform/Signature.h"

#include <QProcess>

using namespace platform;

namespace {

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
    writeBytes(dir.path() + "/libprobe.so", signedBuilt.left(signing::payloadLength(signedBuilt)));
    QDir().mkpath(out);
    writeBytes(manifest, "Other2010.dll\t1.0.1\t1.0.0.1\t10\t20\tOther2010.jpg\n");

    const QStringList args{"--key", dir.path() + "/signing.key", "--public-key", dir.path() + "/signing.pub",
                           "--in", dir.path() + "/libprobe.so", "--out-dir", out, "--manifest", manifest};
    QString errors;
    ASSERT_EQ(runWrap(args, &errors), 0) << errors.toStdString();
    ASSERT_EQ(runWrap(args, &errors), 0) << errors.toStdString();

    const QByteArray wrapped = readBytes(out + "/QemProbe2010.jpg");
    EXPECT_EQ(wrapped.left(common::kPictureHeadBytes), common::pictureHead());
    QByteArray inflated;
    ASSERT_EQ(common::inflateZlib(wrapped.mid(common::kPictureHeadBytes), &inflated, 64 << 20), common::InflateResult::Ok);
    EXPECT_EQ(inflated, readBytes(out + "/QemProbe2010.dll"));
    EXPECT_EQ(signing::checkBytes(inflated, pair.publicKey), signing::Check::Valid);
    EXPECT_EQ(signing::checkBytes(inflated), signing::Check::Invalid); // not the built-in key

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
    EXPECT_TRUE(errors.contains("public key")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(out + "/QemProbe2010.jpg"));
}
