/*
 * Holds one conversation with a resource library. The constructor creates the object and proves
 * the caller; item then asks by name and type, and text builds on item to inflate and decode.
 * After a failed creation the object stays null and both queries return none.
 */
#include "secondline/core/ResLibProtocol.h"

#include "common/Inflate.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

namespace zub {

ResLibProtocol::ResLibProtocol(const QString& progId, common::token::ResLibKind kind)
{
    m_object = platform::createObject(progId, &m_failure);
    if (m_object.isNull())
        return;
    // The clock is read once because the same text goes into the token and into IniL; two readings
    // could differ.
    const QString iniText = common::token::formatTime(platform::clock().now());
    // The check runs when IniL is written, so the token goes first.
    m_object.set(QStringLiteral("MyName_Let"), common::token::buildResLibToken(kind, iniText));
    m_object.set(QStringLiteral("IniL"), iniText);
}

ResLibProtocol::~ResLibProtocol() = default;

std::optional<QByteArray> ResLibProtocol::item(const QString& name, const QString& type)
{
    if (m_object.isNull())
        return std::nullopt;
    // Value_Get is given no name or type, so both must be written before it is read.
    m_object.set(QStringLiteral("Title_Let"), name);
    m_object.set(QStringLiteral("Type_Let"), type);
    const QVariant v = m_object.get(QStringLiteral("Value_Get"));
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QString> ResLibProtocol::text(const QString& name)
{
    const std::optional<QByteArray> bytes = item(name, QStringLiteral("KOS"));
    if (!bytes)
        return std::nullopt;
    QByteArray out;
    if (common::inflateZlib(*bytes, &out, kTextCap) != common::InflateResult::Ok)
        return std::nullopt;
    return platform::codepage::fromGbk(out);
}

} // namespace zub
