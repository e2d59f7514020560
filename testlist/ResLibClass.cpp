/*
 * Hands out library items by title and type once a token is accepted. MyName_Let stores the token
 * and must come before IniL, which checks it; Type_Let and Title_Let choose the item, and
 * Value_Get returns its bytes, or INVALID or NOTHING as text.
 */
#include "testlist/ResLibClass.h"

#include "platform/Clock.h"

namespace testlist {


ResLibClass::ResLibClass(common::token::ResLibKind kind, ItemSource items) : m_kind(kind), m_items(std::move(items))
{
    addSetter(QStringLiteral("MyName_Let"), quietSetter([this](const QString& v) { m_token = v; }));
    addSetter(QStringLiteral("IniL"), quietSetter([this](const QString& v) {
                  // Cleared first, so a check that throws cannot leave an earlier success
                  // standing.
                  m_valid = false;
                  m_valid = common::token::checkResLibToken(m_token, m_kind, v);
              }));
    addSetter(QStringLiteral("Type_Let"), quietSetter([this](const QString& v) { m_type = v; }));
    addSetter(QStringLiteral("Title_Let"), quietSetter([this](const QString& v) { m_title = v; }));
    addGetter(QStringLiteral("Value_Get"), [this]() -> QVariant {
        try {
            if (!m_valid)
                return QStringLiteral("INVALID");
            QByteArray bytes;
            if (!ResGet(m_title, m_type, bytes))
                return QStringLiteral("NOTHING");
            return bytes;
        } catch (...) {
            // A failing item source looks like a missing item to the caller.
            return QStringLiteral("NOTHING");
        }
    });
    addGetter(QStringLiteral("State_Get"), [this] { return QVariant(m_state); });
    addGetter(QStringLiteral("EndClsG"), [this] {
        const QString t = common::token::formatTime(platform::clock().now());
        m_state = QStringLiteral("END.");
        return QVariant(t);
    });
}

// Writes bytes on success alone; an empty title or type, or a library without a source, counts as
// not found.
bool ResLibClass::ResGet(const QString& title, const QString& type, QByteArray& bytes) const
{
    if (title.isEmpty() || type.isEmpty() || !m_items)
        return false;
    const std::optional<QByteArray> item = m_items(title, type);
    if (!item)
        return false;
    bytes = *item;
    return true;
}

} // namespace testlist
