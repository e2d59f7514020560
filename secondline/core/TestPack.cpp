/*
 * Turns a test's resource pack into its definition page. readTestPackDefinition opens the library,
 * saves the pictures if asked and hands readDefinition a reader for the parts; readDefinition
 * joins them and definitionFromParts inflates and unscrambles the whole. Any failure on the way
 * gives an empty text.
 */
#include "secondline/core/TestPack.h"

#include "common/Inflate.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "secondline/core/Catalogue.h"
#include "secondline/core/ResLibProtocol.h"
#include "secondline/core/Routines.h"

namespace zub {

namespace {

void report(const Progress& progress, int percent)
{
    if (progress)
        progress(percent);
}

} // namespace

QString testPackProgId(qint32 id, const QString& code)
{
    return QStringLiteral("Kyx") + fourDigits(id) + QLatin1Char('_') + code + QStringLiteral(".ZUB_RES_CLS");
}

QString definitionFromParts(const QByteArray& joined, const Progress& progress)
{
    QByteArray bytes;
    if (common::inflateZlib(joined, &bytes, ResLibProtocol::kTextCap) != common::InflateResult::Ok)
        return {};
    report(progress, 45);
    QString text = platform::codepage::fromGbk(bytes);
    text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    text.remove(QChar(u'\0'));

    QString result;
    result.reserve(text.size());
    const qsizetype total = text.size();
    qsizetype pos = 0;
    int shown = -1;
    while (pos < total) {
        qsizetype end = text.indexOf(QStringLiteral("\r\n"), pos);
        const qsizetype next = end < 0 ? total : end + 2;
        if (end < 0)
            end = total; // a last line without its break is kept all the same
        // Line breaks are found in the scrambled text and each line is then unscrambled alone, so
        // splitting has to come first.
        result += common::DeCyptSimple(text.mid(pos, end - pos)) + QStringLiteral("\r\n");
        pos = next;
        // Halfway through the text gives 50 + 20 = 70, and the last line gives 90. `shown` keeps
        // many short lines from reporting the same figure again.
        const int percent = 50 + int(40 * pos / total);
        if (percent != shown)
            report(progress, shown = percent);
    }
    return result;
}

QString readDefinition(qint32 id, const std::function<std::optional<QByteArray>(const QString& name)>& part, const Progress& progress)
{
    QByteArray joined;
    for (int j = 1; j <= 5; ++j) {
        const std::optional<QByteArray> bytes = part(fourDigits(id) + QLatin1Char('_') + QString::number(j));
        if (!bytes)
            return {};
        // The parts are slices of one zlib stream, so they are joined in order 1 to 5 before
        // anything is inflated.
        joined += *bytes;
        report(progress, 25 + 3 * j);
    }
    return definitionFromParts(joined, progress);
}

QString readTestPackDefinition(qint32 id, const QString& code, const Progress& progress, const QString& imgFolder)
{
    ResLibProtocol lib(testPackProgId(id, code), common::token::ResLibKind::TestPack);
    if (!lib.isOpen())
        return {};
    if (!imgFolder.isEmpty()) {
        const QString d = fourDigits(id);
        // The folder is put directly before the file name, so it must end with its separator.
        ResImgLocalSave(lib.item(d + QStringLiteral("_test"), QStringLiteral("PNG")), imgFolder + d + QStringLiteral("_test.png"));
        ResImgLocalSave(lib.item(d + QStringLiteral("_NOR"), QStringLiteral("PNG")), imgFolder + QStringLiteral("nor_") + d + QStringLiteral(".png"));
        ResImgLocalSave(lib.item(d + QStringLiteral("_title"), QStringLiteral("GIF")), imgFolder + d + QStringLiteral("_title.gif"));
        report(progress, 25);
    }
    // The reader borrows `lib` by reference, which holds because readDefinition calls it only
    // before returning.
    return readDefinition(id, [&lib](const QString& name) { return lib.item(name, QStringLiteral("KOS")); }, progress);
}

} // namespace zub
