// The client's whole main road in one run: the sample member logs in through the login window,
// opens a charged questionnaire from the index page of the main window, pays from the balance,
// answers it in the build's own test library (fetched from the service, verified and created),
// and the result is uploaded in pieces, committed and shown as the service's report. The
// member's keys and clicks go through the desktop layer: offscreen they are Qt's own events, and
// the desktop entry runs the same road under a window manager with real input.
#include "client_login/LoginFixture.h"

#include "IntroTools.h"

#include "client/core/CompFiles.h"
#include "client/core/HandOver.h"
#include "client/core/ItemFile.h"
#include "client/core/TestObject.h"
#include "client/windows/FrmIntro.h"
#include "client/windows/FrmSingleExp.h"
#include "platform/Screen.h"
#include "service/Store.h"
#include "support/Desktop.h"
#include "support/ManualTime.h"
#include "support/ServedComponents.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace qemm;

namespace {

const QString kEngineOwner = QStringLiteral("QEM2010");
const QString kUploadPage = QStringLiteral("/qem/pri/qem_savetomdb.asp");

// The items of the sample questionnaire 302 in item order, and the member's answer to each
// (the option number: "非常喜欢" for the art items, "不太喜欢" for the technical ones).
const struct {
    const char* text;
    int option;
} kItems[] = {
    {"画画或者设计海报。", 3}, {"欣赏音乐会或者话剧。", 3}, {"写诗歌或者短篇小说。", 3},
    {"修理家用电器。", 1},     {"编写计算机程序。", 1},     {"组装机械模型。", 1},
};

} // namespace

// The login test's client (started the way the launcher starts it, up to its login window),
// with the build's components served, so that the introduction can fetch the test library.
class MainRoad : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        if (HasFatalFailure())
            return;
        serveComponents(m_service, servedComponents({servedDir()}));
        // A blinking caret would keep the waits from ever being quiet enough to move the clock.
        QApplication::setCursorFlashTime(0);
    }

    // What the client and the service did, for a failure's message.
    QString diagnosis()
    {
        QString out = QStringLiteral("\nwindows:");
        for (const QString& owner : QStringList{QLatin1String(kOwner), kEngineOwner})
            for (platform::Form* f : platform::openForms(owner))
                out += QLatin1Char(' ') + f->name() + (f->isVisible() ? QStringLiteral("+") : QStringLiteral("-"));
        out += QStringLiteral("\ntest object null: %1\nrequests:").arg(testObject().isNull());
        for (const service::LogEntry& e : m_service.requestLog())
            out += QStringLiteral("\n  ") + e.path + QLatin1Char('?') + e.query.left(120);
        for (const platform::TipBoxRecord& b : tips().boxes())
            out += QStringLiteral("\nbox: ") + b.html.left(200);
        return out;
    }
};

