/*
 * Turns a report page into a scrambled, owner-marked file and back. Encoding cuts the page into
 * chunks, puts one owner character before each and writes the chunks in reverse; decoding undoes
 * this and collects the owner characters, which belongsTo then compares with an expected owner.
 */
#include "service/ReportFile.h"

#include "common/Scrambler.h"

#include <QStringList>

namespace service {

namespace {
constexpr int kChunk = 600;
}

QByteArray ReportFile::encode(const QString& page, const QString& owner)
{
    const qsizetype length = page.size();
    // Padding to the page length keeps padded[k] in range for a short owner: 1300 characters make
    // 3 lines, led by "a", "n", "n" for "ann7".
    const QString padded = (owner + QString(length, QLatin1Char(' '))).left(length);
    QStringList lines;
    for (qsizetype k = 0; k * kChunk < length; ++k)
        lines.prepend(common::CyptSimple(padded[k] + page.mid(k * kChunk, kChunk)));
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

std::optional<ReportFile> ReportFile::decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // Low byte first, as encode writes it; an odd last byte is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast(); // the text after the last line break
    if (lines.isEmpty())
        return std::nullopt;
    ReportFile file;
    // Backwards, because the first chunk stands last.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = common::DeCyptSimple(lines[i]);
        if (line.isEmpty())
            continue;
        file.owner += line.front();
        file.page += line.mid(1);
    }
    return file;
}

bool ReportFile::belongsTo(const QString& owner) const
{
    if (owner.isEmpty() || this->owner.isEmpty())
        return false;
    const QString expected = (owner + QString(this->owner.size(), QLatin1Char(' '))).left(this->owner.size());
    return this->owner == expected;
}

} // namespace service
