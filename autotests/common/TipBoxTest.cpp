// The HTML message box in the client's look: its page, keys, countdown, answers and the
// replacing of open boxes, in the real browser engine on the manual clock.
#include "common/TipBox.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/ManualTime.h"
#include "support/ReviewScreen.h"
#include "support/ScopedClock.h"
#include "support/ScriptedTips.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>

using common::TipAnswer;
using common::TipBox;
using common::TipInfo;

namespace {

const QString kOwner = QStringLiteral("TipTest");

class TipBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        style.owner = kOwner;
        style.pictures = common::defaultTipPictures();
        // The library's first window (its main window), which the walk over open boxes skips.
        mainWindow = new platform::Form(QStringLiteral("FrmMain"), kOwner);
    }
    void TearDown() override
    {
        platform::unloadForms(kOwner, platform::UnloadMode::Code, true);
    }

    TipAnswer ask(const QString& text, int timeOut = 30, const QString& help = {})
    {
        return common::FrmTipShow(tip, style, text, true, true, timeOut, {}, help, {}, true, true);
    }
    static TipBox* openBox()
    {
        for (platform::Form* f : platform::openForms(kOwner)) {
            if (auto* box = qobject_cast<TipBox*>(f); box && !box->isAnswered())
                return box;
        }
        return nullptr;
    }
    // Runs `action` on the newest open box (other than notThis) once its page is shown, while
    // the caller waits on it; it polls, so the caller's own steps go on meanwhile.
    static void whileOpen(std::function<void(TipBox*)> action, QPointer<TipBox> notThis = {}, int triesLeft = 3000)
    {
        QTimer::singleShot(triesLeft == 3000 ? 0 : 10, [=] {
            TipBox* box = openBox();
            if (box && box != notThis.data() && box->isPageShown() && box->isVisible()) {
                action(box);
                return;
            }
            if (triesLeft > 0)
                whileOpen(action, notThis, triesLeft - 1);
            else
                ADD_FAILURE() << "no box opened";
        });
    }
    static TipBox* shownBox()
    {
        TipBox* box = openBox();
        if (box) {
            EXPECT_TRUE(platform::waitUntil([box] { return box->isPageShown() && box->isVisible(); }, 30000));
        }
        return box;
    }

    ScopedManualClock clock;
    QPointer<platform::Form> mainWindow;
    common::TipBoxStyle style;
    TipInfo tip;
};

void keep(TipBox* box, const QString& name)
{
    saveReviewPicture(box, QDir::currentPath() + QStringLiteral("/pictures/") + name + QStringLiteral(".png"));
}

} // namespace

