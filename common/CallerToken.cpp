/*
 * Builds and checks the scrambled texts by which callers identify themselves. A builder joins a
 * head, the date, a replacement for the blank and the time, then scrambles the whole. The matching
 * check unscrambles it, demands the same head at the start, strips it, puts the blank back where
 * one was replaced, and hands the rest to parseTime and timeAcceptable. Builder and check must
 * therefore agree on the head's parts, their order and the replacement. Both sides read the time
 * from the installed clock.
 */
#include "common/CallerToken.h"

#include "common/Scrambler.h"
#include "common/SharedConstants.h"
#include "platform/Clock.h"

namespace common::token {

QString formatTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The whole trimmed text must fit the format, which has to stay the one formatTime writes. The
// checks rely on this: anything left over beside the time makes the token fail.
std::optional<QDateTime> parseTime(const QString& text)
{
    const QString s = text.trimmed();
    const QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Both times are cut to the minute before they are compared. With the clock at 10:00:59, a token
// of 10:01:59 is 1 minute ahead and passes, while 10:02:00 counts as 2 and fails. Older times give
// a negative difference and pass.
bool timeAcceptable(const QDateTime& tokenTime)
{
    // Minute boundaries between now and the token time, seconds ignored.
    const QDateTime now = platform::clock().now();
    auto minuteOf = [](const QDateTime& t) {
        const QDateTime m(t.date(), QTime(t.time().hour(), t.time().minute()));
        return m.toSecsSinceEpoch() / 60;
    };
    return minuteOf(tokenTime) - minuteOf(now) <= 1;
}

// With the head "H" and the replacement "P", the time 09:30:00 is written as "H", the date, "P",
// "09:30:00". A check has to turn "P" back into a blank before parseTime can read it.
QString build(const QString& head, const QString& blankReplacement)
{
    const QDateTime now = platform::clock().now();
    const QString plain = head + now.toString(QStringLiteral("yyyy-MM-dd")) + blankReplacement +
                          now.toString(QStringLiteral("hh:mm:ss"));
    return CyptSimple(plain);
}

QString buildDownloadToken(const QString& caption, const QString& targetPath)
{
    return build(QStringLiteral("DL.DLL") + caption + shared::downloadCallerConstant(), targetPath);
}

bool checkDownloadToken(const QString& token, const QString& caption, const QString& targetPath)
{
    if (token.isEmpty())
        return false;
    QString plain = DeCyptSimple(token);
    const QString prefix = QStringLiteral("DL.DLL") + caption + shared::downloadCallerConstant();
    // An empty path is refused on its own, because contains() is true for an empty text.
    if (!plain.startsWith(prefix) || targetPath.isEmpty() || !plain.contains(targetPath))
        return false;
    // The head goes before the path is replaced: if the caption held the path, the replacement
    // would change the head and it would no longer be found.
    plain.remove(prefix);
    plain.replace(targetPath, QStringLiteral(" "));
    const auto t = parseTime(plain);
    return t && timeAcceptable(*t);
}

QString buildClientToken()
{
    return build(QStringLiteral("QEMM.DLL") + shared::clientCallerConstant(), shared::clientTimeMarker());
}

bool checkClientToken(const QString& token)
{
    if (token.isEmpty())
        return false;
    QString plain = DeCyptSimple(token);
    const QString prefix = QStringLiteral("QEMM.DLL") + shared::clientCallerConstant();
    if (!plain.startsWith(prefix))
        return false;
    plain.remove(prefix);
    plain.replace(shared::clientTimeMarker(), QStringLiteral(" "));
    const auto t = parseTime(plain);
    return t && timeAcceptable(*t);
}

QString buildTestToken(const QString& testName, const QString& loginName)
{
    return build(QStringLiteral("QEM.DLL") + testName + shared::testCallerConstant(), loginName);
}

bool checkTestToken(const QString& token, const QString& testName, const QString& loginName)
{
    if (token.isEmpty())
        return false;
    QString plain = DeCyptSimple(token);
    const QString prefix = QStringLiteral("QEM.DLL") + testName + shared::testCallerConstant();
    if (!plain.startsWith(prefix) || loginName.isEmpty() || !plain.contains(loginName))
        return false;
    // The login name goes back to a blank first, then the start is removed.
    plain.replace(loginName, QStringLiteral(" "));
    plain.remove(prefix);
    const auto t = parseTime(plain);
    return t && timeAcceptable(*t);
}

// The caller value is used twice, inside the head and in place of the time's blank.
QString buildAssistantToken(const QString& callerValue)
{
    return build(QStringLiteral("DLL_XW.DLL") + callerValue + shared::assistantCallerConstant(), callerValue);
}

bool checkAssistantToken(const QString& token, const QString& callerValue)
{
    if (token.isEmpty())
        return false;
    QString plain = DeCyptSimple(token);
    const QString head = QStringLiteral("DLL_XW.DLL") + callerValue + shared::assistantCallerConstant();
    if (!plain.startsWith(head) || !plain.contains(callerValue))
        return false;
    // The head contains the caller value itself, so it has to be removed before that value is
    // turned into blanks.
    plain.remove(head);
    // Replacing an empty text would make QString insert a blank around each character. With an
    // empty caller value the time must already hold its blank.
    if (!callerValue.isEmpty())
        plain.replace(callerValue, QStringLiteral(" "));
    const auto t = parseTime(plain);
    return t && timeAcceptable(*t);
}

// The replacement is a blank, so the time stays readable as it stands and checkHeadAndTime needs
// no step to restore it.
QString buildSecondLineToken(const QString& callerName)
{
    return build(QStringLiteral("ZUB_DLL.DLL") + callerName + shared::secondLineCallerConstant(), QStringLiteral(" "));
}

namespace {

// Head at the very start, the named value somewhere in the text, and what is left after every
// head is removed a time not more than a minute ahead.
bool checkHeadAndTime(const QString& token, const QString& head, const QString& mustContain)
{
    if (token.isEmpty())
        return false;
    QString plain = DeCyptSimple(token);
    if (!plain.startsWith(head) || !plain.contains(mustContain))
        return false;
    plain.remove(head);
    const auto t = parseTime(plain);
    return t && timeAcceptable(*t);
}

} // namespace

bool checkSecondLineToken(const QString& token, const QString& callerName)
{
    return checkHeadAndTime(token, QStringLiteral("ZUB_DLL.DLL") + callerName + shared::secondLineCallerConstant(), callerName);
}

// A new kind needs an entry both here and in resLibConstant, since a value without a case yields
// an empty text and the head would lack that part.
QString resLibWords(ResLibKind kind)
{
    switch (kind) {
    case ResLibKind::TestList:
        return QStringLiteral("ZUB_DLL_TestList.DLL");
    case ResLibKind::TestPack:
        return QStringLiteral("ZUB_RES_DLL.DLL");
    case ResLibKind::Community:
        return QStringLiteral("PILO_CLASS.DLL");
    case ResLibKind::Music:
        return QStringLiteral("MidiRes.DLL");
    case ResLibKind::Book:
        return QStringLiteral("BookRes.DLL");
    }
    return {};
}

QString resLibConstant(ResLibKind kind)
{
    switch (kind) {
    case ResLibKind::TestList:
        return shared::testListCallerConstant();
    case ResLibKind::TestPack:
        return shared::testPackCallerConstant();
    case ResLibKind::Community:
        return shared::communityCallerConstant();
    case ResLibKind::Music:
        return shared::musicCallerConstant();
    case ResLibKind::Book:
        return shared::bookCallerConstant();
    }
    return {};
}

// The ini text is part of the head, so the check succeeds only with the very text used here. Only
// the time at the end is parsed and compared with the clock.
QString buildResLibToken(ResLibKind kind, const QString& iniText)
{
    return CyptSimple(resLibWords(kind) + iniText + resLibConstant(kind) + formatTime(platform::clock().now()));
}

bool checkResLibToken(const QString& token, ResLibKind kind, const QString& iniText)
{
    return checkHeadAndTime(token, resLibWords(kind) + iniText + resLibConstant(kind), iniText);
}

} // namespace common::token
