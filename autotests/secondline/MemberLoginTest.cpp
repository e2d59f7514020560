// The member's login apart from the windows: the login information read into the current
// member, the day information and mind-age texts, the input rules and the two remembered
// logins in the secret store.
#include "common/Scrambler.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MemberLogin.h"
#include "secondline/core/Routines.h"
#include "secondline/core/ZubGlobals.h"
#include "support/ScopedClock.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zub;

namespace {

// The URINFO block uses braces inside the angle tags, and %1 takes the date of the stored
// preference, so one answer serves all the age cases. SCORE holds "12a", marry is lower-case and
// there is no {JOB}: each feeds an edge case below.
const QString kAnswer = QStringLiteral(
    "<INFO>1</INFO><VERIFY>1</VERIFY><MAILLIST>1</MAILLIST><ID>40001</ID><NAME>陈明</NAME><EMAIL>chenming@example.com</EMAIL>"
    "<SEX>1</SEX><YEAR>1990-05-30</YEAR><FACE>f1.jpg</FACE><SCORE>12a</SCORE><MAIL>2</MAIL><MA>25.6</MA><RC>1</RC><MO>0</MO><TF>31</TF>"
    "<URINFO>{EDU}5{/EDU}{marry}2{/marry}{JOBNAME}engineer{/JOBNAME}{PREFER}0506{/PREFER}{PREFER_TIME}%1{/PREFER_TIME}</URINFO>");

} // namespace

TEST(SecondLineMemberInfo, TheAnswerFillsTheMemberAndItsBraceBlock)
{
    // The current member is shared by the whole process, so the test resets it both here and at
    // its end.
    resetGlobals();
    // Seven differs from zero, so a score that is left alone can be told from one that is cleared.
    currentUser().SCORE = 7;
    currentUser().password = QStringLiteral("old");
    fillCurrentUser(kAnswer.arg(QStringLiteral("2020-05-01")), QStringLiteral("cm2020pw"), QStringLiteral("2020-05-30 08:00:00"));
    const CurrentUserRecord& u = currentUser();
    EXPECT_EQ(u.ID, 40001);
    EXPECT_EQ(u.NAME, QStringLiteral("陈明"));
    EXPECT_EQ(u.EMAIL, QStringLiteral("chenming@example.com"));
    EXPECT_EQ(u.SEX, 1);
    EXPECT_EQ(u.VERIFY, 1);
    EXPECT_EQ(u.MAIL, 2);
    EXPECT_EQ(u.TF, 31);
    EXPECT_EQ(u.MA, QStringLiteral("25.6"));
    // A score that is not a number leaves the field as it was.
    EXPECT_EQ(u.SCORE, 7);
    // The brace block is read upper-cased: a lower-case tag is found, a missing number is 0.
    EXPECT_EQ(u.EDU, 5);
    EXPECT_EQ(u.MARRY, 2);
    EXPECT_EQ(u.JOB, 0);
    // Upper-casing covers the whole block, values included, so "engineer" comes back as
    // "ENGINEER".
    EXPECT_EQ(u.JOBNAME, QStringLiteral("ENGINEER"));
    EXPECT_EQ(u.PREFER, QStringLiteral("0506"));
    EXPECT_EQ(u.password, QStringLiteral("cm2020pw"));

    // A preference of more than 30 days before the server time is dropped; 30 days keeps it.
    fillCurrentUser(kAnswer.arg(QStringLiteral("2020-04-29")), QStringLiteral("x"), QStringLiteral("2020-05-30 08:00:00"));
    // From 29 April to 30 May is 31 days. The first fill had set PREFER, so the refill must empty
    // the field, not just skip it.
    EXPECT_TRUE(currentUser().PREFER.isEmpty());
    fillCurrentUser(kAnswer.arg(QStringLiteral("2020-04-30")), QStringLiteral("x"), QStringLiteral("2020-05-30 08:00:00"));
    EXPECT_EQ(currentUser().PREFER, QStringLiteral("0506"));
    resetGlobals();
}