TEST_F(TipBoxTest, TheMessageBecomesTheWrappedPageWithAnEmptyLineAtEachBreak)
{
    const QString html = common::tipHtml(QStringLiteral("第一行\r\n第二行"), QStringLiteral("宋体"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table width=100% border=0 cellspacing=0 cellpadding=0 height=100%><tr>"
                                               "<td width=100% height=100% valign=top style=font-family:宋体;font-size:9pt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("第一行<br>　<br>第二行</td></tr></table>")));

    // A notice shows its text and its strip, centred under the page, and closes after 5 s.
    common::FrmTipShow(tip, style, QStringLiteral("保存成功！\r\n谢谢。"), false, true, 5, {}, {}, {}, true, false);
    TipBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->WB()->bodyText().contains(QStringLiteral("谢谢。")));
    EXPECT_EQ(box->caption(), QStringLiteral("提示信息"));
    EXPECT_TRUE(box->PicSubBg()->isVisible());
    EXPECT_NEAR(box->PicSubBg()->Left() + box->PicSubBg()->Width() / 2, box->ScaleWidth() / 2, 15);
    EXPECT_LT(box->PicSubCmd(2)->Left(), box->PicSubCmd(1)->Left());
    EXPECT_LT(box->PicSubCmd(1)->Left(), box->PicSubCmd(3)->Left());
    EXPECT_FALSE(box->PicSubCmd(2)->isEnabled());
    keep(box, QStringLiteral("client-notice"));
    QPointer<TipBox> notice(box);
    advanceClock(*clock, 4999);
    EXPECT_TRUE(notice && notice->isLoaded());
    advanceClock(*clock, 1);
    EXPECT_TRUE(notice.isNull() || !notice->isLoaded());
}

TEST_F(TipBoxTest, KeysButtonsAndTheCountdownGiveTheAnswers)
{
    whileOpen([](TipBox* box) {
        keep(box, QStringLiteral("client-question"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    TipAnswer a = ask(QStringLiteral("现在支付吗？"));
    EXPECT_TRUE(a.confirmed);
    EXPECT_FALSE(a.cancelled);
    EXPECT_TRUE(tip.Confirmed);

    whileOpen([](TipBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    a = ask(QStringLiteral("现在支付吗？"));
    EXPECT_TRUE(a.cancelled);
    EXPECT_FALSE(tip.Confirmed);

    // F1 answers Cancel only with a help address; without one it does nothing.
    whileOpen([](TipBox* box) { box->pressKey(TipBox::kF1); });
    a = ask(QStringLiteral("需要帮助吗？"), 30, QStringLiteral("http://127.0.0.1/help.asp"));
    EXPECT_TRUE(a.cancelled);
    whileOpen([](TipBox* box) {
        box->pressKey(TipBox::kF1);
        EXPECT_FALSE(box->isAnswered());
        QTest::mouseClick(box->PicSubCmd(3), Qt::LeftButton, {}, QPoint(5, 5)); // the Sure button
    });
    EXPECT_TRUE(ask(QStringLiteral("继续吗？")).confirmed);

    // A key typed while the page has the focus does nothing; the countdown then ends the box.
    whileOpen([this](TipBox* box) {
        QWidget* page = box->WB()->view()->focusProxy();
        ASSERT_NE(page, nullptr);
        QTest::keyClick(page, Qt::Key_Return);
        platform::pump();
        EXPECT_FALSE(box->isAnswered());
        advanceClock(*clock, 1000);
    });
    a = ask(QStringLiteral("一秒后关闭"), 1);
    EXPECT_TRUE(a.cancelled);
    EXPECT_FALSE(a.confirmed);
}

TEST_F(TipBoxTest, EachCallerReadsItsOwnBoxsAnswer)
{
    // While an older question waits, a newer one replaces it: the older answers Cancel, the
    // newer keeps its own Sure, and a notice asked meanwhile is dropped.
    TipAnswer inner;
    whileOpen([&](TipBox* older) {
        QPointer<TipBox> first(older);
        common::FrmTipShow(tip, style, QStringLiteral("通知"), false, true, 5, {}, {}, {}, true, false);
        int boxes = 0;
        for (platform::Form* f : platform::openForms(kOwner))
            boxes += qobject_cast<TipBox*>(f) && f->isLoaded() ? 1 : 0;
        EXPECT_EQ(boxes, 1);
        whileOpen(
            [first](TipBox* newer) {
                EXPECT_TRUE(first.isNull() || !first->isLoaded());
                newer->pressKey(TipBox::kEnter);
            },
            first);
        inner = ask(QStringLiteral("第二个问题"));
    });
    const TipAnswer outer = ask(QStringLiteral("第一个问题"));
    EXPECT_TRUE(inner.confirmed);
    EXPECT_TRUE(outer.cancelled);
    EXPECT_FALSE(outer.confirmed);
    EXPECT_FALSE(tip.Confirmed); // the record holds the answer of the caller that read it last
}

TEST_F(TipBoxTest, ALinkClickGoesToTheLibraryAndClosesTheBoxWithCancel)
{
    QString clicked;
    style.onLinkClick = [&clicked](const QString& outerHtml) { clicked = outerHtml; };
    whileOpen([](TipBox* box) { box->WB()->runScript(QStringLiteral("document.getElementById('go').click();")); });
    const TipAnswer a = ask(QStringLiteral("<a id=go href=\"http://127.0.0.1/pay.asp\">去支付</a>"));
    EXPECT_TRUE(a.cancelled);
    EXPECT_TRUE(clicked.contains(QStringLiteral("pay.asp")));
}

TEST_F(TipBoxTest, AScriptAnswersModalBoxesAndRecordsNotices)
{
    ScriptedTips script;
    script.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("现在支付"))
        .answer(platform::TipBoxAnswer::TimeOut);
    common::FrmTipShow(tip, style, QStringLiteral("通知"), false, true, 5, {}, {}, {}, true, false);
    EXPECT_TRUE(ask(QStringLiteral("现在支付吗？")).confirmed);
    const qint64 before = clock->monotonicMs();
    EXPECT_TRUE(ask(QStringLiteral("再问一次"), 25).cancelled);
    EXPECT_EQ(clock->monotonicMs() - before, 25000);
    ASSERT_EQ(script.boxes().size(), 3);
    EXPECT_FALSE(script.boxes().at(0).modal);
    EXPECT_EQ(script.boxes().at(2).timeOut, 25);
    EXPECT_EQ(platform::openForms(kOwner).size(), 1); // the main window only
}

TEST_F(TipBoxTest, ABoxOtherThanTheExpectedOneIsAnsweredCancelNeverWithItsAnswer)
{
    platform::TipBoxScript script;
    QStringList failures;
    script.setFailureHandler([&failures](const QString& why) { failures << why; });
    script.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("现在支付"));
    // A deletion asked where the payment was expected must not be confirmed.
    const TipAnswer unexpected = ask(QStringLiteral("是否删除结果？"));
    EXPECT_TRUE(unexpected.cancelled);
    EXPECT_FALSE(unexpected.confirmed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("是否删除结果")));
    // The payment's answer is still there for the payment's box.
    EXPECT_EQ(script.pendingAnswers(), 1);
    EXPECT_TRUE(ask(QStringLiteral("现在支付吗？")).confirmed);
    EXPECT_EQ(failures.size(), 1);
}
