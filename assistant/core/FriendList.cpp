/*
 * Keeps the names in one "$"-delimited string, so a lookup is a plain substring search; contains
 * and remove find a name only with a "$" on both sides.
 */
#include "assistant/core/FriendList.h"

namespace pilo {

bool FriendList::load(const QString& answer)
{
    if (!answer.startsWith(QLatin1String("OK.")))
        return false;
    m_text = QLatin1Char('$') + answer.mid(3);
    m_text.replace(QStringLiteral("$$"), QStringLiteral("$"));
    return true;
}

bool FriendList::contains(const QString& name) const
{
    return !name.isEmpty() && m_text.contains(QLatin1Char('$') + name + QLatin1Char('$'));
}

void FriendList::add(const QString& name)
{
    // The first name needs the opening mark: adding ann to an empty text gives "$ann$".
    if (m_text.isEmpty())
        m_text = QStringLiteral("$");
    m_text += name + QLatin1Char('$');
}

void FriendList::remove(const QString& name)
{
    m_text.replace(QLatin1Char('$') + name + QLatin1Char('$'), QStringLiteral("$"));
    m_text.replace(QStringLiteral("$$"), QStringLiteral("$"));
}

QStringList FriendList::names() const { return m_text.split(QLatin1Char('$'), Qt::SkipEmptyParts); }

} // namespace pilo
