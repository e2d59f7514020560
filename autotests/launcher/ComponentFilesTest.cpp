// The launcher's rules for answers, versions, proxies and component files.
#include "LauncherFixture.h"

#include "common/Inflate.h"
#include "launcher/GetProxy.h"
#include "platform/Component.h"
#include "platform/PictureBox.h"

#include <QRandomGenerator>

using namespace launcher;

// The installed version has four parts and the expected one three; the third of the four takes no
// part in the comparison. The result is the lead in revision when the file is current, otherwise
// -1, however far it lags.
TEST_F(LauncherTest, CompareVersionFollowsTheRevisionAndReportsWhatItCannotCompare)
{
    state().mainHostAddress = m_service.baseUrl();
    struct Case {
        const char* installed;
        const char* expected;
        int result;
    };
    for (const Case& c : {Case{"1.0.0.25", "1.0.25", 0}, Case{"1.0.0.30", "1.0.25", 5}, Case{"1.0.0.20", "1.0.25", -1},
                          // A higher major or minor part alone does not make the file current.
                          Case{"2.0.0.1", "1.0.5", -1}, Case{"10.0.0.1", "9.0.5", -1}, Case{"1.10.0.3", "1.2.1", 2},
                          Case{"9.0.0.9", "10.0.5", -1}, Case{"1.2.0.9", "1.10.1", -1}, Case{"1.0.0.7", "1.0.7", 0}})
        EXPECT_EQ(CompareVersion(c.installed, c.expected), c.result) << c.installed << " / " << c.expected;
    EXPECT_TRUE(errorReports().isEmpty());

    // An installed version that is empty or has a part that is no number counts as out of date,
    // and unlike the pairs above, each such call sends a report.
    EXPECT_EQ(CompareVersion("", "1.0.5"), -1);
    EXPECT_EQ(CompareVersion("1.0.0.x", "1.0.6"), -1);
    ASSERT_EQ(errorReports().size(), 2);
    EXPECT_EQ(field(errorReports().first(), "func"), "CompareVersion");
    EXPECT_TRUE(field(errorReports().first(), "details").startsWith("_/_1.0.5["));
}

TEST_F(LauncherTest, AnswerRules)
{
    const QString answer = "1<LANG><B>40960</B><V>1.0.3</V></LANG><MC><V>1.0.2</V></MC><QEM><B>819200</B><V>1.0.25</V></QEM>";
    EXPECT_EQ(GetVerPart(answer, "LANG", "B"), "40960");
    EXPECT_EQ(GetVerPart(answer, "QEM", "V"), "1.0.25");
    EXPECT_EQ(GetVerPart(answer, "MC", "B"), "") << "a part missing inside a present block";
    // The first V in the whole answer is LANG's 1.0.3, so for an absent block the caller gets
    // another block's value, not an empty text.
    EXPECT_EQ(GetVerPart(answer, "DL", "V"), "1.0.3") << "a missing block: the part is looked for in the whole answer";
    EXPECT_EQ(GetVerPart(answer, "lang", "B"), "40960") << "found in the whole answer only";

    auto padded = [](int length, bool withQem) {
        QString a = withQem ? "1<QEM>" : "1<QAM>";
        return a + QString(length - a.size(), 'x');
    };
    // Lengths 90 to 200 pass, both ends included. The 120 characters with QAM lie within that
    // range, so only the absent QEM block fails them.
    EXPECT_FALSE(versionAnswerGood(padded(89, true)));
    EXPECT_TRUE(versionAnswerGood(padded(90, true)));
    EXPECT_TRUE(versionAnswerGood(padded(200, true)));
    EXPECT_FALSE(versionAnswerGood(padded(201, true)));
    EXPECT_FALSE(versionAnswerGood(padded(120, false)));
    EXPECT_FALSE(versionAnswerGood(""));

    // Counted with the comma, 14 characters are refused, 15 and 49 taken, 50 refused. The last
    // text has 20 characters and fails only for its lack of a comma.
    EXPECT_FALSE(serverPairTaken("a,b"));
    EXPECT_FALSE(serverPairTaken("012345678,main"));
    EXPECT_TRUE(serverPairTaken("0123456789,main"));
    EXPECT_TRUE(serverPairTaken("0123456789," + QString(38, 'm')));
    EXPECT_FALSE(serverPairTaken("0123456789," + QString(39, 'm')));
    EXPECT_FALSE(serverPairTaken("no comma at all here"));

    // The service's own answer passes the launcher's rules.
    serve();
    const QString composed = service::versionAnswer(m_service.server());
    EXPECT_TRUE(versionAnswerGood(composed)) << composed.toStdString();
    EXPECT_EQ(GetVerPart(composed, "DL", "B").toLongLong(), component("qemd2010.dll").wrappedBytes);
    EXPECT_EQ(GetVerPart(composed, "QEM", "V"), component("QEMM2010.dll").answerVersion);
}

