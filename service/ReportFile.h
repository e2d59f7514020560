#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace service {

// A saved report file ("*.qem"): the page in scrambled lines of 600 characters, each line
// led by one character of its owner's name and index, the last chunk first, as UTF-16LE.
struct ReportFile {
    QString owner; // the owner characters, one per line, in page order
    QString page;

    static QByteArray encode(const QString& page, const QString& owner);
    // nullopt when the bytes hold no line at all.
    static std::optional<ReportFile> decode(const QByteArray& bytes);
    // Whether the file belongs to this owner (login name and index joined): the stored owner
    // characters must equal as many leading characters of the owner text padded with blanks,
    // so a short page, which stores fewer characters, still opens for its owner alone.
    bool belongsTo(const QString& owner) const;
};

} // namespace service
