/*
 * Brings the client under test into the state a real start and login would leave, and lets tests
 * listen in on single service pages. SetUp serves and installs the components, logIn fills
 * member() from the service's answer, and loadTestTable then fills the test table. That order
 * matters: the requests need the service running, and the list of done tests is asked for with the
 * user index from the login. The results live in the client's global state, which the windows
 * read. A CapturedPage shares its own state with the handler it registers at the server.
 */
#include "ClientSession.h"

#include "client/core/ClientActions.h"
#include "client/core/CompFiles.h"
#include "client/core/ErrReport.h"
#include "client/core/HandOver.h"
#include "client/core/InetFunc.h"
#include "client/core/ItemFile.h"
#include "client/core/TestTable.h"
#include "client/core/TestUserInfo.h"
#include "client/windows/FrmEmail.h"
#include "common/ErrorReport.h"
#include "common/Inflate.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Inet.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/ServedComponents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace clienttest {

namespace {

// A record may have fewer fields than expected; a missing one reads as empty text and not as an
// access past the end.
QString field(const QStringList& fields, int i) { return i < fields.size() ? fields[i] : QString(); }

qint32 whole(const QString& text) { return common::num::cLng(common::num::val(text)); }

} // namespace

// Every refusal returns before member() is touched, so a failed login leaves the previous member
// in place.
bool logIn(const QString& name, const QString& password)
{
    qemm::MemberInfo& m = qemm::member();
    const QString record = QStringLiteral("<NM>") + name.toLower() + QStringLiteral("</NM><VR>") + qemm::revision() +
                           QStringLiteral("</VR><PW>") + password + QStringLiteral("</PW>");
    QString answer;
    if (!qemm::InetFunc(qemm::state().MainSite + QStringLiteral("/qem/pri/qem_login2005.asp?code=") +
                            common::CyptSimple(record) + QStringLiteral("&a=0&v=") + qemm::revision(),
                        answer, nullptr, true, false, false, false, false, QStringLiteral("POST"), 25))
        return false;
    // Filler (as long as the stamp), the scrambled member text, "#", stamp, 8-digit list number.
    const int hash = int(answer.indexOf(QLatin1Char('#')));
    // After the "#" there must be more than the 8 digits of the list number, so that at least one
    // character is left for the stamp.
    if (hash < 0 || answer.size() - hash - 1 <= 8)
        return false;
    // The stamp's length is known only from the end, and it tells how much filler to skip at the
    // front. With a stamp of 6 and a scrambled text of 20, the "#" is at 26, the tail has 14
    // characters, and the text is the 20 characters from place 6.
    const QString tail = answer.mid(hash + 1);
    const QString stamp = tail.left(tail.size() - 8);
    const QString text = common::DeCyptSimple(answer.mid(stamp.size(), hash - stamp.size()));
    // A bare number in place of the member's fields is a refusal.
    if (common::num::isNumeric(text))
        return false;
    const QStringList parts = text.split(QLatin1Char('#'));
    // Starts from an empty record, so nothing of an earlier member survives in fields not set
    // below.
    m = qemm::MemberInfo();
    m.UserName = name.toLower();
    m.Password = password;
    m.UserIndex = field(parts, 0);
    m.Balance = whole(field(parts, 1));
    m.WalletCode = field(parts, 2);
    m.PeriodText = field(parts, 3);
    // The last part holds two numbers around a "$": "3$5" gives 3 for AssistantSub and 5 for
    // AssignedTests.
    const QString last = parts.last();
    const int dollar = int(last.indexOf(QLatin1Char('$')));
    m.AssistantSub = whole(last.left(dollar));
    m.AssignedTests = whole(last.mid(dollar + 1));
    m.ListStamp = stamp;
    m.ListNumber = whole(tail.right(8));
    qemm::state().AppCaption = QStringLiteral("QEM 专业心理测验 - ") + m.UserName;
    return true;
}