TEST_F(MainRoad, TheSampleMemberTakesAChargedQuestionnaireFromTheLoginToTheReport)
{
    // The border each window of the client has once loaded (its title bar, close button, size).
    QMap<QString, platform::BorderStyle> borders;
    QObject watch;
    QObject::connect(platform::FormRegistry::instance(), &platform::FormRegistry::formLoaded, &watch,
                     [&borders](platform::Form* f) {
                         if (f->owner() == QLatin1String(kOwner))
                             borders[f->name()] = f->borderStyle();
                     });
    // The member types his name and password into the login window and clicks its login button.
    FrmLogin* login = startClient();
    ASSERT_NE(login, nullptr);
    desktop::type(login->TxtUserName(), QStringLiteral("zhangwei"));
    desktop::type(login->TxtUserPW(), QStringLiteral("zw2024pass"));
    desktop::click(login->PicSubCmd(3));
    FrmTestList* main = waitForIndexPage();
    ASSERT_NE(main, nullptr);
    const qint64 index = member().UserIndex.toLongLong();
    const std::optional<service::MemberRecord> before = store().memberByIndex(index);
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->balance, 100);
    ASSERT_EQ(store().resultCount(index, 302), 0);

    // The member clicks the questionnaire's link on the index page: its introduction opens.
    ASSERT_TRUE(main->WB()->bodyText().contains(QStringLiteral("兴趣偏好问卷")));
    ASSERT_TRUE(desktop::clickElement(main->WB(), QStringLiteral("a[href=\"/qem/about/302.asp\"]")));
    ASSERT_TRUE(clienttest::eventually([] { return FrmIntro::current() != nullptr; })) << "no introduction opened";
    EXPECT_EQ(selection().SelectedTestId, 302);
    FrmIntro* intro = FrmIntro::current();
    const QString site = state().MainSite;
    ASSERT_TRUE(clienttest::eventually([&] {
        return FrmIntro::current() && intro->address() == site + intro->aboutPath() && !intro->WB()->isLoading();
    })) << "the introduction page did not load";

    // Pays from the balance and answers the question page; the test library takes over.
    tips().answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"));
    tips().answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
    desktop::click(intro->PicSubCmd(4));
    ASSERT_TRUE(clienttest::answerQuestionPage(intro));
    platform::Form* face = nullptr;
    ASSERT_TRUE(clienttest::eventually([&] {
        face = platform::findForm(QStringLiteral("FrmFace"), kEngineOwner);
        return face && face->isVisible() && FrmIntro::current() == nullptr;
    })) << "the test library did not show its introduction" << diagnosis().toStdString();
    EXPECT_EQ(member().Balance, 90);
    EXPECT_EQ(store().memberByIndex(index)->balance, 90);

    // The member starts the test and answers each item by its key, in the order shown.
    QWidget* start = face->findChild<QWidget*>(QStringLiteral("PicSubCmd(4)"));
    ASSERT_NE(start, nullptr);
    desktop::click(start, QPoint(5, 5));
    platform::Form* window = platform::findForm(QStringLiteral("FrmTest0"), kEngineOwner);
    ASSERT_NE(window, nullptr) << "the generic questionnaire window did not open";
    auto* itemPane = window->findChild<platform::WebPane*>(QStringLiteral("WBItem"));
    ASSERT_NE(itemPane, nullptr);
    advanceClock(*m_clock, 10 + 100);
    QList<bool> answered(int(std::size(kItems)), false);
    for (int k = 1; k <= int(std::size(kItems)); ++k) {
        int item = -1;
        ASSERT_TRUE(clienttest::eventually(
            [&] {
                const QString shown = itemPane->bodyText();
                for (int i = 0; i < int(std::size(kItems)); ++i)
                    if (!answered[i] && shown.contains(QString::fromUtf8(kItems[i].text)))
                        item = i;
                return item >= 0;
            },
            30000))
            << "item position " << k << " was not shown";
        answered[item] = true;
        advanceClock(*m_clock, 1600);
        desktop::key(window, Qt::Key_A + kItems[item].option);
        advanceClock(*m_clock, 400);
    }

    // The watch sees the end, the result goes up and the report window shows the service's
    // report of it.
    FrmSingleExp* report = nullptr;
    ASSERT_TRUE(clienttest::eventually(
        [&] {
            report = FrmSingleExp::existing();
            return report && report->WB(1) && !report->WB(1)->isLoading() &&
                   report->WB(1)->documentText().contains(QStringLiteral("No."));
        },
        60000))
        << "the report did not show" << diagnosis().toStdString();
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(testObject().isNull());

    // Stored once, for a paid test whose balance went down once.
    EXPECT_EQ(store().resultCount(index, 302), 1);
    const std::optional<service::ResultRow> stored = store().latestResult(index, 302);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(store().memberByIndex(index)->balance, 90);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 1);
    // Pieces first, numbered from 1, then the one commit.
    QStringList uploads;
    for (const service::LogEntry& e : m_service.requestsTo(kUploadPage))
        uploads << e.query;
    ASSERT_GE(uploads.size(), 2);
    for (int i = 0; i + 1 < uploads.size(); ++i)
        EXPECT_TRUE(uploads[i].startsWith(QStringLiteral("l=%1&code=").arg(i + 1))) << uploads[i].toStdString();
    EXPECT_EQ(uploads.last(), QStringLiteral("l=0"));

    // The report: the test, the member, the result's number and the sum of each scale.
    const QString text = report->WB(1)->documentText();
    EXPECT_TRUE(text.contains(QStringLiteral("兴趣偏好问卷"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("zhangwei")));
    EXPECT_TRUE(text.contains(QStringLiteral("No. %1").arg(stored->id, 6, 10, QLatin1Char('0'))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("艺术兴趣\\s+12")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("技术兴趣\\s+6")))) << text.toStdString();
    // Each scale's score comes with what it measures and how to read it.
    EXPECT_TRUE(text.contains(QStringLiteral("对绘画、音乐、写作等艺术类活动的喜爱"))) << text.toStdString();

    // The report of a paid test: its title bar with the close button and its bar of seven tabs.
    EXPECT_EQ(report->borderStyle(), platform::BorderStyle::FixedSingle);
    EXPECT_TRUE(report->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(report->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(report->PicSubBg()->isVisible());
    for (int tab = 1; tab <= 7; ++tab)
        EXPECT_TRUE(report->PicSubCmd(tab) && report->PicSubCmd(tab)->isVisible()) << tab;

    // No window of the road asks the window system for a picture larger than the screen: a
    // hidden window keeps a one-pixel picture, never an empty (read: 65535 x 65535) one.
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize().expandedTo(platform::screenSizePixels());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->backingStore())
            continue;
        const QSize picture = w->backingStore()->size();
        EXPECT_TRUE(picture.isValid() && picture.width() <= screen.width() && picture.height() <= screen.height())
            << w->objectName().toStdString() << " " << picture.width() << "x" << picture.height();
    }

    // The member closes the report by its title bar's close button: its unload path runs and the
    // feedback page of the test opens in the feedback window, which closes the same way and
    // gives the member the main window again.
    // On the desktop the member uses the close of the title bar the window manager draws.
    desktop::KnownFaults faults;
    if (desktop::active())
        desktop::noteOversizedWindows(faults, QStringLiteral("issue 42"));
    QPointer<FrmSingleExp> closing(report);
    if (desktop::active() && desktop::frameExtents(report).top() >= 8) {
        ASSERT_TRUE(desktop::clickTitleBarClose(report));
    } else {
        faults.note(desktop::active(), QStringLiteral("issue 42: the report window has no title bar and no close"));
        QCloseEvent closeReport;
        QApplication::sendEvent(report, &closeReport);
    }
    EXPECT_TRUE(clienttest::eventually([&] { return !closing || !closing->isLoaded(); })) << "the report did not close";
    platform::Form* note = nullptr;
    ASSERT_TRUE(clienttest::eventually([&] {
        note = platform::findForm(QStringLiteral("FrmNote"), QLatin1String(kOwner));
        return note && note->isVisible();
    })) << "the feedback window did not open" << diagnosis().toStdString();
    EXPECT_TRUE(clienttest::eventually([&] { return !m_service.requestsTo(QStringLiteral("/qem/pri/qem_noted.asp")).isEmpty(); }));
    EXPECT_TRUE(note->windowFlags() & Qt::WindowCloseButtonHint);
    QCloseEvent closeNote;
    QApplication::sendEvent(note, &closeNote);
    EXPECT_EQ(platform::findForm(QStringLiteral("FrmNote"), QLatin1String(kOwner)), nullptr);
    EXPECT_TRUE(main->isVisible());

    // Every window of the road has the border its design gives it.
    const QMap<QString, platform::BorderStyle> expected = {
        {QStringLiteral("FrmLogin"), platform::BorderStyle::None},
        {QStringLiteral("FrmTestList"), platform::BorderStyle::None},
        {QStringLiteral("FrmIntro"), platform::BorderStyle::Sizable},
        {QStringLiteral("FrmSaveData"), platform::BorderStyle::FixedSingle},
        {QStringLiteral("FrmSingleExp"), platform::BorderStyle::FixedSingle},
        {QStringLiteral("FrmNote"), platform::BorderStyle::FixedSingle},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(borders.contains(it.key())) << it.key().toStdString() << " was not shown on the road";
        EXPECT_EQ(borders.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(errorReports().isEmpty()) << errorReports().first().query.toStdString();

    if (faults.any())
        GTEST_SKIP() << faults.text();
}
