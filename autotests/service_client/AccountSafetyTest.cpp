// Attacks on the member pages of the stand-in service: sessions, forged requests, guessed card
// passwords, secrets in the log, and a first start that was cut short.
#include "MemberService.h"
#include "support/ScopedClock.h"

#include "service/Server.h"
#include "service/Store.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This page doubles as the probe for a session in these tests: it answers with the member's
// balance when the id is good and with the text below when it is not.
const QString kBalance = QStringLiteral("/qem/pri/qem_nowmoney.asp");
const QString kNotSignedIn = QStringLiteral("尚未登录");
const std::string kForm = "application/x-www-form-urlencoded";

// Leaves the session's cookie in the Visitor, so later requests must go through the same object.
// The prefix fits indexes such as 10001 and 10002; a refusal such as "0" or "2", an agent's 20001
// and the staff account's 10090 all give false.
bool signIn(Visitor& v, const QString& name, const QString& password)
{
    return LoginAnswer::parse(v.login(name, password)).member.startsWith(QStringLiteral("1000"));
}

// Returned as text, not as a number, so that a refusal can be told from a balance of 0.
QString balanceOf(Visitor& v) { return v.get(kBalance).text(); }

// PW is the card's password and UP the member's own. Everything but the card is fixed to member
// 10001, so a "0" speaks about the card only while that member is signed in with the original
// password.
QString cardRecord(const QString& serial, const QString& password)
{
    return QStringLiteral("<SE>%1</SE><UI>10001</UI><UN>zhangwei</UN><PW>%2</PW><UP>zw2024pass</UP><WA>WA3816</WA><AG>0</AG>")
        .arg(serial, password);
}

} // namespace

