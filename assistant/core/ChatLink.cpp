/*
 * Keeps the TCP connection to the chat server and turns its frames into changes of the member
 * table and calls to the views. Received bytes become frames in a queue, a timer takes them out
 * one by one, and DealDataComing chooses the handler by the command at the front. What is sent
 * goes through WinSckSend, which adds the framing. A second timer notices a lost connection and
 * reconnects unless the server asked for the exit, and a third renews the web address that the
 * HTTP requests use.
 */
#include "assistant/core/ChatLink.h"

#include "assistant/core/ChatPages.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Timer.h"
#include "platform/Wait.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace pilo {

namespace {

const QString kWindow = QStringLiteral("FrmPilo_Main");
const QString kWaiting = QStringLiteral("正在等待开启在线访谈系统……");

qint64 nowMs() { return platform::clock().monotonicMs(); }
QString timeText() { return platform::clock().now().toString(QStringLiteral("HH:mm:ss")); }

} // namespace

ChatLink::ChatLink(QObject* parent) : QObject(parent)
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { received(); });
    // A loss is only noticed by the next check tick.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { m_socketError = true; });
    m_queueTimer = new platform::Timer(300, this);
    connect(m_queueTimer, &platform::Timer::timeout, this, [this] { queueTick(); });
    m_checkTimer = new platform::Timer(10000, this);
    connect(m_checkTimer, &platform::Timer::timeout, this, [this] { checkTick(); });
    m_webTimer = new platform::Timer(6000, this);
    connect(m_webTimer, &platform::Timer::timeout, this, [this] {
        // The counter goes from 1 to 100 in 99 ticks and the next one refreshes, so refreshes are
        // 100 ticks of 6 seconds, or 10 minutes, apart.
        if (m_webCounter != 100) {
            ++m_webCounter;
            return;
        }
        m_webCounter = 1;
        refreshChatWebUrl();
    });
    // The table asks through this callback, so it needs no knowledge of the socket.
    m_table.connected = [this] { return ChatIsConnected(); };
}

ChatLink::~ChatLink() { m_socket->abort(); }

quint16 ChatLink::chatPort()
{
    const int port = platform::setting(QStringLiteral("Assistant/ChatPort"), int(common::chatline::kDefaultChatPort)).toInt();
    // Text that is no number reads as 0 and falls back to the default port, as do values out of
    // range such as 70000.
    return port > 0 && port < 65536 ? quint16(port) : common::chatline::kDefaultChatPort;
}

bool ChatLink::ChatIsConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void ChatLink::ConnectRequest()
{
    const PiloGlobals& g = globals();
    if (g.language == 2)
        return; // the traditional-script mode has no chat
    callView(m_views.sound, QStringLiteral("CLICK"));
    ++m_requests;
    callView(m_views.cmdColor, QStringLiteral("#808080"));
    // The first three requests go through; from the fourth on only the two named accounts still
    // connect. Requests made while already connected count as well.
    if (m_requests < 4 || m_me.name == chatSystemAccount() || m_me.name == developerAccount())
        ConnectHost();
}

