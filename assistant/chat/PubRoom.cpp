/*
 * Polls the public room by HTTP and writes the answer into the list and conversation panes. A
 * timer tick chooses the next interval and calls poll, which posts the request, passes a
 * successful answer to apply and starts the timer again. The count of empty answers kept by apply
 * feeds the next tick's choice, while new lines bring the interval back to 5 seconds. The day's
 * topic, the booking and the channel tabs are separate requests or pane changes outside that
 * cycle.
 */
#include "assistant/chat/PubRoom.h"

#include "assistant/core/ErrRecord.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubChat.h"
#include "assistant/core/PubClass_MDL.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"


namespace pilo {

namespace {

void setInner(platform::WebPane* pane, const QString& id, const QString& html) { setInnerHtml(pane, id, html); }

void display(platform::WebPane* pane, const QString& id, bool shown)
{
    pane->setElementStyle(id, QStringLiteral("display"), shown ? QStringLiteral("block") : QStringLiteral("none"));
}

} // namespace

PubRoom::PubRoom(ChatLink& link, ChatPanes& panes, QObject* parent)
    : QObject(parent), m_link(link), m_panes(panes), m_timer(new platform::Timer(5000, this))
{
    connect(m_timer, &platform::Timer::timeout, this, [this] { tick(); });
    panes.pollPublicRoom = [this] { poll(); };
}

// The callback set in the constructor captures this object, and the panes would otherwise keep
// calling it after its end.
PubRoom::~PubRoom() { m_panes.pollPublicRoom = nullptr; }

void PubRoom::start() { m_timer->start(5000); }
void PubRoom::stop() { m_timer->stop(); }
int PubRoom::interval() const { return m_timer->interval(); }
bool PubRoom::running() const { return m_timer->isEnabled(); }

void PubRoom::tick()
{
    // A chat open under the member's own name does not count as private. Seams not yet set count
    // as a visible window and a current chat tab.
    const QString open = m_panes.openChat();
    const bool privateOpen = !open.isEmpty() && open != m_link.me().name;
    // Set before the poll, because poll restarts the timer and the new interval has to be in place
    // by then.
    m_timer->setInterval(pubchat::pollInterval(!windowVisible || windowVisible(),
                                               !m_panes.chatTabCurrent || m_panes.chatTabCurrent(), privateOpen, m_emptyPolls));
    poll();
}

void PubRoom::poll()
{
    // The timer rests while the request runs, so no tick can begin a second poll meanwhile. For
    // the system account it stays stopped.
    m_timer->stop();
    const QString me = m_link.me().name;
    if (me == chatSystemAccount())
        return; // the system account never polls
    const MeInfo& info = meInfo();
    const QString body = pubchat::pollBody(info.sex == QLatin1String("男性"), info.age, m_panes.ownChars(), me,
                                           !globals().standAlone, info.memberClass, pagePath ? pagePath() : QString());
    QString answer;
    if (InetFunc(globals().ChatWebURL + QStringLiteral("/2008/pubxw/chatt.asp"), answer, nullptr, true, false, true,
                 QStringLiteral("POST"), 25, body))
        apply(answer);
    // Reached after a failed request too, so one lost answer does not end the polling. It also
    // means that a direct call of poll sets a stopped timer running.
    m_timer->start();
}

void PubRoom::apply(const QString& text)
{
    platform::WebPane* list = m_panes.listPane();
    const pubchat::Answer a = pubchat::parseAnswer(text);
    const QDateTime now = platform::clock().now();
    const QString nowLine = pubchat::nowText(a.T, now.date().year());
    // Without a usable time in the answer, m_serviceTime keeps its earlier value, and the echo
    // test below goes on comparing with that.
    if (!nowLine.isEmpty()) {
        m_serviceTime = pubchat::serviceTimeText(a.T, now.time().second());
        setInner(list, QStringLiteral("now"), nowLine);
        display(list, QStringLiteral("timeshow"), true);
    }
    // A name shorter than two characters means nobody is on duty; "-" is remembered then.
    if (a.ZN.size() < 2) {
        display(list, QStringLiteral("zbshow"), false);
        m_lastOnDuty = QStringLiteral("-");
    } else if (a.ZN != m_lastOnDuty) {
        // The name is shown only for a member found in the table. Clearing the remembered name
        // makes the next answer look again, so somebody who logs in later still appears.
        if (m_link.table().UrIndexByName(a.ZN) == 0) {
            display(list, QStringLiteral("zbshow"), false);
            m_lastOnDuty.clear();
        } else {
            setInner(list, QStringLiteral("zn"), pubchat::dutyHtml(a.ZN));
            display(list, QStringLiteral("zbshow"), true);
            m_lastOnDuty = a.ZN;
        }
    } else {
        display(list, QStringLiteral("zbshow"), true);
        // Clearing the name here sends the next answer through the table lookup again. With one
        // unchanged name, a poll that checks the table is followed by one that just shows the
        // line.
        m_lastOnDuty.clear();
    }
    if (a.urlist.isEmpty()) {
        display(list, QStringLiteral("night21show"), false);
    } else {
        list->setElementStyle(QStringLiteral("night21show"), QStringLiteral("background"), QStringLiteral("#EEDDDD"));
        list->setElementStyle(QStringLiteral("night21show"), QStringLiteral("padding-bottom"), QStringLiteral("25px"));
        setInner(list, QStringLiteral("night21show"), pubchat::night21Html(a.urlist, m_link.me().name));
        display(list, QStringLiteral("night21show"), true);
    }
    // Two empty answers give 2, and the first answer with a line puts the count back to 0.
    m_emptyPolls = a.lines.isEmpty() ? m_emptyPolls + 1 : 0;
    const QString me = m_link.me().name;
    for (const pubchat::Line& line : a.lines) {
        m_timer->setInterval(5000);
        callView(m_link.views().busy);
        // The member's own recent line is passed over together with its sound; an own line that is
        // not a recent echo is still shown.
        if (line.speaker == me && pubchat::isRecentEcho(line.time, m_serviceTime))
            continue;
        m_panes.WordsShow(true, line.speaker, line.text, line.speaker == me, line.time, line.channel);
        callView(m_link.views().sound, QStringLiteral("message"));
    }
}

void PubRoom::PubXWTodayTopicGet()
{
    QString answer;
    if (!InetFunc(globals().ChatWebURL + QStringLiteral("/2008/pubxw/todaytopic.asp"), answer))
        return;
    const pubchat::TodayTopic topic = pubchat::parseTodayTopic(answer);
    // An answer of ten characters or fewer carries no topic and leaves both the pane and
    // topicIndex as they were.
    if (answer.size() <= 10)
        return;
    bool numeric = false;
    topic.index.toInt(&numeric);
    // A non-numeric index leaves the previous topicIndex in place, though the topic itself is
    // still shown.
    if (numeric)
        m_panes.topicIndex = topic.index;
    platform::WebPane* chat = m_panes.chatPane();
    setInner(chat, QStringLiteral("topic"), pubchat::todayTopicHtml(topic, globals().BaseURL, globals().ChatWebURL, m_link.me().name));
    display(chat, QStringLiteral("topic"), true);
}

void PubRoom::PubBarCmd(const QString& channel)
{
    platform::WebPane* chat = m_panes.chatPane();
    for (const QString& name : {QStringLiteral("pub"), QStringLiteral("topic"), QStringLiteral("pilo")}) {
        const QString tab = QStringLiteral("pub_bar_") + name;
        if (!chat->hasElement(tab))
            continue;
        const bool chosen = name == channel;
        chat->setElementStyle(tab, QStringLiteral("display"), chosen ? QStringLiteral("inline") : QStringLiteral("none"));
        chat->setElementStyle(tab, QStringLiteral("background-color"), chosen ? QStringLiteral("#EEEEEE") : QStringLiteral("#CCCCCC"));
        // The border shorthand sets all four sides, so it must come before the two light ones,
        // which it would otherwise overwrite. Light edges at the bottom and right make the chosen
        // tab look pressed in.
        chat->setElementStyle(tab, QStringLiteral("border"), QStringLiteral("1px solid #666"));
        const QStringList light = chosen ? QStringList{QStringLiteral("border-bottom"), QStringLiteral("border-right")}
                                         : QStringList{QStringLiteral("border-top"), QStringLiteral("border-left")};
        for (const QString& side : light)
            chat->setElementStyle(tab, side, QStringLiteral("1px solid #FFF"));
    }
    chat->scrollIntoView(QStringLiteral("enview"));
}

void PubRoom::book()
{
    if (platform::msgBox(QStringLiteral("确定要递交您的设定吗？"), platform::mb::OkCancel, QStringLiteral("询问")) != platform::mb::Ok)
        return;
    platform::WebPane* list = m_panes.listPane();
    // The option is hidden during the request so that it cannot be clicked twice, and comes back
    // whether or not the request succeeded.
    list->setElementStyle(QStringLiteral("tonight21opt"), QStringLiteral("display"), QStringLiteral("none"));
    QString answer;
    if (InetFunc(globals().ChatWebURL + QStringLiteral("/21/myplan.asp"), answer, nullptr, true, false, true, QStringLiteral("POST"), 25,
                 QStringLiteral("id=") + common::url::URLEnCode(m_link.me().name)))
        poll();
    list->setElementStyle(QStringLiteral("tonight21opt"), QStringLiteral("display"), QStringLiteral("inline"));
}

} // namespace pilo
