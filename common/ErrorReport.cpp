/*
 * Carries error reports from the procedures' handlers to one installed reporter and prepares texts
 * for them. Both report functions build a record and pass it to deliver, which calls the reporter
 * or, without one, adds to a list. Cleaning is separate: deliver passes texts on unchanged, so
 * whoever sends them must call reportText.
 */
#include "common/ErrorReport.h"

#include "common/CodeMask.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace common {

namespace {
Reporter g_reporter;
QList<ErrorRecord> g_recorded;
} // namespace

void raise(int number, const QString& description) { throw Error{number, description}; }

void installReporter(Reporter reporter) { g_reporter = std::move(reporter); }

namespace {

void deliver(const ErrorRecord& record)
{
    if (g_reporter) {
        try {
            // Exceptions end here because reports are sent from catch handlers, which would
            // otherwise fail in turn.
            g_reporter(record);
        } catch (...) {
            // A failing report is not reported again.
        }
        return;
    }
    g_recorded.append(record);
}

} // namespace

void errReport(const QString& procedure, int number, const QString& description, const QString& details)
{
    deliver(ErrorRecord{procedure, number, description, details});
}

void errReportUnnumbered(const QString& procedure, const QString& description, const QString& details)
{
    deliver(ErrorRecord{procedure, 0, description, details, true});
}

namespace {

// Where a path written into a text ends.
bool endsPath(QChar c)
{
    return c.isSpace() || QStringView(u"\"'|,;[]()<>&?*").contains(c);
}

} // namespace

QString reportText(const QString& text) { return maskCodeValues(withoutLocalPaths(text)); }

QString withoutLocalPaths(QString text)
{
    QStringList roots{platform::programFolder(), QDir::homePath(), QDir::tempPath()};
    for (QString& root : roots)
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
    // An empty root, which "/" also becomes above, would match at every position.
    roots.removeAll(QString());
    // The longest first: the program folder usually lies in the home folder.
    std::sort(roots.begin(), roots.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& root : std::as_const(roots)) {
        qsizetype at = 0;
        while ((at = text.indexOf(root, at)) >= 0) {
            qsizetype end = at + root.size();
            // With root "/home/u", the text "/home/u2/x" is skipped, as "2" continues the folder
            // name.
            if (end < text.size() && text.at(end) != QLatin1Char('/') && !endsPath(text.at(end))) {
                at = end; // another folder whose name begins the same
                continue;
            }
            while (end < text.size() && !endsPath(text.at(end)))
                ++end;
            const qsizetype slash = text.lastIndexOf(QLatin1Char('/'), end - 1);
            // "/home/u/a/b.txt" becomes "b.txt": everything through the last slash goes. "/home/u"
            // alone has no slash behind the root and becomes "u".
            if (slash >= at + root.size()) {
                text.remove(at, slash + 1 - at);
            } else {
                const QString name = QFileInfo(root).fileName();
                text.replace(at, root.size(), name);
                at += name.size();
            }
        }
    }
    return text;
}

const QList<ErrorRecord>& recordedReports() { return g_recorded; }
void clearRecordedReports() { g_recorded.clear(); }

} // namespace common
