/*
 * Decodes the text of an item file into the shared preparedTest() record, from which the hand-over
 * later works. The text is a run of blocks closed by "###", each unscrambled on its own: first a
 * header of nine fields parted by "@", then one block for each item. GetItems checks the library
 * name and class before it stores any header field. A failed read can leave the record partly
 * filled, so its return value decides whether the record may be used.
 */
#include "client/core/ItemFile.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/TestTable.h"
#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "common/Scrambler.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/Wait.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace qemm {

namespace {

// Searched for in the still scrambled text; a last block without it is not read.
const QString kItemEnd = QStringLiteral("###");

} // namespace

PreparedTest& preparedTest()
{
    static PreparedTest prepared;
    return prepared;
}

QString itemFileAddress(qint32 testId) { return state().MainSite + QStringLiteral("/qem/pri/item/2006/%1.jpg").arg(testId); }

QString itemFilePath(qint32 testId) { return platform::programFile(QStringLiteral("%1.itf").arg(testId)); }

// " QEM.dll " gives "qem2010.dll" and "qem2008.dll" stays as it is. A name with a folder gives an
// empty string, because the pattern admits no backslash even after doubled ones were reduced.
QString testLibraryFileName(const QString& headerName)
{
    QString name = headerName.trimmed();
    if (name.compare(QLatin1String("qem.dll"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("qem2010.dll");
    name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // The file comes from the service and is then loaded as code: only a bare name of the test
    // library's kind, in the program folder, is ever used.
    static const QRegularExpression libraryName(QStringLiteral("^qem[0-9]{0,8}\\.dll$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return libraryName.match(name).hasMatch() ? name : QString();
}

bool isTestLibraryProgId(const QString& progId)
{
    return progId.trimmed().compare(QLatin1String(kTestLibraryProgId), Qt::CaseInsensitive) == 0;
}

QString ownerLine()
{
    return platform::setting(QStringLiteral("Client/OwnerLine"), QStringLiteral("KorvaneOrlith 专业心理测评系统 版权所有"))
        .toString();
}

QString licenseeWithOwnerLine(const QString& licensee, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString owner = ownerLine();
    const bool narrow = metrics.horizontalAdvance(licensee) < 1.5 * metrics.horizontalAdvance(owner);
    return licensee + (narrow ? QStringLiteral(" ") : QStringLiteral("\r\n\r\n")) + owner;
}

// The breaks must go before GetItems searches the text, or one falling inside a "###" would hide
// the end of a block.
QString joinedItemText(const QByteArray& fileBytes)
{
    QString text = platform::codepage::fromGbk(fileBytes);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

bool GetItems(int row, qint32 testId, const QString& text, int startPercent, const QFont& font,
              const std::function<void(int)>& progress)
{
    PreparedTest& p = preparedTest();
    // Both counters live outside the try so that the error report can tell how far the reading
    // came: the position behind the last "@" found, and the item.
    int lastAt = 0;
    int item = 0;
    try {
        if (row <= 0 || row > testRowCount())
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        if (!common::num::itemCountInRange(testTable()[row].ItemCount))
            common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        const int n = testTable()[row].ItemCount;
        // Clears what an earlier test left, Refused included; a bad row or item count is raised
        // before this and leaves the old record standing.
        p = PreparedTest();
        // One empty text per item from the start, so the list has n entries even when the file
        // ends early.
        p.ItemTexts = QStringList(QList<QString>(n));

        const int headerEnd = int(text.indexOf(kItemEnd));
        if (headerEnd < 0)
            return false;
        const QString header = common::DeCyptSimple(text.left(headerEnd));
        QStringList fields;
        int from = 0;
        // Eight separators are required; fewer raise an error. The rest of the header is the ninth
        // field, so the instructions may themselves contain "@".
        for (int f = 1; f <= 8; ++f) {
            const int at = int(header.indexOf(QLatin1Char('@'), from));
            if (at < 0)
                common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
            lastAt = at + 1;
            fields << header.mid(from, at - from);
            from = at + 1;
        }
        fields << header.mid(from);

        const QString libraryName = testLibraryFileName(fields[0]);
        // A refusal is reported and returned, not raised, and leaves the library fields empty.
        if (libraryName.isEmpty() || !isTestLibraryProgId(fields[1])) {
            p.Refused = true;
            p.RefusalReason = libraryName.isEmpty() ? QStringLiteral("test library file refused: ") + fields[0]
                                                    : QStringLiteral("test library class refused: ") + fields[1];
            ErrReport(QStringLiteral("GetItems"), common::err::Custom, QStringLiteral("REFUSED TEST LIBRARY!"),
                      p.RefusalReason + QStringLiteral(" / ") + QString::number(testId));
            return false;
        }
        p.LibraryFile = libraryName;
        // Path and address are both formed from the checked name, never from the raw header field.
        p.LibraryPath = platform::programFile(libraryName);
        p.LibraryAddress = state().DownloadBase + libraryName;
        p.ProgId = fields[1].trimmed();
        p.LibraryVersion = fields[2].trimmed();
        if (!common::num::isNumeric(fields[3]))
            common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
        p.LibraryLength = common::num::cLng(common::num::toDouble(fields[3]));
        p.WindowTitle = fields[4];
        p.LicenseeText = licenseeWithOwnerLine(fields[5], font);
        if (!common::num::isNumeric(fields[6]))
            common::raise(common::err::TypeMismatch, QStringLiteral("Type mismatch"));
        p.ScoringCode = common::num::cLng(common::num::toDouble(fields[6]));
        // Goes straight into the table row, not into the prepared record.
        testTable()[row].TestVersion = fields[7];
        p.Instructions = fields[8];

        int position = headerEnd + int(kItemEnd.size());
        for (item = 1; item <= n; ++item) {
            const int end = int(text.indexOf(kItemEnd, position));
            // A short file is no failure: with 60 items expected and 58 blocks present, items 59
            // and 60 stay empty and the result is still true.
            if (end < 0)
                break;
            p.ItemTexts[item - 1] = common::DeCyptSimple(text.mid(position, end - position));
            position = end + int(kItemEnd.size());
            // Starting at 5 with 60 items, item 30 reports 5 + 60 * 30 / 60 = 35, and the last one
            // 65.
            if (progress)
                progress(common::num::cLng(startPercent + (65.0 - startPercent) * item / n));
            platform::pump();
        }
        return true;
    } catch (const common::Error& e) {
        ErrReport(QStringLiteral("GetItems"), e.number, e.description,
                  text + QStringLiteral("/") + QString::number(row) + QStringLiteral("/") + QString::number(testId) +
                      QStringLiteral("/") + QString::number(lastAt) + QStringLiteral("/") + QString::number(item));
    }
    return false;
}

} // namespace qemm
