// Downloads that fail: cut short, never answering, or bringing a file that fails the code check.
#include "LauncherFixture.h"

#include "common/Inflate.h"
#include "platform/Component.h"
#include "platform/MessageBox.h"

using namespace launcher;
using platform::mb::Ok;

namespace {
const QString kClientPath = QStringLiteral("/qem/dll/dl/QEMM2010.jpg");
const QString kFailText = QStringLiteral("Fail to inialize!\r\nMaybe some anti-virus software limited the program to run!");
} // namespace

TEST_F(LauncherTest, DownloadsCutShortLeaveTheInstalledFileAndEndAfterThreeAttempts)
{
    installAll();
    // The service offers a newer main client, whose every download breaks off.
    serve({{"QEMM2010.dll", "1.0.99"}});
    m_service.cutNext(kClientPath, 4096, -1);
    const QByteArray installed = fileBytes(programFile("QEMM2010.dll"));
    m_boxes.answer(Ok, kFailText);
    launcher::Main(QString());
    ASSERT_TRUE(waitFor([] { return hasEnded(); }));

    // Three attempts of the step, three tries each.
    EXPECT_EQ(requestCount(kClientPath), 9);
    EXPECT_EQ(fileBytes(programFile("QEMM2010.dll")), installed);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).filter("QEMM2010"), QStringList{"QEMM2010.dll"});
    EXPECT_FALSE(handedOver());
}

TEST_F(LauncherTest, ADownloadThatNeverAnswersFailsAndTheStepTriesAgain)
{
    installAll({"QEMM2010.dll"});
    serve();
    m_service.hang(kClientPath, 3, 3000);
    // The 15 seconds of each silent try pass while the service holds the request.
    TimeFlies flies([this] { return m_service.heldCount() > 0; }, 5000);
    startAndWaitForHandOver();
    ASSERT_FALSE(hasEnded());
    ASSERT_TRUE(waitFor([this] { return m_service.heldCount() == 0; }));
    const auto tries = m_service.requestsTo(kClientPath);
    ASSERT_EQ(tries.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tries[i].fault, "hang");
    EXPECT_TRUE(tries[3].fault.isEmpty());
    EXPECT_EQ(field(clientWrites(), "token"), "valid");
}

TEST_F(LauncherTest, AFileFailingTheSignatureIsNeverRegisteredOrCreated)
{
    installAll({"QEMM2010.dll"});
    // The served main client's code differs from what was signed.
    const ServedComponent& c = component("QEMM2010.dll");
    QByteArray file;
    ASSERT_EQ(common::inflateZlib(fileBytes(c.folder + '/' + c.servedName).mid(common::kPictureHeadBytes), &file, 64 << 20),
              common::InflateResult::Ok);
    file[file.size() / 2] = char(file[file.size() / 2] ^ 0x5a);
    for (const ServedComponent& s : m_components)
        if (s.fileName != c.fileName)
            serveComponents(m_service, {s});
    m_service.addDownload(c.servedName, common::wrapForDownload(file), c.fileName, c.answerVersion, c.fileVersion,
                          file.size());
    m_boxes.answer(Ok, kFailText);
    launcher::Main(QString());
    ASSERT_TRUE(waitFor([] { return hasEnded(); }));

    // Each fetched file was refused by the check (deleted, so fetched again), never registered,
    // and the main client was never created.
    EXPECT_EQ(requestCount(kClientPath), 3);
    EXPECT_TRUE(platform::registeredPath("QEMM.QEMMCLS").isEmpty());
    EXPECT_FALSE(QFile::exists(programFile("standin-client.log")));
}

TEST_F(LauncherTest, AMissingDownloadLibraryIsFetchedDirectlyThreeTimesAtMost)
{
    // The download library is not served at all: the direct fetch gets "Not Found".
    for (const ServedComponent& s : m_components)
        if (s.fileName != "qemd2010.dll")
            serveComponents(m_service, {s});
    launcher::Main(QString());
    // Every step that needs a download finds no download library and starts nothing: the
    // launcher stays with its window, as after a failed download of its own.
    platform::pumpFor(3000);
    EXPECT_FALSE(hasEnded());
    EXPECT_EQ(downloads(), QStringList(12, "qemd2010.jpg")) << "four passes, three fetches each";
    // Each pass reports its failure; the same error number goes out once.
    ASSERT_EQ(errorReports().size(), 1);
    EXPECT_EQ(field(errorReports().first(), "func"), "GetQEMDLFile");
    EXPECT_EQ(field(errorReports().first(), "errdes"), "cannotdownload.");
    EXPECT_FALSE(handedOver());
}
