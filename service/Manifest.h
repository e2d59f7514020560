#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace service {

// One component the service offers for download, as the packaging tool listed it.
struct ManifestEntry {
    QString fileName;      // the component's own name, e.g. "QEMM2010.dll"
    QString answerVersion; // "a.b.d", as the version answer gives it
    QString fileVersion;   // "a.b.c.d"
    qint64 wrappedBytes = 0;
    qint64 inflatedBytes = 0;
    QString servedName;    // the name it is downloaded under, e.g. "QEMM2010.jpg"
};

// The manifest of the served folder ("manifest.tsv": UTF-8, one component a line, the six
// fields above separated by tabs). Lines that are empty, start with "#", or do not carry the
// six fields with whole-number sizes (a heading) are passed over.
class Manifest {
public:
    static QList<ManifestEntry> parse(const QByteArray& text);
    static constexpr const char* FileName = "manifest.tsv";

    // Reads the manifest of a folder again when the file changed since the last read.
    void refresh(const QString& folder);
    const QList<ManifestEntry>& entries() const { return m_entries; }
    // The entry whose file name or served name is `name`, in any case.
    std::optional<ManifestEntry> find(const QString& name) const;

private:
    QList<ManifestEntry> m_entries;
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
};

} // namespace service
