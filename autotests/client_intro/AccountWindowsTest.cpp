// The account windows against the stand-in service: each sends its exact scrambled record and
// reacts to each answer the service can give; with the service's own pages the balances on
// both sides agree afterwards.
#include "ClientSession.h"

#include "client/core/ClientState.h"
#include "client/core/Payment.h"
#include "client/windows/FrmAgentPW.h"
#include "client/windows/FrmCard.h"
#include "client/windows/FrmEmail.h"
#include "client/windows/FrmMoveMoney.h"
#include "client/core/WindowSeams.h"
#include "platform/Form.h"
#include "support/ScriptedTips.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>

using namespace clienttest;

namespace {

// show returns nothing, so the window is looked up afterwards by its name and owner. The result is
// null when no such form is found or when it is of another class than W, which is why callers
// assert it before touching a control.
template <class W>
W* openWindow(const char* name, void (*show)(platform::Form*))
{
    show(nullptr);
    return qobject_cast<W*>(platform::findForm(QLatin1String(name), QLatin1String(qemm::kOwner)));
}

// Being found is not enough: findForm may still return a form that is no longer loaded, and such a
// form counts as closed here.
bool isOpen(const char* name)
{
    platform::Form* f = platform::findForm(QLatin1String(name), QLatin1String(qemm::kOwner));
    return f && f->isLoaded();
}

// The text of the last box shown (empty when none).
QString lastBox(const ScriptedTips& tips) { return tips.boxes().isEmpty() ? QString() : tips.boxes().last().html; }

// Starts each test with zhangwei logged in and the test table loaded. The tests below build on
// what that login leaves behind: user index 10001 and a balance of 100.
class AccountWindows : public ClientSessionTest {
protected:
    void SetUp() override
    {
        ClientSessionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the login would run against a service that was not set up.
        if (HasFatalFailure())
            return;
        logInMember(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass"));
    }
};

// A test name for an answer: its letters and digits ("Empty" for none), then its place.
template <class Case>
std::string answerName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* c = info.param.answer; *c; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
            name += *c;
    // The test framework wants names that are unique and made of letters, digits and underscores.
    // "OK." at place 0 gives "OK_0" and an empty answer at place 2 gives "Empty_2"; the place also
    // keeps two cases with the same answer apart.
    return (name.empty() ? std::string("Empty") : name) + "_" + std::to_string(info.index);
}

// ---- Password change ------------------------------------------------------------------------

struct PasswordCase {
    const char* answer;
    bool agent; // the agent edition, with the agent's values as its login leaves them
    // Whether the client is expected to take the new password as its own after this answer.
    bool changed;
};

class PasswordAnswers : public AccountWindows, public ::testing::WithParamInterface<PasswordCase> {};

// Runs one password change per case against a page that records what it gets. The window closes on
// success and on failure alike, so only the notice and the stored password tell the two apart.
TEST_P(PasswordAnswers, SendTheRecordAndChangeTheStoredPasswordOnlyOnSuccess)
{
    const bool agent = GetParam().agent;
    QString oldPassword = QStringLiteral("zw2024pass");
    if (agent) {
        // SetUp has logged in a member, so the agent's values are laid over that login before the
        // window opens. The old password must match member().Password, otherwise the window would
        // refuse locally and send nothing.
        qemm::state().AgentEdition = true;
        qemm::member().UserName = QStringLiteral("agent01");
        qemm::member().Password = oldPassword = QStringLiteral("agentpass");
        qemm::member().UserIndex = QStringLiteral("20001");
    }
    // Each edition's page answers; a record at the other one would go unanswered.
    CapturedPage page(m_service.server(), agent ? QStringLiteral("/qem/adv/user_cp.asp") : QStringLiteral("/qem/pri/qem_cp.asp"),
                      QString::fromUtf8(GetParam().answer));
    // The other edition's page answers "OK." as well, so a record sent to the wrong address shows
    // up in its count and not as a failed request.
    CapturedPage other(m_service.server(), agent ? QStringLiteral("/qem/pri/qem_cp.asp") : QStringLiteral("/qem/adv/user_cp.asp"),
                       QStringLiteral("OK."));
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmAgentPW>("FrmAgentPW", &qemm::ShowPasswordWindow);
    ASSERT_NE(w, nullptr);
    w->txtPWold()->setText(oldPassword);
    w->txtPW(0)->setText(QStringLiteral("newpass77"));
    // The repeat loses its blanks before the two are compared, so " newpass 77 " becomes
    // "newpass77" and matches the first box.
    w->txtPW(1)->setText(QStringLiteral(" newpass 77 "));
    w->Cmd_Click(1);

    // An assertion and not an expectation, because records()[0] below needs at least one record.
    ASSERT_EQ(page.count(), 1);
    EXPECT_EQ(other.count(), 0);
    // Compared as a whole, so the order of the fields counts as much as their values. The agent's
    // record has four fields, the member's six under other names.
    EXPECT_EQ(page.records()[0],
              agent ? QStringLiteral("<N>agent01</N><O>agentpass</O><W>newpass77</W><I>20001</I>")
                    : QStringLiteral("<NM>zhangwei</NM><P1>zw2024pass</P1><P2>newpass77</P2><WA>WA3816</WA><ID>10001</ID><AG>0</AG>"));
    EXPECT_FALSE(isOpen("FrmAgentPW"));
    // On any failing answer the client must keep the old password, since later records send it
    // along.
    EXPECT_EQ(qemm::member().Password, GetParam().changed ? QStringLiteral("newpass77") : oldPassword);
    EXPECT_TRUE(lastBox(tips).contains(GetParam().changed ? QStringLiteral("The password is modified successfully!")
                                                          : QStringLiteral("The password setting is failed!")));
}

// "True" is the agent page's word for success beside "OK."; the member page's success is "OK."
// alone.
INSTANTIATE_TEST_SUITE_P(Answers, PasswordAnswers,
                         ::testing::Values(PasswordCase{"OK.", false, true}, PasswordCase{"True", false, false},
                                           PasswordCase{"", false, false}, PasswordCase{"ERROR", false, false},
                                           PasswordCase{"True", true, true}, PasswordCase{"OK.", true, true},
                                           PasswordCase{"", true, false}, PasswordCase{"ERROR", true, false},
                                           PasswordCase{"true", true, false}),
                         [](const ::testing::TestParamInfo<PasswordCase>& info) {
                             // The edition goes in front, so the case at place 0 is named
                             // "MemberOK_0" and the one at place 4 "AgentTrue_4".
                             return (info.param.agent ? std::string("Agent") : std::string("Member")) + answerName(info);
                         });

// The window allows two failed tries. The page would answer "OK.", so a record slipping through
// would change the password; the count of 0 at the end shows that all three tries ended in the
// client.
TEST_F(AccountWindows, PasswordChecksRefuseLocallyAndTheThirdApplyCloses)
{
    CapturedPage page(m_service.server(), QStringLiteral("/qem/pri/qem_cp.asp"), QStringLiteral("OK."));
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmAgentPW>("FrmAgentPW", &qemm::ShowPasswordWindow);
    ASSERT_NE(w, nullptr);
    // A wrong old password empties its box.
    w->txtPWold()->setText(QStringLiteral("wrong"));
    // Both new passwords agree here, so the old password is the only reason for the refusal.
    w->txtPW(0)->setText(QStringLiteral("newpass77"));
    w->txtPW(1)->setText(QStringLiteral("newpass77"));
    w->Cmd_Click(1);
    EXPECT_TRUE(lastBox(tips).contains(QStringLiteral("The old password is wrang!")));
    EXPECT_TRUE(w->txtPWold()->text().isEmpty());
    // A new password with a blank inside no longer matches its repeat, which loses the blank.
    w->txtPWold()->setText(QStringLiteral("zw2024pass"));
    // Only the repeat is stripped: "new pass" is compared with "newpass" and they differ, although
    // both boxes were given the same text.
    w->txtPW(0)->setText(QStringLiteral("new pass"));
    w->txtPW(1)->setText(QStringLiteral("new pass"));
    w->Cmd_Click(1);
    EXPECT_TRUE(lastBox(tips).contains(QStringLiteral("Twice new passwords are not same!")));
    // The second refusal must leave the window open, as the third try goes on using w.
    ASSERT_TRUE(isOpen("FrmAgentPW"));
    w->txtPW(0)->setText(QStringLiteral("newpass77"));
    w->txtPW(1)->setText(QStringLiteral("newpass77"));
    // All three boxes now hold acceptable values. It is the number of tries that closes the window
    // with the failure notice, not the input.
    w->Cmd_Click(1);
    EXPECT_FALSE(isOpen("FrmAgentPW"));
    EXPECT_TRUE(lastBox(tips).contains(QStringLiteral("The password setting is failed!")));
    EXPECT_EQ(page.count(), 0);
    EXPECT_EQ(qemm::member().Password, QStringLiteral("zw2024pass"));
}

// No page is captured here, so the service's own page stores the new password. The two logins
// afterwards ask the service, and not the client's copy, which password counts.
TEST_F(AccountWindows, APasswordChangedAtTheServiceLogsInAfterwards)
{
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmAgentPW>("FrmAgentPW", &qemm::ShowPasswordWindow);
    ASSERT_NE(w, nullptr);
    w->txtPWold()->setText(QStringLiteral("zw2024pass"));
    w->txtPW(0)->setText(QStringLiteral("fresh2026"));
    w->txtPW(1)->setText(QStringLiteral("fresh2026"));
    w->Cmd_Click(1);
    EXPECT_EQ(qemm::member().Password, QStringLiteral("fresh2026"));
    // A refused login returns before it writes to member(), so the client's values stay as they
    // were until the next login succeeds.
    EXPECT_FALSE(logIn(QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    EXPECT_TRUE(logIn(QStringLiteral("zhangwei"), QStringLiteral("fresh2026")));
}

// ---- Prepaid card ---------------------------------------------------------------------------

struct CardCase {
    const char* answer;
    // Whether the answer counts as a top-up, after which the client asks the service for the
    // balance.
    bool toppedUp;
};

class CardAnswers : public AccountWindows, public ::testing::WithParamInterface<CardCase> {};

// Each case starts from a balance the service does not hold, so the value afterwards shows whether
// the client asked again: 100 means it did, 7 means it did not.
TEST_P(CardAnswers, SendTheRecordAndReadTheBalanceAgainOnlyOnOne)
{
    CapturedPage page(m_service.server(), QStringLiteral("/qem/pri/qem_card.asp"), QString::fromUtf8(GetParam().answer));
    qemm::member().Balance = 7; // what the client last knew; the service holds 100
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmCard>("FrmCard", &qemm::ShowCardWindow);
    ASSERT_NE(w, nullptr);
    w->TxtSer()->setText(QStringLiteral("807315402968"));
    w->TxtPW()->setText(QStringLiteral("660123"));
    w->PicSubCmd_Click(1);

    ASSERT_EQ(page.count(), 1);
    // The record carries two passwords: PW is the one typed for the card, UP is the member's own
    // from the login.
    EXPECT_EQ(page.records()[0],
              QStringLiteral("<SE>807315402968</SE><UI>10001</UI><UN>zhangwei</UN><PW>660123</PW><UP>zw2024pass</UP><WA>WA3816</WA><AG>0</AG>"));
    EXPECT_FALSE(isOpen("FrmCard"));
    // A top-up takes the service's balance, not a sum made locally.
    EXPECT_EQ(qemm::member().Balance, GetParam().toppedUp ? 100 : 7);
    // All boxes are searched, not just the last, so the check does not depend on where the success
    // notice stands among them.
    bool success = false;
    for (const platform::TipBoxRecord& box : tips.boxes())
        success = success || box.html.contains(QStringLiteral("充值成功！"));
    EXPECT_EQ(success, GetParam().toppedUp);
}

// Only "1" is success here. "OK.", which the password page uses for success, is a failure for a
// card.
INSTANTIATE_TEST_SUITE_P(Answers, CardAnswers,
                         ::testing::Values(CardCase{"1", true}, CardCase{"0", false}, CardCase{"", false}, CardCase{"OK.", false}),
                         answerName<CardCase>);

// Goes through the service's own card page, so the client's balance and the service's are checked
// side by side after each try.
TEST_F(AccountWindows, CardsAtTheServiceChangeBothBalancesOnce)
{
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmCard>("FrmCard", &qemm::ShowCardWindow);
    ASSERT_NE(w, nullptr);
    // Letters are refused before anything is sent; the window stays.
    w->TxtSer()->setText(QStringLiteral("8001A0200301"));
    w->TxtPW()->setText(QStringLiteral("660123"));
    w->PicSubCmd_Click(1);
    EXPECT_TRUE(isOpen("FrmCard"));
    // The serial box is emptied by the refusal, so both boxes are filled again below.
    EXPECT_TRUE(w->TxtSer()->text().isEmpty());
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_card.asp")), 0);

    w->TxtSer()->setText(QStringLiteral("807315402968"));
    w->TxtPW()->setText(QStringLiteral("660123"));
    w->PicSubCmd_Click(1);
    // The card adds 50 to the opening 100. The client and the service are checked separately,
    // since the client's value is a copy.
    EXPECT_EQ(qemm::member().Balance, 150);
    EXPECT_EQ(serviceBalance(), 150);

    // The same card again is refused by the service; nothing changes.
    w = openWindow<qemm::FrmCard>("FrmCard", &qemm::ShowCardWindow);
    // A sent card closes the window whatever the answer, so w has to be fetched anew before the
    // second try.
    ASSERT_NE(w, nullptr);
    w->TxtSer()->setText(QStringLiteral("807315402968"));
    w->TxtPW()->setText(QStringLiteral("660123"));
    w->PicSubCmd_Click(1);
    EXPECT_TRUE(lastBox(tips).contains(QStringLiteral("卡号或密码有错误！充值失败！")));
    EXPECT_EQ(qemm::member().Balance, 150);
    EXPECT_EQ(serviceBalance(), 150);
}

// ---- Balance transfer -----------------------------------------------------------------------

struct TransferCase {
    const char* answer;
    const char* notice;
    // The client's balance after the answer: 100 - 12 = 88 on success, the untouched 100
    // otherwise.
    qint32 balanceAfter;
};

class TransferAnswers : public AccountWindows, public ::testing::WithParamInterface<TransferCase> {};

// Unlike a card, a successful transfer is subtracted by the client: the captured page moves no
// money, yet the balance is expected to fall to 88.
TEST_P(TransferAnswers, SendTheRecordAndLowerTheBalanceOnlyOnOne)
{
    CapturedPage page(m_service.server(), QStringLiteral("/qem/pri/qem_movemoney.asp"), QString::fromUtf8(GetParam().answer));
    ScriptedTips tips;
    // The question comes up inside ImgDone_Click, so its answer is lined up before the click. The
    // text it names holds 12.00, which means the typed "012" has been read as a number by then.
    tips.answer(platform::TipBoxAnswer::Confirm, QStringLiteral("确定要从您的帐户转出 <b><font color=#FF0000>12.00"));
    auto* w = openWindow<qemm::FrmMoveMoney>("FrmMoveMoney", &qemm::ShowTransferWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtMyMoney()->text(), QStringLiteral("100.00"));
    w->TxtUrName()->setText(QStringLiteral("wangfang"));
    w->TxtPW()->setText(QStringLiteral("zw2024pass"));
    // The leading zero must not reach the service: the record below carries 12.
    w->txtmovemoney()->setText(QStringLiteral("012"));
    w->ImgDone_Click();

    ASSERT_EQ(page.count(), 1);
    EXPECT_EQ(page.records()[0],
              QStringLiteral("<TO>wangfang</TO><UI>10001</UI><UN>zhangwei</UN><PW>zw2024pass</PW><MN>12</MN><WA>WA3816</WA>"));
    EXPECT_FALSE(isOpen("FrmMoveMoney"));
    EXPECT_EQ(qemm::member().Balance, GetParam().balanceAfter);
    EXPECT_TRUE(lastBox(tips).contains(QString::fromUtf8(GetParam().notice))) << lastBox(tips).toStdString();
}

// "F" has a notice of its own that names the recipient. "0" and an empty answer share the notice
// for an unexpected error.
INSTANTIATE_TEST_SUITE_P(Answers, TransferAnswers,
                         ::testing::Values(TransferCase{"1", "转帐成功！", 88}, TransferCase{"F", "抱歉，没有叫 wangfang 的帐户！", 100},
                                           TransferCase{"0", "因为遇到不可预料的错误", 100},
                                           TransferCase{"", "因为遇到不可预料的错误", 100}),
                         answerName<TransferCase>);

// The captured page would answer "1", so an amount that got past the checks would count as a
// transfer. The count of 0 at the end covers every step of this test.
TEST_F(AccountWindows, TransferAmountsAreCheckedBeforeAnythingIsSent)
{
    CapturedPage page(m_service.server(), QStringLiteral("/qem/pri/qem_movemoney.asp"), QStringLiteral("1"));
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmMoveMoney>("FrmMoveMoney", &qemm::ShowTransferWindow);
    ASSERT_NE(w, nullptr);
    w->TxtUrName()->setText(QStringLiteral("wangfang"));
    w->TxtPW()->setText(QStringLiteral("zw2024pass"));
    // The balance is 100 and 10 must remain: 91 would leave 9 and is refused, while the 90 used
    // further down leaves exactly 10 and gets as far as the question.
    const struct {
        const char* amount;
        const char* notice;
    } cases[] = {{"abc", "转帐金额输入有误"}, {"91", "转帐后的剩余金额不能低于 10.00 元"}, {"0", "转帐金额只能为大于零的整数！"},
                 {"-5", "转帐金额只能为大于零的整数！"}, {"12.5", "转帐金额只能为大于零的整数！"}};
    for (const auto& c : cases) {
        w->txtmovemoney()->setText(QString::fromUtf8(c.amount));
        w->ImgDone_Click();
        EXPECT_TRUE(lastBox(tips).contains(QString::fromUtf8(c.notice))) << c.amount;
        // A refusal empties the amount alone, so the recipient and password typed once above serve
        // all rounds.
        EXPECT_TRUE(w->txtmovemoney()->text().isEmpty()) << c.amount;
    }
    // Declining the question keeps the window and its entries.
    tips.answer(platform::TipBoxAnswer::Cancel, QStringLiteral("90.00"));
    w->txtmovemoney()->setText(QStringLiteral("90"));
    w->ImgDone_Click();
    ASSERT_TRUE(isOpen("FrmMoveMoney"));
    EXPECT_EQ(w->txtmovemoney()->text(), QStringLiteral("90"));
    // The button must work again after a declined question, as the next step clicks it once more.
    EXPECT_TRUE(w->ImgDone()->isEnabled());
    // A "#" recipient from a member not on the staff list closes the window silently.
    const int boxes = int(tips.boxes().size());
    w->TxtUrName()->setText(QStringLiteral("#wangfang"));
    w->ImgDone_Click();
    EXPECT_FALSE(isOpen("FrmMoveMoney"));
    EXPECT_EQ(tips.boxes().size(), boxes);
    EXPECT_EQ(page.count(), 0);
}

TEST_F(AccountWindows, TransfersAtTheServiceMoveTheMoneyBetweenMembers)
{
    ScriptedTips tips;
    // One answer for each of the two transfers. The second needs one too, since the client asks
    // before the service can say that the recipient does not exist.
    tips.answer(platform::TipBoxAnswer::Confirm).answer(platform::TipBoxAnswer::Confirm);
    // Enters through MoveMoney, not through ShowTransferWindow as the tests above do, so the
    // window is looked up by hand afterwards.
    qemm::MoveMoney();
    auto* w = qobject_cast<qemm::FrmMoveMoney*>(platform::findForm(QStringLiteral("FrmMoveMoney"), QLatin1String(qemm::kOwner)));
    ASSERT_NE(w, nullptr);
    // Typed in mixed case on purpose: the money must still reach the account that logs in as
    // wangfang below.
    w->TxtUrName()->setText(QStringLiteral("WangFang"));
    w->TxtPW()->setText(QStringLiteral("zw2024pass"));
    w->txtmovemoney()->setText(QStringLiteral("30"));
    w->ImgDone_Click();
    // 100 - 30 = 70, in the client and at the service.
    EXPECT_EQ(qemm::member().Balance, 70);
    EXPECT_EQ(serviceBalance(), 70);

    // No such member: the service refuses, both balances stay.
    qemm::MoveMoney();
    w = qobject_cast<qemm::FrmMoveMoney*>(platform::findForm(QStringLiteral("FrmMoveMoney"), QLatin1String(qemm::kOwner)));
    ASSERT_NE(w, nullptr);
    w->TxtUrName()->setText(QStringLiteral("nobody99"));
    w->TxtPW()->setText(QStringLiteral("zw2024pass"));
    w->txtmovemoney()->setText(QStringLiteral("5"));
    w->ImgDone_Click();
    EXPECT_TRUE(lastBox(tips).contains(QStringLiteral("抱歉，没有叫 nobody99 的帐户！")));
    EXPECT_EQ(qemm::member().Balance, 70);
    EXPECT_EQ(serviceBalance(), 70);

    // The recipient has the money.
    ASSERT_TRUE(logIn(QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    // serviceBalance names no member in its request, so the recipient has to log in before it can
    // be asked about. The 30 is the whole balance, so this account held nothing before.
    EXPECT_EQ(serviceBalance(), 30);
}

// ---- E-mail address -------------------------------------------------------------------------

TEST_F(AccountWindows, EmailAnswersSetTheAddressOrAreReported)
{
    const QString path = QStringLiteral("/qem/pri/qem_cmail_2004.asp");
    // An answer is a text, then "#", then the address. This first one supplies the address the
    // window shows when it opens.
    CapturedPage page(m_service.server(), path, QStringLiteral("现有地址#old@example.com"));
    const struct {
        const char* answer; // nullptr: the service does not answer
        const char* notice; // nullptr: no notice
        const char* address;
        // Whether the client reports the answer to the service's error page, as it does for one
        // without a "#".
        bool reported;
    } cases[] = {{"修改成功！#new.one@example.com", "修改成功！", "new.one@example.com", false},
                 {nullptr, "电子邮件地址修改失败！", "new.one@example.com", false},
                 {"没有井号的回答", nullptr, "new.one@example.com", true}};
    int sent = 1; // the first opening asks for the address once
    for (const auto& c : cases) {
        const QString label = QString::fromUtf8(c.answer ? c.answer : "(none)");
        // New in each round, so that an empty list of boxes speaks for this round alone.
        ScriptedTips tips;
        // The service's log keeps growing over the rounds; only entries from this place on belong
        // to the current one.
        const qsizetype reportsBefore = m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp")).size();
        auto* w = openWindow<qemm::FrmEmail>("FrmEmail", &qemm::ShowEmailWindow);
        ASSERT_NE(w, nullptr) << label.toStdString();
        // The expected counts at the three openings are 1, 2 and 2: the opening itself adds
        // nothing, and the dropped request of the second round never reaches the page.
        EXPECT_EQ(page.count(), sent) << "the address is asked for only while unknown";
        EXPECT_FALSE(w->txtEmailNow()->text().isEmpty());
        if (c.answer) {
            page.setAnswer(QString::fromUtf8(c.answer));
            ++sent;
        } else {
            // Five requests are dropped and not just one, so that the change still fails if the
            // client repeats it.
            m_service.failNext(path, 5, service::FailMode::Drop);
        }
        w->TxtEmail()->setText(QStringLiteral("a&b+c#d@example.com"));
        w->CmdEdit_Click();
        // Takes back the drops that were not used up, otherwise they would hit the next round.
        m_service.failNext(path, 0);
        ASSERT_EQ(page.count(), sent) << label.toStdString();
        // The typed address reaches the service as it was typed.
        EXPECT_EQ(page.queries().last(), QStringLiteral("semail=a&b+c#d@example.com"));
        EXPECT_FALSE(isOpen("FrmEmail"));
        EXPECT_EQ(qemm::FrmEmail::currentAddress(), QString::fromUtf8(c.address)) << label.toStdString();
        if (c.notice)
            EXPECT_TRUE(lastBox(tips).contains(QString::fromUtf8(c.notice))) << label.toStdString();
        else
            EXPECT_TRUE(tips.boxes().isEmpty()) << label.toStdString();
        // The report is recognised by the name FrmEmail_ImgCard in its query, so other reports
        // logged meanwhile do not count.
        bool reported = false;
        const QList<service::LogEntry> reports = m_service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
        for (qsizetype i = reportsBefore; i < reports.size(); ++i)
            reported = reported || reports[i].query.contains(QStringLiteral("FrmEmail_ImgCard"));
        EXPECT_EQ(reported, c.reported) << label.toStdString();
    }
}

TEST_F(AccountWindows, EmailTooShortOrWithoutMarksSendsNothing)
{
    ScriptedTips tips;
    auto* w = openWindow<qemm::FrmEmail>("FrmEmail", &qemm::ShowEmailWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtEmailNow()->text(), QStringLiteral("zhangwei@example.com"));
    // Taken after the window has opened, because the opening itself asks this page for the
    // address.
    const int before = requestCount(QStringLiteral("/qem/pri/qem_cmail_2004.asp"));
    // The first has both marks but only 9 characters, the second has no "@" and the third no dot.
    // Each is refused without a box, and the window stays open for the next.
    for (const char* address : {"a@b.cd.ef", "abcdefghij.com", "abcdef@ghijkcom"}) {
        w->TxtEmail()->setText(QString::fromUtf8(address));
        w->CmdEdit_Click();
        EXPECT_TRUE(isOpen("FrmEmail")) << address;
    }
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_cmail_2004.asp")), before);
    EXPECT_TRUE(tips.boxes().isEmpty());

    // Changed at the service; the next opening shows the service's address without asking.
    w->TxtEmail()->setText(QStringLiteral("zw.new@example.com"));
    w->CmdEdit_Click();
    EXPECT_EQ(qemm::FrmEmail::currentAddress(), QStringLiteral("zw.new@example.com"));
    w = openWindow<qemm::FrmEmail>("FrmEmail", &qemm::ShowEmailWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtEmailNow()->text(), QStringLiteral("zw.new@example.com"));
    // The one extra request is the change itself; opening the window again added none.
    EXPECT_EQ(requestCount(QStringLiteral("/qem/pri/qem_cmail_2004.asp")), before + 1);
}

} // namespace
