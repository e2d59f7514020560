// Small client utilities and the fatal-error notice.
#include "ClientFixture.h"

#include "client/core/ClientUtils.h"
#include "client/core/FrmImgs.h"
#include "client/core/LangWrap.h"
#include "client/windows/FrmMsgEnd.h"
#include "platform/Clock.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

using namespace qemm;

TEST(Stopwatch, SpansComeOutRightAcrossBothTurningPointsOfTheClock)
{
    // Holds the clock still for the length of the test, so each span is exactly the advance given.
    ScopedManualClock clock;
    struct Case {
        quint32 start;
        qint64 advance;
    };
    // In the second case the clock starts at 4294966296 and reads 1000 after 2000 ms. Only a
    // difference taken modulo 2^32 gives 2000. In the third case the reading turns from 2147483148
    // to -2147482648 when taken as signed.
    const Case cases[] = {
        {1000, 2500},
        {4294967295u - 999, 2000},  // across the wrap from 4294967295 to 0
        {2147483647u - 499, 1500},  // across the change from 2147483647 to -2147483648 as signed
    };
    for (const Case& c : cases) {
        clock->setMultimediaMs(c.start);
        // Keeps the start reading for the TimeSpan call below, so the two must stay in this order.
        TimeStart();
        clock->advance(c.advance);
        EXPECT_EQ(TimeSpan(), c.advance) << c.start;
    }
}

TEST(OpenOutside, OnlyWebAddressesWithHttpGoToTheBrowser)
{
    platform::ShellRecorder shell;
    for (const char* address : {"http://service.example/index_say.asp", "https://secure.example/", "mailto:a@b.example",
                                "file:///etc/passwd?http://x", "javascript:alert('http://x')"})
        OpenInBrowser(QLatin1String(address));
    EXPECT_EQ(shell.opened(), QStringList{"http://service.example/index_say.asp"});
}

TEST(WindowPlace, MaximiseToggleKeepsAndRestoresTheSavedPlace)
{
    // A fixed screen gives the maximised size known values: 768 pixels are 11520 twips, and less
    // 400 that leaves 11120.
    platform::setSetting(QStringLiteral("Screen/Width"), 1024);
    platform::setSetting(QStringLiteral("Screen/Height"), 768);
    platform::Form window(QStringLiteral("FrmQEM_WB"), QLatin1String(kOwner));
    // All zero until FormRectSave fills it, which is why the first toggle below gives a width of
    // 0.
    WindowRect rect;
    // At left 0 the window counts as maximised: back to the saved place, empty until one is saved.
    window.Move(0, 600, 6000, 4500);
    FormMaxToggle(&window, rect);
    EXPECT_EQ(window.Left(), 0);
    EXPECT_EQ(window.Width(), 0);

    window.Move(1500, 900, 6000, 4500);
    FormRectSave(&window, rect);
    EXPECT_EQ(rect.Left, 1500);
    EXPECT_EQ(rect.Width, 6000);
    // The window stands at left 1500, so this toggle maximises. The place must be saved
    // beforehand, as the next toggle goes back to what rect holds.
    FormMaxToggle(&window, rect);
    EXPECT_EQ(window.Left(), 0);
    EXPECT_EQ(window.Top(), 0);
    EXPECT_EQ(window.Width(), platform::screenWidthTwips());
    // Within a pixel: windows are placed in whole pixels.
    EXPECT_NEAR(window.Height(), platform::screenHeightTwips() - 400, 15);
    FormRectSave(&window, rect); // a maximised window saves nothing
    EXPECT_EQ(rect.Left, 1500);
    // The window is at left 0 again, so the same call now restores the four saved values.
    FormMaxToggle(&window, rect);
    EXPECT_EQ(window.Left(), 1500);
    EXPECT_EQ(window.Top(), 900);
    EXPECT_EQ(window.Width(), 6000);
    EXPECT_EQ(window.Height(), 4500);

    EXPECT_TRUE(FormLoadedCHK(QStringLiteral("FrmQEM_WB")));
    // The name has to match as a whole: the loaded FrmQEM_WB does not count as FrmQEM.
    EXPECT_FALSE(FormLoadedCHK(QStringLiteral("FrmQEM")));
    window.setCaption(QStringLiteral("QEM Client"));
    // The result is true when no other loaded window bears the caption, so a match gives false.
    EXPECT_FALSE(NoWindowCHK(QStringLiteral("QEM Client")));
    EXPECT_TRUE(NoWindowCHK(QStringLiteral("Another")));
    EXPECT_TRUE(NoWindowCHK(QStringLiteral("QEM Client"), &window)); // the asking window itself
    // The window is a local variable, so it must not be deleted when it unloads.
    window.setDeleteOnUnload(false);
    window.Unload(); // an unloaded window only waits to be deleted
    EXPECT_TRUE(NoWindowCHK(QStringLiteral("QEM Client")));
    // An empty QVariant takes the screen size back, as settings outlast the test.
    platform::setSetting(QStringLiteral("Screen/Width"), QVariant());
    platform::setSetting(QStringLiteral("Screen/Height"), QVariant());
}

