// The assistant's error report against the stand-in service's error page.
#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloGlobals.h"
#include "platform/Settings.h"
#include "service/Pages.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pilo;

namespace {

// Gives the value of the first field with this name. A missing field yields a marker instead of an
// empty text, so a comparison can tell it from a field sent empty.
QString field(const QList<QPair<QString, QString>>& fields, const QString& name)
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return QStringLiteral("<absent>");
}

TEST(AssistantErrRecord, SendsEachNewNumberOnceDecodedAndLogsForTheDeveloper)
{
    // Settings left by another test could name a developer account, which would change what is
    // logged below.
    QFile::remove(platform::settingsFile());
    QTemporaryDir folder;
    // The local log is written to the program folder, so a temporary one keeps it apart and lets
    // its absence be checked.
    platform::setSetting(QStringLiteral("ProgramFolder"), folder.path());
    ScopedManualClock clock;
    ServiceFixture service;
    service.enableSecondPort();
    ASSERT_TRUE(service.start());
    resetGlobals();
    // Reports go to the chat web base, here the second port of the service.
    globals().ChatWebURL = service.secondBaseUrl();
    globals().memberName = QStringLiteral("张 伟&1");

    // The text holds characters that have a meaning in a form body ("&", "=", "+", ";", "#"), a
    // line break and Chinese, so any slip in encoding shows up in the decoded fields.
    const QString detail = QStringLiteral("http://h/login.asp?id=zhangwei:secret&x=1#top / 中文 a+b=c;d\r\n");
    ErrRecord(QStringLiteral("FrmPilo_WB_WB_DocumentComplete"), 91, QStringLiteral("Object variable not set"), detail);
    ErrRecord(QStringLiteral("FrmPilo_Main_Form_Load"), 91, QStringLiteral("again"), QString());
    ErrRecord(QStringLiteral("InetFunc"), 5, QStringLiteral("never sent"), QString());
    ErrRecord(QStringLiteral("WebTo"), 5, QStringLiteral("sent"), QString());

    const QList<QList<QPair<QString, QString>>> reports = service::assistantErrorReports(service.server());
    // Four calls give two reports. The second 91 is a repeat, and the one from "InetFunc" is not
    // sent; nor does it use up number 5, since "WebTo" still gets through with it.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(field(reports[0], "func"), "FrmPilo_WB_WB_DocumentComplete");
    EXPECT_EQ(field(reports[0], "errnum"), "91");
    EXPECT_EQ(field(reports[0], "errdes"), "Object variable not set");
    // Masking ends at the "&", so the login value is hidden while x=1 and the rest stay readable.
    EXPECT_EQ(field(reports[0], "details"), "http://h/login.asp?id=***&x=1#top / 中文 a+b=c;d\r\n");
    EXPECT_EQ(field(reports[0], "name"), "张 伟&1");
    EXPECT_EQ(field(reports[0], "ver"), revision());
    EXPECT_EQ(field(reports[1], "func"), "WebTo");
    EXPECT_FALSE(QFile::exists(folder.filePath("error.log")));

    // Reports name no local folder and no "code=" value, as every library's reports.
    ErrRecord(QStringLiteral("LoadSkin"), 53, QStringLiteral("File not found: ") + folder.path() + QStringLiteral("/skin/main.ini"),
              QStringLiteral("http://h/qem_login2005.asp?code=A1B2&v=2010 in ") + folder.path() + QStringLiteral("/pilo.ini"));
    const QList<QList<QPair<QString, QString>>> masked = service::assistantErrorReports(service.server());
    // The service's list keeps growing, so the new report is the third, at index 2.
    ASSERT_EQ(masked.size(), 3);
    EXPECT_EQ(field(masked[2], "errdes"), "File not found: main.ini");
    EXPECT_EQ(field(masked[2], "details"), "http://h/qem_login2005.asp?code=***&v=2010 in pilo.ini");

    // The developer account keeps a local line of every report, "InetFunc" included.
    platform::setSetting(QStringLiteral("Assistant/DeveloperAccount"), QStringLiteral("qemdev"));
    globals().memberName = QStringLiteral("qemdev");
    ErrRecord(QStringLiteral("InetFunc"), 35761, QStringLiteral("timeout"), QStringLiteral("http://h/login.asp?id=qemdev:pw"));
    QFile log(folder.filePath("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "2026-03-02 10:00:00 func = InetFunc errnum=35761 errdes=timeout details=http://h/login.asp?id=*** name=qemdev ver=" +
                  revision() + "\n");
    // Number 35761 is new, yet the count stays at 3: a report from "InetFunc" is written to the
    // local log but not sent, even for the developer account.
    EXPECT_EQ(service::assistantErrorReports(service.server()).size(), 3);
    QFile::remove(platform::settingsFile());
    resetGlobals();
}

} // namespace
