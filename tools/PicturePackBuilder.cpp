/*
 * Joins pictures as PNG data into one byte string and records where each ends, so that the ends
 * can be written in front of the item texts. A picture that cannot be encoded or does not fit
 * stops the build without a pack.
 */
#include "tools/PicturePackBuilder.h"

#include "common/Inflate.h"

namespace tools {

std::optional<BuiltPicturePack> buildPicturePack(const QList<PackPicture>& pictures, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    BuiltPicturePack pack;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const PackPicture& p = pictures.at(i);
        const QByteArray png = (p.mirrored ? p.picture.mirrored() : p.picture).png();
        if (png.isEmpty())
            return fail(QStringLiteral("picture %1 cannot be written").arg(i));
        const qint64 start = pack.bytes.size();
        pack.bytes += png;
        // An end of 0 or less means no fixed end. Otherwise it counts from the start of the pack:
        // after 100 bytes, a 50-byte picture with end 200 gets 50 zeros, and with end 120 it
        // fails.
        if (p.end > 0) {
            if (p.end < pack.bytes.size())
                return fail(QStringLiteral("picture %1 needs %2 bytes, more than its end %3 leaves")
                                .arg(i)
                                .arg(png.size())
                                .arg(p.end - start));
            // Padding follows the image data; a picture reader stops at the image's own end.
            pack.bytes.append(QByteArray(qsizetype(p.end - pack.bytes.size()), '\0'));
        }
        pack.ends.append(pack.bytes.size());
    }
    return pack;
}

QStringList itemTextsWithEnds(const QList<qint64>& ends, const QStringList& texts)
{
    QStringList out;
    // Texts beyond the last end stay unchanged; an end of 150 gives "150$" and the text.
    for (qsizetype i = 0; i < texts.size(); ++i)
        out << (i < ends.size() ? QString::number(ends.at(i)) + QLatin1Char('$') + texts.at(i) : texts.at(i));
    return out;
}

QByteArray wrapPicturePack(const QByteArray& pack) { return common::wrapForDownload(pack); }

} // namespace tools