TEST(SecondLineMemberInfo, DaysLifeLineBiorhythmAndMindAge)
{
    const QDate day(2020, 5, 30);
    const LifeFigures man = lifeFigures(QStringLiteral("1990-05-30"), 1, day);
    EXPECT_TRUE(man.known);
    // Thirty years of 365 days give 10950, and the eight leap days from 1992 to 2020 make 10958.
    EXPECT_EQ(man.days, 10958);
    // For a man, 71.3 years are about 26,000 days, and 10958 of them are 42%. The same birth date
    // with sex 2 gives 40%, measured against a longer life.
    EXPECT_EQ(man.percent, 42);
    EXPECT_TRUE(lifeLine(man, 1).contains(QStringLiteral("男性平均寿命71.3岁")));
    EXPECT_TRUE(lifeLine(man, 1).contains(QStringLiteral(">42%</span>")));
    EXPECT_EQ(lifeFigures(QStringLiteral("1990-05-30"), 2, day).percent, 40);
    EXPECT_FALSE(lifeFigures(QString(), 1, day).known);
    EXPECT_TRUE(lifeLine(lifeFigures(QString(), 1, day), 1).isEmpty());

    const DayInfo info = GetMyDayInfo(QStringLiteral("1990-05-30"), QStringLiteral("0"), day);
    // The figures match sine waves of 23, 28 and 33 days scaled to 0–100. 10958 days leave
    // remainders of 10, 10 and 2; for the first, sin(2π·10/23) is about 0.398, and (1 + 0.398) / 2
    // gives 69.9%.
    EXPECT_DOUBLE_EQ(info.percent[0], 69.9);
    EXPECT_DOUBLE_EQ(info.percent[1], 89.1);
    EXPECT_DOUBLE_EQ(info.percent[2], 68.6);
    EXPECT_NEAR(info.combined, (69.9 + 89.1 + 68.6) / 4, 1e-9);
    EXPECT_EQ(info.ageText, QStringLiteral("未知"));
    for (const char* part : {"体能指数", ">69.9%</b>", ">89.1%</b>", ">68.6%</b>", "您的心理年龄：未知", "href='body.asp'"})
        EXPECT_TRUE(info.html.contains(QString::fromUtf8(part))) << part;
    // A birth date that cannot be read empties the whole text, even though a mind age of 30 is
    // given.
    EXPECT_TRUE(GetMyDayInfo(QStringLiteral("not a date"), QStringLiteral("30"), day).html.isEmpty());

    // The digits after the point are months, not tenths of a year: 25.6 reads as 25 years 6
    // months. The two texts differ only for an unknown age, where the panel shows 0 and the strip
    // says so in words.
    const struct {
        const char* ma;
        const char* panel;
        const char* strip;
    } ages[] = {{"25.6", "25岁6个月", "25岁6个月"}, {"30", "30岁", "30岁"}, {"0", "0", "未知"}, {"", "0", "未知"}};
    for (const auto& a : ages) {
        EXPECT_EQ(mindAgeText(QString::fromUtf8(a.ma)), QString::fromUtf8(a.panel)) << a.ma;
        EXPECT_EQ(stripAgeText(QString::fromUtf8(a.ma)), QString::fromUtf8(a.strip)) << a.ma;
    }

    EXPECT_TRUE(subscriptionMessage(QStringLiteral("2020-05-30 08:00:00"), 0).isEmpty());
    // The second argument counts days from the server time: 31 days after 30 May is 30 June. Zero
    // days give no message.
    EXPECT_TRUE(subscriptionMessage(QStringLiteral("2020-05-30 08:00:00"), 31).contains(QStringLiteral("有效期至：2020年06月30日")));
}

