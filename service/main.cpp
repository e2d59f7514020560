// qem-service: the stand-in service as a program of its own, on a loopback address.
#include "common/ChatLine.h"
#include "common/SharedConstants.h"
#include "service/ChatServer.h"
#include "service/Pages.h"
#include "service/SampleData.h"
#include "service/Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

// Turns the command line into ServerOptions, starts the server on its own threads and then parks
// the main thread until a stop signal arrives. The exit code is 0 after a normal end, 1 when
// writing the samples or listening fails, and 2 when an option's value is refused.
int main(int argc, char** argv)
{
    // The stop signals are taken by the main thread alone: block them before any thread starts.
    // A shell starts background programs with SIGINT ignored, and an ignored signal never
    // reaches sigwait: take the default first.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the signal mask of its creator, so this one call covers the threads
    // started later. A stop signal then stays pending until sigwait takes it, instead of ending
    // the process before server.stop() has run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qem-service"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in service on a loopback address."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the sample content."), QStringLiteral("dir"));
    const QCommandLineOption served(QStringLiteral("served"), QStringLiteral("Folder of the wrapped components and manifest.tsv."),
                                    QStringLiteral("dir"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
                                  QStringLiteral("127.0.0.1"));
    // By default the port the launcher's built-in addresses name.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 takes any free port."),
                                  QStringLiteral("port"), QString::number(common::shared::kServicePort));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not print the request log."));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Folder of the member database, kept between runs; without it every run "
                                                  "starts afresh from the sample content."),
                                   QStringLiteral("dir"));
    const QCommandLineOption writeSamples(QStringLiteral("write-sample-data"),
                                          QStringLiteral("Writes the item files and picture packs of the catalogue source into "
                                                         "the data folder, then ends."));
    const QCommandLineOption sessionIdle(QStringLiteral("session-idle-minutes"),
                                         QStringLiteral("Minutes after which an unused session ends; 0 keeps sessions."),
                                         QStringLiteral("minutes"), QStringLiteral("30"));
    const QCommandLineOption chatPort(QStringLiteral("chat-port"), QStringLiteral("Port of the chat server; 0 takes any free port."),
                                      QStringLiteral("port"), QString::number(common::chatline::kDefaultChatPort));
    // Supplies the default texts of the two chat limits below, so the help output follows
    // ChatLimits when its values change.
    const service::ChatLimits chatDefaults;
    const QCommandLineOption chatLinks(QStringLiteral("chat-links"), QStringLiteral("Chat links held at the same time."),
                                       QStringLiteral("count"), QString::number(chatDefaults.links));
    const QCommandLineOption chatLinksPerAddress(QStringLiteral("chat-links-per-address"),
                                                 QStringLiteral("Chat links from one address at the same time."),
                                                 QStringLiteral("count"), QString::number(chatDefaults.linksPerAddress));
    parser.addOptions({data, served, host, port, quiet, state, writeSamples, sessionIdle, chatPort, chatLinks, chatLinksPerAddress});
    // Ends the program itself for --help and for an unknown option, so the code below deals with
    // known options alone.
    parser.process(app);

    // Handled before the other values are checked: no server is started here, so a bad port or
    // time-out does not matter in this mode.
    if (parser.isSet(writeSamples)) {
        const QString target = parser.isSet(data) ? parser.value(data) : service::SampleData::builtInFolder();
        service::SampleData samples(target);
        QString error;
        // The catalogue must load before files can be generated from it; the || skips the writing
        // after a failed load, so error still holds the reason of the step that failed.
        if (!samples.load(&error) || !samples.writeGenerated(target, &error)) {
            std::fprintf(stderr, "qem-service: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    service::ServerOptions options;
    options.dataDir = parser.value(data);
    options.servedDir = parser.value(served);
    options.stateDir = parser.value(state);
    options.host = parser.value(host);
    bool ok = false;
    // toUInt clears ok for text that is not a number and for negative values. The upper bound
    // guards the cast to quint16 below, where 65536 would wrap to 0 and silently ask for any free
    // port.
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535) {
        std::fprintf(stderr, "qem-service: bad port %s\n", qPrintable(parser.value(port)));
        return 2;
    }
    options.port = quint16(portNumber);
    options.echoLog = !parser.isSet(quiet);
    const int idleMinutes = parser.value(sessionIdle).toInt(&ok);
    // The ceiling is one week, 10080 minutes, which gives 604800 seconds below and stays well
    // inside an int. Zero passes, as it means that sessions are kept.
    if (!ok || idleMinutes < 0 || idleMinutes > 7 * 24 * 60) {
        std::fprintf(stderr, "qem-service: bad session time-out %s\n", qPrintable(parser.value(sessionIdle)));
        return 2;
    }
    options.sessionIdleSeconds = idleMinutes * 60;
    const uint chatPortNumber = parser.value(chatPort).toUInt(&ok);
    if (!ok || chatPortNumber > 65535) {
        std::fprintf(stderr, "qem-service: bad chat port %s\n", qPrintable(parser.value(chatPort)));
        return 2;
    }
    options.chatPort = int(chatPortNumber);
    // The pairs hold pointers, so each parsed number lands directly in options.chatLimits. Unlike
    // the ports, zero is refused here: a limit has to allow at least one link.
    for (const auto& [option, limit] : {std::pair{&chatLinks, &options.chatLimits.links},
                                        std::pair{&chatLinksPerAddress, &options.chatLimits.linksPerAddress}}) {
        *limit = parser.value(*option).toInt(&ok);
        if (!ok || *limit < 1) {
            std::fprintf(stderr, "qem-service: bad %s %s\n", qPrintable(option->names().constFirst()),
                         qPrintable(parser.value(*option)));
            return 2;
        }
    }
    // The assistant's chat web base reaches the same pages through a port of its own.
    options.secondPort = true;

    service::Server server(options);
    // The pages are added before start(), so the first request already finds them.
    service::registerPages(server);
    if (!server.start()) {
        std::fprintf(stderr, "qem-service: cannot listen on %s:%u\n", qPrintable(options.host), portNumber);
        return 1;
    }
    // The addresses are asked for after start(), because with port 0 the real port is not known
    // earlier.
    std::printf("qem-service listening on %s\n", qPrintable(server.baseUrl()));
    std::printf("qem-service chat web base on %s\n", qPrintable(server.secondBaseUrl()));
    std::printf("qem-service chat server on port %u\n", unsigned(server.chatPort()));
    // Output to a pipe or file is buffered in blocks, and the main thread is about to wait;
    // without the flush, a program reading these lines to learn the ports could wait until the
    // service ends.
    std::fflush(stdout);

    int signal = 0;
    // A signal that came during start-up is still pending and is taken at once. Both signals lead
    // to the same orderly stop, so the number is not looked at. The main thread waits here instead
    // of running app.exec(), so it has no Qt event loop of its own.
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
