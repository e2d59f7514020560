#pragma once

#include "secondline/core/CurrentRecords.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

// The member's login apart from its windows: the two requests both login ways send, the login
// information read into the current member, the texts of the member panel and the day
// information, the account pages' forms, and the two remembered logins.
namespace zub {

// --- Requests ---

// The form body both login requests post: the address and password as given, and the library's
// version.
QString loginBody(const QString& email, const QString& password);
// The login request; true with its one-word answer ("True", "False8", "Verify"; line breaks
// kept) once the service answered. With `owner` the window is disabled and the pointer busy
// while it waits.
bool sendLogin(const QString& email, const QString& password, QString& word, QWidget* owner = nullptr);
// The login-information request; true with the tagged answer once the service answered.
bool sendLoginInfo(const QString& email, const QString& password, QString& answer);

// The address and password of a login form: lower-cased and trimmed, an empty one taken from
// the current member. None (after the message) when they do not pass the input rules.
struct LoginInput {
    QString email;
    QString password;
};
std::optional<LoginInput> loginInput(const QString& typedEmail, const QString& typedPassword);

// --- The login information ---

// Fills the member from the answer's tags (a numeric tag that is not a number leaves its field
// as it was); the answer's INFO.
QString readLoginInfo(const QString& answer, CurrentUserRecord& user);
// The URINFO block's fields (braces for angle brackets; a missing number is 0); PREFER is
// cleared when PREFER_TIME lies more than 30 days before the server time.
void readUrInfo(const QString& answer, CurrentUserRecord& user, const QString& serverTime);
// Both, as a login that succeeded does: the earlier password cleared, the member filled, the
// typed password kept. Used by both login ways and by tests that need a signed-in member.
void fillCurrentUser(const QString& answer, const QString& password, const QString& serverTime);
// Signs in at the service with both requests and fills the current member (no window, no
// message); true when the information answered INFO 1.
bool signInMember(const QString& email, const QString& password);

// The subscription notice for TF days of monthly service left (empty for none).
QString subscriptionMessage(const QString& serverTime, qint32 daysLeft);

// --- Member panel and day information ---

// The mind age as the member panel writes it: "0" stays "0", "30" is "30岁", "25.6" is
// "25岁6个月" (an empty one counts as "0").
QString mindAgeText(const QString& ma);
// The same for the picture strip: "未知" for none.
QString stripAgeText(const QString& ma);

// Days and the share of life expectancy lived, for a birth date on a day.
struct LifeFigures {
    bool known = false; // the birth date is a date
    qint64 days = 0;
    qint64 months = 0;  // month boundaries passed since the birth date
    qint64 percent = 0; // of 71.3 years for men (SEX 1), 74.8 for women, rounded
};
LifeFigures lifeFigures(const QString& birth, qint32 sex, const QDate& today);
// The life-line text ("按中国男性平均寿命71.3岁，..."); empty for an unknown birth date.
QString lifeLine(const LifeFigures& f, qint32 sex);

// The day information of a birth date: the biorhythm percentages (one decimal), their index (the
// sum divided by 4) and the mind-age line.
struct DayInfo {
    bool known = false;
    double percent[3] = {}; // 体能, 情绪, 智能
    double combined = 0;
    QString ageText;        // for the strip
    QString html;           // empty for an unknown birth date
};
DayInfo GetMyDayInfo(const QString& birth, const QString& ma, const QDate& today);

// "mydayinfo" after a main-window login: the days, the life line and the day information.
QString dayInfoHtml(const LifeFigures& f, const QString& lifeLineText, const QString& dayInfo);
// "mydayinfo" after a login-window login: face, name and points, today and the days.
QString loginDoneHtml(const CurrentUserRecord& user, const QString& serviceUrl, const QDate& today, const LifeFigures& f,
                      const QString& lifeLineText);
// "myface" of the list pane: the face, name, address, letters and the mind age.
QString memberFaceHtml(const CurrentUserRecord& user, const QString& serviceUrl);

// --- Forms ---

QString loginPanelHtml();
QString nicknameFirstForm(const QString& name);
// The four account panels of "user_info".
QString accountPanelsHtml(const QString& name, const QString& mailList);
QString forgottenPasswordForm();
// The first-password form: the old password is never written into the page.
QString firstPasswordForm();

// --- Remembered logins ---

enum class LoginStore {
    Window, // the login window's, kept 60 days, an older one is cleared
    Main,   // the main window's panel, kept 30 days, an older one stays
};
// Keeps the login with the local time, or an empty value (remove = false: "not ticked").
void LoginInfoSet(LoginStore store, const QString& email, const QString& password);
// The remembered login when it holds an address with "@" within its age; an older one of the
// login window is cleared.
std::optional<LoginInput> LoginInfoGet(LoginStore store);
// The store's name in the secret store and the older registry key of its value.
QString loginStoreName(LoginStore store);
QString loginStoreOlderKey(LoginStore store);

// The password for which the first-password form is skipped ("SecondLine/NoResetPassword",
// "zub0reset").
QString noResetPassword();

} // namespace zub
