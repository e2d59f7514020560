/*
 * Reads a signed resource pack from disk and serves its items through the callback handed to the
 * base class. Writing PackProgId only stores an identifier, while writing PackFile opens the pack
 * and compares its list with that identifier, so the identifier has to be written first. The kind
 * and the pack are stored only after all checks in open have passed.
 */
#include "testlist/ResourcePackClass.h"

#include "common/ErrorReport.h"
#include "platform/Signature.h"

#include <QFile>

namespace testlist {

ResourcePackClass::ResourcePackClass()
    : ResLibClass(common::token::ResLibKind::TestPack, [this](const QString& name, const QString& type) -> std::optional<QByteArray> {
          // The base class receives this callback before m_pack is constructed, so it must not be
          // called during construction. With no pack open it finds no item.
          if (!m_pack)
              return std::nullopt;
          const common::PackItem* item = common::findPackItem(*m_pack, name, type);
          return item ? std::optional<QByteArray>(item->bytes) : std::nullopt;
      })
{
    addSetter(QStringLiteral("PackProgId"), [this](const QVariant& v) { m_progId = v.toString(); });
    addSetter(QStringLiteral("PackFile"), [this](const QVariant& v) { open(v.toString()); });
}

std::optional<common::token::ResLibKind> ResourcePackClass::kindOf(const QString& word)
{
    using common::token::ResLibKind;
    if (word == QLatin1String("test"))
        return ResLibKind::TestPack;
    if (word == QLatin1String("community"))
        return ResLibKind::Community;
    if (word == QLatin1String("music"))
        return ResLibKind::Music;
    if (word == QLatin1String("book"))
        return ResLibKind::Book;
    return std::nullopt;
}

void ResourcePackClass::open(const QString& path)
{
    // The old pack goes first, so a failed open leaves no items to hand out. The kind set by an
    // earlier pack stays.
    m_pack.reset();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        common::raise(common::err::FileNotFound, QStringLiteral("File not found"));
    const QByteArray bytes = f.readAll();
    // Checked again here: the file read is the one whose signature holds.
    if (platform::signing::checkBytes(bytes) != platform::signing::Check::Valid)
        common::raise(common::err::Custom, QStringLiteral("The pack fails its signature check"));
    std::optional<common::ResourcePack> pack = common::parseResourcePack(bytes.left(platform::signing::payloadLength(bytes)));
    if (!pack)
        common::raise(common::err::Custom, QStringLiteral("Not a resource pack"));
    bool listed = false;
    // A pack with an empty list leaves listed false and is refused.
    for (const QString& id : pack->progIds)
        listed = listed || id.compare(m_progId, Qt::CaseInsensitive) == 0;
    const auto kind = kindOf(pack->kind);
    if (!listed || !kind)
        common::raise(common::err::Custom, QStringLiteral("The pack does not stand for this class"));
    setKind(*kind);
    m_pack = std::move(pack);
}

} // namespace testlist
