// The client's request routine and error reporters against the real stand-in service.
#include "ClientFixture.h"

#include "client/core/InetFunc.h"
#include "client/core/WebTo.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QWidget>

using namespace qemm;

namespace {

// Sends requests through InetFunc to a service that answers, drops or hangs, then reads the
// service's log to see how many tries arrived and which error reports followed. The Requests
// fixture supplies the page and a helper that times one call on the platform clock, so time-outs
// and pauses can be compared to the millisecond. The log and the last reported number outlive a
// single call, so loops that count requests or reports either reset them or keep a running total.
// The tag and proxy tests at the end call plain helpers and need no service.
const QString kPage = QStringLiteral("/qem/pri/qem_nowmoney.asp");

struct Outcome {
    bool ok = false;
    QString answer;
    // Spans the whole call, so it adds up the time-outs and pauses of all tries, not just the last
    // one.
    qint64 elapsedMs = 0;
};

} // namespace

class Requests : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The line break inside the answer makes stripping visible: "125yuan" with it, the two
        // lines unchanged without it.
        m_service.server().addPage(kPage, [](service::Call& call) { call.answer(QStringLiteral("125\r\nyuan")); });
    }

    // Varies only the arguments these tests care about. The patient flag picks the longer series
    // of tries, enabled set to false keeps the owner disabled while the request runs, and timeOut
    // is in seconds, so 20 shows up as 20000 ms for each failed try.
    Outcome request(bool patient, int timeOut, bool strip = true, QWidget* owner = nullptr, bool enabled = true)
    {
        Outcome o;
        const qint64 start = platform::clock().monotonicMs();
        o.ok = InetFunc(m_service.url(kPage), o.answer, owner, strip, false, patient, enabled, false,
                        QStringLiteral("GET"), timeOut);
        o.elapsedMs = platform::clock().monotonicMs() - start;
        return o;
    }
};

TEST_F(Requests, AnswerArrivesWithItsLineBreaksStrippedOrKept)
{
    Outcome o = request(false, 25, true);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.answer, "125yuan");
    o = request(false, 25, false);
    EXPECT_EQ(o.answer, "125\r\nyuan");
    // An answered request must add no time at all; a pause or a time-out before the answer would
    // show here.
    EXPECT_EQ(o.elapsedMs, 0);

    const QList<service::LogEntry> log = m_service.requestsTo(kPage);
    // Two calls leave two entries, so an answered request is not tried again.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].header("User-Agent"), "Microsoft URL Control QEM/" + revision() + "b.");
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(Requests, TriesThatGetNoAnswerAreRepeatedAfterTheirPattern)
{
    struct Case {
        bool patient;
        int failures;
        int tries;          // requests that reach the service
        qint64 elapsedMs;   // time-outs and pauses of the failed tries
    };
    // Not patient: three tries with 8-second pauses; patient: six with 5-second pauses.
    const Case cases[] = {
        {false, 1, 2, 1 * (20 + 8) * 1000},
        {false, 2, 3, 2 * (20 + 8) * 1000},
        {true, 5, 6, 5 * (20 + 5) * 1000},
    };
    // Each row drops the first tries and lets the next one through. With two drops and no
    // patience, tries one and two cost 20 + 8 seconds each and the third is answered at once:
    // 56000 ms. Five drops in the patient pattern cost 5 * 25 seconds, 125000 ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "patient " << c.patient << ", failures " << c.failures);
        m_service.clearLog();
        m_service.failNext(kPage, c.failures, service::FailMode::Drop);
        const Outcome o = request(c.patient, 20);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.answer, "125yuan");
        EXPECT_EQ(requestCount(kPage), c.tries);
        EXPECT_EQ(o.elapsedMs, c.elapsedMs);
        // Failed tries stay silent as long as a later one succeeds.
        EXPECT_TRUE(errorReports().isEmpty());
    }
}