TEST(SecondLineMemberInfo, PasswordRuleAndPagesEscapeMemberTexts)
{
    // The accepted length is 3 to 35 characters, tested on both sides of each limit. The last
    // entry has five characters, so it is its Chinese letters that are refused, not its length.
    const struct {
        const char* text;
        bool valid;
    } passwords[] = {{"ab", false}, {"abc", true}, {"12345678901234567890123456789012345", true},
                     {"123456789012345678901234567890123456", false}, {"密码abc", false}};
    for (const auto& p : passwords)
        EXPECT_EQ(isPWValid(QString::fromUtf8(p.text)), p.valid) << p.text;

    CurrentUserRecord user;
    user.NAME = QStringLiteral("<b onclick='x'>名</b>");
    user.EMAIL = QStringLiteral("a@example.com");
    user.FACE = QStringLiteral("f.jpg");
    user.MA = QStringLiteral("30");
    const QString face = memberFaceHtml(user, QStringLiteral("http://s"));
    EXPECT_FALSE(face.contains(QStringLiteral("<b onclick")));
    // The escaped form must be present as well, since dropping the name altogether would also pass
    // the check above.
    EXPECT_TRUE(face.contains(QStringLiteral("&lt;b onclick=")));
    EXPECT_TRUE(face.contains(QStringLiteral("心理年龄30岁")));
    EXPECT_FALSE(accountPanelsHtml(user.NAME, QStringLiteral("1")).contains(QStringLiteral("<b onclick")));
    EXPECT_TRUE(accountPanelsHtml(user.NAME, QStringLiteral("1")).contains(QStringLiteral("value='1' checked")));
    EXPECT_FALSE(accountPanelsHtml(user.NAME, QStringLiteral("0")).contains(QStringLiteral("checked")));
    // The first-password form carries no old password.
    EXPECT_FALSE(firstPasswordForm().contains(QStringLiteral("txtpwold")));
}

// Empties both logins around each test, because the secret store and the registry outlast a test.
// The older registry values are blanked too, or a read could bring a login back from there. The
// manual clock starts at a fixed moment, from which the tests count the ages of entries.
class SecondLineRemembered : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        platform::SecretStore store;
        for (LoginStore s : {LoginStore::Window, LoginStore::Main}) {
            store.remove(loginStoreName(s));
            platform::registry::setValue(loginStoreOlderKey(s), QStringLiteral("urinfo"), QString());
        }
    }
    ScopedManualClock m_clock{QDateTime(QDate(2020, 5, 30), QTime(8, 0, 0))};
};

