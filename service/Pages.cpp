#include "service/Pages.h"

namespace service {

void registerPages(Server& server)
{
    registerDownloadPages(server);
    registerLauncherPages(server);
}

} // namespace service
