// Prints figures of the chat:
//  - the time to apply a member list of 50, 200 and 1000 members to the member table alone and
//    to the table with the member list page;
//  - the frames per second the chat server relays from one loopback link to another;
//  - the stand-in's HTTP requests per second, each on a new connection, alone and beside 2,000
//    idle chat links (from several loopback addresses).
#include "assistant/chat/ChatPanes.h"
#include "assistant/core/ChatLink.h"
#include "assistant/core/PiloGlobals.h"
#include "common/ChatLine.h"
#include "platform/WebPane.h"
#include "service/ChatServer.h"
#include "service/Server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <httplib.h>

namespace {

// Each record, the last one included, is closed by '$'. Record 51, for example, carries 51, 21, 1,
// 0, 'A' and "member51".
QString memberList(int members)
{
    QString payload;
    for (int i = 1; i <= members; ++i)
        payload += common::chatline::recordText({i, 20 + i % 50, i % 2, i % 3, QLatin1Char('A'), QStringLiteral("member%1").arg(i)}) +
                   QLatin1Char('$');
    return payload;
}

// Each size is measured twice on a fresh link, and the payload is built before either timer
// starts, so neither figure includes making it.
void listFigures()
{
    for (const int members : {50, 200, 1000}) {
        const QString payload = memberList(members);
        {
            // The inner scope destroys this link before the next is made, so the second
            // measurement starts from its own table. The link's own name matches the first record
            // of the payload.
            pilo::ChatLink link;
            link.me().name = QStringLiteral("member1");
            QElapsedTimer t;
            t.start();
            link.table().UserList(payload);
            std::printf("member list of %4d: table alone %8.2f ms\n", members, t.nsecsElapsed() / 1e6);
        }
        pilo::ChatLink link;
        link.me().name = QStringLiteral("member1");
        platform::WebPane list, chat, input;
        pilo::ChatPanes panes(link, &list, &chat, &input);
        // The page is built before the timer starts, which leaves just the cost of applying the
        // list in the figure.
        panes.build();
        QElapsedTimer t;
        t.start();
        link.table().UserList(payload);
        std::printf("member list of %4d: table and list page %8.2f ms (%d entries)\n", members, t.nsecsElapsed() / 1e6,
                    list.childCount(QStringLiteral("normal")) + list.childCount(QStringLiteral("vip")) +
                        list.childCount(QStringLiteral("nolive")) - 6);
    }
}

// Logs in under the name and waits for the LIVESETTED frame. The 5 s limit applies to each wait,
// not to the whole call, and one reader serves all reads because a TCP read can end inside a
// frame.
bool announce(QTcpSocket& s, const QString& name)
{
    s.write(common::chatline::frameBytes(QStringLiteral("NOWLOGINME"), name + QStringLiteral("#A1")));
    common::chatline::FrameReader reader;
    while (s.waitForReadyRead(5000))
        for (const QString& f : reader.feed(s.readAll()))
            if (f.startsWith(QLatin1String("LIVESETTED")))
                return true;
    return false;
}

void relayFigures()
{
    service::ChatServer server;
    // The relay is measured flat out, far beyond a member's pace.
    service::ChatLimits limits;
    // 1 << 30 is 1,073,741,824, far above the 20,000 frames written below.
    limits.burstFrames = 1 << 30;
    server.setLimits(limits);
    if (!server.start(QStringLiteral("127.0.0.1"), 0)) {
        std::printf("the chat server did not start\n");
        return;
    }
    // The names opened here must be the ones the two links announce below.
    server.openLogin({QStringLiteral("a"), 30, 1, 0}, QHostAddress::LocalHost);
    server.openLogin({QStringLiteral("b"), 30, 0, 0}, QHostAddress::LocalHost);
    QTcpSocket a, b;
    a.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    b.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    if (!a.waitForConnected(5000) || !b.waitForConnected(5000) || !announce(a, QStringLiteral("a")) ||
        !announce(b, QStringLiteral("b"))) {
        std::printf("the links did not come up\n");
        return;
    }
    const int frames = 20000;
    // The frame is encoded once, so the timed loop does no encoding.
    const QByteArray one = common::chatline::frameBytes(QStringLiteral("SPEAKTOONE"), QStringLiteral("2#a#SGVsbG8gdGhlcmU="));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < frames; ++i)
        a.write(one);
    // write() merely queues bytes in the socket, and flush() sends what the system takes at once.
    // The rest leaves in the loop below.
    a.flush();
    int received = 0;
    common::chatline::FrameReader reader;
    while (received < frames && t.elapsed() < 60000) {
        // No event loop runs here, so this call keeps draining the queue of a; without it, unsent
        // frames could stay there while b waits.
        a.waitForBytesWritten(0);
        if (b.waitForReadyRead(1000))
            for (const QString& f : reader.feed(b.readAll()))
                received += f.startsWith(QLatin1String("SPEAKTOONE")) ? 1 : 0;
    }
    // The time runs from the first write, and the rate uses the frames that arrived, so a run cut
    // off at 60 s still gives a true rate.
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("chat server relay: %d of %d frames in %.3f s, %.0f frames per second\n", received, frames, seconds,
                received / seconds);
    server.stop();
}

void httpBesideChatFigures()
{
    service::ServerOptions options;
    options.chatPort = 0;
    service::Server server(options);
    server.addPage(QStringLiteral("/ping"), [](service::Call& call) { call.answer(QStringLiteral("OK")); });
    if (!server.start()) {
        std::printf("the service did not start\n");
        return;
    }
    // Counts requests that got a response, whatever its status. The last one may end after the 2 s
    // mark, hence the division by the real elapsed time: 5,000 answers in 2.001 s give about
    // 2,499.
    const auto rate = [&] {
        QElapsedTimer t;
        t.start();
        int answered = 0;
        while (t.elapsed() < 2000) {
            httplib::Client client("127.0.0.1", server.port());
            client.set_keep_alive(false);
            answered += client.Get("/ping") ? 1 : 0;
        }
        return answered / (t.nsecsElapsed() / 1e9);
    };
    const double alone = rate();
    const int links = 2000;
    const int perAddress = server.chat().limits().linksPerAddress;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < links; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + i / perAddress)), 0);
        socket->connectToHost(QHostAddress::LocalHost, server.chatPort());
        sockets.push_back(std::move(socket));
    }
    for (const auto& socket : sockets)
        socket->waitForConnected(5000);
    QElapsedTimer wait;
    wait.start();
    // A connected client socket does not mean that the server has counted the link yet, so its own
    // count is polled. The number reached is what gets printed.
    while (server.chat().linkCount() < links && wait.elapsed() < 10000)
        QThread::msleep(10);
    const int held = server.chat().linkCount();
    const double beside = rate();
    std::printf("HTTP requests per second, a new connection each: %.0f alone, %.0f beside %d chat links (%.2f x)\n", alone,
                beside, held, beside / alone);
    server.stop();
}

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value already set in the environment. Both variables and the attribute
    // below must be in place before QApplication is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    pilo::globals().BaseURL = QStringLiteral("http://127.0.0.1:1");
    relayFigures();
    httpBesideChatFigures();
    listFigures();
    return 0;
}