TEST_F(Requests, AServiceThatNeverAnswersCostsEveryTryAndOneReport)
{
    struct Case {
        bool patient;
        int tries;
        qint64 elapsedMs;
    };
    // There is one pause fewer than there are tries, since nothing follows the last time-out:
    // 24000 + 16000 = 40000 ms, and 48000 + 25000 = 73000 ms when patient.
    const Case cases[] = {
        {false, 3, 3 * 8000 + 2 * 8000},  // three 8-second time-outs, two 8-second pauses
        {true, 6, 6 * 8000 + 5 * 5000},   // six time-outs, five 5-second pauses
    };
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "patient " << c.patient);
        // Both rows end in number 999 from InetFunc, which is not reported again directly after a
        // 999. Without this reset the second row would find no report.
        resetReportedNumber();
        m_service.clearLog();
        m_service.hang(kPage, -1, 10000);
        // One look at the owner in the middle of the first try.
        bool disabledDuringTry = false;
        // 4000 ms is half of the 8-second time-out, so the tick falls inside the first try and not
        // in a pause.
        platform::Timer watch(4000, nullptr);
        QObject::connect(&watch, &platform::Timer::timeout, [&] {
            disabledDuringTry = !owner.isEnabled();
            // Stopping on the first tick keeps later ticks from overwriting what was seen.
            watch.stop();
        });
        watch.start();
        const Outcome o = request(c.patient, 8, true, &owner, false);
        watch.stop();
        m_service.release(kPage);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(requestCount(kPage), c.tries);
        EXPECT_EQ(o.elapsedMs, c.elapsedMs);
        EXPECT_TRUE(disabledDuringTry);
        // The owner has to be usable again even though the request failed.
        EXPECT_TRUE(owner.isEnabled());

        const QList<service::LogEntry> reports = errorReports();
        ASSERT_EQ(reports.size(), 1);
        // The number of tries leads the description, giving "3GetDoneFalse." or "6GetDoneFalse.".
        EXPECT_TRUE(reports[0].query.contains("func=InetFunc&errnum=999&errdes=" + QString::number(c.tries) + "GetDoneFalse."))
            << reports[0].query.toStdString();
    }
}

TEST_F(Requests, FailedRequestReportsNeverCarryTheScrambledCredentials)
{
    m_service.server().addPage(QStringLiteral("/qem/pri/qem_login2005.asp"), [](service::Call&) {});
    // Three drops use up every try of the impatient pattern, so the call fails and a report is
    // due.
    m_service.failNext(QStringLiteral("/qem/pri/qem_login2005.asp"), 3, service::FailMode::Drop);
    QString answer;
    EXPECT_FALSE(InetFunc(m_service.url("/qem/pri/qem_login2005.asp?code=U0VDUkVUcGFzcw==&a=0&v=6"), answer, nullptr,
                          true, false, false, false, false, QStringLiteral("POST"), 25));
    const QList<service::LogEntry> reports = errorReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].query.contains("qem_login2005.asp?code=***&a=0&v=6/")) << reports[0].query.toStdString();
    // Looks for the beginning of the code value alone, so a value that was only partly masked
    // would be caught too.
    EXPECT_FALSE(reports[0].query.contains("U0VDUkVU"));
    // A POST carries its data in the query and no body.
    const QList<service::LogEntry> tries = m_service.requestsTo(QStringLiteral("/qem/pri/qem_login2005.asp"));
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_login2005.asp")), 3);
    EXPECT_EQ(tries[0].method, "POST");
    EXPECT_TRUE(tries[0].body.isEmpty());

    // A form navigation that cannot be made reports its address and form text, both masked.
    WebTo(m_service.url("/qem/adv/user_cp.asp?code=U0VDUkVUcGFzcw==&a=1"), QStringLiteral("code=UEFTU1dPUkQ=&id=7"), nullptr);
    // The log was not cleared, so the report of the failed request is still entry 0 and the one
    // from WebTo is entry 1.
    const QList<service::LogEntry> all = errorReports();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[1].query.startsWith("func=WebTo&")) << all[1].query.toStdString();
    // Address and form text are joined without a separator, hence "a=1code=***". The second code
    // is masked although no "&" or "?" stands before it.
    EXPECT_TRUE(all[1].query.contains("user_cp.asp?code=***&a=1code=***&id=7")) << all[1].query.toStdString();
    EXPECT_FALSE(all[1].query.contains("U0VDUkVU"));
    EXPECT_FALSE(all[1].query.contains("UEFTU1dPUkQ"));
}