bool ChatLink::ConnectHost()
{
    // The guard is raised by a refused login and holds for 60 seconds from the start of that
    // attempt: a refusal after 20 seconds blocks for 40 more. A negative start means that no
    // attempt was made yet. The monotonic clock keeps a change of the system time from shortening
    // or stretching the wait.
    if (m_guard && m_attemptStartMs >= 0 && nowMs() - m_attemptStartMs < 60000) {
        callView(m_views.info, QStringLiteral("主机繁忙，请稍候再连接，谢谢！"));
        callView(m_views.cmdColor, QStringLiteral("#000 "));
        return false;
    }
    if (ChatIsConnected())
        return true;
    m_attemptStartMs = nowMs();
    // A check tick during the waits below would find no connection and enter ConnectHost a second
    // time. Only success starts this timer again, so after three failed attempts nothing
    // reconnects by itself.
    m_checkTimer->stop();
    const QString host = globals().ChatHost.section(QLatin1Char(':'), 0, 0);
    bool connected = false;
    for (int attempt = 1; attempt <= 3 && !connected; ++attempt) {
        if (attempt > 1) {
            platform::pumpFor(3000);
            callView(m_views.info, QStringLiteral("正在重新建立连接……"));
        }
        callView(m_views.info, QStringLiteral("正在连接远程主机……"));
        m_socket->abort();
        // Half a frame left from the broken connection must not be joined to the first bytes of
        // the new one.
        m_reader.clear();
        m_socketError = false;
        m_socket->connectToHost(host, chatPort());
        // Ends early on a socket error. In the worst case the three attempts take 3 x 10 seconds
        // plus two pauses of 3, so 36 seconds.
        platform::waitUntil([this] { return ChatIsConnected() || m_socketError; }, 10000);
        connected = ChatIsConnected();
    }
    if (!connected) {
        callView(m_views.info, QStringLiteral("远程主机连接失败……"));
        callView(m_views.cmdColor, QStringLiteral("#000"));
        m_guard = false;
        return false;
    }
    // A line leaves at once, not after the server's acknowledgement of the one before.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_checkTimer->start();
    // The login line is the member's name, "#", then A for the stand-alone program or B otherwise,
    // directly followed by the revision.
    WinSckSend(QStringLiteral("NOWLOGINME"),
               m_me.name + QLatin1Char('#') + (globals().standAlone ? QLatin1Char('A') : QLatin1Char('B')) + revision());
    callView(m_views.info, QStringLiteral("连接成功……"));
    // Lets checkTick reconnect again after an earlier NEEDTOEXIT had switched that off.
    m_exit = false;
    callView(m_views.sound, QStringLiteral("CONNECTED"));
    m_guard = false;
    return true;
}

void ChatLink::WinSckSend(const QString& command, const QString& payload)
{
    // Without a connection the line is dropped silently, so a caller that must know has to test
    // ChatIsConnected first, as SendData does.
    if (!ChatIsConnected())
        return;
    m_socket->write(common::chatline::frameBytes(command, payload));
    m_socket->flush();
    platform::pump();
}

void ChatLink::received()
{
    const QStringList frames = m_reader.feed(m_socket->readAll());
    // The bytes may have ended in the middle of a frame; there is nothing to queue until the rest
    // arrives.
    if (frames.isEmpty())
        return;
    for (const QString& f : frames)
        m_queue.enqueue(f);
    callView(m_views.busy);
    // A running timer is left alone, since starting it again would push back the tick that is
    // already due.
    if (!m_queueTimer->isEnabled())
        m_queueTimer->start();
}

// Deals one frame per tick in order of arrival, so ten frames arriving together take about 3
// seconds.
void ChatLink::queueTick()
{
    if (m_queue.isEmpty()) {
        m_queueTimer->stop();
        return;
    }
    const QString frame = m_queue.dequeue();
    const QString command = frame.left(common::chatline::kCommandLength);
    const QString payload = frame.mid(common::chatline::kCommandLength);
    // The frame has left the queue already, so one whose handler throws is recorded and not tried
    // again, and the frames behind it still get their turn.
    try {
        DealDataComing(command, payload);
    } catch (...) {
        ErrRecord(kWindow + QStringLiteral("_DealDataComing"), 0, QStringLiteral("error"), command + QStringLiteral(" - ") + payload);
    }
    if (m_queue.isEmpty())
        m_queueTimer->stop();
}

