#include "service/Pages.h"
#include "service/Server.h"

#include <QDir>

namespace service {

namespace {

// Where the components are downloaded from, under the main host.
constexpr const char* kDownloadBase = "/qem/dll/dl/";

} // namespace

void registerDownloadPages(Server& server)
{
    server.addPrefix(QLatin1String(kDownloadBase), [](Call& call) {
        const QString name = call.path().mid(int(qstrlen(kDownloadBase)));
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

} // namespace service
