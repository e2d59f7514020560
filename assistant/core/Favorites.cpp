/*
 * Adds pages to a bookmarks file by reading it whole, inserting one entry before the closing tail
 * and replacing the file.
 */
#include "assistant/core/Favorites.h"

#include "platform/SpecialFolders.h"

#include <QDir>
#include <QSaveFile>
#include <QFile>
#include <QFileInfo>

namespace pilo {

namespace {
const QString kHead = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n");
const QString kTail = QStringLiteral("</DL><p>\n");
} // namespace

QString favoritesFile()
{
    return platform::cSpecialFolders().GetSpecialFolder(platform::folder::AppData) + QStringLiteral("bookmarks.html");
}

bool addFavorite(const QString& address, const QString& title)
{
    const QString path = favoritesFile();
    QString text;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(old.readAll());
    old.close();
    // A missing file or one of another form starts as an empty list; the insertion below relies on
    // the tail being there.
    if (!text.startsWith(QLatin1String("<!DOCTYPE NETSCAPE-Bookmark-file-1>")) || !text.contains(kTail))
        text = kHead + kTail;
    // Compared in its escaped, stored form; the closing quote keeps a longer address from
    // matching.
    const QString href = QStringLiteral("HREF=\"%1\"").arg(address.toHtmlEscaped());
    if (text.contains(href))
        return true;
    // Both values go in with one call, so a "%1F" in the address is not taken for a place.
    const QString entry = QStringLiteral("    <DT><A %1>%2</A>\n").arg(href, (title.isEmpty() ? address : title).toHtmlEscaped());
    text.insert(text.lastIndexOf(kTail), entry);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old file stays until commit succeeds, and commit also reports an earlier failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace pilo
