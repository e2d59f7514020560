/*
 * Parses an ELF library held in memory and reports the load paths written in it, without loading
 * it. The program headers give the loaded segments and the dynamic segment; the dynamic entries
 * are collected first, and their texts are looked up once the string table has been found. A read
 * that fails on the way ends the check with the single "not ELF" problem.
 */
#include "tools/LibraryCheck.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace tools {

namespace {

constexpr quint32 kPtLoad = 1;
constexpr quint32 kPtDynamic = 2;
constexpr qint64 kDtNull = 0;
constexpr qint64 kDtNeeded = 1;
constexpr qint64 kDtStrtab = 5;
constexpr qint64 kDtRpath = 15;
constexpr qint64 kDtRunpath = 29;

// Little-endian reads that fail instead of reading past the file.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    template <typename T>
    std::optional<T> at(quint64 offset) const
    {
        // The size is compared by subtraction because offset + sizeof(T) could wrap for a huge
        // offset. In a file of 64 bytes, offset 60 still gives a quint32 but no quint64.
        if (offset > quint64(m_bytes.size()) || quint64(m_bytes.size()) - offset < sizeof(T))
            return std::nullopt;
        return qFromLittleEndian<T>(m_bytes.constData() + offset);
    }
    std::optional<QString> text(quint64 offset) const
    {
        if (offset >= quint64(m_bytes.size()))
            return std::nullopt;
        const char* start = m_bytes.constData() + offset;
        const void* end = std::memchr(start, 0, size_t(quint64(m_bytes.size()) - offset));
        // A text without a terminating zero inside the file is refused.
        if (!end)
            return std::nullopt;
        return QString::fromUtf8(start, static_cast<const char*>(end) - start);
    }

private:
    // Only a reference is kept, so the bytes must outlive the reader.
    const QByteArray& m_bytes;
};

// The size is the segment's size in the file, not in memory, so an address within it maps to file
// bytes.
struct Segment {
    quint64 offset = 0;
    quint64 address = 0;
    quint64 size = 0;
};

} // namespace

QStringList libraryLoadPathProblems(const QByteArray& file)
{
    const QStringList notElf{QStringLiteral("not a 64-bit little-endian ELF library")};
    // Byte 4 is the class (2 for 64-bit) and byte 5 the byte order (1 for little-endian). The
    // literal is split because "E" would otherwise be read as part of the hex escape.
    if (file.size() < 64 || !file.startsWith("\x7f" "ELF") || file.at(4) != 2 || file.at(5) != 1)
        return notElf;
    const Reader r(file);
    const auto phoff = r.at<quint64>(0x20);
    const auto phentsize = r.at<quint16>(0x36);
    const auto phnum = r.at<quint16>(0x38);
    if (!phoff || !phentsize || !phnum || *phentsize < 56)
        return notElf;

    QList<Segment> loads;
    std::optional<Segment> dynamic;
    for (quint16 i = 0; i < *phnum; ++i) {
        // The step is the entry size the file states, which may exceed the 56 bytes of a standard
        // entry. With a table at 64 and entries of 56, entry 2 starts at 176.
        const quint64 h = *phoff + quint64(i) * *phentsize;
        const auto type = r.at<quint32>(h);
        const auto offset = r.at<quint64>(h + 8);
        const auto address = r.at<quint64>(h + 16);
        const auto size = r.at<quint64>(h + 32);
        if (!type || !offset || !address || !size)
            return notElf;
        if (*type == kPtLoad)
            loads.append({*offset, *address, *size});
        else if (*type == kPtDynamic)
            dynamic = Segment{*offset, *address, *size};
    }
    if (!dynamic)
        return notElf;

    // The dynamic entries name their texts by offset into the string table, which is given
    // by its address: the loaded segments map it back to the file.
    QList<std::pair<qint64, quint64>> entries;
    std::optional<quint64> strtabAddress;
    for (quint64 e = dynamic->offset; e + 16 <= dynamic->offset + dynamic->size; e += 16) {
        const auto tag = r.at<qint64>(e);
        const auto value = r.at<quint64>(e + 8);
        if (!tag || !value)
            return notElf;
        if (*tag == kDtNull)
            break;
        if (*tag == kDtStrtab)
            strtabAddress = *value;
        else
            entries.append({*tag, *value});
    }
    // A segment at address 0x1000 and file offset 0x400 puts a string table at address 0x1200 at
    // file offset 0x600.
    std::optional<quint64> strtab;
    for (const Segment& s : loads)
        if (strtabAddress && *strtabAddress >= s.address && *strtabAddress < s.address + s.size)
            strtab = s.offset + (*strtabAddress - s.address);

    QStringList problems;
    for (const auto& [tag, value] : entries) {
        if (tag != kDtRpath && tag != kDtRunpath && tag != kDtNeeded)
            continue;
        const std::optional<QString> text = strtab ? r.text(*strtab + value) : std::nullopt;
        // An unreadable text drops the problems found so far and returns the "not ELF" one alone.
        if (!text)
            return notElf;
        if (tag == kDtRpath)
            problems << QStringLiteral("RPATH %1").arg(*text);
        else if (tag == kDtRunpath)
            problems << QStringLiteral("RUNPATH %1").arg(*text);
        else if (text->contains(QLatin1Char('/')))
            problems << QStringLiteral("needed library by path %1").arg(*text);
    }
    return problems;
}

} // namespace tools
