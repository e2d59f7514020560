#pragma once

namespace service {

class Server;

// Registers the pages of every area on a server. Each area keeps its pages in a module of its
// own with one registration function, called from here.
void registerPages(Server& server);

// The components and files the launcher and the download library fetch.
void registerDownloadPages(Server& server);

// The pages of the test library: the error page its reports go to.
void registerTestLibraryPages(Server& server);

} // namespace service