void ChatLink::DealDataComing(const QString& command, const QString& payload)
{
    // Frames still queued when the connection breaks are taken out by the timer but have no
    // effect.
    if (!ChatIsConnected())
        return;
    callView(m_views.busy);
    if (command == QLatin1String("USERLISTED")) {
        // A list that breaks off is recorded, yet the member list is still shown with what the
        // table holds.
        if (!m_table.UserList(payload))
            ErrRecord(kWindow + QStringLiteral("_UserList"), 5, QStringLiteral("the list broke off"), payload);
        callView(m_views.info, QStringLiteral("ChatPilo - 在线访谈系统，等待开启……"));
        callView(m_views.showList, true);
    } else if (command == QLatin1String("ANNEWLOGIN")) {
        m_table.NewLogin(payload);
    } else if (command == QLatin1String("SOMEONEEND")) {
        m_table.OneExit(payload);
    } else if (command == QLatin1String("SPEAKTOONE")) {
        SpeakPriv(payload);
    } else if (command == QLatin1String("SPEAKTOALL")) {
        SpeakPubl(payload);
    } else if (command == QLatin1String("PUBLICINTO")) {
        publicInto(payload);
    } else if (command == QLatin1String("LIVESETTED")) {
        m_table.SetLived(payload);
    } else if (command == QLatin1String("ASKFORHELP")) {
        callView(m_views.askForHelp, payload);
    } else if (command == QLatin1String("FANRENMING")) {
        // The text is kept in the history of the member's own slot under the name "pilo", and
        // shown as a public line from "admi" with slot 0, meaning no member.
        AddSayToLv(payload, m_me.slot, QStringLiteral("pilo"));
        callView(m_views.publicLine, QStringLiteral("admi"), payload, 0);
        m_table.MeLvIcoSetting(m_me.slot);
    } else if (command == QLatin1String("ERRLOGINED")) {
        callView(m_views.tip,
             QStringLiteral("用户认证发生错误！\r\n可能原因如下：\r\n1、您的会员帐号已经失效！<br>2、您通过某个代理服务器连接远程主机，"
                            "这样你有时候可能无法进入Korvane助手！"),
             true, 5);
        WinSckSend(QStringLiteral("SYSTEMINFO"), revision());
        // From here ConnectHost refuses new attempts until a minute has passed since the last one
        // began.
        m_guard = true;
        if (globals().standAlone)
            callView(m_views.unloadMain);
    } else if (command == QLatin1String("NEEDTOEXIT")) {
        callView(m_views.hideMain);
        // Must be set before the connection ends, or the next check tick would take the loss for
        // an accident and reconnect.
        m_exit = true;
        if (payload == QLatin1String("3"))
            callView(m_views.tip, QStringLiteral("服务器空闲连接已经全部被连接，请稍后等有人下线以后再连接，谢谢您的合作！"), false, 5);
        // Codes 1 and 3 close the stand-alone program; otherwise the window is just hidden.
        if ((payload == QLatin1String("1") || payload == QLatin1String("3")) && globals().standAlone)
            callView(m_views.unloadMain);
    }
}

void ChatLink::SpeakPriv(const QString& payload)
{
    const QString index = payload.section(QLatin1Char('#'), 0, 0);
    const QString sender = payload.section(QLatin1Char('#'), 1, 1);
    // Taking everything from the third field on keeps a "#" inside the text: "12#Li#a#b" gives
    // index 12, sender Li and text "a#b".
    const QString coded = payload.section(QLatin1Char('#'), 2);
    const int s = m_table.UrIndexByName(sender);
    // Name and server index must both belong to the same table slot, so a line from a member who
    // is not listed, or is listed under another index, is dropped.
    if (s == 0 || QString::number(m_table.at(s).ServerIndex) != index)
        return;
    const QString text = decodePrivateText(coded);
    m_table.slot(s).PrivateCount += 1;
    AddSayToLv(text, s, sender);
    callView(m_views.privateLine, m_table.at(s), text);
    QString line = sender + QStringLiteral(": ") + text;
    // The status line holds one row, so line breaks are removed before the cut to 30 characters.
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    callView(m_views.statusLine, line.left(30) + QStringLiteral("... ") + timeText());
    callView(m_views.sound, QStringLiteral("message"));
}

void ChatLink::SpeakPubl(const QString& payload)
{
    const QString index = payload.section(QLatin1Char('#'), 0, 0);
    const QString sender = payload.section(QLatin1Char('#'), 1, 1);
    QString text = payload.section(QLatin1Char('#'), 2);
    int s = 0;
    // Notices from "admi" belong to no member: they skip the table check and reach the view with
    // slot 0. publicInto makes its own notices this way.
    if (sender != QLatin1String("admi")) {
        s = m_table.UrIndexByName(sender);
        if (s == 0 || QString::number(m_table.at(s).ServerIndex) != index)
            return;
    }
    text = text.left(kChatLineLength);
    if (text.isEmpty())
        text = QStringLiteral("… …");
    // SendData has already put the member's own public line in the history. It does not do so for
    // the system account, whose line therefore goes on from here.
    if (sender == m_me.name && sender != chatSystemAccount())
        return;
    if (sender != QLatin1String("admi"))
        AddSayToLv(text, m_me.slot, QStringLiteral("系统提示"));
    callView(m_views.publicLine, sender, text, s);
}

