// The second line's public class in this process: the caller check, the version answer's
// records and addresses, and the title rules.
#include "common/CallerToken.h"
#include "common/ErrorReport.h"
#include "common/SharedConstants.h"
#include "secondline/core/ZUB_DLL.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "support/ScopedClock.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zub;

namespace {

// A version answer with one block per component: T is the file name, B the length, F the address
// and V the version. The addresses take different forms, a full one, a bare path and one on
// another host, so that each way of resolving them is met.
const QString kAnswer = QStringLiteral(
    "<INFO>1</INFO><LOCALHOST>127.0.0.1:9</LOCALHOST><URL>http://127.0.0.1:9</URL><BOOK>http://127.0.0.1:9/book/</BOOK>"
    "<DL><T>qemd2010.dll</T><B>1200</B><F>http://192.0.2.10/qem/dll/dl/qemd2010.jpg</F><V>1.0.7</V></DL>"
    "<PILOCLASS><T>Pilo_Class_DLL.dll</T><B>10</B><F>/qem/dll/dl/Pilo_Class_DLL.jpg</F><V>1.2.3</V></PILOCLASS>"
    "<MIDI><T>Midi_Res_DLL.dll</T><B>11</B><F>http://elsewhere/m.jpg</F><V>1.0.1</V></MIDI>"
    "<LIST><T>ZUB_TestList.dll</T><B>12</B><F>http://x/l.jpg</F><V>1.0.2</V></LIST>");

// Runs the class directly in the test's process, which lets the tests read globals() after a
// start. Each test begins with no settings file, no recorded reports and fresh seams. The main
// window is replaced by a counter, so a start that is accepted shows up in m_windows.
class SecondLineClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        m_object = platform::ObjectRef::fromObject(std::make_unique<ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        // Reports stay in this process, where the test reads them.
        common::installReporter({});
        common::clearRecordedReports();
        seams() = Seams();
        // The lambda holds this fixture, so TearDown must put the seams back before the fixture is
        // destroyed.
        seams().showMainWindow = [this] { ++m_windows; };
    }
    void TearDown() override
    {
        m_object.release();
        seams() = Seams();
    }
    // The token takes its time from the clock, so the clock is moved to t for the building and
    // then put back. The check in start() therefore runs at the original time and sees the token
    // as older or newer.
    QString tokenAt(const QDateTime& t)
    {
        const QDateTime keep = m_clock->now();
        m_clock->setNow(t);
        const QString token = common::token::buildSecondLineToken(common::shared::secondLineCallerName());
        m_clock->setNow(keep);
        return token;
    }
    // Hands over the token, the caller's name, the host's version and the version answer, then
    // returns the state: "TEST." for an accepted caller, "END." for a refused one. Optional values
    // such as XL and CL have to be written before this call to show in its result.
    QString start(const QString& token, const QString& answer = kAnswer)
    {
        m_object.set("AL", token);
        m_object.set("nl", common::shared::secondLineCallerName());
        m_object.set("HL", "1.12");
        m_object.set("vL", answer);
        return m_object.get("AG").toString();
    }

    ScopedManualClock m_clock;
    platform::ObjectRef m_object;
    int m_windows = 0;
};

} // namespace

TEST_F(SecondLineClass, TheCallerCheck)
{
    const QDateTime now = m_clock->now();
    struct Case {
        QString token;
        const char* state;
    };
    // The accepted window is lopsided: a token may be a day old but not two minutes ahead. The
    // last case carries the right caller name in a token from another builder, and is still
    // refused.
    const Case cases[] = {
        {tokenAt(now), "TEST."},
        {tokenAt(now.addSecs(60)), "TEST."},  // one minute ahead
        {tokenAt(now.addSecs(120)), "END."},  // two minutes ahead
        {tokenAt(now.addDays(-1)), "TEST."},  // a day old
        {QString(), "END."},
        {common::token::buildAssistantToken(common::shared::secondLineCallerName()), "END."},
    };
    int expectedWindows = 0;
    for (const Case& c : cases) {
        // Each case needs a new object, since the last one has already left its first state; the
        // "INI." check below confirms the fresh start. The old object is released before its
        // successor is made.
        m_object.release();
        m_object = platform::ObjectRef::fromObject(std::make_unique<ZUB_DLL>(), QStringLiteral("ZUB.ZUB_DLL"));
        common::installReporter({});
        EXPECT_EQ(m_object.get("AG").toString(), "INI.");
        EXPECT_EQ(start(c.token), c.state);
        if (QString::fromLatin1(c.state) == QLatin1String("TEST."))
            ++expectedWindows;
        // The counter runs on over all the cases and ends at 3. A window opened for a refused
        // caller would therefore fail that case and the later ones.
        EXPECT_EQ(m_windows, expectedWindows) << "only a valid caller gets the window";
    }
    // An empty token is refused without a report.
    EXPECT_TRUE(common::recordedReports().isEmpty());
}

