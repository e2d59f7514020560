/*
 * Writes and reads a pack of named binary items behind a component record. writeResourcePack and
 * parseResourcePack mirror each other: magic and record, a kind line, then for each item a header
 * line with its length, the raw bytes and a line break. Because the length is stored, item bytes
 * may contain line breaks. definitionItems builds items from a scrambled, compressed text, and
 * findPackItem looks one up.
 */
#include "common/ResourcePack.h"
#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"

#include "platform/Component.h"

namespace common {

namespace {
// Items are kept to a sane size, so that a damaged length cannot make a reader allocate much.
constexpr qint64 kMaxItemBytes = qint64(64) * 1024 * 1024;
} // namespace

QByteArray writeResourcePack(const ResourcePack& pack)
{
    QByteArray out = platform::kResourcePackMagic;
    out += platform::componentRecordBytes({pack.fileName, pack.version, pack.progIds});
    out += "\nkind=" + pack.kind.toUtf8() + '\n';
    for (const PackItem& item : pack.items) {
        // Type and name must hold no space or line break, because the reader splits this line at
        // spaces and expects four parts.
        out += "item " + item.type.toUpper().toUtf8() + ' ' + item.name.toUtf8() + ' ' + QByteArray::number(item.bytes.size()) + '\n';
        out += item.bytes;
        out += '\n';
    }
    return out;
}

std::optional<ResourcePack> parseResourcePack(const QByteArray& payload)
{
    if (!payload.startsWith(platform::kResourcePackMagic))
        return std::nullopt;
    const auto record = platform::parseComponentRecord(payload);
    if (!record)
        return std::nullopt;
    ResourcePack pack;
    pack.fileName = record->fileName;
    pack.version = record->version;
    pack.progIds = record->classes;
    qsizetype at = payload.indexOf("\nkind=");
    if (at < 0)
        return std::nullopt;
    // Steps over the six characters of the marker, its line break included.
    at += 6;
    qsizetype eol = payload.indexOf('\n', at);
    if (eol < 0)
        return std::nullopt;
    pack.kind = QString::fromUtf8(payload.mid(at, eol - at));
    at = eol + 1;
    while (at < payload.size()) {
        eol = payload.indexOf('\n', at);
        if (eol < 0)
            return std::nullopt;
        const QList<QByteArray> head = payload.mid(at, eol - at).split(' ');
        bool ok = false;
        const qint64 length = head.size() == 4 ? head[3].toLongLong(&ok) : -1;
        // The item and its closing line break must fit in the payload. With the header's line
        // break at 20 and a length of 5, the bytes are 21 to 25 and the next header starts at 27.
        // One bad item rejects the whole pack.
        if (head.size() != 4 || head[0] != "item" || !ok || length < 0 || length > kMaxItemBytes ||
            eol + 1 + length + 1 > payload.size())
            return std::nullopt;
        pack.items.append({QString::fromUtf8(head[1]), QString::fromUtf8(head[2]), payload.mid(eol + 1, length)});
        at = eol + 1 + length + 1;
    }
    return pack;
}

const PackItem* findPackItem(const ResourcePack& pack, const QString& name, const QString& type)
{
    // The first match wins. The pointer leads into pack.items, so it is valid only while that list
    // lives unchanged.
    for (const PackItem& item : pack.items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0 && item.type.compare(type, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

QList<PackItem> definitionItems(const QString& prefix, const QString& definition)
{
    QString source = definition;
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One closing line break is dropped, or the split would add an empty last line.
    if (source.endsWith(QLatin1Char('\n')))
        source.chop(1);
    QString text;
    for (const QString& line : source.split(QLatin1Char('\n')))
        text += CyptSimple(line) + QStringLiteral("\r\n");
    const QByteArray stream = deflateZlib(platform::codepage::toGbk(text));
    // Rounded up, so that five pieces hold the whole stream: 12 bytes give a size of 3 and pieces
    // of 3, 3, 3, 3 and 0. Joined in number order they restore it.
    const qsizetype size = (stream.size() + 4) / 5;
    QList<PackItem> items;
    for (int j = 1; j <= 5; ++j)
        items.append({QStringLiteral("KOS"), prefix + QLatin1Char('_') + QString::number(j), stream.mid((j - 1) * size, size)});
    return items;
}

} // namespace common
