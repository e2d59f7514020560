#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// The chat's line protocol as both ends speak it: frames of a ten-letter command, a payload and
// a closing "~", in code page 936 bytes, and the member record that lists and arrivals carry.
namespace common::chatline {

inline constexpr int kCommandLength = 10;
inline constexpr quint16 kDefaultChatPort = 1561;

// One frame as it goes on the wire.
QByteArray frameBytes(const QString& command, const QString& payload = {});

// Cuts a byte stream into frames. Bytes are kept until a frame's "~" has arrived; the scan walks
// double-byte characters as pairs, since a trail byte of code page 936 may be 0x7E. Each complete
// frame is decoded whole; a piece shorter than a command is dropped. Nothing is trimmed.
class FrameReader {
public:
    QStringList feed(const QByteArray& bytes);
    // Bytes of a frame that has not ended yet.
    const QByteArray& pending() const { return m_buffer; }
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes before this are known to hold no frame end
};

// A member as the chat server lists it: index "#", age in two digits, sex (1 male, 0 female),
// level (0, 1, 2), a one-character tag, then the name.
struct MemberRecord {
    int index = 0;
    int age = 0;
    int sex = 0;
    int level = 0;
    QChar tag;
    QString name;
};
std::optional<MemberRecord> parseRecord(const QString& text);
QString recordText(const MemberRecord& record);

// A name that can travel in a frame and stand in a page: no field or frame separator and no
// markup characters.
bool isPlainMemberName(const QString& name);

} // namespace common::chatline
