#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Resource packs: the outside resource libraries (a test's pictures and definitions, the music,
// a book, the community classes) as signed data files that hold no code. A pack carries the
// component record that registration reads (file name, version, programmatic identifiers), the
// kind of library it stands for, and its named, typed items; the test-list library's generic
// class reads it.
namespace common {

struct PackItem {
    QString type; // "KOS", "PNG", "GIF", "JPG"
    QString name;
    QByteArray bytes;
};

struct ResourcePack {
    QString fileName;    // "Midi_Res_DLL.dll"
    QString version;     // "a.b.c.d"
    QStringList progIds; // the identifiers it answers to
    QString kind;        // "test", "community", "music" or "book"
    QList<PackItem> items;
};

// The pack's bytes before signing.
QByteArray writeResourcePack(const ResourcePack& pack);
// Reads a pack's bytes (the signed payload, its signature already checked); none when they are
// not a well-formed pack.
std::optional<ResourcePack> parseResourcePack(const QByteArray& payload);
// The item of a name and type, both matched without regard to case.
const PackItem* findPackItem(const ResourcePack& pack, const QString& name, const QString& type);

// A test's definition page as its pack carries it: every line scrambled on its own and ended with
// CR LF, the whole in code page 936 as one zlib stream, cut into five "KOS" items named
// `prefix` + "_1" to "_5" (the test's id in four digits as the prefix).
QList<PackItem> definitionItems(const QString& prefix, const QString& definition);

} // namespace common