TEST_F(LauncherTest, VersionsProxiesAndTheProgressBar)
{
    int major = -1, minor = -1, revision = -1;
    VerSplit("1.0.25", major, minor, revision);
    EXPECT_EQ(QList<int>({major, minor, revision}), QList<int>({1, 0, 25}));
    VerSplit("1.2.3.4", major, minor, revision);
    EXPECT_EQ(QList<int>({major, minor, revision}), QList<int>({1, 2, 4}));
    // A lone number is the revision; major and minor keep the 1 and 2 that the call before left in
    // them, so these calls depend on their order.
    VerSplit("7", major, minor, revision);
    EXPECT_EQ(QList<int>({major, minor, revision}), QList<int>({1, 2, 7}));

    struct Proxy {
        const char* list;
        bool found;
        const char* address;
        const char* port;
    };
    for (const Proxy& p : {Proxy{"proxy.example:8080", true, "proxy.example", "8080"},
                           Proxy{"  http://cache.example:3128/ ", true, "cache.example", "3128"},
                           Proxy{"http=proxy.example:8080", false, "", ""}, Proxy{"http=p:1;https=p:2", false, "", ""},
                           Proxy{"proxy.example", false, "", ""}, Proxy{"proxy.example:80a", false, "", ""}}) {
        QString address, port;
        EXPECT_EQ(parseProxyList(p.list, address, port), p.found) << p.list;
        EXPECT_EQ(address, p.address);
        EXPECT_EQ(port, p.port);
    }

    FrmMain w;
    w.PicPB->Move(0, 0, 5340, 375);
    w.PBs(150, "Ready.");
    EXPECT_EQ(w.progressValue(), 100);
    EXPECT_EQ(w.progressText(), "Ready.");
    // The bar takes its share of PicPB's width plus 10: for the second call 5340 * 50 / 100 + 10 =
    // 2680. The 150 of the first call is cut to 100 beforehand.
    EXPECT_NEAR(w.PB->Width(), 5340 + 10, 15);
    w.PBs(50, "Initializing C ...");
    EXPECT_NEAR(w.PB->Width(), 2670 + 10, 15);
    EXPECT_EQ(state().progressShown.mid(0, 2), (QStringList{"100 Ready.", "50 Initializing C ..."}));
}

TEST_F(LauncherTest, FileDeCompressInflatesWithZlibOrTheComponentAndFailsOnDamage)
{
    state().mainHostAddress = m_service.baseUrl();
    // Hardly compressible, so that a cut stream lacks most of its data.
    QByteArray original(100000, Qt::Uninitialized);
    QRandomGenerator rng(5);
    for (char& b : original)
        b = char(rng.bounded(256));
    const QString path = programFile("sample.dll");
    auto writeFile = [](const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    // No decompression component yet: zlib in this process.
    ASSERT_TRUE(platform::registeredPath("KODECOMPRESS.Obj").isEmpty());
    writeFile(path, common::wrapForDownload(original));
    QByteArray out;
    EXPECT_TRUE(FileDeCompress(path, {}, &out, true, true));
    EXPECT_EQ(out, original);
    EXPECT_EQ(fileBytes(path), original);

    // A damaged stream, and a file no longer than its picture head, leave the file as it was.
    const QByteArray damaged = common::wrapForDownload(original).left(4000);
    // The head and the start of the stream are intact, so the damage shows only while inflating.
    // The file may therefore be replaced only once the whole stream has been unpacked.
    writeFile(path, damaged);
    EXPECT_FALSE(FileDeCompress(path, {}, nullptr, true, true));
    EXPECT_EQ(fileBytes(path), damaged);
    writeFile(path, common::pictureHead());
    EXPECT_FALSE(FileDeCompress(path, {}, nullptr, true, true));
    EXPECT_EQ(fileBytes(path), common::pictureHead());

    // With the component registered it does the inflating, with the same results.
    installAll({"QEMM2010.dll", "QEML2010.dll", "qemd2010.dll"});
    // installAll is given the files to leave out, so just KODeCompress2010.dll is installed, and
    // with it KODECOMPRESS.Obj is registered.
    ASSERT_FALSE(platform::registeredPath("KODECOMPRESS.Obj").isEmpty());
    writeFile(path, common::wrapForDownload(original));
    EXPECT_TRUE(FileDeCompress(path, {}, nullptr, true, true));
    EXPECT_EQ(fileBytes(path), original);
    // With no path the stream comes as an argument, without its picture head, and both flags are
    // false; the result goes to out alone.
    EXPECT_FALSE(FileDeCompress(QString(), damaged.mid(common::kPictureHeadBytes), &out, false, false));
    EXPECT_TRUE(FileDeCompress(QString(), common::deflateZlib("x"), &out, false, false));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(errorReports().isEmpty());

    // A present file without the component record is deleted by the check.
    writeFile(path, original);
    QString version;
    qint32 length = 0;
    // Random bytes are no component. Once the file is deleted, a later check finds it missing and
    // it can be fetched again.
    EXPECT_FALSE(GetInfo_DLL(path, version, length));
    EXPECT_FALSE(QFile::exists(path));
}
