/*
 * Stores a login as one text joined with "#" and takes it apart again. keep writes the text to the
 * secret store, text fetches it or moves an older registry value over, and parse splits it into a
 * Login. The join in keep and the split in parse must stay matched.
 */
#include "common/RememberedLogin.h"

#include "common/CallerToken.h"
#include "common/Scrambler.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"

#include <QStringList>

namespace common::remembered {

bool keep(const QString& name, const QString& email, const QString& password, const QDateTime& at)
{
    if (email.isEmpty())
        return forget(name);
    platform::SecretStore store;
    // The address and the formatted time must hold no "#", since parse cuts at the outermost two.
    return store.put(name, email + QLatin1Char('#') + password + QLatin1Char('#') + common::token::formatTime(at));
}

bool forget(const QString& name)
{
    platform::SecretStore store;
    return store.remove(name);
}

std::optional<QString> text(const QString& name, const QString& olderKey, const QString& olderValue)
{
    platform::SecretStore store;
    if (std::optional<QString> kept = store.get(name))
        return kept;
    const std::optional<QString> older = platform::registry::value(olderKey, olderValue);
    // An empty value is what an earlier move leaves behind, so it counts as nothing kept.
    if (!older || older->isEmpty())
        return std::nullopt;
    const QString plain = common::DeCyptSimple(*older);
    // Blanked even when the text unscrambles to nothing, so an unusable value is not tried again.
    platform::registry::setValue(olderKey, olderValue, QString());
    if (plain.isEmpty())
        return std::nullopt;
    store.put(name, plain);
    return plain;
}

std::optional<Login> parse(const QString& text)
{
    // The address ends at the first "#" and the time begins after the last: whatever stands
    // between is the password, "#" and all.
    const qsizetype first = text.indexOf(QLatin1Char('#'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('#'));
    if (first < 0 || last == first)
        return std::nullopt;
    const QString email = text.left(first);
    if (!email.contains(QLatin1Char('@')))
        return std::nullopt;
    const std::optional<QDateTime> at = common::token::parseTime(text.mid(last + 1));
    if (!at)
        return std::nullopt;
    // With "#" at positions 3, 5 and 7, the password is the 3 characters from position 4, the "#"
    // at 5 included.
    return Login{email, text.mid(first + 1, last - first - 1), *at};
}

} // namespace common::remembered
