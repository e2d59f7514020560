/*
 * Hands the server to the registration function of each area in turn, adding no page itself.
 */
#include "service/Pages.h"

namespace service {

void registerPages(Server& server)
{
    registerDownloadPages(server);
    registerClientPages(server);
    registerLauncherPages(server);
    registerAssistantPages(server);
    registerChatPages(server);
    registerSecondLinePages(server);
    registerSecondLineExpPages(server);
}

} // namespace service