void ChatLink::publicInto(const QString& payload)
{
    const auto badge = chatpages::memberBadge;
    // Without "#" the payload reports one member: the first character is 1 for entering, the rest
    // is the server index, so "1205" means that member 205 came in. With "#" it lists the indexes
    // of those present, as in "#12#15".
    if (!payload.contains(QLatin1Char('#'))) {
        const int s = m_table.UrIndexByServerIndex(payload.mid(1).toInt());
        // The size test also covers an empty payload, before its first character is read below.
        if (s == 0 || payload.size() < 2)
            return;
        const bool entered = payload.at(0) == QLatin1Char('1');
        m_table.slot(s).InSquare = entered;
        const UrInfo& r = m_table.at(s);
        // The system account's presence is recorded above, but its coming and going is not
        // announced.
        if (r.IsSystem)
            return;
        const QString notice = entered ? QStringLiteral("<font style=color:#808080;font-size:12px>欢迎 ") + badge(r) +
                                             QStringLiteral("</a> 进入“闲聊广场”</font>")
                                       : QStringLiteral("<font style=color:#808080;font-size:12px>") + badge(r) +
                                             QStringLiteral("</a> 离开“闲聊广场”</font>");
        SpeakPubl(QStringLiteral("0#admi#") + notice);
        return;
    }
    QString list;
    const QStringList indexes = (payload.startsWith(QLatin1Char('#')) ? payload.mid(1) : payload).split(QLatin1Char('#'));
    for (const QString& index : indexes) {
        if (index.isEmpty())
            continue;
        const int s = m_table.UrIndexByServerIndex(index.toInt());
        if (s == 0)
            break;
        m_table.slot(s).InSquare = true;
        if (!m_table.at(s).IsSystem)
            list += QStringLiteral("、") + badge(m_table.at(s)) + QStringLiteral("</a>");
    }
    // Each name was added with a separator in front, so the first character is cut off. A list
    // holding nobody but the system account gives no notice.
    if (!list.isEmpty())
        SpeakPubl(QStringLiteral("0#admi#<font style=color:#808080>当前闲聊广场会员 ") + list.mid(1));
}

void ChatLink::checkTick()
{
    if (!ChatIsConnected()) {
        // Stopped because ConnectHost can wait for a long time; it starts the timer again once
        // connected.
        m_checkTimer->stop();
        callView(m_views.info, kWaiting);
        callView(m_views.showList, false);
        callView(m_views.cmdColor, QStringLiteral("#000"));
        m_socket->abort();
        callView(m_views.openPublicArea);
        if (!m_exit)
            ConnectHost();
    }
    m_onlineSeconds += 10;
    callView(m_views.onlineTime, onlineTimeText(m_onlineSeconds, m_me.earlierOnlineMinutes));
}

QString ChatLink::onlineTimeText(qint64 s, int earlierMinutes)
{
    const qint64 h = qint64(earlierMinutes / 60.0 + s / 3600.0);
    const qint64 m = (s / 60) % 60;
    const qint64 sec = s % 60;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Hours are written without padding and appear only from one hour on: 125 seconds give
    // "00:02:05", and with 60 earlier minutes "1:02:05".
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(sec));
    if (m > 0)
        return QStringLiteral("00:%1:%2").arg(two(m), two(sec));
    return QStringLiteral("00:00:") + two(sec);
}

