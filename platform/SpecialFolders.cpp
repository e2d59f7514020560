/*
 * Maps a classic folder number to one of Qt's standard locations and asks Qt for the writable
 * directory there. Several numbers share a location, so different ids can give the same path, and
 * a location for which Qt has no directory gives the same empty string as an unknown id.
 */
#include "platform/SpecialFolders.h"

#include <QStandardPaths>

namespace platform {

QString cSpecialFolders::GetSpecialFolder(int folderId) const
{
    QStandardPaths::StandardLocation where;
    switch (folderId) {
    case folder::Desktop:
    case folder::DesktopDirectory: where = QStandardPaths::DesktopLocation; break;
    case folder::Programs:
    case folder::StartMenu: where = QStandardPaths::ApplicationsLocation; break;
    case folder::Documents: where = QStandardPaths::DocumentsLocation; break;
    case folder::Music: where = QStandardPaths::MusicLocation; break;
    case folder::Videos: where = QStandardPaths::MoviesLocation; break;
    case folder::Fonts: where = QStandardPaths::FontsLocation; break;
    case folder::AppData:
    case folder::LocalAppData: where = QStandardPaths::GenericDataLocation; break;
    case folder::InternetCache: where = QStandardPaths::GenericCacheLocation; break;
    case folder::Pictures: where = QStandardPaths::PicturesLocation; break;
    case folder::Profile: where = QStandardPaths::HomeLocation; break;
    default: return {};
    }
    QString path = QStandardPaths::writableLocation(where);
    if (path.isEmpty())
        return {};
    // The separator is added only where it is missing, so a root of "/" stays "/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace platform
