#pragma once

namespace service {

class Server;

// The pages the second line's report window posts to: the member's comment on a test, the
// rating of the score's place, and the extra block of test 92.
void registerReportPages(Server& server);

} // namespace service
