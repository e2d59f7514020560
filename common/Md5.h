#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace common {

// The MD5 digest (RFC 1321) of a text's code page 936 bytes or of a file, as 32 upper-case
// hex digits. One object holds one computation.
class Cls_Md5 {
public:
    Cls_Md5() { MD5Init(); }

    QString RegisterA() const { return QString::number(qint32(m_state[0])); }
    QString RegisterB() const { return QString::number(qint32(m_state[1])); }
    QString RegisterC() const { return QString::number(qint32(m_state[2])); }
    QString RegisterD() const { return QString::number(qint32(m_state[3])); }

    QString Md5_String_Calc(const QString& sourceString);
    // Raises FileNotFound (53) when the file cannot be read.
    QString Md5_File_Calc(const QString& inFile);
    QString GetValues() const;
    void MD5Init();
    void MD5Final();
    void MD5Update(qint32 inputLen, const QByteArray& inputBuffer);
    static qint32 LongLeftRotate(qint32 value, qint32 bits);

private:
    void transform(const quint8* block);

    std::array<quint32, 4> m_state{};
    quint32 m_count = 0; // bytes fed so far
    std::array<quint8, 64> m_buffer{};
};

// The digest of bytes, for callers that need no object.
QString md5Hex(const QByteArray& bytes);

} // namespace common
