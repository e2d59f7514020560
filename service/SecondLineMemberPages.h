#pragma once

#include <memory>

namespace service {

class ClientContext;
class Server;

// The second line's login, member information, account commands and face pictures.
void registerSecondLineMemberPages(Server& server, const std::shared_ptr<ClientContext>& context);

} // namespace service