TEST_F(SecondLineClass, TheAnswerFillsRecordsAndAddresses)
{
    ASSERT_EQ(start(tokenAt(m_clock->now())), "TEST.");
    const ZubGlobals& g = globals();
    EXPECT_EQ(g.ServiceHost, "127.0.0.1:9");
    EXPECT_EQ(g.ServiceUrl, "http://127.0.0.1:9");
    EXPECT_EQ(g.BookBase, "http://127.0.0.1:9/book/");
    // The built-in server address is replaced by the answer's host; DL is used as it stands.
    EXPECT_EQ(g.CompDL.RemoteAddress, "http://127.0.0.1:9/qem/dll/dl/qemd2010.jpg");
    // The block holds a bare path, so the answer's URL is put in front of it.
    EXPECT_EQ(g.CompPiloClass.RemoteAddress, "http://127.0.0.1:9/qem/dll/dl/Pilo_Class_DLL.jpg");
    // A full address on another host is kept as it is for this block.
    EXPECT_EQ(g.CompMidi.RemoteAddress, "http://elsewhere/m.jpg");
    EXPECT_EQ(g.CompList.RemoteAddress, "http://127.0.0.1:9http://x/l.jpg");
    // The local path lies in the program folder, with the file name in lower case although the
    // answer has it in mixed case.
    EXPECT_EQ(g.CompList.LocalPath, platform::programFile("zub_testlist.dll"));
    EXPECT_EQ(g.CompList.Length, 12);
    // The version text "1.2.3" is split into three numbers.
    EXPECT_EQ(g.CompPiloClass.Major, 1);
    EXPECT_EQ(g.CompPiloClass.Minor, 2);
    EXPECT_EQ(g.CompPiloClass.Revision, 3);
    // Without XL the title is the default one with the host's version; the page folder and its
    // blank page exist.
    EXPECT_EQ(g.WinTitle, QStringLiteral("Velto专业心理测试 2011 v1.12"));
    EXPECT_TRUE(QFile::exists(g.BlankPage));
    EXPECT_TRUE(g.ErrTrapOn);
}

TEST_F(SecondLineClass, AFileNameThatIsAPathCountsAsMissing)
{
    QString answer = kAnswer;
    // A T value with folder parts is not shortened to its last part: both the name and the local
    // path stay empty. The start itself still succeeds, so code using the record has to expect an
    // empty path.
    answer.replace("<T>ZUB_TestList.dll</T>", "<T>../evil.dll</T>");
    ASSERT_EQ(start(tokenAt(m_clock->now()), answer), "TEST.");
    EXPECT_TRUE(globals().CompList.FileName.isEmpty());
    EXPECT_TRUE(globals().CompList.LocalPath.isEmpty());
}

TEST_F(SecondLineClass, TitleClassAndDeveloperNetwork)
{
    m_object.set("XL", QStringLiteral("Velto专业心理测评 独立版"));
    m_object.set("CL", "2.9");
    QString answer = kAnswer;
    answer.replace("<URL>http://127.0.0.1:9</URL>", "<URL>http://10.26.3.7</URL>");
    ASSERT_EQ(start(tokenAt(m_clock->now()), answer), "TEST.");
    EXPECT_TRUE(globals().StandAloneMode);
    // A title given through XL is used unchanged; the version is added only to the default title.
    EXPECT_EQ(globals().WinTitle, QStringLiteral("Velto专业心理测评 独立版"));
    EXPECT_EQ(globals().ClassIndex, 2);
    EXPECT_FALSE(globals().ErrTrapOn);

    m_object.set("TL", "2026-03-02 09:00:00");
    EXPECT_EQ(globals().ServerTime, "2026-03-02 09:00:00");
    // SL stores the state text as given, and AG returns it without checking it against known
    // states.
    m_object.set("SL", "SOMETHING.");
    EXPECT_EQ(m_object.get("AG").toString(), "SOMETHING.");
    int unloads = 0;
    seams().unloadAll = [&] { ++unloads; };
    // Reading CG has effects: it answers the clock's time, sets the state to "END." and runs
    // unloadAll once. It must therefore be read after the "SOMETHING." check.
    EXPECT_EQ(m_object.get("CG").toString(), "2026-03-02 10:00:00");
    EXPECT_EQ(m_object.get("AG").toString(), "END.");
    EXPECT_EQ(unloads, 1);
    // Setters cannot be read.
    EXPECT_FALSE(m_object.get("AL").isValid());
}
