// The chat's pages: the chat web base that the assistant asks for, the page that once let the
// system account set it, the public room (posts, polls, today's topic, the nightly talk's
// bookings), the friends pages, and the help requests the chat server relays. Every page acts
// for the member of the session only, whatever names a request carries.
#include "service/ChatServer.h"
#include "service/Pages.h"
#include "service/SampleData.h"
#include "service/Server.h"

#include "platform/Clock.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace service {

namespace {

// What one server keeps of the chat: seeded from data/chat/chat.json and the members' files,
// changed by the pages.
struct ChatRoom {
    QList<ChatRoomLine> lines;
    qint64 nextSequence = 1;
    QStringList bookings;
    QHash<QString, QStringList> friends;      // chat name -> friends
    QHash<QString, QString> chatNames;        // member index -> chat name
    QHash<QString, int> vipMonths;            // chat name -> VIP months
    QHash<QString, QJsonArray> questions;     // chat name -> questions
    QJsonObject topic;
    QString onDuty;
};

QMutex g_roomMutex;
QHash<const Server*, ChatRoom> g_room;

QJsonDocument readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()) : QJsonDocument();
}

ChatRoom seed(const Server& server)
{
    ChatRoom room;
    const SampleData data(server.options().dataDir);
    const QJsonObject chat = readJson(data.folder(QStringLiteral("chat")) + QStringLiteral("/chat.json")).object();
    room.onDuty = chat.value(QLatin1String("onDuty")).toString();
    room.topic = chat.value(QLatin1String("topic")).toObject();
    for (const QJsonValue& v : chat.value(QLatin1String("bookings")).toArray())
        room.bookings << v.toString();
    const QJsonObject friends = chat.value(QLatin1String("friends")).toObject();
    for (auto it = friends.begin(); it != friends.end(); ++it)
        for (const QJsonValue& v : it.value().toArray())
            room.friends[it.key()] << v.toString();
    const QJsonObject questions = chat.value(QLatin1String("questions")).toObject();
    for (auto it = questions.begin(); it != questions.end(); ++it)
        room.questions.insert(it.key(), it.value().toArray());
    // The chat name of a member: the assistant's profile by e-mail address, else the login name.
    QHash<QString, QJsonObject> profiles;
    for (const QJsonValue& v : readJson(data.folder(QStringLiteral("members")) + QStringLiteral("/assistant.json")).array())
        profiles.insert(v.toObject().value(QLatin1String("email")).toString().toLower(), v.toObject());
    for (const QJsonValue& v : readJson(data.folder(QStringLiteral("members")) + QStringLiteral("/members.json")).array()) {
        const QJsonObject m = v.toObject();
        const QJsonObject p = profiles.value(m.value(QLatin1String("email")).toString().toLower());
        const QString name = p.value(QLatin1String("chatName")).toString(m.value(QLatin1String("name")).toString());
        room.chatNames.insert(QString::number(m.value(QLatin1String("index")).toInteger()), name);
        room.vipMonths.insert(name, p.value(QLatin1String("vipMonths")).toInt());
    }
    return room;
}

// The chat name of the session's member; empty without a logged-in member.
QString sessionMember(Call& call)
{
    if (call.existingSession().isEmpty())
        return {};
    const QString index = call.sessionValue(QStringLiteral("member"));
    if (index.isEmpty())
        return {};
    QMutexLocker lock(&g_roomMutex);
    return g_room[&call.server()].chatNames.value(index);
}

// Tagged text, the value as it was given: the client escapes what it shows.
QString tag(const QString& name, const QString& value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
}

// "1" Sunday .. "7" Saturday, month, day, hour, minute.
QString serviceTimeTag(const QDateTime& now)
{
    return QString::number(now.date().dayOfWeek() % 7 + 1) + now.toString(QStringLiteral("MMddHHmm"));
}

