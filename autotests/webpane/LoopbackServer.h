#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// A small HTTP server on a free loopback port for the pane tests. It records every request
// and answers:
//   /echo       a page that shows the request (method, body as hex, some headers)
//   /setcookie  sets the cookie PAGE=fromPage and shows a page
//   /login      sets the cookie SESSION=abc123 (fetched by the transfer side)
//   /popup      a page with the title "popup"
//   /slow       answers only when the server stops (or after 5 s)
//   /picture.png  a PNG picture of 7 x 4 pixels
//   /pictures   a page with that picture inside a link, a text box and plain text
//   /page       the page given as the query's "html"
class LoopbackServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    LoopbackServer();
    ~LoopbackServer();

    // The bytes of /picture.png.
    static QByteArray picturePng();
    QUrl url(const QString& pathAndQuery) const;
    QList<Request> requests() const;
    // The last request for this path; empty when there was none.
    Request last(const QByteArray& path) const;
    int count(const QByteArray& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_release{false};
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
};
