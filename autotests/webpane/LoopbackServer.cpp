/*
 * Serves a fixed set of small pages on the loopback address from a thread of its own, so that
 * tests can drive a browser pane or a network manager against real HTTP. Each handler first
 * records its request and then answers; the tests read the records back from their own thread, and
 * a mutex guards the shared list. The constructor returns once the server is listening, so an
 * address from url() can be fetched at once. The destructor lets a held answer go before it stops
 * the server and joins the thread.
 */
#include "LoopbackServer.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <QString>

#include <chrono>

namespace {

std::string escapeHtml(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

LoopbackServer::LoopbackServer()
    : m_server(std::make_unique<httplib::Server>())
{
    // The handlers below hold copies of this lambda, since the local one is gone when the
    // constructor returns; the captured pointer stays good because the destructor joins the
    // server's thread.
    auto record = [this](const httplib::Request& req) {
        Request r;
        r.method = QByteArray::fromStdString(req.method);
        r.path = QByteArray::fromStdString(req.path);
        r.body = QByteArray::fromStdString(req.body);
        // Header names are stored in lower case, as HTTP ignores their case, so lookups must use
        // lower case too, such as "cookie".
        for (const auto& [name, value] : req.headers)
            r.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        // Handlers can run on several threads at once. The record is built before the lock is
        // taken, which then covers just the append.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(r);
    };
    auto echo = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::string page = "<html><head><title>echo</title></head><body>";
        page += "<pre id=method>" + req.method + "</pre>";
        // Hex keeps any byte of the body readable in the page and needs no escaping: "A&" shows as
        // 4126.
        page += "<pre id=body>" + QByteArray::fromStdString(req.body).toHex().toStdString() + "</pre>";
        page += "<pre id=ctype>" + escapeHtml(req.get_header_value("Content-Type")) + "</pre>";
        page += "<pre id=xtest>" + escapeHtml(req.get_header_value("X-Test")) + "</pre>";
        page += "<pre id=cookie>" + escapeHtml(req.get_header_value("Cookie")) + "</pre>";
        page += "</body></html>";
        res.set_content(page, "text/html");
    };
    m_server->Get("/echo", echo);
    m_server->Post("/echo", echo);
    m_server->Get("/setcookie", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_header("Set-Cookie", "PAGE=fromPage; Path=/");
        res.set_content("<html><body>cookie set</body></html>", "text/html");
    });
    m_server->Get("/login", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_header("Set-Cookie", "SESSION=abc123; Path=/");
        res.set_content("OK.", "text/plain");
    });
    // The request is recorded before the wait, so a test can see it arrive while its answer is
    // still held. The wait ends after 500 steps of 10 ms, about 5 seconds, or as soon as m_release
    // is set.
    m_server->Get("/slow", [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        for (int i = 0; i < 500 && !m_release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("<html><body>slow</body></html>", "text/html");
    });
    m_server->Get("/popup", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content("<html><head><title>popup</title></head><body>popup</body></html>", "text/html");
    });
    // A picture of 7 x 4 pixels, and a page that shows it inside a link beside a text box.
    m_server->Get("/picture.png", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(picturePng().toStdString(), "image/png");
    });
    m_server->Get("/pictures", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // The style shows the 7 x 4 picture at 140 x 80, so its own size and its size on the page
        // can be told apart.
        res.set_content("<html><body style='margin:0'><a id=link href='/popup?x=1'>"
                        "<img id=pic src='/picture.png' alt='a green box' style='width:140px;height:80px'></a>"
                        "<p><input id=box style='width:200px'></p><p id=plain>plain text</p></body></html>",
                        "text/html");
    });
    // A page given whole in the address (?html=...), for pages with script of their own.
    m_server->Get("/page", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(req.get_param_value("html"), "text/html");
    });
    // One request per connection: stopping then never waits for an idle keep-alive.
    m_server->set_keep_alive_max_count(1);
    // The system picks a free port, so test processes running side by side do not collide. Binding
    // comes before the thread starts, so m_port is set before anything can ask for an address.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Without this wait a short test could call stop() before the server listens, and the join
    // would then have no end.
    while (!m_server->is_running())
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer()
{
    // Must come before the join, which otherwise waits for a running /slow handler to use up its 5
    // seconds.
    m_release = true;
    m_server->stop();
    m_thread.join();
}

QByteArray LoopbackServer::picturePng()
{
    QImage image(7, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return png;
}

QUrl LoopbackServer::url(const QString& pathAndQuery) const
{
    // The path goes in last, so percent escapes in it, such as "%20", are not taken for place
    // markers.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    // The caller gets a copy made under the lock and can walk it while further requests come in.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

LoopbackServer::Request LoopbackServer::last(const QByteArray& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Searches from the newest record back, so after two visits to /echo the second is returned.
    // The recorded path has no query: "/page?html=x" is found as "/page". A path never requested
    // gives an empty Request.
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
        if (it->path == path)
            return *it;
    }
    return {};
}

int LoopbackServer::count(const QByteArray& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const Request& r) { return r.path == path; }));
}