QString pollAnswer(Call& call)
{
    const QDateTime now = platform::clock().now();
    call.session();
    // What a poll has seen is kept per session and polling name, so that two assistants of one
    // session each get every line once.
    const QString seenKey = QStringLiteral("pubSeen/") + call.form(QStringLiteral("txtName"));
    const qint64 seen = call.sessionValue(seenKey).toLongLong();
    QString answer;
    QString urlist;
    QString onDuty;
    qint64 last = seen;
    {
        QMutexLocker lock(&g_roomMutex);
        ChatRoom& room = g_room[&call.server()];
        for (const ChatRoomLine& line : std::as_const(room.lines)) {
            // A first poll gets the last twenty lines.
            if (line.sequence <= seen || (seen == 0 && line.sequence + 20 < room.nextSequence))
                continue;
            answer += QStringLiteral("<L>") + tag(QStringLiteral("A"), line.name) + tag(QStringLiteral("B"), line.text) +
                      tag(QStringLiteral("D"), line.time.toString(QStringLiteral("HH:mm:ss"))) +
                      tag(QStringLiteral("K"), QString::number(line.channel)) + QStringLiteral("</L>");
            last = line.sequence;
        }
        if (seen == 0 && room.nextSequence > 1)
            last = room.nextSequence - 1;
        urlist = room.bookings.isEmpty() ? QStringLiteral("False") : room.bookings.join(QLatin1Char(' '));
        onDuty = room.onDuty;
    }
    call.setSessionValue(seenKey, QString::number(last));
    return answer + tag(QStringLiteral("T"), serviceTimeTag(now)) + tag(QStringLiteral("urlist"), urlist) +
           tag(QStringLiteral("CP"), QStringLiteral("0")) + tag(QStringLiteral("ZN"), onDuty);
}

// The member's latest question of the last month as sender#title#page#id#place; empty for none.
QString latestQuestion(const Server* server, const QString& name)
{
    const QDate today = platform::clock().now().date();
    QMutexLocker lock(&g_roomMutex);
    const QJsonArray questions = g_room[server].questions.value(name);
    QJsonObject best;
    QDate bestDate;
    for (const QJsonValue& v : questions) {
        const QDate date = QDate::fromString(v.toObject().value(QLatin1String("date")).toString(), Qt::ISODate);
        if (!date.isValid() || date > today || date < today.addMonths(-1))
            continue;
        if (!bestDate.isValid() || date > bestDate) {
            bestDate = date;
            best = v.toObject();
        }
    }
    if (best.isEmpty())
        return {};
    auto f = [&](const char* key) { return best.value(QLatin1String(key)).toVariant().toString().remove(QLatin1Char('#')); };
    return name + QLatin1Char('#') + f("title") + QLatin1Char('#') + f("page") + QLatin1Char('#') + f("id") + QLatin1Char('#') + f("place");
}

} // namespace

QList<ChatRoomLine> chatRoomLines(const Server& server)
{
    QMutexLocker lock(&g_roomMutex);
    return g_room.value(&server).lines;
}