TEST(ServiceSessionSafety, ALoginTakesANewIdAndALogoutEndsIt)
{
    // Declared before the visitors, which need its port and must not outlive it.
    MemberService service;
    // The attacker signs in with an account of its own and plants that session's id in the
    // victim's client.
    Visitor attacker(service.port()), victim(service.port());
    ASSERT_TRUE(signIn(attacker, QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    // Holds the whole "name=value" pair, ready to be handed to setCookie().
    const std::string planted = attacker.cookie();
    EXPECT_NE(attacker.lastSetCookie().find("SameSite=Lax"), std::string::npos);
    victim.setCookie(planted);
    ASSERT_TRUE(signIn(victim, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    // Were the presented id kept at login, both clients would share one session and the first one
    // would now read the second member's balance.
    EXPECT_NE(victim.cookie(), planted);
    // The number also tells who is signed in: member 10001 starts with 100 and member 10002 with
    // 0.
    EXPECT_EQ(balanceOf(victim), QStringLiteral("100"));
    // The planted id no longer stands for anyone.
    EXPECT_EQ(balanceOf(attacker), kNotSignedIn);

    // A logout ends the id itself: a copy of it kept elsewhere is worth nothing.
    Visitor copy(service.port());
    // The copy has to be shown working before the logout; otherwise its refusal afterwards would
    // prove nothing about the logout.
    copy.setCookie(victim.cookie());
    EXPECT_EQ(balanceOf(copy), QStringLiteral("100"));
    victim.get(QStringLiteral("/qem/pri/qem_exit.asp"));
    // Max-Age=0 makes the client drop its cookie. That alone would not stop the copy, so the
    // server's side is checked as well.
    EXPECT_NE(victim.lastSetCookie().find("Max-Age=0"), std::string::npos);
    EXPECT_FALSE(victim.hasSession());
    EXPECT_EQ(balanceOf(copy), kNotSignedIn);
    // hasSession() takes the bare id, so the cookie's name and the "=" are cut off first.
    EXPECT_FALSE(service.server().hasSession(QString::fromStdString(copy.cookie().substr(copy.cookie().find('=') + 1))));
}

TEST(ServiceSessionSafety, APasswordChangeEndsTheMembersOtherSessions)
{
    MemberService service;
    // Two sessions of one member show which of them ends; the third, of another member, shows that
    // the change does not reach beyond the account.
    Visitor here(service.port()), there(service.port()), other(service.port());
    ASSERT_TRUE(signIn(here, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    ASSERT_TRUE(signIn(there, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    ASSERT_TRUE(signIn(other, QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    // The account site's form ...
    EXPECT_TRUE(here.post(QStringLiteral("/qem/UserPwReset"), "old=zw2024pass&new=fresh123&new2=fresh123", kForm)
                    .text()
                    .contains(QStringLiteral("成功")));
    // The session that made the change goes on, so the member need not sign in again.
    EXPECT_EQ(balanceOf(here), QStringLiteral("100"));
    EXPECT_EQ(balanceOf(there), kNotSignedIn);
    // This "0" is the real balance of member 10002, not a refusal.
    EXPECT_EQ(balanceOf(other), QStringLiteral("0"));
    // ... and the client's own request.
    ASSERT_TRUE(signIn(there, QStringLiteral("zhangwei"), QStringLiteral("fresh123")));
    // P1 is the password set through the form just before, so this step also depends on the first
    // change having been stored. The second session was opened anew to give this request something
    // to end.
    EXPECT_EQ(here.coded(QStringLiteral("/qem/pri/qem_cp.asp"),
                         QStringLiteral("<NM>zhangwei</NM><P1>fresh123</P1><P2>fresh456</P2><WA>WA3816</WA><ID>10001</ID><AG>0</AG>"))
                  .text(),
              QStringLiteral("OK."));
    EXPECT_EQ(balanceOf(here), QStringLiteral("100"));
    EXPECT_EQ(balanceOf(there), kNotSignedIn);
}

TEST(ServiceSessionSafety, AnIdleSessionEndsAfterHalfAnHour)
{
    // Installed before the service starts, so that its sessions are timed by the manual clock from
    // the beginning.
    ScopedManualClock clock;
    MemberService service;
    Visitor busy(service.port()), idle(service.port());
    ASSERT_TRUE(signIn(busy, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    ASSERT_TRUE(signIn(idle, QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    // The busy session asks at 20, 40 and 60 minutes, so its gaps stay at 20. Were the limit
    // counted from the login and not from the last request, the second round, at 40 minutes, would
    // fail.
    for (int i = 0; i < 3; ++i) {
        clock->advance(20 * 60 * 1000);
        EXPECT_EQ(balanceOf(busy), QStringLiteral("100")) << i;
    }
    // Asked only now, after 60 idle minutes: an earlier look at this balance would itself have
    // counted as use and kept the session alive.
    EXPECT_EQ(balanceOf(idle), kNotSignedIn);
}

TEST(ServiceForgedRequests, AccountChangesComeFromAPostedFormOnly)
{
    MemberService service;
    Visitor zhang(service.port());
    ASSERT_TRUE(signIn(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    // One table serves both rounds, so the GET and the POST differ in method alone and not in
    // their fields.
    struct Case {
        const char* path;
        const char* fields;
    } cases[] = {
        {"/qem/UserEmailEdit", "email=taken.over@example.com"},
        {"/qem/UserPwReset", "old=zw2024pass&new=taken123&new2=taken123"},
        {"/Qem/CardUse", "serial=807315402968&password=660123"},
        {"/2008/card/card_use_do.asp", "serial=802946170583&password=660456"},
        {"/alipaynew/qem_paid.asp", "myindex=10001&fee=500"},
        {"/Qem/UserReg", "name=planted1&password=planted1&password2=planted1"},
    };
    // A link or a picture on another page can make the member's browser send these by GET.
    for (const Case& c : cases)
        zhang.get(QLatin1String(c.path) + QLatin1Char('?') + QLatin1String(c.fields));
    // The store is read directly, because an answer page would not prove that nothing was written.
    const std::optional<service::MemberRecord> after = service.store().memberByIndex(10001);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->email, QStringLiteral("zhangwei@example.com"));
    EXPECT_EQ(after->balance, 100);
    EXPECT_TRUE(service.store().checkPassword(10001, QStringLiteral("zw2024pass")));
    EXPECT_FALSE(service.store().memberByName(QStringLiteral("planted1")));
    // The same fields posted by the account site's own forms do what they say.
    for (const Case& c : cases)
        zhang.post(QLatin1String(c.path), QByteArray(c.fields), kForm);
    // The session must survive the password change in the second row, since the cards and the
    // payment after it are posted with the same cookie.
    const std::optional<service::MemberRecord> posted = service.store().memberByIndex(10001);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->email, QStringLiteral("taken.over@example.com"));
    // The start balance, the two cards worth 50 and 100, and the payment of 500 make 750.
    EXPECT_EQ(posted->balance, 100 + 50 + 100 + 500);
    EXPECT_TRUE(service.store().checkPassword(10001, QStringLiteral("taken123")));
    EXPECT_TRUE(service.store().memberByName(QStringLiteral("planted1")));
}

TEST(ServiceCardGuessing, WrongCardPasswordsLockTheCardAndTheMember)
{
    ScopedManualClock clock;
    MemberService service;
    Visitor zhang(service.port());
    ASSERT_TRUE(signIn(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    const QString page = QStringLiteral("/qem/pri/qem_card.asp");
    // Five wrong guesses on one card: the right password is refused too, for a quarter of an hour.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zhang.coded(page, cardRecord(QStringLiteral("807315402968"), QStringLiteral("00000%1").arg(i))).text(), "0");
    // The answer is the same "0" as for a wrong guess, so it does not give away that this password
    // was the right one.
    EXPECT_EQ(zhang.coded(page, cardRecord(QStringLiteral("807315402968"), QStringLiteral("660123"))).text(), "0");
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("100"));
    // Sixteen minutes, one more than the lock lasts.
    clock->advance(16 * 60 * 1000);
    EXPECT_EQ(zhang.coded(page, cardRecord(QStringLiteral("807315402968"), QStringLiteral("660123"))).text(), "1");
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("150"));

    // Guesses spread over many cards lock the member, on the account site's form as well.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zhang.coded(page, cardRecord(QStringLiteral("80010020040%1").arg(i), QStringLiteral("123456"))).text(), "0");
    // The serials 800100200400 to 800100200404 were tried once each, so none of those cards
    // reached five. This card had not been tried at all, and its password is right: the refusal
    // can only come from the member's own count.
    EXPECT_FALSE(zhang.post(QStringLiteral("/Qem/CardUse"), "serial=802946170583&password=660456", kForm)
                     .text()
                     .contains(QStringLiteral("充值成功")));
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("150"));
    // Another member is not locked by them.
    Visitor wang(service.port());
    // The same card and password then work in another session, which shows that the card itself
    // was not locked.
    ASSERT_TRUE(signIn(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    EXPECT_TRUE(wang.post(QStringLiteral("/Qem/CardUse"), "serial=802946170583&password=660456", kForm)
                    .text()
                    .contains(QStringLiteral("充值成功")));
}

TEST(ServiceCardGuessing, AnotherMembersGuessesNeverLockACardForItsHolder)
{
    // The clock is never advanced here, so a lock cannot have run out by itself before the
    // holder's turn.
    ScopedManualClock clock;
    MemberService service;
    Visitor wang(service.port());
    ASSERT_TRUE(signIn(wang, QStringLiteral("wangfang"), QStringLiteral("wf123456")));
    const QString page = QStringLiteral("/qem/pri/qem_card.asp");
    // The same record with the identity of member 10002, so that the guesses fail on the card's
    // password and not on who sends them.
    const auto wangCard = [](const QString& serial, const QString& password) {
        return QStringLiteral("<SE>%1</SE><UI>10002</UI><UN>wangfang</UN><PW>%2</PW><UP>wf123456</UP><WA>WA5520</WA><AG>0</AG>")
            .arg(serial, password);
    };
    // Five wrong guesses by one member on a card he does not hold: locked for him.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wang.coded(page, wangCard(QStringLiteral("807315402968"), QStringLiteral("00000%1").arg(i))).text(), "0");
    // The card's holder, with its password, is not locked out by them.
    Visitor zhang(service.port());
    ASSERT_TRUE(signIn(zhang, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    // The failures must be counted for the pair of member and card. A count kept on the card alone
    // would answer "0" here.
    EXPECT_EQ(zhang.coded(page, cardRecord(QStringLiteral("807315402968"), QStringLiteral("660123"))).text(), "1");
    EXPECT_EQ(balanceOf(zhang), QStringLiteral("150"));
}

TEST(ServiceLogSecrets, PasswordsOfEveryFormStayOutOfTheLog)
{
    MemberService service;
    Visitor v(service.port());
    v.post(QStringLiteral("/Qem/UserReg"), "name=newbie01&password=Regist3r&password2=Regist3r&email=", kForm);
    v.post(QStringLiteral("/zx/TelvoraInterface/TelvoraForSP/login.aspx"), "name=telvora01&password=tvpass01", kForm);
    ASSERT_TRUE(signIn(v, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    v.post(QStringLiteral("/qem/UserPwReset"), "old=zw2024pass&new=Chang3d1&new2=Chang3d1", kForm);
    v.post(QStringLiteral("/Qem/CardUse"), "serial=807315402968&password=660123", kForm);
    v.coded(QStringLiteral("/qem/pri/qem_card.asp"), cardRecord(QStringLiteral("802946170583"), QStringLiteral("660456")));
    // Taken after the last request, so it is the id under which the password change and both cards
    // were sent.
    const QString id = QString::fromStdString(v.cookie().substr(v.cookie().find('=') + 1));
    ASSERT_FALSE(id.isEmpty());

    QString everything;
    // Both forms of an entry are searched, since a value masked in the text line could still stand
    // in the JSON.
    for (const service::LogEntry& e : service.server().requestLog())
        everything += e.line() + QString::fromUtf8(QJsonDocument(e.toJson()).toJson()) + QLatin1Char('\n');
    // Without this, an empty log would pass the checks below.
    EXPECT_TRUE(everything.contains(QStringLiteral("/Qem/CardUse"))) << qPrintable(everything);
    // Covers registration, the partner login, the member login, the old and new password of a
    // change, and both cards, one sent as a plain form and one as a scrambled record.
    for (const char* secret : {"Regist3r", "tvpass01", "zw2024pass", "Chang3d1", "660123", "660456"})
        EXPECT_FALSE(everything.contains(QLatin1String(secret))) << secret;
    // A logged session id would be as good as a password for as long as the session lasts.
    EXPECT_FALSE(everything.contains(id));
}

TEST(ServiceFirstStart, ADatabaseLeftEmptyByAKilledFirstStartIsSeededAgain)
{
    // Shared by the three openings below and declared first, so the directory is removed only
    // after the last service has closed its database.
    QTemporaryDir state;
    {
        // What a first start killed in the middle of its seeding leaves: the tables, no member.
        service::Store store;
        // The file name must be the one the service opens in this directory; with another name the
        // test would pass on an ordinary first start.
        ASSERT_TRUE(store.open(QDir(state.path()).filePath(QStringLiteral("qem-service.sqlite"))));
        // Tables without a member still count as new. This is what lets the next start seed again.
        ASSERT_TRUE(store.isNew());
    }
    {
        MemberService service(state.path());
        Visitor v(service.port());
        // The login proves that members were seeded, and the card below that the cards were too.
        EXPECT_TRUE(signIn(v, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
        EXPECT_TRUE(v.post(QStringLiteral("/Qem/CardUse"), "serial=807315402968&password=660123", kForm)
                        .text()
                        .contains(QStringLiteral("充值成功")));
    }
    // A seeded database is not seeded again: what changed in it stays.
    MemberService again(state.path());
    Visitor v(again.port());
    ASSERT_TRUE(signIn(v, QStringLiteral("zhangwei"), QStringLiteral("zw2024pass")));
    // 100 and the card's 50. A second seeding would have put the balance back to 100.
    EXPECT_EQ(balanceOf(v), QStringLiteral("150"));
}

TEST(ServiceRegistration, NamesReservedForTheServiceAreNotGiven)
{
    MemberService service;
    Visitor v(service.port());
    // "Admi2" checks that case does not help, and "pilosys" and the name ending in 9 that an
    // addition does not either. The last name is ordinary and has to be accepted.
    for (const QString& name : {QStringLiteral("admi"), QStringLiteral("pilo"), QStringLiteral("pilosys"), QStringLiteral("korvane"),
                                QStringLiteral("互助管理员9"), QStringLiteral("Admi2"), QStringLiteral("newbie05")}) {
        const Reply r = v.post(QStringLiteral("/Qem/UserReg"),
                               ("name=" + encoded(name) + QStringLiteral("&password=Regist3r&password2=Regist3r&email=")).toLatin1(), kForm);
        // The control case: a service that refused every registration would otherwise pass.
        const bool given = name == QLatin1String("newbie05");
        EXPECT_EQ(r.text().contains(QStringLiteral("注册成功")), given) << qPrintable(name);
        // The store is asked for the lower-case name, so "Admi2" would be found as "admi2" if it
        // had been registered in that form.
        EXPECT_EQ(service.store().memberByName(name.toLower()).has_value(), given) << qPrintable(name);
    }
}
