// The assistant's tip box in the real browser engine on the manual clock: its answers, its
// close addresses, its placement, its link routing and its button looks.
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ScopedClock.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using common::TipBox;

namespace {

const QString kOwner = QStringLiteral("DLL_PILO2010");

class AssistantTipBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        pilo::resetGlobals();
        pilo::globals().BaseURL = QStringLiteral("http://127.0.0.1:9");
        pilo::tipInfo() = common::TipInfo();
        // The library's first window, which the walk over open boxes skips.
        m_first = new platform::Form(QStringLiteral("FrmPilo_Main"), kOwner);
    }
    void TearDown() override
    {
        pilo::tipSeams() = pilo::TipSeams();
        platform::unloadForms(kOwner, platform::UnloadMode::Code, true);
        pilo::resetGlobals();
    }
    static QList<TipBox*> boxes()
    {
        QList<TipBox*> list;
        for (platform::Form* f : platform::openForms(kOwner))
            if (auto* box = qobject_cast<TipBox*>(f); box && !box->isAnswered())
                list << box;
        return list;
    }
    static QList<pilo::FrmPilo_WB*> webWindows()
    {
        QList<pilo::FrmPilo_WB*> list;
        for (platform::Form* f : platform::openForms(kOwner))
            if (auto* w = qobject_cast<pilo::FrmPilo_WB*>(f))
                list << w;
        return list;
    }
    // Acts on the newest open box once its page shows, while a modal call waits on it.
    static void whileOpen(std::function<void(TipBox*)> action, int triesLeft = 3000)
    {
        QTimer::singleShot(10, [=] {
            const QList<TipBox*> open = boxes();
            if (!open.isEmpty() && open.first()->isPageShown() && open.first()->isVisible()) {
                action(open.first());
                return;
            }
            if (triesLeft > 0)
                whileOpen(action, triesLeft - 1);
            else
                ADD_FAILURE() << "no box opened";
        });
    }
    static void notice(const QString& text, int seconds = 30, const QString& help = {}, int asWindow = -1)
    {
        pilo::FrmTipShow(text, false, true, seconds, {}, help, {}, asWindow, false);
    }

    ScopedManualClock m_clock;
    QPointer<platform::Form> m_first;
    platform::ShellRecorder m_shell;
};

TEST_F(AssistantTipBox, AnswersAndTheCountdown)
{
    // Enter confirms; the OK address opens in a web window.
    whileOpen([](TipBox* box) { box->pressKey(TipBox::kEnter); });
    pilo::FrmTipShow(QStringLiteral("确定吗？"), true, false, 15, {}, {}, QStringLiteral("http://example.org/ok"), -1, true);
    EXPECT_TRUE(pilo::tipInfo().Confirmed);
    EXPECT_FALSE(pilo::tipInfo().Cancelled);
    EXPECT_FALSE(pilo::globals().tipModalOpen);
    ASSERT_EQ(webWindows().size(), 1);
    EXPECT_EQ(webWindows().first()->vMyCap, "Korvane Helper 2011");

    // Nobody answers a modal question for 15 seconds: cancelled.
    const qint64 start = m_clock->monotonicMs();
    bool sawModal = false;
    whileOpen([&](TipBox*) { sawModal = pilo::globals().tipModalOpen; });
    pilo::FrmTipShow(QStringLiteral("还在吗？"), true, false, 15, {}, {}, {}, -1, true);
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(pilo::tipInfo().Cancelled);
    EXPECT_FALSE(pilo::tipInfo().Confirmed);
    EXPECT_GE(m_clock->monotonicMs() - start, 15000);
    EXPECT_FALSE(pilo::globals().tipModalOpen);

    // Seconds 0 and 1 close at the first tick.
    for (int seconds : {0, 1}) {
        notice(QStringLiteral("短"), seconds);
        ASSERT_EQ(boxes().size(), 1) << seconds;
        ASSERT_TRUE(platform::waitUntil([] { return boxes().first()->isPageShown(); }, 30000));
        m_clock->advance(1000);
        platform::pump();
        EXPECT_TRUE(boxes().isEmpty()) << seconds;
    }
}