void registerChatPages(Server& server)
{
    {
        ChatRoom room = seed(server);
        QMutexLocker lock(&g_roomMutex);
        g_room.insert(&server, room);
    }
    // The chat server asks for the question of the member of the link.
    const Server* key = &server;
    server.chat().setQuestionLookup([key](const QString& name) { return latestQuestion(key, name); });
    // The chat web base is the service's second listener when it has one.
    server.addPage(QStringLiteral("/2008/fan_ip.asp"), [](Call& call) {
        const QString base = call.server().secondBaseUrl().isEmpty() ? call.server().baseUrl() : call.server().secondBaseUrl();
        call.answer(QString(base).remove(QStringLiteral("http://")));
    });
    // The request carries server code to run; it is never run, and the base stays as it is.
    server.addPage(QStringLiteral("/2008/get_fan_ip.asp"), [](Call& call) { call.answer(QString()); });
    // A public line, kept for the member of the session; without a logged-in member it is refused.
    server.addPage(QStringLiteral("/2008/pubxw/chatsay.asp"), [](Call& call) {
        const QString index = call.existingSession().isEmpty() ? QString() : call.sessionValue(QStringLiteral("member"));
        const QString name = sessionMember(call);
        if (index.isEmpty() || name.isEmpty()) {
            call.answer(QStringLiteral("NOLOGIN."));
            return;
        }
        {
            QMutexLocker lock(&g_roomMutex);
            ChatRoom& room = g_room[&call.server()];
            ChatRoomLine line{index, call.form(QStringLiteral("txtID")).toInt(), call.form(QStringLiteral("txtIndex")),
                              call.form(QStringLiteral("txtSay")), name, platform::clock().now(), room.nextSequence++};
            room.lines << line;
            if (room.lines.size() > 1000)
                room.lines.removeFirst();
        }
        call.answer(QStringLiteral("OK."));
    });
    server.addPage(QStringLiteral("/2008/pubxw/chatt.asp"), [](Call& call) { call.answer(pollAnswer(call)); });
    server.addPage(QStringLiteral("/2008/pubxw/todaytopic.asp"), [](Call& call) {
        QJsonObject t;
        {
            QMutexLocker lock(&g_roomMutex);
            t = g_room[&call.server()].topic;
        }
        if (t.isEmpty()) {
            call.answer(QString());
            return;
        }
        auto v = [&](const char* k) { return t.value(QLatin1String(k)).toVariant().toString(); };
        call.answer(tag(QStringLiteral("INDEX"), v("index")) + tag(QStringLiteral("URL"), v("url")) + tag(QStringLiteral("TITLE"), v("title")) +
                    tag(QStringLiteral("AUTHOR"), v("author")) + tag(QStringLiteral("TEXT"), v("text")));
    });
    for (const char* page : {"/2008/pubxw/topiclist.asp", "/2008/pubxw/topicview.asp"})
        server.addPage(QString::fromLatin1(page), [](Call& call) {
            call.answer(QStringLiteral("<html><body><h3>今日议题</h3><p>%1</p></body></html>").arg(call.queryText().toHtmlEscaped()));
        });
    // The nightly talk: books the session's member, or cancels the booking.
    server.addPage(QStringLiteral("/21/myplan.asp"), [](Call& call) {
        const QString name = sessionMember(call);
        if (name.isEmpty()) {
            call.answer(QStringLiteral("NOLOGIN."));
            return;
        }
        QMutexLocker lock(&g_roomMutex);
        QStringList& bookings = g_room[&call.server()].bookings;
        if (!bookings.removeOne(name))
            bookings << name;
        call.answer(QStringLiteral("OK."));
    });
    server.addPage(QStringLiteral("/group/private/xw/xw_myfriends.asp"), [](Call& call) {
        const QString name = sessionMember(call);
        if (name.isEmpty()) {
            call.answer(QStringLiteral("NOLOGIN."));
            return;
        }
        QMutexLocker lock(&g_roomMutex);
        QString answer = QStringLiteral("OK.");
        for (const QString& f : g_room[&call.server()].friends.value(name))
            answer += f + QLatin1Char('$');
        call.answer(answer);
    });
    // Adds (opt=1) or removes (opt=0) a friend of the session's member; 5 friends without VIP
    // months, 50 with.
    server.addPage(QStringLiteral("/group/private/xw/xw_myfriends_set.asp"), [](Call& call) {
        const QString name = sessionMember(call);
        const QString other = call.query(QStringLiteral("id"));
        if (name.isEmpty() || other.isEmpty() || other == name || other.contains(QLatin1Char('$'))) {
            call.answer(QStringLiteral("NO."));
            return;
        }
        QMutexLocker lock(&g_roomMutex);
        ChatRoom& room = g_room[&call.server()];
        QStringList& list = room.friends[name];
        if (call.query(QStringLiteral("opt")) == QLatin1String("0")) {
            call.answer(list.removeOne(other) ? QStringLiteral("OK DEL.") : QStringLiteral("NO."));
            return;
        }
        const bool vip = room.vipMonths.value(name) > 0;
        if (list.size() >= (vip ? 50 : 5)) {
            call.answer(vip ? QStringLiteral("50.") : QStringLiteral("5."));
            return;
        }
        if (!list.contains(other))
            list << other;
        call.answer(QStringLiteral("OK ADD."));
    });
    // The pages the member menu and the viewer open.
    for (const char* page : {"/group/private/info.asp", "/info.asp", "/2005/online/xw_loglist.asp", "/2004/feeling/index.asp",
                             "/2005/myshow/list.asp", "/group/private/mail/mail.asp", "/group/private/mail/index.asp",
                             "/2004/group/paper.asp", "/group/private/vip/tobe.asp"})
        server.addPage(QString::fromLatin1(page), [](Call& call) {
            call.answer(QStringLiteral("<html><body><h3>%1</h3><p>%2</p></body></html>")
                            .arg(call.path().toHtmlEscaped(), call.queryText().toHtmlEscaped()));
        });
}

} // namespace service
