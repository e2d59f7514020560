/*
 * Turns commands and payloads into "~"-ended byte frames and back, and member records into text
 * and back. FrameReader keeps unfinished bytes between calls, so frames may arrive in pieces of
 * any size.
 */
#include "common/ChatLine.h"

#include "platform/CodePage.h"

namespace common::chatline {

QByteArray frameBytes(const QString& command, const QString& payload)
{
    return platform::codepage::toGbk(command + payload) + '~';
}

QStringList FrameReader::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    QStringList frames;
    qsizetype start = 0;
    qsizetype i = m_scanned;
    while (i < m_buffer.size()) {
        const auto b = static_cast<unsigned char>(m_buffer.at(i));
        if (b >= 0x81 && b <= 0xFE) {
            // The lead byte stays unscanned, so the next feed reads it together with its trail
            // byte.
            if (i + 1 >= m_buffer.size())
                break; // the trail byte is still on its way
            i += 2;
        } else if (b == '~') {
            const QString frame = platform::codepage::fromGbk(m_buffer.mid(start, i - start));
            if (frame.size() >= kCommandLength)
                frames << frame;
            start = ++i;
        } else {
            ++i;
        }
    }
    m_buffer.remove(0, start);
    // Removing the finished frames shifts the rest: with i at 25 and start at 20, 5 scanned bytes
    // remain.
    m_scanned = i - start;
    return frames;
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_scanned = 0;
}

// "7#2511ABob" gives index 7, age 25, sex 1, level 1, tag A and name Bob. The name needs at least
// one character; a sex or level that is no digit becomes 0.
std::optional<MemberRecord> parseRecord(const QString& text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash <= 0)
        return std::nullopt;
    bool ok = false;
    MemberRecord r;
    r.index = text.left(hash).toInt(&ok);
    const QString rest = text.mid(hash + 1);
    if (!ok || rest.size() < 6)
        return std::nullopt;
    r.age = rest.left(2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    r.sex = rest.mid(2, 1).toInt();
    r.level = rest.mid(3, 1).toInt();
    r.tag = rest.at(4);
    r.name = rest.mid(5);
    return r;
}

// The bounds keep the fixed widths parseRecord counts on: age 5 becomes "05", 120 becomes "99".
// The name is filled in last, so a "%1" inside it stays as it is.
QString recordText(const MemberRecord& r)
{
    return QStringLiteral("%1#%2%3%4%5%6")
        .arg(r.index)
        .arg(qBound(0, r.age, 99), 2, 10, QLatin1Char('0'))
        .arg(r.sex ? 1 : 0)
        .arg(qBound(0, r.level, 9))
        .arg(r.tag.isNull() ? QChar(QLatin1Char('A')) : r.tag)
        .arg(r.name);
}

bool isPlainMemberName(const QString& name)
{
    static const QString forbidden = QStringLiteral("#$~<>&\"'\r\n");
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace common::chatline
