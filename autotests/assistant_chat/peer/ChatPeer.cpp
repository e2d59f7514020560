// A second member's chat for the tests: one chat link in a process of its own (one member per
// process, as the library's values are), driven line by line on standard input, telling what
// it sees on standard output. It runs on the real clock.
//   in:  signin <service address> <e-mail> <password> | login <name> | connect | say <name> <text> |
//        live <0|1> | close | quit
//   out: signedin <0|1> | connected <0|1> | list | private <sender> <text> | status <text> | closed
// "signin" is the assistant's login at the service, which opens the member's chat login there.
// Texts escape CR as "\r" and LF as "\n".
#include "assistant/core/ChatLink.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PiloLogin.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

QString escaped(QString t) { return t.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n")); }
QString unescaped(QString t) { return t.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

void out(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    pilo::globals().ChatHost = args.at(1);
    platform::setSetting(QStringLiteral("Assistant/ChatPort"), args.at(2).toInt());
    pilo::globals().standAlone = false;

    pilo::ChatLink link;
    link.views().showList = [](bool on) {
        if (on)
            out(QStringLiteral("list"));
    };
    link.views().privateLine = [](const pilo::UrInfo& r, const QString& text) {
        out(QStringLiteral("private ") + r.Name + QLatin1Char(' ') + escaped(text));
    };
    link.views().statusLine = [](const QString& t) { out(QStringLiteral("status ") + t); };
    link.tableViews().statusLine = link.views().statusLine;

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            if (command == QLatin1String("signin")) {
                pilo::globals().BaseURL = line.section(QLatin1Char(' '), 1, 1);
                QString answer;
                const auto outcome = pilo::login::request(line.section(QLatin1Char(' '), 2, 2), line.section(QLatin1Char(' '), 3), answer);
                out(QStringLiteral("signedin %1").arg(outcome == pilo::login::Outcome::LoggedIn ? 1 : 0));
            } else if (command == QLatin1String("login")) {
                link.me().name = line.section(QLatin1Char(' '), 1);
            } else if (command == QLatin1String("connect")) {
                link.ConnectRequest();
                out(QStringLiteral("connected %1").arg(link.ChatIsConnected() ? 1 : 0));
            } else if (command == QLatin1String("say")) {
                const QString to = line.section(QLatin1Char(' '), 1, 1);
                const int slot = link.table().UrIndexByName(to);
                link.SendData(unescaped(line.section(QLatin1Char(' '), 2)), false, link.table().at(slot).ServerIndex, slot, true);
            } else if (command == QLatin1String("live")) {
                link.setLive(line.section(QLatin1Char(' '), 1) == QLatin1String("0"));
            } else if (command == QLatin1String("close")) {
                link.ChatServiceClose();
                out(QStringLiteral("closed"));
            } else if (command == QLatin1String("quit")) {
                QCoreApplication::quit();
            }
        }
    });
    return QCoreApplication::exec();
}
