// Component files of the client: version checks, and downloads watched by the poller.
#include "ClientFixture.h"

#include "client/core/ClientActions.h"
#include "client/core/CompFiles.h"
#include "client/core/ClientUtils.h"
#include "common/Inflate.h"

using namespace qemm;

// Compares version texts from a table, then runs component downloads end to end against the test
// service. Where a job's outcome matters, the job word and its end action go into the shared
// client state first, the poller form is handed to FileDownload, and events are pumped for 250 ms
// so that the poller's tick can see the result, act on it and unload.
TEST(CompareVersion, InstalledFourPartsAgainstExpectedThree)
{
    struct Case {
        const char* installed;
        const char* expected;
        // The last part's lead over the expected one when no part is lower, so 30 against 25 gives
        // 5. A lower part gives -1 whatever the distance: 20 against 25 is -1, not -5.
        qint32 result;
    };
    const Case cases[] = {
        {"1.0.0.25", "1.0.25", 0},
        {"1.0.0.30", "1.0.25", 5},
        {"1.0.0.20", "1.0.25", -1},
        {"2.0.0.1", "1.0.5", -1},   // a higher major part alone does not make a file current
        {"1.2.0.7", "1.3.7", -1},
        {"1.0.0.5", "1.0.0.5", 0},  // equal texts
        {"10.0.0.5", "9.0.5", 0},   // the parts compare as numbers
        {"9.0.0.5", "10.0.5", -1},
        {"", "1.0.5", -1},          // no "." on either side
        {"1.0.0.5", "", -1},
        {"1005", "1.0.5", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersion(QLatin1String(c.installed), QLatin1String(c.expected)), c.result)
            << c.installed << " / " << c.expected;
}

class ComponentFiles : public ClientTest {};

TEST_F(ComponentFiles, AFileWithoutVersionBlockIsLeftByTheReaderButDroppedByTheCheck)
{
    // A run of equal bytes is no program file, so there is no version block to find.
    writeBytes(file("QEML2010.dll"), QByteArray(4096, 'x'));
    FileVerInfo info;
    EXPECT_FALSE(GetFileVerInfo(file("QEML2010.dll"), info));
    EXPECT_TRUE(QFile::exists(file("QEML2010.dll")));
    QString version;
    qint32 length = 0;
    // GetInfo_DLL deletes a file it cannot read, so the plain reader has to be tried before it.
    EXPECT_FALSE(GetInfo_DLL(file("QEML2010.dll"), version, length));
    EXPECT_FALSE(QFile::exists(file("QEML2010.dll")));

    install(servedDir(), QStringLiteral("QEML2010.dll"));
    EXPECT_TRUE(GetInfo_DLL(file("QEML2010.dll"), version, length));
    // The expected text is read from the served copy, so the test holds whatever version that file
    // carries.
    EXPECT_EQ(version, platform::fileVersionText(servedDir() + "/QEML2010.dll"));
    EXPECT_EQ(length, QFileInfo(file("QEML2010.dll")).size());
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(ComponentFiles, TheSetupDownloadFetchesTheJpgNameAndThePollerOnlyGoesAway)
{
    installStartupComponents();
    const QByteArray setup = "setup program bytes " + QByteArray(3000, 's');
    m_service.addDownload(QStringLiteral("qem_setup.jpg"), setup, QStringLiteral("qem_setup.exe"));
    // The running job is the update while the counter hangs on the list job: an action run for the
    // wrong job would show as a count above 0.
    state().JobWord = QLatin1String(kJobUpdate);
    int listActions = 0;
    setJobEndAction(QLatin1String(kJobList), [&](const QString&) { ++listActions; });

    FrmDllState_Other* poller = FrmDllState_Other::instance();
    FileDownload(poller, QString(), QString(), file("qem_setup.exe"), m_service.url("/qem/dll/dl/qem_setup.exe"), QString(),
                 0, QStringLiteral("QEM New Version Updating ..."), true, true);
    // Compared without pumping first: in this call the file is complete when FileDownload returns.
    EXPECT_EQ(readBytes(file("qem_setup.exe")), setup);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 1);
    EXPECT_EQ(downloadAddress(), m_service.url("/qem/dll/dl/qem_setup.jpg"));

    // The poller reads "END." at its next tick, releases the job and unloads itself.
    EXPECT_TRUE(FormLoadedCHK(QStringLiteral("FrmDllState_Other")));
    platform::pumpFor(250);
    EXPECT_FALSE(FormLoadedCHK(QStringLiteral("FrmDllState_Other")));
    EXPECT_TRUE(downloadObject().isNull());
    EXPECT_EQ(listActions, 0);
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(ComponentFiles, ACatalogueJobActsOnlyWhenItsFileInflates)
{
    installStartupComponents();
    QStringList acted;
    setJobEndAction(QLatin1String(kJobList), [&](const QString& path) { acted << path; });
    state().JobWord = QLatin1String(kJobList);
    const QString cache = file("qemldt.bak");

    // Not a zlib stream: the low four bits of its first byte, 0x6E, are 14 where deflate needs 8.
    // The service does have the file, so the action is held back by the inflating, not by a
    // missing download.
    m_service.addDownload(QStringLiteral("bad_list.jpg"), QByteArray(2000, 'n'), QStringLiteral("bad_list.dll"));
    FileDownload(FrmDllState_Other::instance(), QString(), QString(), cache, m_service.url("/qem/dll/dl/bad_list.jpg"), QString(),
                 0, QStringLiteral("Initializing QEM System ..."), false, false);
    platform::pumpFor(250);
    EXPECT_TRUE(acted.isEmpty());

    const QByteArray list = "20260301120000<T>101@test@0@10@1@0@5@3@</T>###";
    // Served deflated but compared with the plain text below, so the cache file must have been
    // inflated on disk by the end of the job.
    m_service.addDownload(QStringLiteral("good_list.jpg"), common::deflateZlib(list), QStringLiteral("good_list.dll"));
    // The poller is asked for anew, since it unloads itself when a job is over and an old pointer
    // could not be relied on.
    FileDownload(FrmDllState_Other::instance(), QString(), QString(), cache, m_service.url("/qem/dll/dl/good_list.jpg"),
                 QString(), 0, QStringLiteral("Initializing QEM System ..."), false, false);
    platform::pumpFor(250);
    EXPECT_EQ(acted, QStringList{cache});
    EXPECT_EQ(readBytes(cache), list);
    // The action refers to the local list, so it is removed before that list goes out of scope.
    setJobEndAction(QLatin1String(kJobList), {});
}

TEST_F(ComponentFiles, AFailedDownloadShowsTheHiddenWindowsAgain)
{
    installStartupComponents();
    auto* main = new platform::Form(QStringLiteral("FrmMain"), QLatin1String(kOwner));
    main->Show();
    HideForms(QStringLiteral("FrmTestAbout"), true);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(state().ClientHidden);

    state().JobWord = QLatin1String(kJobItem);
    FrmDllState_Other* poller = FrmDllState_Other::instance();
    // Nothing is registered under missing.jpg, so the fetch fails, and the poller's tick has to
    // undo both effects of HideForms: the invisible window and the ClientHidden flag.
    FileDownload(poller, QString(), QString(), file("101.itf"), m_service.url("/qem/dll/dl/missing.jpg"), QString(), 0,
                 QStringLiteral("Initializing ..."), false, false);
    platform::pumpFor(250);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(state().ClientHidden);
    EXPECT_FALSE(FormLoadedCHK(QStringLiteral("FrmDllState_Other")));
    EXPECT_FALSE(QFile::exists(file("101.itf")));
    main->Unload();
}

TEST_F(ComponentFiles, WithoutTheDownloadLibraryNoDownloadStarts)
{
    state().DLVersion = QStringLiteral("1.0.7");
    // This test installs no start-up components, so FileDownload finds no download library in the
    // program folder.
    FileDownload(FrmDllState_Other::instance(), QString(), QString(), file("qem_setup.exe"),
                 m_service.url("/qem/dll/dl/qem_setup.exe"), QString(), 0, QStringLiteral("Updating ..."), false, false);
    // The library is fetched straight from the download base first; it is not there.
    EXPECT_GE(requestCount(QStringLiteral("/qem/dll/dl/qemd2010.jpg")), 1);
    // Without the library the call gives up before it asks for the setup file.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 0);
    EXPECT_TRUE(downloadObject().isNull());
    EXPECT_FALSE(QFile::exists(file("qem_setup.exe")));
}
