// The client's HTML message box.
#include "ClientFixture.h"

#include "client/core/LangWrap.h"
#include "client/windows/FrmTip.h"
#include "platform/Clock.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Shell.h"
#include "platform/Timer.h"
#include "support/ReviewScreen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QApplication>
#include <QPointer>

using namespace qemm;

TEST(MessageBoxLinks, OnlyAddressesOutsideTheServicesOwnPagesOpenOutside)
{
    resetClientState();
    state().MainSite = QStringLiteral("http://main.example");
    state().AssistantSite = QStringLiteral("http://chat.example:8080");
    struct Case {
        const char* html;
        const char* opened;
    };
    const Case cases[] = {
        {R"x(<A href="http://www.other.example/page.htm">more</A>)x", "http://www.other.example/page.htm"},
        {R"x(<a href="/help/page.htm">help</a>)x", "http://chat.example:8080/help/page.htm"},
        {R"x(<a href="/group/friends.asp">friends</a>)x", ""},
        {R"x(<a href="http://main.example/qem/pri/pay.asp?x=1&amp;y=2">pay</a>)x", ""},
        {R"x(<a href="http://chat.example:8080/popchat.asp?id=5">chat</a>)x", ""},
        {R"x(<a href="javascript:views('http://other.example/a.asp')">a</a>)x", "http://other.example/a.asp"},
        {R"x(<a href="http://main.example/close.asp">close</a>)x", ""},
        {R"x(<a href=mailto:help@qem.example>mail</a>)x", "mailto:help@qem.example"},
        {R"x(<a name="top">no address</a>)x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipLinkAddress(QString::fromUtf8(c.html)), QString::fromUtf8(c.opened)) << c.html;
    resetClientState();
}

namespace {

common::TipBox* openBox()
{
    QList<common::TipBox*> boxes;
    for (platform::Form* f : platform::openForms(QLatin1String(kOwner)))
        if (auto* box = qobject_cast<common::TipBox*>(f))
            boxes << box;
    return boxes.isEmpty() ? nullptr : boxes.first();
}

int openBoxCount()
{
    int n = 0;
    for (platform::Form* f : platform::openForms(QLatin1String(kOwner)))
        n += qobject_cast<common::TipBox*>(f) ? 1 : 0;
    return n;
}

// Runs an action once, after a moment on the installed clock, while a modal box waits.
void after(qint64 ms, std::function<void()> action)
{
    auto* timer = new platform::Timer(int(ms), nullptr);
    QObject::connect(timer, &platform::Timer::timeout, timer, [timer, action] {
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

void press(int key)
{
    after(300, [key] {
        if (common::TipBox* box = openBox())
            box->pressKey(key);
    });
}

} // namespace

// The client's first window stands open, as the login window does: the oldest window of the
// library is never taken for a box.
class MessageBox : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The boxes wait on no peer: their countdowns may move the clock at once.
        install(servedDir(), QStringLiteral("QEML2010.dll"));
        LANGobjCreate();
        m_first = new platform::Form(QStringLiteral("FrmLogin"), QLatin1String(kOwner));
        m_first->Show();
    }
    void TearDown() override
    {
        platform::unloadForms(QLatin1String(kOwner), platform::UnloadMode::Code, true);
        ClientTest::TearDown();
    }
    QPointer<platform::Form> m_first;
};

TEST_F(MessageBox, ANoticeReturnsAtOnceKeepsOthersOutAndClosesItselfAfterItsTime)
{
    const TipResult r = FrmTipShow(QStringLiteral("第一行\r\n第二行"), false, true, 5, {}, {}, {}, true, false);
    EXPECT_FALSE(r.Confirmed);
    EXPECT_FALSE(r.Cancelled);
    QPointer<common::TipBox> box = openBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->info().Html.contains(QStringLiteral("第一行<br>\u3000<br>第二行")));
    EXPECT_TRUE(box->info().Html.contains("style=font-family:宋体;font-size:9pt;"));
    // The strip shows although the notice did not ask for it; Help is disabled without an address.
    EXPECT_TRUE(box->PicSubBg()->isVisible());
    EXPECT_FALSE(box->PicSubCmd(2)->isEnabled());
    EXPECT_TRUE(box->PicSubCmd(1)->isEnabled() && box->PicSubCmd(3)->isEnabled());

    // A notice asked for while a box is open is not shown at all.
    showNotice(QStringLiteral("另一个通知"));
    EXPECT_EQ(openBoxCount(), 1);

    platform::pumpFor(4500);
    EXPECT_TRUE(box && box->isLoaded());
    platform::pumpFor(1000);
    EXPECT_TRUE(!box || !box->isLoaded());
    EXPECT_EQ(openBoxCount(), 0);
}

TEST_F(MessageBox, AQuestionAnswersByItsKeysAndItsTimeOutCountsAsCancel)
{
    struct Case {
        const char* what;
        int key;          // 0: nobody answers
        bool confirmed;
        qint64 elapsedMs; // until the call returned
    };
    const Case cases[] = {
        {"Enter", 13, true, 300},
        {"Esc", 27, false, 300},
        {"F1 without a help address does nothing", 112, false, 6000},
        {"nobody answers", 0, false, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key)
            press(c.key);
        const qint64 start = platform::clock().monotonicMs();
        const TipResult r = FrmTipShow(QStringLiteral("确定要重新尝试一次吗？"), true, false, 6, {}, {}, {}, true, true);
        EXPECT_EQ(platform::clock().monotonicMs() - start, c.elapsedMs);
        EXPECT_EQ(r.Confirmed, c.confirmed);
        EXPECT_EQ(r.Cancelled, !c.confirmed);
        EXPECT_EQ(tipInfo().Confirmed, c.confirmed);
        EXPECT_EQ(tipInfo().Cancelled, !c.confirmed);
        EXPECT_EQ(openBoxCount(), 0);
    }
    // A time-out of 0 or 1 closes the box after the first second.
    for (int timeOut : {0, 1}) {
        const qint64 start = platform::clock().monotonicMs();
        EXPECT_FALSE(askQuestion(QStringLiteral("短"), timeOut));
        EXPECT_EQ(platform::clock().monotonicMs() - start, 1000);
    }
}

TEST_F(MessageBox, TheButtonsActAsTheirKeys)
{
    after(300, [] { emit openBox()->PicSubCmd(3)->clicked(); });
    EXPECT_TRUE(askQuestion(QStringLiteral("确定？"), 25));
    after(300, [] { emit openBox()->PicSubCmd(1)->clicked(); });
    EXPECT_FALSE(askQuestion(QStringLiteral("确定？"), 25));
    EXPECT_TRUE(tipInfo().Cancelled);
    // Help without an address is disabled: clicking it changes nothing, the box runs out.
    after(300, [] { emit openBox()->PicSubCmd(2)->clicked(); });
    const qint64 start = platform::clock().monotonicMs();
    EXPECT_FALSE(askQuestion(QStringLiteral("确定？"), 3));
    EXPECT_EQ(platform::clock().monotonicMs() - start, 3000);
}

TEST_F(MessageBox, EachCallerReadsItsOwnBoxsAnswer)
{
    TipResult inner;
    // While the first question waits, a second one replaces it and is confirmed.
    after(1000, [&] {
        press(13);
        inner = FrmTipShow(QStringLiteral("第二个问题"), true, false, 25, {}, {}, {}, true, true);
    });
    const qint64 start = platform::clock().monotonicMs();
    const TipResult outer = FrmTipShow(QStringLiteral("第一个问题"), true, false, 25, {}, {}, {}, true, true);
    // The first box was closed when the second one came, not by its own time-out.
    EXPECT_EQ(platform::clock().monotonicMs() - start, 1300);
    EXPECT_TRUE(inner.Confirmed);
    EXPECT_FALSE(outer.Confirmed);
    EXPECT_TRUE(outer.Cancelled);
    EXPECT_EQ(openBoxCount(), 0);
}

TEST_F(MessageBox, TheClientsCaptionsFollowTheLanguage)
{
    install(servedDir(), QStringLiteral("QEML2010.dll"));
    LANGobjCreate();
    state().Language = Big5;
    SetAllFonts();
    showNotice(QStringLiteral("通知"));
    common::TipBox* box = openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->lblSubCmd(1)->caption(), "取消(Esc)");
    EXPECT_EQ(box->lblSubCmd(2)->caption(), "幫助(F1)");
    EXPECT_EQ(box->lblSubCmd(3)->caption(), "確定(Enter)");
    EXPECT_EQ(box->style().buttonFont.family(), "細明體");
    EXPECT_EQ(box->style().fontName, "宋体");
    box->pressKey(13);
    EXPECT_TRUE(errorReports().isEmpty());
}

TEST_F(MessageBox, ALinkOfThePageOpensOnlyWebAddressesOutside)
{
    platform::ShellRecorder shell;
    const common::TipBoxStyle style = tipStyle();
    ASSERT_TRUE(style.onLinkClick);
    style.onLinkClick(QStringLiteral("<a href=\"http://www.other.example/page.htm\">x</a>"));
    style.onLinkClick(QStringLiteral("<a href=\"file:///etc/passwd\">x</a>"));
    style.onLinkClick(QStringLiteral("<a href=\"%1/qem/pri/qem_pay.asp\">x</a>").arg(state().MainSite));
    EXPECT_EQ(shell.opened(), QStringList{"http://www.other.example/page.htm"});
    EXPECT_EQ(shell.refused(), QStringList{"file:///etc/passwd"});
}

// The pictures of a notice and a question, on real time so that the page is in place.
class MessageBoxPicture : public MessageBox {
protected:
    void SetUp() override
    {
        MessageBox::SetUp();
        platform::installClock(nullptr);
    }
};

TEST_F(MessageBoxPicture, ANoticeAndAQuestion)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        bool modal;
        bool showButtons;
    };
    for (const Case& c : {Case{"notice", false, false}, Case{"question", true, true}}) {
        SCOPED_TRACE(c.name);
        QImage picture;
        auto capture = [&] {
            common::TipBox* box = openBox();
            ASSERT_TRUE(box);
            ASSERT_TRUE(platform::waitUntil([box] { return box->isPageShown(); }, 15000));
            const QString file = folder + QStringLiteral("/message-box-%1.png").arg(QLatin1String(c.name));
            EXPECT_EQ(saveReviewPicture(box, file), file);
            picture = QImage(file);
            box->pressKey(27);
        };
        if (c.modal)
            after(10, capture);
        FrmTipShow(QStringLiteral("<b>QEM</b> 提示信息\r\n第二行"), c.modal, true, 30, {}, {}, {}, true, c.showButtons);
        if (!c.modal)
            capture();
        ASSERT_FALSE(picture.isNull());
        // 7500 x 5900 twips; the strip below the page in the window's colour.
        EXPECT_EQ(picture.size(), QSize(500, 393) * picture.devicePixelRatio());
        EXPECT_EQ(picture.pixelColor(5, picture.height() - 5), QColor(214, 211, 206));
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::white)); // the page
    }
}

using MessageBoxOnScreen = MessageBoxPicture;

TEST_F(MessageBoxOnScreen, EachBoxHasItsFrameAndTakesEnterWhereverTheKeysGo)
{
    // Three questions in a row, each answered by Enter pressed where the keys go: the box has
    // them, not its page nor the window behind it.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        bool pressed = false;
        after(10, [&] {
            common::TipBox* box = openBox();
            ASSERT_TRUE(box);
            ASSERT_TRUE(platform::waitUntil([box] { return box->isPageShown(); }, 15000));
            // The frame with its title bar and close button, and the window's colour behind.
            EXPECT_EQ(box->borderStyle(), platform::BorderStyle::FixedSingle);
            EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_FALSE(box->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(box->backColor(), QColor(214, 211, 206));
            ASSERT_TRUE(platform::waitUntil([box] { return QApplication::focusWidget() == box; }, 5000))
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            pressed = true;
        });
        EXPECT_TRUE(askQuestion(QStringLiteral("第%1个问题：确定吗？").arg(i), 30));
        EXPECT_TRUE(pressed);
        EXPECT_EQ(openBoxCount(), 0);
    }
    // The close button of its title bar answers as Esc does.
    after(10, [] {
        common::TipBox* box = openBox();
        ASSERT_TRUE(box);
        QCloseEvent close;
        QApplication::sendEvent(box, &close);
    });
    EXPECT_FALSE(askQuestion(QStringLiteral("关闭它"), 30));
    EXPECT_TRUE(tipInfo().Cancelled);
    EXPECT_EQ(openBoxCount(), 0);
}

TEST_F(MessageBoxOnScreen, ATopmostNoticeLeavesTheTopOnceItsOwnerHasClosed)
{
    QPointer<platform::Form> report = new platform::Form(QStringLiteral("FrmSingleExp"), QLatin1String(kOwner));
    report->Show();
    report->activateWindow();
    ASSERT_TRUE(platform::waitUntil([&] { return QApplication::activeWindow() == report; }, 5000));
    showNotice(QStringLiteral("请稍候"));
    QPointer<common::TipBox> box = openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->ownerWindow(), report.data());
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    report->Unload();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box->isVisible()) << "the notice stays for its time";
}
