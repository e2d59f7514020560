#pragma once

#include <QString>
#include <optional>

// The login of the assistant without its window: the checks of an attempt, the identity the
// service reads, the request and its answer, the chat web base, and the remembered login.
namespace pilo::login {

// Why an attempt stops before its request.
enum class Refusal {
    None,
    TooManyAttempts, // the fifth attempt was the last one of this window
    Disabled,        // the login button is disabled: nothing is said
    BadEmail,
    NoPassword,
    BadPassword,     // fewer than 3 or more than 30 characters
};
// Checks one attempt; `attempts` counts the attempts of the window and grows here.
Refusal check(int& attempts, bool buttonEnabled, const QString& name, const QString& password);

// True when the host wrote its user name, user index and assistant account: the identity then
// comes from those values and the boxes are not read.
bool hosted();
// The identity text: hosted, the lower-cased host name, "$", account index and user index;
// else the lower-cased name, "#" and the password.
QString identityText(const QString& name, const QString& password);
// The identity as the login address carries it: Base64 of its bytes without line breaks, "$"
// for every "+", then percent-encoded.
QString encodeIdentity(const QString& identity);
// The login request's address.
QString loginAddress(const QString& name, const QString& password);

enum class Outcome { Failed, Refused, LoggedIn, BadAnswer };
// Runs the request (25 seconds). Logged in: the record of the member is filled, the caller
// value is the member's name and the login counter one higher. `answer` keeps what came.
Outcome request(const QString& name, const QString& password, QString& answer);

// The chat web base from the answer of its query: "http://" + host[:port], or the built-in host
// when the answer is empty or anything but a host with an optional port.
QString chatWebBase(const QString& answer);
// Asks the service for the chat web base unless the library already has one.
void fetchChatWebBase();

// The caller value this version of the library expects from its host.
QString expectedCallerValue();
// False when the host's caller value says that this library is outdated.
bool callerValueCurrent();

// The remembered login: the e-mail and the password of the last login with "remember" ticked.
struct Remembered {
    QString email;
    QString password;
};
// Keeps the login sealed for this user (an empty e-mail clears it).
void remember(const QString& email, const QString& password);
// The remembered login when it opens, its first item holds "@" and it is at most 30 days old.
// A value of the older scrambled form is read once and kept sealed from then on.
std::optional<Remembered> remembered();
// Where the older form lay: the per-user registry key and value.
QString olderFormKey();
inline constexpr const char* kOlderFormValue = "urinfo";
inline constexpr const char* kSecretName = "pilo/xw_login/urinfo";

} // namespace pilo::login
