// The second line's requests and error report against the stand-in service on loopback, with the
// manual clock.
#include "common/Scrambler.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/Requests.h"
#include "secondline/core/ZubGlobals.h"
#include "service/Pages.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"
#include "support/ServiceFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zub;

namespace {

const QString kErrorPage = QStringLiteral("/test/2008/error/err.asp");

// Gives each test a running service, default globals and no settings file. The file has to go
// because the developer account set in the last test would otherwise carry over and change how
// errors are reported.
class SecondLineRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        resetGlobals();
        ASSERT_TRUE(m_service.start());
        globals().ServiceUrl = m_service.baseUrl();
        globals().HostVersion = QStringLiteral("1.12");
        // A page whose answer contains a line break and which opens a session, so that one page
        // serves both the line-break and the cookie checks.
        m_service.server().addPage(QStringLiteral("/lines.asp"), [](service::Call& call) {
            call.session();
            call.answer(QStringLiteral("one\r\ntwo"));
        });
    }
    void TearDown() override
    {
        m_service.stop();
        resetGlobals();
    }
    QList<QList<QPair<QString, QString>>> reports() { return service::secondLineErrorReports(m_service.server()); }

    ScopedManualClock m_clock;
    ServiceFixture m_service;
};

} // namespace

TEST_F(SecondLineRequests, AnAnswerWithItsHeadersAndTheSessionCookie)
{
    QString answer;
    // The first flag after the null pointer decides about line breaks: true joins the lines to
    // "onetwo", false keeps them as sent.
    ASSERT_TRUE(InetFunc(m_service.url("/lines.asp"), answer, nullptr, true, false, false, "POST", 25, "a=1"));
    EXPECT_EQ(answer, "onetwo");
    ASSERT_TRUE(InetFunc(m_service.url("/lines.asp"), answer, nullptr, false, false, false, "POST", 25, "a=2"));
    EXPECT_EQ(answer, "one\r\ntwo");
    const QList<service::LogEntry> log = m_service.requestsTo("/lines.asp");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(log[0].header("User-Agents"), QStringLiteral("QEM/%1b.").arg(revision()));
    EXPECT_EQ(log[0].body, "a=1");
    // The second request is answered in the session the first one opened.
    EXPECT_FALSE(log[0].session.isEmpty());
    EXPECT_EQ(log[1].session, log[0].session);
}

TEST_F(SecondLineRequests, ARefusedServiceFailsAfterThreeTimeOuts)
{
    // A port nobody listens on: every try waits out its time-out, 3 s apart.
    const qint64 start = m_clock->monotonicMs();
    QString answer = "kept";
    EXPECT_FALSE(InetFunc("http://127.0.0.1:1/x.asp", answer, nullptr, true, false, false, "POST", 25, {}));
    const qint64 spent = m_clock->monotonicMs() - start;
    // Three tries of 25 s with two pauses of 3 s make 3 * 25 + 2 * 3 = 81 s. Staying under 84 s
    // shows that no pause follows the last try. The time passes on the manual clock, not in real
    // waiting.
    EXPECT_GE(spent, 81000);
    EXPECT_LT(spent, 84000);
}

TEST_F(SecondLineRequests, TheErrorReportAndItsRepeats)
{
    ErrToWeb("FrmMain_Form_Load", 5, "Invalid procedure call", "a detail 中");
    // A report is held back when it repeats the one just before it, even with other details. Once
    // "Other" has come between, the same error is sent again, so four calls make three reports.
    ErrToWeb("FrmMain_Form_Load", 5, "Invalid procedure call", "again");
    ErrToWeb("Other", 9, "Subscript out of range", {});
    ErrToWeb("FrmMain_Form_Load", 5, "Invalid procedure call", "third");
    const auto r = reports();
    ASSERT_EQ(r.size(), 3);
    QStringList names;
    for (const auto& f : r[0])
        names << f.first;
    EXPECT_EQ(names, QStringList({"lang", "os", "major", "minor", "build", "cpu", "memory", "memoryleft", "func", "errnum",
                                  "errdes", "details", "id", "title", "ver"}));
    // Finds a field by name; a missing field reads as empty and so fails any comparison with a
    // real value.
    auto value = [](const QList<QPair<QString, QString>>& fields, const QString& name) {
        for (const auto& f : fields)
            if (f.first == name)
                return f.second;
        return QString();
    };
    EXPECT_EQ(value(r[0], "func"), "FrmMain_Form_Load");
    EXPECT_EQ(value(r[0], "errnum"), "5");
    EXPECT_EQ(value(r[0], "details"), QStringLiteral("a detail 中"));
    EXPECT_EQ(value(r[0], "id"), "0");
    EXPECT_EQ(value(r[0], "title"), "1.12");
    EXPECT_EQ(value(r[0], "ver"), shortVersion());
    EXPECT_EQ(value(r[1], "errnum"), "9");
    EXPECT_EQ(value(r[2], "details"), "third");
    EXPECT_EQ(m_service.requestsTo(kErrorPage).first().method, "POST");

    // Reports name no local folder and no "code=" value, as every library's reports.
    const QString folder = platform::programFolder();
    // A path is cut down to its file name, and a code value is masked up to the next "&", so the
    // rest of the address stays readable. The new function name keeps this from counting as a
    // repeat.
    ErrToWeb("LoadSkin", 53, "File not found: " + folder + "/skin/main.ini", "http://h/a.asp?code=A1B2&v=1 in " + folder + "/zub.ini");
    const auto masked = reports();
    ASSERT_EQ(masked.size(), 4);
    EXPECT_EQ(value(masked[3], "errdes"), "File not found: main.ini");
    EXPECT_EQ(value(masked[3], "details"), "http://h/a.asp?code=***&v=1 in zub.ini");
}

TEST_F(SecondLineRequests, AFailedPostFallsBackToAGet)
{
    // Three drops use up all the tries of the POST, which leaves the GET as the first request to
    // be answered.
    m_service.failNext(kErrorPage, 3, service::FailMode::Drop);
    ErrToWeb("GetVersion", 13, "Type mismatch", "x");
    const QList<service::LogEntry> log = m_service.requestsTo(kErrorPage);
    // The network layer may send a dropped request once more by itself: only the order counts.
    ASSERT_GE(log.size(), 4);
    for (int i = 0; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i].method, "POST");
    EXPECT_EQ(log.last().method, "GET");
    ASSERT_EQ(reports().size(), 1);
    // Field 8 is func in the order listed in the test above, so the GET must carry the fields in
    // the same order as the POST.
    EXPECT_EQ(reports().first().value(8).second, "GetVersion");
}

TEST_F(SecondLineRequests, TheDevelopersLogHoldsTheLastLineOnly)
{
    // The local log is written when the member's e-mail equals the developer account in the
    // settings, so both are set to the same address.
    platform::setSetting("SecondLine/DeveloperAccount", "dev@example.org");
    currentUser().EMAIL = QStringLiteral("dev@example.org");
    ErrToWeb("First", 1, "one", "d1");
    ErrToWeb("Second", 2, "two", "d2");
    QFile log(platform::programFile("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // One line break after two errors means that the second report replaced the first instead of
    // being added to it.
    EXPECT_EQ(text.count('\n'), 1);
    // The time comes from the manual clock and can be compared as fixed text; the seconds are left
    // open.
    EXPECT_TRUE(text.startsWith("2026-03-02 10:00:"));
    EXPECT_TRUE(text.contains(" func = Second errnum=2 errdes=two details=d2 name=dev@example.org ver=")) << text.constData();
}
