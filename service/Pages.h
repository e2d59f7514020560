#pragma once

namespace service {

class Server;

// Registers the pages of every area on a server. Each area keeps its pages in a module of its
// own with one registration function, called from here.
void registerPages(Server& server);

// The components and files the launcher and the download library fetch.
void registerDownloadPages(Server& server);

// The main client's side: login, catalogue, accounts, payments, results, reports and the
// agent, partner and sister sites, over the member storage and the sample content.
void registerClientPages(Server& server);

} // namespace service