// Needs a logged-in member. The table is filled in two passes, first all tests from the packed
// list, then the member's own results; if the second request fails, the rows of the first stay
// although the result is false.
bool loadTestTable()
{
    qemm::clearTestTable();
    platform::Inet inet;
    const QByteArray packed = inet.OpenURLBytes(qemm::state().MainSite + QStringLiteral("/qem/pri/jpg/qem_listtest2006.jpg"));
    QByteArray plain;
    if (common::inflateZlib(packed, &plain, 1 << 24) != common::InflateResult::Ok)
        return false;
    // The 14 leading characters are cut after decoding, so they are counted as characters and not
    // as GBK bytes.
    const QString text = platform::codepage::fromGbk(plain).mid(14);
    QString joined;
    const QStringList pieces = text.split(QStringLiteral("###"));
    // Each piece is scrambled on its own. What follows the last "###" is left out: "A###B###"
    // splits into A, B and an empty rest, and only A and B are read.
    for (int i = 0; i + 1 < pieces.size(); ++i)
        joined += common::DeCyptSimple(pieces[i]);
    int from = 0;
    for (;;) {
        // Records are cut from the joined text, so one that runs across two pieces is still found
        // whole.
        const int open = int(joined.indexOf(QLatin1String("<T>"), from));
        const int close = int(joined.indexOf(QLatin1String("</T>"), open + 3));
        if (open < 0 || close < 0)
            break;
        const QStringList f = joined.mid(open + 3, close - open - 3).split(QLatin1Char('@'));
        qemm::TestRec r;
        r.TestId = whole(field(f, 0));
        r.TestName = field(f, 1);
        r.Price = whole(field(f, 2));
        r.ItemCount = whole(field(f, 3));
        r.Category = qint16(whole(field(f, 4)));
        r.Charged = whole(field(f, 5));
        r.Rating = qint16(whole(field(f, 6)));
        r.Popularity = whole(field(f, 7));
        qemm::testTable().append(r);
        // Goes on behind the closing mark, which is 4 characters long.
        from = close + 4;
    }

    QString done;
    if (!qemm::InetFunc(qemm::state().MainSite + QStringLiteral("/qem/pri/qem_donelist2005.asp?id=") + qemm::member().UserIndex +
                            QStringLiteral("&v=") + qemm::revision(),
                        done, nullptr, true, false, false, true, false, QStringLiteral("GET"), 25))
        return false;
    for (const QString& group : done.split(QStringLiteral("</D>"), Qt::SkipEmptyParts)) {
        const int open = int(group.indexOf(QLatin1String("<T>")));
        if (open < 0)
            continue;
        const QStringList f = group.mid(open + 3).split(QLatin1Char('@'));
        const int row = rowOf(whole(field(f, 0)));
        // A done test that is not in the list has no row to fill and is passed over.
        if (row <= 0)
            continue;
        qemm::TestRec& r = qemm::testTable()[row];
        r.PaidAmount = whole(field(f, 2));
        // State and date are taken when Charged is 0 or an amount was paid. With Charged 1 and
        // nothing paid, both stay as they were.
        if (r.Charged == 0 || r.PaidAmount != 0) {
            r.UsedState = whole(field(f, 3));
            r.DoneDate = QStringLiteral("20") + field(f, 1);
        }
        r.DoneFieldA = whole(field(f, 4));
        r.DoneFieldB = whole(field(f, 5));
    }
    return qemm::testRowCount() > 0;
}

int rowOf(qint32 testId) { return qemm::testIndexOf(testId); }

// Sets the row and its test id together, as they must agree. A row of 0 or below means no
// selection and gives the id -1.
void select(int row)
{
    qemm::selection().SelectedTest = row;
    qemm::selection().SelectedTestId = row > 0 ? qemm::testTable()[row].TestId : -1;
}

CapturedPage::CapturedPage(service::Server& server, const QString& path, const QString& answer)
    : m_state(std::make_shared<State>())
{
    m_state->answer = answer;
    // The handler holds its own share of the state, so it can still be called after the
    // CapturedPage is gone. The lock keeps a request being answered apart from a test that is
    // reading or changing the answer.
    server.addPage(path, [state = m_state](service::Call& call) {
        std::lock_guard lock(state->mutex);
        state->records << common::DeCyptSimple(call.query(QStringLiteral("code")));
        state->queries << call.queryText();
        call.answer(state->answer);
    });
}

