/*
 * Turns a folder's tab-separated component list into entries held in memory and finds them by
 * name. A refresh parses the file again only when its path, size or modification time differs from
 * the last read. Lookups search the list that refresh left and never touch the disk.
 */
#include "service/Manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace service {

QList<ManifestEntry> Manifest::parse(const QByteArray& text)
{
    QList<ManifestEntry> entries;
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 6)
            continue;
        bool okWrapped = false, okInflated = false;
        ManifestEntry e;
        e.fileName = f[0].trimmed();
        e.answerVersion = f[1].trimmed();
        e.fileVersion = f[2].trimmed();
        e.wrappedBytes = f[3].trimmed().toLongLong(&okWrapped);
        e.inflatedBytes = f[4].trimmed().toLongLong(&okInflated);
        e.servedName = f[5].trimmed();
        // A heading drops out here because toLongLong fails on words, while a size of 0 passes.
        if (!okWrapped || !okInflated || e.fileName.isEmpty() || e.servedName.isEmpty())
            continue;
        entries.append(e);
    }
    return entries;
}

void Manifest::refresh(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(FileName));
    const QFileInfo info(path);
    if (!info.exists()) {
        m_entries.clear();
        m_path = path;
        // No file has size -1, so a manifest that appears later at this path is read.
        m_size = -1;
        m_modified = {};
        return;
    }
    if (path == m_path && info.size() == m_size && info.lastModified() == m_modified)
        return;
    QFile file(path);
    // On failure the old entries and stamps stay, so the next call tries again.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_entries = parse(file.readAll());
    m_path = path;
    m_size = info.size();
    m_modified = info.lastModified();
}

// The first match in file order wins, returned as a copy that outlives a later refresh.
std::optional<ManifestEntry> Manifest::find(const QString& name) const
{
    for (const ManifestEntry& e : m_entries)
        if (e.fileName.compare(name, Qt::CaseInsensitive) == 0 || e.servedName.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return std::nullopt;
}

} // namespace service