// Starts each test with a live language object and a leftover file, so that expectEnded() can show
// that closing the notice clears both away.
class FatalNotice : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        install(servedDir(), QStringLiteral("QEML2010.dll"));
        // The language object comes from the library installed on the line before, so the order
        // matters.
        LANGobjCreate();
        touch(QStringLiteral("old.ads"));
        // Phone and mail address appear at the end of the notice's text, which the first test
        // compares.
        platform::setSetting(QStringLiteral("Client/SupportPhone"), QStringLiteral("010-12345678"));
        platform::setSetting(QStringLiteral("Client/SupportEmail"), QStringLiteral("help@qem.example"));
    }
    void TearDown() override
    {
        platform::setSetting(QStringLiteral("Client/SupportPhone"), QVariant());
        platform::setSetting(QStringLiteral("Client/SupportEmail"), QVariant());
        ClientTest::TearDown();
    }
    // What every way of closing leaves: the objects released, the leftovers gone, the client ended.
    void expectEnded()
    {
        EXPECT_FALSE(FormLoadedCHK(QStringLiteral("FrmMsgEnd")));
        EXPECT_FALSE(hasLanguageObject());
        EXPECT_FALSE(QFile::exists(file("old.ads")));
        EXPECT_EQ(state().StateText, "END.");
    }
};

TEST_F(FatalNotice, NobodyTouchesItAndItEndsTheClientAfterAMinute)
{
    ErrEnd(QStringLiteral("GetListDone"), QStringLiteral("ListDone Faile!!/"), QStringLiteral("answer"), 999);
    const QList<service::LogEntry> reports = errorReports();
    ASSERT_EQ(reports.size(), 1);
    // The space in the error text arrives as an underscore. Only the beginning is compared, up to
    // the bracket that follows the details.
    EXPECT_TRUE(reports[0].query.startsWith("func=GetListDone&errnum=999&errdes=ListDone_Faile!!/&details=answer["));

    auto* notice = qobject_cast<FrmMsgEnd*>(platform::findForm(QStringLiteral("FrmMsgEnd"), QLatin1String(kOwner)));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->CmdOK()->text(), "退出本程序(&E)");
    EXPECT_EQ(notice->CmdSay()->text(), "访问客户留言板(&S)");
    EXPECT_TRUE(notice->Lbl()->caption().startsWith("因为网络访问障碍，即将退出本程序！\n\n"));
    EXPECT_TRUE(notice->Lbl()->caption().endsWith(" 电话: 010-12345678  信箱: help@qem.example"));
    EXPECT_EQ(notice->Width(), 5580);
    // The objects are released at once; the client ends when the notice closes.
    EXPECT_FALSE(hasLanguageObject());
    EXPECT_EQ(state().StateText, "DOING.");

    // After 59 seconds the notice must still be there, and the further 1.5 seconds carry it past
    // the minute.
    platform::pumpFor(59000);
    EXPECT_TRUE(FormLoadedCHK(QStringLiteral("FrmMsgEnd")));
    platform::pumpFor(1500);
    expectEnded();
}

TEST_F(FatalNotice, EscActsAsTheExitButton)
{
    FrmMsgEnd* notice = showFatalNotice();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the button and not to the notice, as it would with the button in focus, and
    // must still close the window.
    QCoreApplication::sendEvent(notice->CmdOK(), &key);
    // Lets the closing finish before the checks. The notice may be gone after this, so its pointer
    // is not used again.
    platform::pump();
    expectEnded();
}

TEST_F(FatalNotice, TheMessageBoardOpensOutsideAndTheClientStillEnds)
{
    // Has to exist before the click, since it collects the address that would be opened.
    platform::ShellRecorder shell;
    FrmMsgEnd* notice = showFatalNotice();
    notice->CmdSay()->click();
    platform::pump();
    EXPECT_EQ(shell.opened(), QStringList{m_service.url("/index_say.asp")});
    expectEnded();
}

TEST(PictureStore, TitlePicturesCarryTheNameWithinTheTopStripThatTheStripWindowsShow)
{
    // The main window and the in-program browser show the top 300 twips (20 pixels) of the
    // title picture; the login window shows all of it.
    for (const char* name : {"ImgQemTitle", "ImgAgentTitle", "ImgBig5Title", "ImgTelvora", "ImgQuillet"}) {
        SCOPED_TRACE(name);
        const QImage title = FrmImgs::picture(QLatin1String(name), 0);
        ASSERT_EQ(title.size(), QSize(198, 74));
        // The corner pixel stands for the background, and a second pixel inside the strip must
        // have the same colour.
        const QColor fill = title.pixelColor(0, 0);
        EXPECT_EQ(title.pixelColor(10, 10), fill) << "the main window's frame takes this colour";
        // Counts light pixels, those with a grey value above 200, in the rows from the first
        // number up to but not including the second.
        const auto lightRows = [&](int from, int to) {
            int n = 0;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < title.width(); ++x)
                    n += qGray(title.pixel(x, y)) > 200 ? 1 : 0;
            return n;
        };
        // The strip covers rows 0 to 19. The small name must lie in rows 1 to 18, and rows 19 to
        // 21 must be free of light pixels, so the cut after row 19 goes through no letter.
        EXPECT_GT(lightRows(1, 19), 20) << "the name stands in the strip";
        EXPECT_EQ(lightRows(0, 1), 0);
        EXPECT_EQ(lightRows(19, 22), 0) << "nothing of it is cut at the strip's lower edge";
        EXPECT_GT(lightRows(22, 74), 100) << "the whole picture has the name large";
    }
}
