// Taking a test again, and a balance too small for the price, against the service: a free test
// is not repeated, a paid used test has its result deleted and is paid again, the developer
// account repeats a free test without paying, and a short balance leads to the online payment.
#include "IntroTools.h"

#include "client/core/HandOver.h"
#include "client/core/InetFunc.h"
#include "client/core/TestTable.h"
#include "client/windows/FrmBrowser.h"
#include "platform/WebPane.h"
#include "platform/Form.h"
#include "support/ScriptedTips.h"

#include <QJsonArray>

using namespace clienttest;

namespace {

// Members whose done lists hold a paid, used charged test (zhangwei: 302) and a used free test
// (the developer account: 301); the test library keeps what it is given.
class Reuse : public ClientSessionTest {
protected:
    Reuse() { m_extraServedFolders << QStringLiteral(QEM_INTRO_TEST_SERVED_DIR); }

    void prepareServiceData(const QString& dataDir) override
    {
        writeMembers(dataDir, [](const QString& name, QJsonObject& m) {
            auto addDone = [&m](int test, int paid) {
                QJsonArray done = m.value(QStringLiteral("done")).toArray();
                done.append(QJsonObject{{"test", test}, {"date", "26-02-20"}, {"paid", paid}, {"used", 1}});
                m.insert(QStringLiteral("done"), done);
            };
            if (name == QLatin1String("zhangwei"))
                addDone(302, 10);
            if (name == QLatin1String("qemdev"))
                addDone(301, 0);
        });
    }

    // Starts the test of the open introduction and waits for the hand-over to end.
    void startAndHandOver(qemm::FrmIntro* intro)
    {
        intro->PicSubCmd_Click(4);
        ASSERT_TRUE(answerQuestionPage(intro));
        ASSERT_TRUE(eventually([] { return !qemm::testLibraryObject().isNull() && qemm::FrmIntro::current() == nullptr; }))
            << "the hand-over did not end";
    }

    QString handedOverTest()
    {
        const QStringList members = qemm::testLibraryObject().get(QStringLiteral("WrittenMembers")).toStringList();
        const QVariantList values = qemm::testLibraryObject().get(QStringLiteral("WrittenValues")).toList();
        const qsizetype at = members.indexOf(QStringLiteral("GL"));
        return at < 0 ? QString() : values[at].toString();
    }
};

TEST_F(Reuse, AFreeTestIsNotTakenAgain)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    const int row = rowOf(301);
    ASSERT_EQ(qemm::testTable()[row].UsedState, 1);
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("属于免费心理测验，无法重复使用！"));
    qemm::FrmIntro* intro = openIntroduction(301);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->buttonState(4), qemm::FrmIntro::Disabled);
    EXPECT_FALSE(intro->StartTest(row, intro, false));
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_deltestout.asp")), 0);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 0);
    EXPECT_TRUE(qemm::testLibraryObject().isNull());
}

TEST_F(Reuse, APaidUsedTestHasItsResultDeletedAndIsPaidAgain)
{
    logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    const int row = rowOf(302);
    ASSERT_EQ(qemm::testTable()[row].UsedState, 1);
    ASSERT_EQ(qemm::testTable()[row].PaidAmount, 10);

    // The service deletes only its session member's result, whatever name the query gives.
    QString answer;
    ASSERT_TRUE(qemm::InetFunc(qemm::state().MainSite + QStringLiteral("/qem/pri/qem_deltestout.asp?id=302&un=wangfang&urid=10002"),
                               answer, nullptr, true, false, false, true, false, QStringLiteral("GET"), 25));
    EXPECT_NE(answer, QStringLiteral("OK."));

    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("你是否确定需要完全删除本测验当前的测验结果？"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("现在是否需要马上重新开始付费使用本测验？"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定立即支付心理测评费吗"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("在线支付成功"));
    qemm::FrmIntro* intro = openIntroduction(302);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->buttonState(3), qemm::FrmIntro::Normal);
    startAndHandOver(intro);
    if (HasFatalFailure())
        return;

    const QList<service::LogEntry> deletes = m_service.requestsTo(QStringLiteral("/qem/pri/qem_deltestout.asp"));
    ASSERT_FALSE(deletes.isEmpty());
    EXPECT_EQ(deletes.last().query, QStringLiteral("id=302&un=zhangwei&urid=10001"));
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 1);
    EXPECT_EQ(qemm::member().Balance, 90);
    EXPECT_EQ(serviceBalance(), 90);
    EXPECT_EQ(qemm::testTable()[row].PaidAmount, 10);
    EXPECT_EQ(handedOverTest(), QStringLiteral("302"));
}

TEST_F(Reuse, TheDeveloperAccountTakesAFreeTestAgainWithoutPaying)
{
    logInMember(QStringLiteral("qemdev"), QStringLiteral("devpass9"));
    const int row = rowOf(301);
    ASSERT_EQ(qemm::testTable()[row].UsedState, 1);
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("你是否确定需要完全删除本测验当前的测验结果？"))
        .answer(platform::TipBoxAnswer::Confirm, QStringLiteral("现在是否需要马上重新开始付费使用本测验？"));
    qemm::FrmIntro* intro = openIntroduction(301);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->buttonState(4), qemm::FrmIntro::Normal);
    startAndHandOver(intro);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_deltestout.asp")), 1);
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 0);
    EXPECT_EQ(serviceBalance(), 200);
    EXPECT_EQ(handedOverTest(), QStringLiteral("301"));
}

TEST_F(Reuse, ABalanceBelowThePriceOffersTheOnlinePaymentWhichPostsOnce)
{
    logInMember(QStringLiteral("李小明"), QStringLiteral("lxm12345"));
    ASSERT_EQ(qemm::member().Balance, 5);
    ScriptedTips tips;
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("通过支付宝或银行卡，立即在线支付本次测评费？"));
    qemm::FrmIntro* intro = openIntroduction(302);
    ASSERT_NE(intro, nullptr);
    intro->PicSubCmd_Click(4);
    ASSERT_EQ(tips.boxes().size(), 1);
    EXPECT_TRUE(tips.boxes()[0].html.contains(QStringLiteral("本服务需要花费 10.00 元")));
    EXPECT_TRUE(tips.boxes()[0].html.contains(QStringLiteral("您当前帐上余额仅为 <b>5.00</b> 元")));

    // The payment window posts the member and the missing amount to the payment page, once.
    ASSERT_TRUE(eventually([] {
        qemm::frmBrowser* wb = qemm::frmBrowser::current();
        return wb && wb->brwWebBrowser()->url().toString().contains(QStringLiteral("/alipaynew/qem.asp")) &&
               !wb->brwWebBrowser()->isLoading();
    }));
    platform::pumpFor(2000);
    const QList<service::LogEntry> posts = m_service.requestsTo(QStringLiteral("/alipaynew/qem.asp"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, QStringLiteral("POST"));
    EXPECT_TRUE(posts[0].body.contains(QStringLiteral("fee=5.00"))) << posts[0].body.toStdString();
    EXPECT_TRUE(posts[0].body.contains(QStringLiteral("myindex=") + qemm::member().UserIndex)) << posts[0].body.toStdString();
    // Nothing was debited and the test did not start.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_payit.asp")), 0);
    EXPECT_EQ(serviceBalance(), 5);
    EXPECT_TRUE(qemm::testLibraryObject().isNull());
}

} // namespace
