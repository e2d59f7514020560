#include "service/Pages.h"
#include "service/Server.h"

#include <QDir>

namespace service {

namespace {

// Where the components are downloaded from, under the main host.
constexpr const char* kDownloadBase = "/qem/dll/dl/";

} // namespace

void addServedFilesPrefix(Server& server, const QString& prefix)
{
    server.addPrefix(prefix, [prefix](Call& call) {
        const QString name = call.path().mid(prefix.size());
        // Only what the manifest lists is served, under the name it is served by.
        const std::optional<ManifestEntry> entry = call.server().manifestEntry(name);
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !entry ||
            entry->servedName.compare(name, Qt::CaseInsensitive) != 0) {
            call.notFound();
            return;
        }
        call.answerFile(QDir(call.server().options().servedDir).filePath(entry->servedName), QStringLiteral("image/jpeg"));
    });
}

void registerDownloadPages(Server& server) { addServedFilesPrefix(server, QLatin1String(kDownloadBase)); }

} // namespace service
