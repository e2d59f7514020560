/*
 * Carries a login from the checks of the typed values to the stored member data. The address is
 * built from the identity text, which comes from the host's values when all of them are present
 * and from the typed name and password otherwise. A good answer fills the member record and the
 * shared globals, which later requests and the chat address rely on. The remembered login is a
 * separate path through the sealed store.
 */
#include "assistant/core/PiloLogin.h"

#include "assistant/core/MeInfo.h"
#include "assistant/core/Mdl2008.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/CallerToken.h"
#include "common/RememberedLogin.h"
#include "common/Scrambler.h"
#include "common/SharedConstants.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"

#include <QRegularExpression>

namespace pilo::login {

Refusal check(int& attempts, bool buttonEnabled, const QString& name, const QString& password)
{
    if (attempts > 4)
        return Refusal::TooManyAttempts;
    // Counted before the other checks, so a disabled button or a malformed e-mail uses up an
    // attempt too. Starting from 0, five calls get past the limit and the sixth is refused.
    ++attempts;
    if (!buttonEnabled)
        return Refusal::Disabled;
    if (!EmailValid(name))
        return Refusal::BadEmail;
    if (password.isEmpty())
        return Refusal::NoPassword;
    if (password.size() < 3 || password.size() > 30)
        return Refusal::BadPassword;
    return Refusal::None;
}

bool hosted()
{
    const PiloGlobals& g = globals();
    return !g.hostUserName.isEmpty() && !g.hostUserIndex.isEmpty() && !g.assistantAccountIndex.isEmpty();
}

QString identityText(const QString& name, const QString& password)
{
    const PiloGlobals& g = globals();
    // Account and user index follow each other without a separator: host name "Ann", account "12"
    // and user "7" give "ann$127". In the other form only the name is lower-cased; the password
    // keeps its case.
    if (hosted())
        return g.hostUserName.toLower() + QLatin1Char('$') + g.assistantAccountIndex + g.hostUserIndex;
    return name.toLower() + QLatin1Char('#') + password;
}

QString encodeIdentity(const QString& identity)
{
    QString coded = common::Basse64(identity);
    // Both replacements work on the plain Base64 text, so they have to come before the
    // percent-encoding.
    coded.remove(QStringLiteral("\r\n"));
    coded.replace(QLatin1Char('+'), QLatin1Char('$'));
    return common::url::URLEnCode(coded);
}

QString loginAddress(const QString& name, const QString& password)
{
    return globals().BaseURL + QStringLiteral("/group/private/xw/xw_login2011.asp?id=") +
           encodeIdentity(identityText(name, password)) + QStringLiteral("&sub=") + common::url::URLEnCode(globals().loginSub);
}

Outcome request(const QString& name, const QString& password, QString& answer)
{
    answer.clear();
    // The 25 seconds apply to each try. A non-persistent request gets up to three tries with two
    // pauses of 3 seconds, so a silent service can hold this call for about 81 seconds.
    if (!InetFunc(loginAddress(name, password), answer, nullptr, true, false, true, QStringLiteral("GET"), 25))
        return Outcome::Failed;
    if (!answer.startsWith(QLatin1String("OK.")))
        return Outcome::Refused;
    PiloGlobals& g = globals();
    // The typed name serves as caller value until the answer is parsed, then the member's name
    // replaces it. After BadAnswer the typed name stays.
    g.callerValue = name.toLower();
    MeInfo& me = meInfo();
    if (!parseMeInfo(answer.mid(3), platform::clock().now().date().year(), me))
        return Outcome::BadAnswer;
    g.callerValue = me.memberName;
    g.memberName = me.memberName;
    g.memberIndex = QString::number(me.index);
    return Outcome::LoggedIn;
}

QString chatWebBase(const QString& answer)
{
    // Anchored at both ends, so "host:8080" passes while "host/path" or an error page leads to the
    // built-in host.
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    const QString text = answer.trimmed();
    const QString host = hostPort.match(text).hasMatch() ? text : defaultChatHost();
    return QStringLiteral("http://") + host;
}

void fetchChatWebBase()
{
    PiloGlobals& g = globals();
    if (!g.ChatWebURL.isEmpty())
        return;
    QString answer;
    if (!InetFunc(g.BaseURL + QStringLiteral("/2008/fan_ip.asp"), answer))
        answer.clear();
    // A failed query arrives here as an empty text and yields the built-in host. That result is
    // stored as well, so later calls do not ask again.
    g.ChatWebURL = chatWebBase(answer);
}

QString expectedCallerValue() { return common::shared::assistantCallerValue(); }

bool callerValueCurrent() { return globals().callerValue == expectedCallerValue(); }

QString olderFormKey() { return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\pilo\\xw_login"); }

void remember(const QString& email, const QString& password)
{
    common::remembered::keep(QLatin1String(kSecretName), email, password, platform::clock().now());
}

std::optional<Remembered> remembered()
{
    const std::optional<QString> text =
        common::remembered::text(QLatin1String(kSecretName), olderFormKey(), QLatin1String(kOlderFormValue));
    const std::optional<common::remembered::Login> login = text ? common::remembered::parse(*text) : std::nullopt;
    // A login exactly 30 days old is still offered; from day 31 on it is treated as absent.
    if (!login || login->time.date().daysTo(platform::clock().now().date()) > 30)
        return std::nullopt;
    return Remembered{login->email, login->password};
}

} // namespace pilo::login
