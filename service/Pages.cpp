#include "service/Pages.h"

namespace service {

void registerPages(Server& server)
{
    registerDownloadPages(server);
    registerTestLibraryPages(server);
}

} // namespace service