void CapturedPage::setAnswer(const QString& answer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->answer = answer;
}

// Hands out a copy made under the lock, so requests arriving later do not change a list the test
// already holds.
QStringList CapturedPage::records() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->records;
}

QStringList CapturedPage::queries() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->queries;
}

int CapturedPage::count() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->records.size());
}

void ClientSessionTest::SetUp()
{
    ClientFixture::SetUp();
    if (HasFatalFailure())
        return;
    QStringList folders{QStringLiteral(QEM_SERVED_DIR)};
    // A test class wanting further folders served must fill m_extraServedFolders before this runs.
    // They are only served; the components installed below come from the standard folder alone.
    folders << m_extraServedFolders;
    serveComponents(m_service, servedComponents(folders));
    // A focused box's blinking caret is an event every half second, as often as the quiet a
    // wait needs before the manual clock moves: without blinking the waits cannot starve.
    QApplication::setCursorFlashTime(0);

    // The components the launcher leaves in place; the download library's version as the
    // launcher hands it over.
    for (const ServedComponent& c : servedComponents({QStringLiteral(QEM_SERVED_DIR)})) {
        const QString lower = c.fileName.toLower();
        if (lower == QLatin1String("kodecompress2010.dll") || lower == QLatin1String("qeml2010.dll") ||
            lower == QLatin1String("qemd2010.dll")) {
            ASSERT_FALSE(installComponent(c).isEmpty()) << c.fileName.toStdString();
            if (lower == QLatin1String("qemd2010.dll")) {
                const QStringList v = c.fileVersion.split(QLatin1Char('.'));
                ASSERT_EQ(v.size(), 4);
                qemm::state().DLVersion = v[0] + QLatin1Char('.') + v[1] + QLatin1Char('.') + v[3];
            }
        }
    }
}

void ClientSessionTest::TearDown()
{
    // Late answers of the pages a test left loading are taken in before the service goes.
    platform::pumpFor(50);
    ClientFixture::TearDown();
}

// Writes a changed copy of the members for one test and leaves the source data alone. change is
// called once per member with the name and the record to edit.
void ClientSessionTest::writeMembers(const QString& dataDir,
                                     const std::function<void(const QString&, QJsonObject&)>& change)
{
    const QString from = QStringLiteral(QEM_DATA_DIR) + QStringLiteral("/members/");
    const QString to = dataDir + QStringLiteral("/members/");
    QDir().mkpath(to);
    // QFile::copy does not overwrite, so a file left from before has to go first.
    QFile::remove(to + QStringLiteral("cards.json"));
    ASSERT_TRUE(QFile::copy(from + QStringLiteral("cards.json"), to + QStringLiteral("cards.json")));
    QFile in(from + QStringLiteral("members.json"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QJsonArray members = QJsonDocument::fromJson(in.readAll()).array();
    for (int i = 0; i < members.size(); ++i) {
        QJsonObject m = members[i].toObject();
        change(m.value(QStringLiteral("name")).toString(), m);
        // toObject gave a copy, so the edited record must be put back into the array.
        members[i] = m;
    }
    QFile out(to + QStringLiteral("members.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(members).toJson());
}

// The table comes second because its request carries the user index that the login sets.
void ClientSessionTest::logInMember(const QString& name, const QString& password)
{
    ASSERT_TRUE(logIn(name, password)) << name.toStdString();
    ASSERT_TRUE(loadTestTable());
}

// Asks the service afresh and leaves member().Balance alone, so a test can compare the two. It
// uses expectations because an ASSERT cannot stand in a function that returns a value.
qint32 ClientSessionTest::serviceBalance()
{
    QString answer;
    EXPECT_TRUE(qemm::InetFunc(qemm::state().MainSite + QStringLiteral("/qem/pri/qem_nowmoney.asp"), answer, nullptr, true,
                               false, false, true, false, QStringLiteral("GET"), 25));
    EXPECT_TRUE(common::num::isNumeric(answer)) << answer.toStdString();
    return common::num::cLng(common::num::val(answer));
}

} // namespace clienttest
