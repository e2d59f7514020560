// qem-pack: builds a resource pack, an outside resource library as a data file, ready for
// qem-wrap to sign and wrap for the service.
//
//   qem-pack --out <file> --file-name <name.dll> --version <a.b.c.d> --progid <id> [--progid <id>...]
//            --kind <test|community|music|book> [--kos <NAME>=<text file>...] [--item <TYPE>:<NAME>=<file>...]
//            [--kos-bytes <NAME>=<file>...] [--definition <PREFIX>=<text file>]
//
// A "--kos" item is a UTF-8 text file, stored as a zlib stream of its code page 936 text (the form
// the readers inflate); a "--kos-bytes" item is a "KOS" item of a file's bytes as they are (a
// piece of music), stored as a zlib stream; an "--item" is stored as its file's bytes; a
// "--definition" is a test's definition page (UTF-8), stored as the five parts PREFIX_1 to
// PREFIX_5 of its scrambled lines.
#include "common/Inflate.h"
#include "common/ResourcePack.h"
#include "platform/CodePage.h"

#include "tools/ToolSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& message) { return tools::fail("qem-pack", message); }

using tools::readFile;

bool validName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(name).hasMatch();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a resource pack."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The pack file to write."), QStringLiteral("file"));
    const QCommandLineOption nameOption(QStringLiteral("file-name"), QStringLiteral("The pack's file name (name.dll)."), QStringLiteral("name"));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Version a.b.c.d."), QStringLiteral("version"));
    const QCommandLineOption progIdOption(QStringLiteral("progid"), QStringLiteral("An identifier the pack answers to."), QStringLiteral("id"));
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("test, community, music or book."), QStringLiteral("kind"));
    const QCommandLineOption kosOption(QStringLiteral("kos"), QStringLiteral("A text item: NAME=file."), QStringLiteral("item"));
    const QCommandLineOption itemOption(QStringLiteral("item"), QStringLiteral("A byte item: TYPE:NAME=file."), QStringLiteral("item"));
    const QCommandLineOption kosBytesOption(QStringLiteral("kos-bytes"), QStringLiteral("A compressed item of raw bytes: NAME=file."),
                                            QStringLiteral("item"));
    const QCommandLineOption definitionOption(QStringLiteral("definition"), QStringLiteral("A test's definition page: PREFIX=file."),
                                              QStringLiteral("item"));
    parser.addOptions({outOption, nameOption, versionOption, progIdOption, kindOption, kosOption, itemOption, kosBytesOption, definitionOption});
    parser.process(app);

    common::ResourcePack pack;
    pack.fileName = parser.value(nameOption);
    pack.version = parser.value(versionOption);
    pack.progIds = parser.values(progIdOption);
    pack.kind = parser.value(kindOption);
    if (!parser.isSet(outOption) || pack.progIds.isEmpty())
        return fail(QStringLiteral("--out and --progid are required"));
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9_.-]+\\.[dD][lL][lL]$")).match(pack.fileName).hasMatch())
        return fail(QStringLiteral("--file-name must be a bare name ending in .dll"));
    if (!QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(pack.version).hasMatch())
        return fail(QStringLiteral("--version must be a.b.c.d"));
    if (!QStringList{"test", "community", "music", "book"}.contains(pack.kind))
        return fail(QStringLiteral("--kind must be test, community, music or book"));

    for (const QString& entry : parser.values(kosOption)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QByteArray text;
        if (!validName(name) || !readFile(entry.section(QLatin1Char('='), 1), &text))
            return fail(QStringLiteral("bad text item %1").arg(entry));
        pack.items.append({QStringLiteral("KOS"), name, common::deflateZlib(platform::codepage::toGbk(QString::fromUtf8(text)))});
    }
    for (const QString& entry : parser.values(kosBytesOption)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QByteArray bytes;
        if (!validName(name) || !readFile(entry.section(QLatin1Char('='), 1), &bytes))
            return fail(QStringLiteral("bad item %1").arg(entry));
        pack.items.append({QStringLiteral("KOS"), name, common::deflateZlib(bytes)});
    }
    for (const QString& entry : parser.values(definitionOption)) {
        const QString prefix = entry.section(QLatin1Char('='), 0, 0);
        QByteArray text;
        if (!validName(prefix) || !readFile(entry.section(QLatin1Char('='), 1), &text))
            return fail(QStringLiteral("bad definition %1").arg(entry));
        pack.items.append(common::definitionItems(prefix, QString::fromUtf8(text)));
    }
    for (const QString& entry : parser.values(itemOption)) {
        const QString head = entry.section(QLatin1Char('='), 0, 0);
        const QString type = head.section(QLatin1Char(':'), 0, 0).toUpper();
        const QString name = head.section(QLatin1Char(':'), 1);
        QByteArray bytes;
        if (!QStringList{"PNG", "GIF", "JPG", "KOS"}.contains(type) || !validName(name) ||
            !readFile(entry.section(QLatin1Char('='), 1), &bytes))
            return fail(QStringLiteral("bad item %1").arg(entry));
        pack.items.append({type, name, bytes});
    }

    QSaveFile out(parser.value(outOption));
    const QByteArray bytes = common::writeResourcePack(pack);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(parser.value(outOption)));
    return 0;
}