TEST_F(Requests, ReportsGoOncePerNewNumberAndEveryTimeFor999)
{
    struct Step {
        const char* name;
        int number;
        bool sent;
    };
    // The rows depend on their order, because each decision compares with the last number only.
    // The final 5 is sent although 5 was reported at the start, since 999 came in between.
    const Step steps[] = {
        {"FrmLogin_Form_Load", 5, true},   // a new number
        {"FrmLogin_Form_Load", 5, false},  // the same number again
        {"GettestList", 5, false},         // from elsewhere, still the same number
        {"GettestList", 999, true},        // 999 ...
        {"GettestList", 999, true},        // ... every time
        {"InetFunc", 999, false},          // but not from the request routine after a 999
        {"InetFunc", 35761, true},
        {"InetFunc", 999, true},           // a new number for it
        {"WebTo", 5, true},
    };
    // Running total, because the log is not cleared between steps; it goes 1, 1, 1, 2, 3, 3, 4, 5,
    // 6.
    int expected = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ErrReport(QLatin1String(s.name), s.number, QStringLiteral("desc"), QStringLiteral("d"));
        expected += s.sent ? 1 : 0;
        EXPECT_EQ(errorReports().size(), expected);
    }
    // The second reporter shares the last number and never reports the request routine.
    ErrRecord(QStringLiteral("HideForms"), 5, QStringLiteral("desc"));
    // This call must not count as the last number either: the next one uses 6 again and is
    // expected to be sent.
    ErrRecord(QStringLiteral("InetFunc"), 6, QStringLiteral("desc"));
    EXPECT_TRUE(m_service.requestsTo(QStringLiteral("/group/private/xw/error_record.asp")).isEmpty());
    ErrRecord(QStringLiteral("HideForms"), 6, QStringLiteral("blank and & sign"), QStringLiteral("x y"));
    ErrRecord(QStringLiteral("ReShowForms"), 6, QStringLiteral("again"));
    const QList<service::LogEntry> records = m_service.requestsTo(QStringLiteral("/group/private/xw/error_record.asp"));
    ASSERT_EQ(records.size(), 1);
    // ErrRecord keeps blanks and "&" in its texts, whereas ErrReport turns blanks into
    // underscores. The name is empty because no member is set here.
    EXPECT_EQ(records[0].query, "func=HideForms&errnum=6&errdes=blank and & sign&details=x y&name=&ver=" + revision());
}

TEST_F(Requests, ErrorQueryCarriesTheClientsFormWithBlanksAndLineBreaksReplaced)
{
    state().TelvoraEdition = true;
    state().SysInfo = {"2", "6", "1", "0", "IP", "8,000,000", "4,000,000"};
    member().UserName = QStringLiteral("member one");
    // In the expected query each blank becomes "_" and the line break becomes "///", while "%",
    // "&", "?" and "#" stay. The system values follow the details in round brackets, with the
    // second to fifth joined by dots: 6.1.0.IP.
    ErrReport(QStringLiteral("FrmLogin_Form_Load"), 13, QStringLiteral("Type mismatch\r\nat 50% & more?"),
              QStringLiteral("step #3"));
    const QList<service::LogEntry> reports = errorReports();
    ASSERT_EQ(reports.size(), 1);
    // The time is read again here, so the comparison needs a clock that has not moved on since the
    // report was made.
    EXPECT_EQ(reports[0].query, "func=FrmLogin_Form_Load&errnum=13&errdes=Type_mismatch///at_50%_&_more?&details=step_#3[" +
                                    platform::clock().now().toString("yyyy-MM-dd.hh:mm:ss") +
                                    "/True/0]/(2/6.1.0.IP/8,000,000/4,000,000)&name=member_one&ver=" + revision());
    EXPECT_EQ(reports[0].header("User-Agent"), "Microsoft URL Control QEM/" + revision() + "b.");
}

TEST(TagValue, FirstOpeningAndFirstClosingTagOfTheWholeText)
{
    struct Case {
        const char* text;
        const char* tag;
        bool found;
        const char* value;
    };
    // An empty value counts as not found. So does a closing tag that comes before the opening one,
    // because the first of each in the text is used and no later pair is searched for.
    const Case cases[] = {
        {"<NM>anna</NM>", "NM", true, "anna"},
        {"x<NM>anna</NM><NM>bert</NM>", "NM", true, "anna"},
        {"<NM></NM>", "NM", false, ""},
        {"<NM>anna", "NM", false, ""},
        {"</NM>anna<NM>", "NM", false, ""},
        {"no tags", "NM", false, ""},
    };
    for (const Case& c : cases) {
        // Starts with a text of its own to prove that a failed search clears the value instead of
        // leaving the old one.
        QString value = QStringLiteral("old");
        EXPECT_EQ(GetTagValue(QString::fromUtf8(c.text), QString::fromUtf8(c.tag), value), c.found) << c.text;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(Proxy, TheEnvironmentsProxyGivesAddressAndNumericPort)
{
    // The variable belongs to the whole process, so it is put back at the end. A null array means
    // it was not set, which differs from being set to an empty text.
    const QByteArray saved = qgetenv("http_proxy");
    struct Case {
        const char* value;
        bool found;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"proxy.example:8080", true, "proxy.example", "8080"},
        {"http://proxy.example:3128/", true, "proxy.example", "3128"},
        {"http=proxy.example:8080;https=other:443", false, "", ""},
        {"proxy.example", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        qputenv("http_proxy", c.value);
        QString address, port;
        EXPECT_EQ(GetProxyAddressAndPort(address, port, QStringLiteral("http")), c.found) << c.value;
        EXPECT_EQ(address, QString::fromUtf8(c.address)) << c.value;
        EXPECT_EQ(port, QString::fromUtf8(c.port)) << c.value;
    }
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
}