TEST_F(SecondLineRemembered, EachStoreKeepsItsAgeAndAnOldWindowEntryIsCleared)
{
    LoginInfoSet(LoginStore::Window, QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    LoginInfoSet(LoginStore::Main, QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    // The advances add up to 30, 31, 60 and 61 days. The qint64 cast is needed because 30 days are
    // 2,592,000,000 ms, more than a 32-bit int holds.
    m_clock->advance(qint64(30) * 24 * 3600 * 1000);
    ASSERT_TRUE(LoginInfoGet(LoginStore::Main));
    EXPECT_EQ(LoginInfoGet(LoginStore::Main)->password, QStringLiteral("cm2020pw"));
    // 31 days: the panel's entry fills nothing and stays.
    m_clock->advance(qint64(24) * 3600 * 1000);
    EXPECT_FALSE(LoginInfoGet(LoginStore::Main));
    platform::SecretStore store;
    EXPECT_TRUE(store.get(loginStoreName(LoginStore::Main)));
    // 60 days: the window's entry still fills; 61 days: nothing, and it is gone.
    m_clock->advance(qint64(29) * 24 * 3600 * 1000);
    ASSERT_TRUE(LoginInfoGet(LoginStore::Window));
    EXPECT_EQ(LoginInfoGet(LoginStore::Window)->email, QStringLiteral("chenming@example.com"));
    m_clock->advance(qint64(24) * 3600 * 1000);
    EXPECT_FALSE(LoginInfoGet(LoginStore::Window));
    // Reading the expired login is what removes it, so this check has to follow the LoginInfoGet
    // above.
    EXPECT_FALSE(store.get(loginStoreName(LoginStore::Window)));
    // Not ticked: the entry is emptied.
    LoginInfoSet(LoginStore::Main, {}, {});
    EXPECT_FALSE(store.get(loginStoreName(LoginStore::Main)));
}

TEST_F(SecondLineRemembered, SealedOwnerOnlyAndAnEntryThatDoesNotOpenIsIgnored)
{
    LoginInfoSet(LoginStore::Main, QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    platform::SecretStore store;
    QFile entries(store.entriesFile());
    ASSERT_TRUE(entries.open(QIODevice::ReadOnly));
    const QByteArray text = entries.readAll();
    entries.close();
    EXPECT_FALSE(text.contains("cm2020pw"));
    EXPECT_FALSE(text.contains("chenming"));
    const QFile::Permissions mode = entries.permissions();
    EXPECT_TRUE(mode & QFile::ReadOwner);
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    // One byte of the sealed value flipped.
    const QByteArray nameHex = loginStoreName(LoginStore::Main).toUtf8().toHex();
    // Each entry is a line with the name in hex, a space and the sealed value in base64. The space
    // is part of the match, so a longer name with the same beginning is not taken.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (!line.startsWith(nameHex + ' '))
            continue;
        QByteArray sealed = QByteArray::fromBase64(line.mid(nameHex.size() + 1));
        // The changed bytes are encoded as valid base64 again, so the refusal cannot come from a
        // broken line format.
        sealed[sealed.size() - 3] = char(sealed.at(sealed.size() - 3) ^ 0x40);
        line = nameHex + ' ' + sealed.toBase64();
    }
    ASSERT_TRUE(entries.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entries.write(lines.join('\n'));
    entries.close();
    EXPECT_FALSE(LoginInfoGet(LoginStore::Main));

    // A value sealed under another user's key.
    LoginInfoSet(LoginStore::Main, QStringLiteral("chenming@example.com"), QStringLiteral("cm2020pw"));
    const QString keyFile = store.keyFile();
    QFile key(keyFile);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // The key is kept in memory and written back at the end, because entries sealed with it cannot
    // be opened under the new one.
    const QByteArray mine = key.readAll();
    key.close();
    ASSERT_TRUE(QFile::remove(keyFile));
    platform::SecretStore other;
    other.put(QStringLiteral("probe"), QStringLiteral("x")); // makes a new key
    // The entry itself is unchanged here; only the key differs, and the read yields no login
    // instead of failing.
    EXPECT_FALSE(LoginInfoGet(LoginStore::Main));
    QFile::remove(keyFile);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(mine);
    key.close();
    // The key file was created anew by the write, so its owner-only permissions have to be set
    // again.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SecondLineRemembered, AnOlderScrambledValueIsMovedIntoTheStoreOnce)
{
    // The older form joins email, password and time with '#' before scrambling. Its time is ten
    // days before the fixture's clock, well within the window's 60 days.
    const QString older = common::CyptSimple(QStringLiteral("liuyan@example.com#ly2020pw#2020-05-20 09:00:00"));
    platform::registry::setValue(loginStoreOlderKey(LoginStore::Window), QStringLiteral("urinfo"), older);
    const std::optional<LoginInput> got = LoginInfoGet(LoginStore::Window);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->email, QStringLiteral("liuyan@example.com"));
    EXPECT_EQ(got->password, QStringLiteral("ly2020pw"));
    // A missing value would read as "?", so this demands that the registry value still exists and
    // is empty.
    EXPECT_EQ(platform::registry::value(loginStoreOlderKey(LoginStore::Window), QStringLiteral("urinfo")).value_or(QStringLiteral("?")), QString());
    platform::SecretStore store;
    EXPECT_TRUE(store.get(loginStoreName(LoginStore::Window)));
    // With the registry value blanked, this second read can only be answered from the store.
    EXPECT_TRUE(LoginInfoGet(LoginStore::Window));
}
