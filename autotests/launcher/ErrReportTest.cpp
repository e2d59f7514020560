// The launcher's error reports as the stand-in service receives them.
#include "LauncherFixture.h"

#include "launcher/InetFunc.h"
#include "platform/MessageBox.h"

using namespace launcher;

// No launcher start runs in these tests, so the address that reports go to and the system values
// they quote are put in place by hand.
class ErrReportTest : public LauncherTest {
protected:
    void SetUp() override
    {
        // The base comes first: it resets the launcher's state, which would wipe the values set
        // below, and starts the service whose address is read next.
        LauncherTest::SetUp();
        state().mainHostAddress = m_service.baseUrl();
        state().sysInfo = {"2", "6", "1", "0", "IP", "16,384", "8,192"};
    }
};

TEST_F(ErrReportTest, BlanksAndLineBreaksKeepTheirFormsAndEverythingElseIsEncoded)
{
    ErrReport("FrmTest_Cmd_Click", 5, "Invalid call\r\nat a & b=c #1 100%", "x y/z?");
    ASSERT_EQ(errorReports().size(), 1);
    const auto report = errorReports().first();
    QStringList names;
    for (const auto& f : report)
        names << f.first;
    // Nothing in the texts could cut or add a field.
    EXPECT_EQ(names, (QStringList{"func", "errnum", "errdes", "details", "name", "ver"}));
    EXPECT_EQ(field(report, "func"), "FrmTest_Cmd_Click");
    EXPECT_EQ(field(report, "errnum"), "5");
    EXPECT_EQ(field(report, "errdes"), "Invalid_call///at_a_&_b=c_#1_100%");
    // The square brackets hold the time of the manual clock, which is why the text can be fixed;
    // the parentheses hold the sysInfo values, with 6, 1, 0 and IP joined by dots.
    EXPECT_EQ(field(report, "details"), "x_y/z?[2026-03-02.10:00:00/False/0]/(2/6.1.0.IP/16,384/8,192)");
    EXPECT_EQ(field(report, "name"), "");
    EXPECT_EQ(field(report, "ver"), "25");
    // On the wire the blanks and line breaks travel in their old forms.
    const QString wire = m_service.requestsTo("/qem/pri/qem_error.asp").first().query;
    // This looks at the raw query, not the decoded fields: underscores and slashes must stand
    // there as they are, without percent codes.
    EXPECT_TRUE(wire.contains("errdes=Invalid_call///at_a_")) << wire.toStdString();
}

TEST_F(ErrReportTest, TheSameNumberIsSentOnceExceptNineNineNine)
{
    // Eight calls, six reports. B's 7 is dropped because A already sent that number, whatever the
    // function. 999 is exempt, except from InetFunc, whose report is dropped. Reports without a
    // number are not held back, so the same text goes out twice.
    ErrReport("A", 7, "first", {});
    ErrReport("B", 7, "same number", {});
    ErrReport("A", 999, "custom", {});
    ErrReport("A", 999, "custom again", {});
    ErrReport("InetFunc", 999, "from the request routine", {});
    ErrReport("A", 8, "another", {});
    ErrReportUnnumbered("GetInfo_DLL", "/p/x.dll / Not A Valid ActiveX Component", {});
    ErrReportUnnumbered("GetInfo_DLL", "/p/x.dll / Not A Valid ActiveX Component", {});
    QStringList sent;
    for (const auto& r : errorReports())
        sent << field(r, "func") + ':' + field(r, "errnum") + ':' + field(r, "errdes");
    EXPECT_EQ(sent, (QStringList{"A:7:first", "A:999:custom", "A:999:custom_again", "A:8:another",
                                 "GetInfo_DLL::/p/x.dll_/_Not_A_Valid_ActiveX_Component",
                                 "GetInfo_DLL::/p/x.dll_/_Not_A_Valid_ActiveX_Component"}));
}

TEST_F(ErrReportTest, ReportsNameFilesWithoutTheFoldersTheyLieIn)
{
    const QString file = programFile("QEMM2010.dll");
    // The path is cut down to the file name both in the description and in the details, while the
    // words around it stay.
    ErrReport("GetInfo_DLL", 53, "File not found " + file, file);
    // Files outside the program folder are shortened as well, here one below the home folder.
    ErrReportUnnumbered("DLL_REG", file + " / Not A Valid ActiveX Component", QDir::homePath() + "/Downloads/setup.exe");
    ASSERT_EQ(errorReports().size(), 2);
    EXPECT_EQ(field(errorReports()[0], "errdes"), "File_not_found_QEMM2010.dll");
    EXPECT_TRUE(field(errorReports()[0], "details").startsWith("QEMM2010.dll[")) << field(errorReports()[0], "details").toStdString();
    EXPECT_EQ(field(errorReports()[1], "errdes"), "QEMM2010.dll_/_Not_A_Valid_ActiveX_Component");
    EXPECT_TRUE(field(errorReports()[1], "details").startsWith("setup.exe[")) << field(errorReports()[1], "details").toStdString();
    for (const service::LogEntry& e : m_service.requestsTo("/qem/pri/qem_error.asp")) {
        EXPECT_FALSE(e.query.contains(m_folder.path())) << e.query.toStdString();
        EXPECT_FALSE(e.query.contains(QDir::homePath() + "/")) << e.query.toStdString();
    }
}

TEST_F(ErrReportTest, AFailedRequestIsReportedWithoutItsCodeValue)
{
    QString answer = "unchanged";
    // An address the transfer control cannot even start: a run-time error, tried twice.
    EXPECT_FALSE(InetFunc("htp://127.0.0.1/qem/pri/qem_login2005.asp?code=SCRAMBLEDPASSWORD&a=0&v=25", answer, nullptr,
                          true, false, true, "GET", 5));
    ASSERT_EQ(errorReports().size(), 1);
    const auto report = errorReports().first();
    EXPECT_EQ(field(report, "func"), "InetFunc");
    // Only the value of code is masked; the rest of the address stays readable.
    EXPECT_TRUE(field(report, "details").startsWith("htp://127.0.0.1/qem/pri/qem_login2005.asp?code=***&a=0&v=25/"))
        << field(report, "details").toStdString();
    for (const auto& f : report)
        EXPECT_FALSE(f.second.contains("SCRAMBLEDPASSWORD"));
}

TEST_F(ErrReportTest, MissingComponentErrorsOfferTheUpdateThenEnd)
{
    m_boxes.answer(platform::mb::Yes, "Sorry, Deadly Error!\r\nWould you update");
    // Number 339 brings up the question; Yes opens the download page and the launcher ends.
    ErrReport("QEM_DLL_CHK", 339, "Component not correctly registered", {});
    EXPECT_TRUE(hasEnded());
    EXPECT_EQ(m_shell.opened(), QStringList{m_service.url("/qem/download.asp")});

    // The reset takes back the ended state, so that the second half can see the launcher end anew;
    // the address has to be set again after it.
    resetLauncher();
    state().mainHostAddress = m_service.baseUrl();
    m_boxes.answer(platform::mb::No, "Sorry, Deadly Error!");
    m_boxes.answer(platform::mb::Ok, "#Code: DE:372   time: ");
    ErrReport("QEM_DLL_CHK", 372, "Failed to load control", {});
    EXPECT_TRUE(hasEnded());
    // The recorder lives through the reset, so the one opened page is from the Yes above. No opens
    // nothing, but shows the box with the code and ends the launcher too.
    EXPECT_EQ(m_shell.opened().size(), 1);
    EXPECT_EQ(errorReports().size(), 2);
}