// Sends a public or private line; true means that it was handed to the socket, not that anybody
// received it. A public line ignores both targets. For a private one targetIndex is the server's
// number for the receiver and goes into the frame, while targetSlot is the place in the local
// table whose history takes the line.
bool ChatLink::SendData(const QString& text, bool isPublic, int targetIndex, int targetSlot, bool keepHistory)
{
    if (!ChatIsConnected())
        return false;
    const QString clean = ChatTextClean(text);
    const bool system = m_me.name == chatSystemAccount();
    if (isPublic) {
        // Cut before coding, so the limit counts readable characters. The history below gets the
        // uncut text.
        QString payload = clean.left(kChatLineLength);
        if (system) {
            const auto coded = codePrivateText(payload);
            if (!coded) {
                ErrRecord(QStringLiteral("SendData"), 5, QStringLiteral("the line cannot be coded"), clean);
                return false;
            }
            payload = *coded;
        }
        // Name and text go in with a single arg call, so a "%3" typed in either one stays as it is
        // instead of being replaced.
        WinSckSend(QStringLiteral("SPEAKTOALL"), QStringLiteral("%1#%2#%3").arg(m_me.serverIndex).arg(m_me.name, payload));
        if (!system)
            AddSayToLv(clean, m_me.slot, m_me.name);
        return true;
    }
    const auto coded = codePrivateText(clean);
    // A line that cannot be coded is recorded and given up before anything is sent or written to
    // the history.
    if (!coded) {
        ErrRecord(QStringLiteral("SendData"), 5, QStringLiteral("the line cannot be coded"), clean);
        return false;
    }
    WinSckSend(QStringLiteral("SPEAKTOONE"), QStringLiteral("%1#%2#%3").arg(targetIndex).arg(m_me.name, *coded));
    if (keepHistory && targetSlot >= 1 && targetSlot <= m_table.size()) {
        AddSayToLv(clean, targetSlot, m_me.name);
        // Answering a member counts as having read what that member wrote.
        m_table.slot(targetSlot).HasNews = false;
    }
    return true;
}

void ChatLink::AddSayToLv(const QString& text, int slot, const QString& name)
{
    // Slots count from 1, so the 0 that a failed table lookup returns ends here without effect.
    if (text.isEmpty() || slot < 1 || slot > m_table.size())
        return;
    // One entry is name#text#time followed by "$", appended to the slot's running text.
    m_table.history(slot) += name + QLatin1Char('#') + text + QLatin1Char('#') +
                             platform::clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('$');
}

void ChatLink::ChatServiceClose()
{
    callView(m_views.info, kWaiting);
    callView(m_views.cmdColor, QStringLiteral("#808080"));
    callView(m_views.showList, false);
    WinSckSend(QStringLiteral("SYSTEMINFO"), revision());
    // The server is expected to close the connection after SYSTEMINFO; the abort below ends it if
    // that has not happened within 15 seconds. When there is no connection the wait is over at
    // once.
    platform::waitUntil([this] { return !ChatIsConnected(); }, 15000);
    m_socket->abort();
    platform::pump();
    callView(m_views.cmdColor, QStringLiteral("#000"));
    callView(m_views.statusLine, QString());
}

void ChatLink::startChatWebTimer()
{
    // Starting at 99, the first tick brings the counter to 100 and the second refreshes, so the
    // first address is fetched about 12 seconds after the start.
    m_webCounter = 99;
    m_webTimer->start();
}

void ChatLink::refreshChatWebUrl()
{
    PiloGlobals& g = globals();
    QString answer;
    if (m_me.name == chatSystemAccount())
        InetFunc(g.BaseURL + QStringLiteral("/2008/get_fan_ip.asp?say=") + common::url::URLEnCode(QStringLiteral("vNowHostDress=\"#\"")),
                 answer);
    // The reply to the system account's request must not pass for the host name if the next
    // request brings nothing.
    answer.clear();
    InetFunc(g.BaseURL + QStringLiteral("/2008/fan_ip.asp"), answer);
    // Only a host name with an optional port may become the base of further requests.
    static const QRegularExpression hostOnly(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    answer = answer.trimmed();
    // A failed request leaves the answer empty, which does not match either, so the default host
    // steps in for a failure as well as for an error page.
    if (!hostOnly.match(answer).hasMatch())
        answer = defaultChatHost();
    g.ChatWebURL = QStringLiteral("http://") + answer;
}

} // namespace pilo
