// The chat's pages: the chat web base that the assistant asks for, and the page that once let
// the system account set it.
#include "service/Pages.h"
#include "service/Server.h"

#include <QHash>
#include <QMutex>

namespace service {

namespace {
QMutex g_roomMutex;
QHash<const Server*, QList<ChatRoomLine>> g_room;
} // namespace

QList<ChatRoomLine> chatRoomLines(const Server& server)
{
    QMutexLocker lock(&g_roomMutex);
    return g_room.value(&server);
}

void registerChatPages(Server& server)
{
    {
        QMutexLocker lock(&g_roomMutex);
        g_room.remove(&server);
    }
    // The chat web base is the service's second listener when it has one.
    server.addPage(QStringLiteral("/2008/fan_ip.asp"), [](Call& call) {
        const QString base = call.server().secondBaseUrl().isEmpty() ? call.server().baseUrl() : call.server().secondBaseUrl();
        call.answer(QString(base).remove(QStringLiteral("http://")));
    });
    // The request carries server code to run; it is never run, and the base stays as it is.
    server.addPage(QStringLiteral("/2008/get_fan_ip.asp"), [](Call& call) { call.answer(QString()); });
    // A public line, kept for the member of the session; without a logged-in member it is refused.
    server.addPage(QStringLiteral("/2008/pubxw/chatsay.asp"), [](Call& call) {
        const QString member = call.existingSession().isEmpty() ? QString() : call.sessionValue(QStringLiteral("member"));
        if (member.isEmpty()) {
            call.answer(QStringLiteral("NOLOGIN."));
            return;
        }
        ChatRoomLine line{member, call.form(QStringLiteral("txtID")).toInt(), call.form(QStringLiteral("txtIndex")),
                          call.form(QStringLiteral("txtSay"))};
        {
            QMutexLocker lock(&g_roomMutex);
            QList<ChatRoomLine>& lines = g_room[&call.server()];
            lines << line;
            if (lines.size() > 1000)
                lines.removeFirst();
        }
        call.answer(QStringLiteral("OK."));
    });
}

} // namespace service
