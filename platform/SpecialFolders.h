#pragma once

#include <QString>

namespace platform {

// Shell special folders by their classic numbers, as callers pass them.
namespace folder {
constexpr int Desktop = 0x00, Programs = 0x02, Documents = 0x05, StartMenu = 0x0B, Music = 0x0D, Videos = 0x0E,
              DesktopDirectory = 0x10, Fonts = 0x14, AppData = 0x1A, LocalAppData = 0x1C, InternetCache = 0x20,
              Pictures = 0x27, Profile = 0x28;
}

// Looks up the file-system path of a special folder (the desktop, the documents folder, ...)
// through the desktop's standard locations.
class cSpecialFolders {
public:
    // The folder's path ending in "/"; "" for a folder id this system does not know.
    QString GetSpecialFolder(int folderId) const;
};

} // namespace platform
