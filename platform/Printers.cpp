/*
 * Answers from settings, read afresh on each call, which printers exist and where their pages go.
 */
#include "platform/Printers.h"

#include "platform/Settings.h"
#include "platform/SpecialFolders.h"

#include <QDir>

namespace platform::printers {

QStringList installed()
{
    if (!setting(QStringLiteral("Print/PdfPrinter"), true).toBool())
        return {};
    return {QLatin1String(kPdfPrinterName)};
}

QString printFolder()
{
    QString folder = setting(QStringLiteral("Print/Folder")).toString();
    if (folder.isEmpty())
        folder = cSpecialFolders().GetSpecialFolder(folder::Documents);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Trailing slashes go, but a lone one stays: "/a//" becomes "/a", and "/" is kept as the root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace platform::printers
