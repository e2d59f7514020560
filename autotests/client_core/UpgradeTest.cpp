// The upgrade offer of the start-up: a compatibility code that differs from the client's asks
// the member, and only a confirmed answer downloads the setup program, which runs only when its
// signature holds; the client ends either way.
#include "ClientFixture.h"

#include "client/core/CatMdlObj.h"
#include "client/core/LangWrap.h"
#include "common/CallerToken.h"
#include "support/ScriptedTips.h"

#include <QDeadlineTimer>
#include <QThread>

using namespace qemm;
using platform::TipBoxAnswer;

namespace {

// A setup program that leaves a trace in the folder it runs in.
QByteArray setupScript()
{
    // Appends instead of overwriting, so a second run would leave a second line and fail the
    // comparison with a single "ran".
    return "#!/bin/sh\necho ran >> setup-trace\nexit 0\n";
}

// Polls in real time, since the setup program runs as a process of its own and nothing here tells
// when it has finished. The last look after the deadline catches a file that appeared during the
// final 20 ms sleep.
bool waitForFile(const QString& path, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(20);
    }
    return QFile::exists(path);
}

} // namespace

// Puts every component in place and hands over a code that differs from the client's, so that Main
// gets as far as the upgrade question and nothing but the answer and the served file decides the
// outcome.
class Upgrade : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        installStartupComponents();
        state().CompatCode = QStringLiteral("ABCDEF00002");
    }

    void serveSetup(const QString& name, const QByteArray& bytes)
    {
        // The program travels under the ending .jpg, so qem_setup.exe is requested as
        // qem_setup.jpg, while its real name is passed along separately.
        m_service.addDownload(QString(name).replace(".exe", ".jpg"), bytes, name);
    }
    // Signed with the key of the test set-up, so the client's signature check accepts it as long
    // as its bytes stay unchanged.
    QByteArray signedSetup() { return platform::signing::sign(setupScript(), signingSecretKey()); }
};

TEST_F(Upgrade, ConfirmedDownloadsTheSignedSetupProgramAndStartsIt)
{
    // Served before Main is called, because the question, the download and the start all happen
    // inside that one call.
    serveSetup(QStringLiteral("qem_setup.exe"), signedSetup());
    ScriptedTips tips;
    // The second argument is the question that this answer belongs to.
    tips.answer(TipBoxAnswer::Confirm, QStringLiteral("是否让QEM自动完成自动升级工作？"));
    Main();
    EXPECT_EQ(state().StateText, "END.");
    EXPECT_FALSE(state().LoginStepReached);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 1);
    EXPECT_TRUE(waitForFile(file("setup-trace"), 5000));
    EXPECT_EQ(readBytes(file("setup-trace")), "ran\n");

    ASSERT_EQ(tips.boxes().size(), 1);
    const platform::TipBoxRecord& box = tips.boxes()[0];
    EXPECT_TRUE(box.modal);
    EXPECT_TRUE(box.onTop);
    EXPECT_EQ(box.timeOut, 45);
    EXPECT_TRUE(box.showButtons);
    EXPECT_TRUE(box.html.contains("<p style=font-size:10.5pt;color:green;font-family:宋体>QEM已发布了最新的升级版本！<br>"));
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(Upgrade, ASetupProgramWhoseSignatureFailsIsDeletedAndNeverRuns)
{
    QByteArray tampered = signedSetup();
    // The replacement has the same length, so the file differs from the signed one only in its
    // content.
    tampered.replace("echo ran", "echo bad");
    const struct {
        const char* what;
        QByteArray served;
    } cases[] = {{"not served", QByteArray()}, {"unsigned", setupScript()}, {"tampered", tampered}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_service.clearLog();
        if (!c.served.isEmpty())
            serveSetup(QStringLiteral("qem_setup.exe"), c.served);
        else
            m_service.addDownload(QStringLiteral("other.jpg"), "x"); // a manifest without the setup program
        // The reset clears the download address and the code, and both are needed again: the code
        // to bring up the question, the address to reach the test service.
        resetClientState();
        state().DownloadBase = m_service.url("/qem/dll/dl/");
        state().CompatCode = QStringLiteral("ABCDEF00002");
        ScriptedTips tips;
        tips.answer(TipBoxAnswer::Confirm);
        Main();
        EXPECT_EQ(state().StateText, "END.");
        // A file that arrives but fails its check is not fetched a second time. Without a served
        // file the number of attempts is left open, as long as there was at least one.
        if (c.served.isEmpty())
            EXPECT_GE(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 1);
        else
            EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 1);
        // A rejected program must not stay in the folder.
        EXPECT_FALSE(QFile::exists(file("qem_setup.exe")));
        // The notice of the failed upgrade follows the question.
        ASSERT_EQ(tips.boxes().size(), 2);
        EXPECT_FALSE(tips.boxes()[1].modal);
        EXPECT_TRUE(tips.boxes()[1].html.contains("升级失败，请下次重新尝试！"));
        EXPECT_EQ(tips.boxes()[1].timeOut, 5);
    }
    // Nothing signals that a program was not started, so this leaves time for one started by
    // mistake to write its trace. One wait after the loop covers all three rows.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(file("setup-trace")));
}

TEST_F(Upgrade, OnlyAConfirmedAnswerActs)
{
    serveSetup(QStringLiteral("qem_setup.exe"), signedSetup());
    // A timed-out question and a request for help count as a refusal, just like Cancel, and the
    // client ends in each case.
    for (const TipBoxAnswer answer : {TipBoxAnswer::Cancel, TipBoxAnswer::TimeOut, TipBoxAnswer::Help}) {
        resetClientState();
        state().CompatCode = QStringLiteral("ABCDEF00002");
        ScriptedTips tips;
        tips.answer(answer);
        Main();
        EXPECT_EQ(state().StateText, "END.");
        EXPECT_FALSE(state().LoginStepReached);
    }
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem_setup.jpg")), 0);
    EXPECT_FALSE(QFile::exists(file("qem_setup.exe")));
}

TEST_F(Upgrade, TheEditionNamesTheSetupProgramAndBig5ConvertsTheOffer)
{
    // ag.ini selects the setup program's name; big5.ini takes effect only together with it and
    // selects the font and the traditional characters.
    touch(QStringLiteral("ag.ini"));
    touch(QStringLiteral("big5.ini"));
    serveSetup(QStringLiteral("qem.adv_setup.exe"), signedSetup());
    ScriptedTips tips;
    tips.answer(TipBoxAnswer::Confirm);
    Main();
    EXPECT_EQ(requestCount(QStringLiteral("/qem/dll/dl/qem.adv_setup.jpg")), 1);
    EXPECT_TRUE(waitForFile(file("setup-trace"), 5000));
    ASSERT_EQ(tips.boxes().size(), 1);
    const QString html = tips.boxes()[0].html;
    EXPECT_TRUE(html.contains("font-family:細明體>QEM已")) << html.toStdString();
    // The offer is written in simplified characters, so 级 has to arrive as 級, which proves that
    // the text went through the language library.
    EXPECT_TRUE(html.contains("最新的升級版本！")) << html.toStdString();
}