TEST_F(AssistantTipBox, NoticesModalBoxesAndHelp)
{
    notice(QStringLiteral("第一\r\n第二"), 30, {});
    const QString html = pilo::tipInfo().Html;
    EXPECT_TRUE(html.contains(QStringLiteral("第一<br>") + QChar(0xE5E5) + QStringLiteral("<br>第二"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:12px")));
    ASSERT_EQ(boxes().size(), 1);
    TipBox* first = boxes().first();
    EXPECT_EQ(first->name(), "FrmPilo_Tip");
    EXPECT_EQ(first->caption(), "提示信息");
    // Empty help address: button 2 disabled, and F1 does nothing.
    EXPECT_FALSE(first->PicSubCmd(2)->isEnabled());
    first->pressKey(TipBox::kF1);
    EXPECT_FALSE(first->isAnswered());

    // A notice while a box is open is dropped and the record kept.
    notice(QStringLiteral("又一个"));
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(pilo::tipInfo().Html, html);

    // A modal question closes the open boxes first.
    QPointer<TipBox> watched(first);
    whileOpen([](TipBox* box) { box->pressKey(TipBox::kEsc); });
    pilo::FrmTipShow(QStringLiteral("问"), true, false, 15, QStringLiteral("http://example.org/cancel"), {}, {}, -1, true);
    EXPECT_TRUE(watched.isNull() || watched->isAnswered());
    EXPECT_TRUE(pilo::tipInfo().Cancelled);
    EXPECT_EQ(webWindows().size(), 1); // the cancel address

    // F1 in a notice opens the help address and leaves the box open.
    notice(QStringLiteral("帮助"), 30, QStringLiteral("http://example.org/help"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first()->PicSubCmd(2)->isEnabled());
    boxes().first()->pressKey(TipBox::kF1);
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(webWindows().size(), 2);
    boxes().first()->pressKey(TipBox::kEsc);

    // F1 in a modal box closes it as cancelled and opens the help address.
    whileOpen([](TipBox* box) { box->pressKey(TipBox::kF1); });
    pilo::FrmTipShow(QStringLiteral("帮助"), true, false, 15, {}, QStringLiteral("http://example.org/help"), {}, -1, true);
    EXPECT_TRUE(pilo::tipInfo().Cancelled);
    EXPECT_EQ(webWindows().size(), 3);
}

TEST_F(AssistantTipBox, PlacementByAsWindow)
{
    notice(QStringLiteral("居中"), 30, {}, -1);
    ASSERT_EQ(boxes().size(), 1);
    TipBox* box = boxes().first();
    EXPECT_NEAR(box->Width(), 10000, 30);
    EXPECT_NEAR(box->Height(), 5100, 30);
    EXPECT_NEAR(box->Left(), (platform::screenWidthTwips() - box->Width()) / 2, 30);
    EXPECT_NEAR(box->Top(), (platform::screenHeightTwips() - box->Height()) / 4, 30);
    box->pressKey(TipBox::kEsc);

    notice(QStringLiteral("屏外"), 30, {}, 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_LT(boxes().first()->Left(), 0);
    EXPECT_LT(boxes().first()->Top(), 0);
    boxes().first()->pressKey(TipBox::kEsc);

    // 0 only fills the record.
    notice(QStringLiteral("只记录"), 30, {}, 0);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(pilo::tipInfo().Html.contains(QStringLiteral("只记录")));
}

TEST_F(AssistantTipBox, LinksGoToTheMemberInformationOrTheBrowser)
{
    QStringList info;
    pilo::tipSeams().infoLinkShow = [&](const QString& address, bool) {
        info << address;
        return true;
    };
    notice(QStringLiteral("<a href=\"/popchat.asp?id=7\">张伟</a> <a href='http://example.org/x'>外</a>"));
    ASSERT_EQ(boxes().size(), 1);
    ASSERT_TRUE(platform::waitUntil([] { return boxes().first()->isPageShown(); }, 30000));
    emit boxes().first()->WB()->linkClicked(QStringLiteral("<A href=\"/popchat.asp?id=7\">张伟</A>"));
    EXPECT_EQ(info, QStringList({"http://127.0.0.1:9/info.asp?id=7"}));
    EXPECT_TRUE(pilo::tipInfo().Cancelled || boxes().isEmpty());
    EXPECT_TRUE(boxes().isEmpty());

    notice(QStringLiteral("外"));
    ASSERT_EQ(boxes().size(), 1);
    emit boxes().first()->WB()->linkClicked(QStringLiteral("<A href=\"http://example.org/x\">外</A>"));
    EXPECT_EQ(m_shell.opened(), QStringList({"http://example.org/x"}));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(info.size(), 1);

    // The service's base comes exactly once; a page the chat does not take opens in a web window.
    EXPECT_EQ(pilo::tipLinkAddress(QStringLiteral("<a href=\"http://127.0.0.1:9/a.asp\">")), "http://127.0.0.1:9/a.asp");
    pilo::tipSeams().infoLinkShow = {};
    pilo::routeTipLink(QStringLiteral("<a href=\"/a.asp?x=1&amp;y=2\">"));
    EXPECT_EQ(webWindows().size(), 1);
}

TEST_F(AssistantTipBox, FourButtonLooks)
{
    notice(QStringLiteral("按钮"), 30, QStringLiteral("http://example.org/help"));
    ASSERT_EQ(boxes().size(), 1);
    TipBox* box = boxes().first();
    EXPECT_EQ(box->lblSubCmd(1)->caption(), "取 消(Esc)");
    EXPECT_EQ(box->lblSubCmd(2)->caption(), "帮 助(F1)");
    EXPECT_EQ(box->lblSubCmd(3)->caption(), "确 定(Enter)");
    QList<QImage> looks;
    for (int look : {TipBox::Normal, TipBox::Hover, TipBox::Pressed, TipBox::Disabled}) {
        box->PicSubDraw(3, TipBox::Normal);
        box->PicSubDraw(3, look);
        looks << box->PicSubCmd(3)->grab().toImage();
    }
    for (int i = 0; i < looks.size(); ++i) {
        EXPECT_FALSE(looks[i].isNull());
        // The strip colour stands in the corner of every look.
        EXPECT_EQ(QColor(looks[i].pixel(0, 0)), QColor(240, 233, 233)) << i;
        for (int j = i + 1; j < looks.size(); ++j)
            EXPECT_NE(looks[i], looks[j]) << i << " " << j;
    }
}

} // namespace
