#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace service {

class ClientContext;
class Server;

// One request of the community paper site as the service saw it.
struct PaperRequest {
    QString where;
    QString body;
    QString userAgent;
    QString method;
};

// The maze site, the maze sign-in, the paper site and the book files of the second line.
void registerMazePages(Server& server, const std::shared_ptr<ClientContext>& context);
// The fields of every solved level received, in their order, oldest first.
QList<QList<QPair<QString, QString>>> mazeSaves(const Server& server);
// Every request of the paper site, oldest first.
QList<PaperRequest> paperRequests(const Server& server);
// The notes members left on the maze site.
QStringList mazeNotes(const Server& server);

} // namespace service
