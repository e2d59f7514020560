/*
 * Answers what happens around the chat panes: clicked links, table events, server requests and
 * menu commands end here as friend entries, help requests, queued messages, a member menu or a web
 * page. The constructor hangs handlers on the link, the panes and two sets of global seams, and
 * from then on most work starts in one of those callbacks. Friend changes go to the server first;
 * the local list, the table's IsFriend flag and the list pane follow once it has agreed. Questions
 * are put through FrmTipShow, and the answer is then read from the shared tipInfo(). Queued
 * messages lead to one viewer window or to a button that a timer blinks while something is unread.
 */
#include "assistant/chat/ChatFeatures.h"

#include "assistant/chat/FrmPilo_Msg.h"
#include "assistant/chat/FrmPilo_Tip.h"
#include "assistant/core/ChatPages.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/ManList.h"
#include "assistant/core/MeInfo.h"
#include "assistant/core/MsgTable.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/frame/FrmPilo_WB.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "common/LangWrap.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"

#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

namespace pilo {

namespace {

QString js(const QString& text) { return jsString(text); }

QString chm() { return QStringLiteral("<img src=") + htmlEscaped(globals().BaseURL) + QStringLiteral("/i/ext/chm.gif height=16 width=16>"); }

// Sets "friend_count": the entries of both friend blocks, without their templates.
const QString kFriendCount = QStringLiteral("var c=document.getElementById('friend_count');"
                                            "if(c)c.innerHTML=String(document.getElementById('friend_live').children.length+"
                                            "document.getElementById('friend_nolive').children.length-2);");

// Ends in a slash, so callers append the page name directly.
QString friendsPage() { return globals().BaseURL + QStringLiteral("/group/private/xw/"); }

} // namespace

// Link and panes are held by reference and must outlive this object, whose destructor still writes
// to both.
ChatFeatures::ChatFeatures(ChatLink& link, ChatPanes& panes, QObject* parent)
    : QObject(parent), m_link(link), m_panes(panes), m_room(std::make_unique<PubRoom>(link, panes)),
      m_msgTimer(new platform::Timer(500, this))
{
    // The room asks through this object at call time, so windowVisible may be set after
    // construction; until then visible() answers true.
    m_room->windowVisible = [this] { return visible(); };
    connect(m_msgTimer, &platform::Timer::timeout, this, [this] { TmrMsgTick(); });
    m_link.views().askForHelp = [this](const QString& payload) { DealAskForHelp(payload); };
    m_link.tableViews().friendLogin = [this](const QString& name, bool online, int slot) { MyFriendLogin(name, online, slot); };
    m_link.tableViews().staffOnline = [this](const QString& name) { StaffOnlineNotice(name); };
    // After every member list the friends are loaded again.
    const auto before = m_link.tableViews().listChecked;
    // The earlier handler runs first. ChatPanes::build() chains UrListValidCheck there, so stale
    // member entries are gone before the friends are fetched and drawn; replacing the handler
    // without calling it would stop that clean-up.
    m_link.tableViews().listChecked = [this, before] {
        if (before)
            before();
        SetFriendsList();
    };
    // Receives the links ChatPanes::onPaneClick does not handle itself.
    m_panes.linkHandler = [this](const PaneLink& link) { return onLink(link); };
    // The panes hand over the raw line, so it is turned into display text before it is queued.
    m_panes.queueMessage = [this](const QString& sender, const QString& text) { MsgAdd(sender, chatpages::shownText(text)); };
    sideWindowSeams().showMessage = [this](qint64 n) { showViewer(n); };
    tipSeams().infoLinkShow = [this](const QString& address, bool direct) { return InfoLinkShow(address, direct); };
    m_autoReplies = infomenu::autoReplyTexts();
}

ChatFeatures::~ChatFeatures()
{
    // The callbacks cleared here captured this object; a call after its destruction would go
    // through a dangling pointer.
    m_link.views().askForHelp = nullptr;
    m_link.tableViews().friendLogin = nullptr;
    m_link.tableViews().staffOnline = nullptr;
    m_panes.linkHandler = nullptr;
    m_panes.queueMessage = nullptr;
    sideWindowSeams().showMessage = nullptr;
    tipSeams().infoLinkShow = nullptr;
    // Neither window is given a parent when it is made, so both are deleted by hand. m_viewer is a
    // QPointer and reads as null if the viewer is already gone, which makes the delete do nothing.
    delete m_viewer;
    delete m_menu;
}

// The first matching rule wins, so the order counts: particular addresses come first, then the
// member menu, and opening a web page is the last resort. The pane matters too: sos.asp and
// 21.myplan are matched for the list pane, chat.asp and the topic list for the chat pane.
bool ChatFeatures::onLink(const PaneLink& link)
{
    const QString& address = link.address;
    const QString last = address.section(QLatin1Char('/'), -1);
    if (!link.chatPane && address.contains(QLatin1String("sos.asp"))) {
        AskForHelpSend();
    } else if (!link.chatPane && address.contains(QLatin1String("21.myplan"))) {
        m_room->book();
    } else if (link.chatPane && address.contains(QLatin1String("/chat.asp"))) {
        // A public line's sender: a member online opens the conversation, anyone else the
        // member menu.
        if (m_link.table().UrIndexByName(link.text) > 0)
            m_panes.ShowChatName(link.text, false);
        else
            InfoLinkShow(globals().BaseURL + QStringLiteral("/info.asp?id=") + link.text, false);
    } else if (address.endsWith(QLatin1String(".friendset.asp"))) {
        // The suffix .friendset.asp has 14 characters, so abc.friendset.asp leaves abc.
        toggleFriend(last.chopped(14));
    } else if (link.chatPane && address.contains(QLatin1String("/2008/pubxw/topiclist.asp"))) {
        if (!meInfo().vip)
            platform::msgBox(QStringLiteral("抱歉，您尚未获得进入此栏目的资格！"), platform::mb::Information, QStringLiteral("提示"));
        else
            Pilo_UrlToGo(address, link.text, QString(), false);
    } else if (address.endsWith(QLatin1String(".pub"))) {
        m_room->PubBarCmd(last.chopped(4));
    } else if (!InfoLinkShow(address, false)) {
        // InfoLinkShow refuses an address without a member name and also the member's own, so a
        // link to one's own profile opens as an ordinary page.
        Pilo_UrlToGo(address, link.text, QString(), false);
    }
    return true;
}

// ---- friends

void ChatFeatures::SetFriendsList()
{
    // A failed request, or an answer that load() rejects, leaves the table's flags and the drawn
    // entries as they were.
    QString answer;
    if (!InetFunc(friendsPage() + QStringLiteral("xw_myfriends.asp?id=") + common::url::URLEnCode(m_link.me().name), answer) ||
        !m_friends.load(answer))
        return;
    UrTable& t = m_link.table();
    for (int s = 1; s <= t.size(); ++s) {
        // Set in both directions, so a former friend loses the flag as well.
        t.slot(s).IsFriend = m_friends.contains(t.at(s).Name);
        if (t.at(s).IsFriend)
            FriendEntryShow(t.at(s).Name);
    }
    // Covers the friends who are not in the table; they go to the offline block. One already drawn
    // in the loop above is replaced and not doubled, because FriendEntryShow removes the old
    // element first.
    for (const QString& name : m_friends.names())
        FriendEntryShow(name);
    m_panes.listPane()->setElementStyle(QStringLiteral("friend"), QStringLiteral("display"), QStringLiteral("block"));
}

// Draws or redraws one friend. The online state comes from the table, and slot 0, the answer for a
// name the table does not hold, counts as offline. As the old element is removed before the new
// one is built in friend_live or friend_nolive, the same call serves a new entry, a login and a
// logout.
void ChatFeatures::FriendEntryShow(const QString& name)
{
    const UrTable& t = m_link.table();
    const int slot = t.UrIndexByName(name);
    const UrInfo& r = t.at(slot);
    const bool online = slot > 0 && r.Online;
    const QString b = htmlEscaped(globals().BaseURL);
    QString html = QStringLiteral("<table><tr><td><img src=") + b + QStringLiteral("/2008/img/chat_") +
                   (online ? QStringLiteral("friend") : QStringLiteral("nolive")) + QStringLiteral(".ico></td><td><a href=\"/group/private/info.asp?id=") +
                   htmlEscaped(name) + QStringLiteral("\">");
    // Sex and age are left out for an offline friend, since with slot 0 there is no member's data
    // to show.
    if (online)
        html += QStringLiteral("<span style='color:#666;border-right:solid #CCC 3px'>") + UrTable::sexWord(r.Sex) +
                QStringLiteral("</span><span style='color:#666'>%1</span>").arg(r.Age);
    html += QStringLiteral("<span style='color:") + (online ? QStringLiteral("#000") : QStringLiteral("#BBB")) + QStringLiteral("'>") +
            htmlEscaped(name) + QStringLiteral("</span></a></td></tr></table>");
    // The new element is a shallow copy of the block's first child, its template. The
    // multi-argument arg() fills the four places in one pass, so a percent sign in a name or in
    // the HTML is not taken for a place marker. The attributes travel as JSON, which JavaScript
    // reads as an object literal.
    const QString script =
        QStringLiteral("(function(id,group,attrs,html){"
                       "var old=document.getElementById(id);if(old)old.parentNode.removeChild(old);"
                       "var g=document.getElementById(group);if(!g||!g.firstElementChild)return false;"
                       "var el=g.firstElementChild.cloneNode(false);el.id=id;el.className='ur';"
                       "for(var k in attrs)el.setAttribute(k,attrs[k]);g.appendChild(el);el.style.display='block';el.innerHTML=html;") +
            kFriendCount + QStringLiteral("return true;})(%1,%2,%3,%4)")
            .arg(js(QStringLiteral("f_") + name), js(online ? QStringLiteral("friend_live") : QStringLiteral("friend_nolive")),
                 QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("lvindex"), QString::number(slot)},
                                                             {QStringLiteral("name"), name},
                                                             {QStringLiteral("tag"), QStringLiteral("friend")}})
                                       .toJson(QJsonDocument::Compact)),
                 js(html));
    m_panes.listPane()->runScript(script);
}

// Takes the entry out of whichever block holds it and counts again. An entry that is not there is
// no error.
void ChatFeatures::FriendEntryRemove(const QString& name)
{
    m_panes.listPane()->runScript(
        (QStringLiteral("(function(id){var old=document.getElementById(id);if(old)old.parentNode.removeChild(old);") + kFriendCount +
         QStringLiteral("})(%1)"))
            .arg(js(QStringLiteral("f_") + name)));
}

// The friend list decides the direction, not the table's flag, so this also works for a member who
// is not in the table.
void ChatFeatures::toggleFriend(const QString& name)
{
    if (m_friends.contains(name))
        FriendDel(m_link.table().UrIndexByName(name), name);
    else
        FriendAddnew(m_link.table().UrIndexByName(name), name);
}

// With a positive slot the table supplies the name and the given one is ignored; slot 0 allows
// adding someone who is not in the table. An empty name, the own name and an existing friend end
// the call silently.
void ChatFeatures::FriendAddnew(int slot, const QString& given)
{
    UrTable& t = m_link.table();
    const QString name = slot > 0 ? t.at(slot).Name : given;
    if (name.isEmpty() || name == m_link.me().name || m_friends.contains(name))
        return;
    if (slot > 0 && t.at(slot).IsSystem) {
        FrmTipShow(name + QStringLiteral(" 是系统帐号！\r\n抱歉，你无法将之设置为好友！"), false, true, 7);
        return;
    }
    // The box is modal, so tipInfo() holds the member's answer when the call returns.
    FrmTipShow(QStringLiteral("<table><tr><td valign=top width=24>") + chm() +
                   QStringLiteral("</td><td style=font-size:14px;letter-spacing:1px;><div style=margin-bottom:15px>确定要将 <span "
                                  "style=color:#CC0000;font-family:Arial>") +
                   htmlEscaped(name) + QStringLiteral("</span> 加为好友吗？</div></td></tr></table>"),
               true, true, 15, {}, {}, {}, -1, true);
    if (!tipInfo().Confirmed)
        return;
    QString answer;
    // The value opt=1 adds; FriendDel sends opt=0 to the same page.
    if (!InetFunc(friendsPage() + QStringLiteral("xw_myfriends_set.asp?id=") + common::url::URLEnCode(name) + QStringLiteral("&opt=1"), answer))
        return;
    // Local state changes on the server's agreement alone. The answers 5. and 50. both report a
    // full list: the first offers the page about VIP membership, the second gives just a notice.
    // Another answer ends without a message.
    if (answer == QLatin1String("OK ADD.")) {
        m_friends.add(name);
        if (slot > 0)
            t.slot(slot).IsFriend = true;
        FriendEntryShow(name);
    } else if (answer == QLatin1String("5.")) {
        const QString vip = globals().BaseURL + QStringLiteral("/group/private/vip/tobe.asp");
        FrmTipShow(QStringLiteral("你的好友录已满，无法再加入新的好友！<br>普通会员最多只能设置5位好友！\r\n") + chm() +
                       QStringLiteral(" 是否需要了解如何成为VIP会员？"),
                   true, true, 15, {}, vip, vip, -1, true);
        if (tipInfo().Confirmed)
            Pilo_UrlToGo(vip, QStringLiteral("申请成为VIP会员"), QString(), false);
    } else if (answer == QLatin1String("50.")) {
        FrmTipShow(QStringLiteral("你的好友录已满，无法再加入新的好友！"), false, true, 7);
    }
}

// With a slot, the table's IsFriend flag decides and the table supplies the name. With slot 0 the
// given name is used without a check against m_friends.
void ChatFeatures::FriendDel(int slot, const QString& given)
{
    UrTable& t = m_link.table();
    QString name = given;
    if (slot > 0) {
        if (!t.at(slot).IsFriend)
            return;
        name = t.at(slot).Name;
    }
    if (name.isEmpty())
        return;
    FrmTipShow(QStringLiteral("<table><tr><td valign=top width=24>") + chm() +
                   QStringLiteral("</td><td style=font-size:14px;letter-spacing:1px;><div style=margin-bottom:15px><span "
                                  "style=color:#CC0000;font-family:Arial>") +
                   htmlEscaped(name) + QStringLiteral("</span> 现在是你的好友！</div><div>你确定要取消设置为好友吗？</div></td></tr></table>"),
               true, true, 15, {}, {}, {}, -1, true);
    if (!tipInfo().Confirmed)
        return;
    // Unless the server answers OK DEL., the list, the flag and the drawn entry stay untouched.
    QString answer;
    if (!InetFunc(friendsPage() + QStringLiteral("xw_myfriends_set.asp?id=") + common::url::URLEnCode(name) + QStringLiteral("&opt=0"), answer) ||
        answer != QLatin1String("OK DEL."))
        return;
    m_friends.remove(name);
    if (slot > 0)
        t.slot(slot).IsFriend = false;
    FriendEntryRemove(name);
}

void ChatFeatures::MyFriendLogin(const QString& name, bool online, int slot)
{
    if (!m_friends.contains(name))
        return;
    UrTable& t = m_link.table();
    // FriendEntryShow reads Online from the table, so the flag has to be set before the entry is
    // drawn below.
    if (slot >= 1 && slot <= t.size()) {
        t.slot(slot).Online = online;
        if (online)
            t.slot(slot).IsFriend = true;
    }
    callView(m_link.views().sound, online ? QStringLiteral("new") : QStringLiteral("exit"));
    FriendEntryShow(name);
    // The tip is for logins; it is left out when hiddenFlag is set or the button tag is not off.
    if (online && !globals().hiddenFlag && msgs().buttonTag == QLatin1String("off")) {
        const UrInfo& r = t.at(slot);
        FrmTipShow(QStringLiteral("... 好友登录提示<br><A href=") + htmlEscaped(globals().BaseURL) + QStringLiteral("/info.asp?id=") +
                       htmlEscaped(name) + QStringLiteral(">") + htmlEscaped(name) + QStringLiteral("</a> ") +
                       (r.Sex == 1 ? QStringLiteral("男性") : QStringLiteral("女性")) + QStringLiteral("/%1岁，现在上线了").arg(r.Age),
                   false, true, 7);
    }
}

void ChatFeatures::StaffOnlineNotice(const QString& name)
{
    if (name.size() < 5 || !name.startsWith(QStringLiteral("互助管理员")))
        return;
    const QString base = htmlEscaped(globals().BaseURL);
    FrmTipShow(QStringLiteral("<img src=") + base + QStringLiteral("/i/idea.gif style=float:left width=17 height=23>  <a href=") + base +
                   QStringLiteral("/info.asp?id=") + htmlEscaped(name) + QStringLiteral(" target=_blank><font color=#CC0000>") +
                   htmlEscaped(name) + QStringLiteral("</font></a> 当前在线！<br>您在使用中遇到任何问题，都可获得在线解答！"),
               false, true, 30, {}, {}, {}, 0);
    callView(m_link.views().sound, QStringLiteral("message"));
}

// ---- help and live state

void ChatFeatures::AskForHelpSend()
{
    // The refusals come in order: the gate, a missing connection, the member's own inactive state.
    // None of them calls sent(), so a refused attempt does not restart the waiting time.
    const qint64 now = platform::clock().monotonicMs();
    if (!m_helpGate.allowed(now)) {
        FrmTipShow(QStringLiteral("<div style=font-size:10.5pt><font style=font-size:12px;color:green>抱歉！“在线求助”服务每间隔30分钟才能重新使用！"
                                  "</font><br>当前在线的会员已经得到了您的求助信息，请等候更多新会员上线后，再次发送您的求助请求 ...</div>"),
                   false, true, 60);
        return;
    }
    if (!m_link.ChatIsConnected()) {
        FrmTipShow(QStringLiteral("<div style=font-size:10.5pt><font style=font-size:12px;color:green>抱歉！当前“ChatPilo”没有开启，无法使用“在线求助”！"
                                  "</font><br>“在线求助”服务依赖XW服务才能使用，请到“Korvane助手/缤纷天地/在线访谈/”栏目，开启XW服务 ...</div>"),
                   false, true, 60);
        return;
    }
    const UrTable& t = m_link.table();
    if (t.at(t.UrIndexByName(m_link.me().name)).Inactive) {
        FrmTipShow(QStringLiteral("请先恢复自己的活动状态，然后才能发送求助信息！"), false, true, 5);
        return;
    }
    FrmTipShow(chm() + QStringLiteral(" <font style=font-size:10.5pt>是否确定向在线会员发送您的SOS求助信息？</font>"
                                      "<p style=font-size:12px>系统会请求所有在线的会员来阅读<font color=#BB0000>你最近一个月内最新发表的提问</font>，"
                                      "来自你的求助信息每位在线会员只会收到一次。发送求助信息之后，请保持你的在线状态，以便在线的朋友们随时和你交流！</p>"
                                      "<p style=font-size:12px>如需立即开始发送，请按“确定”按钮，系统会通知在线的每个人 ...</p>"),
               true, true, 30, {}, {}, {}, -1, true);
    // The connection can be lost while the box is open, so it is tested again before sending.
    if (!tipInfo().Confirmed || !m_link.ChatIsConnected())
        return;
    // The clock is read again, so the wait counts from the sending and not from the opening of the
    // box.
    m_helpGate.sent(platform::clock().monotonicMs());
    m_link.WinSckSend(QStringLiteral("ASKFORHELP"));
}

void ChatFeatures::DealAskForHelp(const QString& payload)
{
    if (payload.isEmpty())
        return;
    const QString base = globals().BaseURL;
    if (payload == QLatin1String("0")) {
        FrmTipShow(QStringLiteral("<div style=font-size:10.5pt><font style=font-size:12px>抱歉！你未曾提过问题，请发表提问之后，再使用“在线求助”功能！</font>"
                                  "<br>如需要提问，请访问：Korvane助手->互助空间-><a href=") +
                       htmlEscaped(base) + QStringLiteral("/2004/group/paper.asp><font color=#BB0000>我要提问</font></a>栏目 ...</div>"),
                   false, true, 60, {}, {}, base + QStringLiteral("/2004/group/paper.asp"));
        return;
    }
    const auto request = help::parse(payload);
    if (!request) {
        ErrRecord(QStringLiteral("DealAskForHelp"), 5, QStringLiteral("the request broke off"), payload);
        return;
    }
    // Slot 0 means the sender is not in the member table; such a request is dropped.
    if (m_link.table().UrIndexByName(request->sender) == 0)
        return;
    if (request->sender == m_link.me().name) {
        // The member's own request comes back as a confirmation, queued without a sender. It is
        // not noted as seen, so a later one for the same question is shown again.
        MsgAdd(QString(), help::ownMessage(*request, base));
        return;
    }
    // The marks on both sides keep ids apart: with #112# stored, a search for #12# finds nothing,
    // while a plain 12 would match inside 112.
    const QString seen = QLatin1Char('#') + request->id + QLatin1Char('#');
    if (m_seenQuestions.contains(seen))
        return;
    m_seenQuestions += seen;
    MsgAdd(request->sender, help::othersMessage(*request, base));
}

void ChatFeatures::SetMyLiveState()
{
    const QString me = m_link.me().name;
    if (me.contains(QStringLiteral("互助管理员")))
        return;
    const UrTable& t = m_link.table();
    // Toggles the state: an inactive member sends 0, an active one sends 1. The table is not
    // changed here.
    if (t.at(t.UrIndexByName(me)).Inactive) {
        m_link.WinSckSend(QStringLiteral("LIVESETTED"), QStringLiteral("0"));
        return;
    }
    // With the window hidden the state is switched without asking. With it visible, Cancelled
    // stops the change, while the friend and help questions go ahead on Confirmed.
    if (visible()) {
        FrmTipShow(chm() + QStringLiteral(" <font style=font-size:10.5pt>是否确定要将自己设置为不活动状态？</font>\r\n"
                                          "当你要离开电脑一会时，可以设置自己为不活动状态。以便你的朋友知道你的情况，不至于发送给你消息出现无人应答的情况。"),
                   true, true, 15, {}, {}, {}, -1, true);
        if (tipInfo().Cancelled)
            return;
    }
    m_link.WinSckSend(QStringLiteral("LIVESETTED"), QStringLiteral("1"));
}

// ---- member messages

void ChatFeatures::MsgAdd(const QString& sender, const QString& text, bool forcePopUp)
{
    // queueMsg takes the message and decides what follows: nothing, the blinking button, or the
    // viewer opened at the last number, which is the count.
    switch (queueMsg(sender, text, forcePopUp)) {
    case MsgAddOutcome::Dropped:
        return;
    case MsgAddOutcome::Blink:
        startMsgTimer();
        return;
    case MsgAddOutcome::Show:
        FrmMsgShow(msgs().MsgCount());
        return;
    }
}

void ChatFeatures::startMsgTimer()
{
    // A running timer is left alone, so further messages do not disturb the rhythm of the
    // blinking.
    if (!m_msgTimer->isEnabled())
        m_msgTimer->start();
}

bool ChatFeatures::msgTimerRunning() const { return m_msgTimer->isEnabled(); }

void ChatFeatures::TmrMsgTick()
{
    // Paints first and flips the phase afterwards, so successive ticks alternate between the two
    // looks. With nothing unread the phase is cleared before painting, which leaves the button
    // unlit on the last tick.
    const QString tip = msgButtonTip(MsgUnread());
    if (MsgUnread() <= 0) {
        m_msgPhase = false;
        m_msgTimer->stop();
    }
    if (paintMsgButton)
        paintMsgButton(m_msgPhase, tip);
    if (MsgUnread() > 0)
        m_msgPhase = !m_msgPhase;
}

void ChatFeatures::showViewer(qint64 number)
{
    // Made on first use, and again if the viewer was destroyed in between, because the QPointer is
    // then null. The callbacks belong to the viewer, so a new one needs them set again.
    if (!m_viewer) {
        m_viewer = new FrmPilo_Msg(m_link);
        m_viewer->startTimer = [this] { startMsgTimer(); };
        m_viewer->showChatName = [this](const QString& name) { m_panes.ShowChatName(name, true); };
    }
    m_viewer->FrmMsgShow(int(number));
}

void ChatFeatures::hostMsg0() { MsgAdd(QString(), QStringLiteral("目前没有未读的消息！")); }

void ChatFeatures::messageButtonClick()
{
    // The notice is queued before the viewer opens, so there is a message to show even when
    // nothing is unread.
    if (MsgUnread() <= 0) {
        setMsgUnread(0);
        hostMsg0();
    }
    FrmMsgShow(msgs().MsgShown > 0 ? msgs().MsgShown : msgs().MsgCount());
    // The blinking stops even if messages are still unread; the next message with the Blink
    // outcome starts it again.
    m_msgTimer->stop();
    m_msgPhase = false;
    if (paintMsgButton)
        paintMsgButton(false, msgButtonTip(MsgUnread()));
}

// ---- the member menu

void ChatFeatures::InfoShow(const QString& name, bool direct)
{
    const int slot = m_link.table().UrIndexByName(name);
    // A direct request opens the conversation at once if the member is in the table; otherwise the
    // menu comes up.
    if (direct && slot > 0) {
        m_panes.ShowChatName(name, false);
        return;
    }
    if (!m_menu)
        m_menu = new QMenu;
    // The one menu is filled anew for each member; clear() deletes the old actions, and their
    // connections go with them.
    m_menu->clear();
    // popup() returns at once, so the name has to stay with the menu until an action is chosen.
    // The action reads it back through infoMenuName().
    m_menu->setProperty("tag", name);
    const QList<infomenu::Item> items = infomenu::items(name, m_link.table(), m_link.ChatIsConnected(), m_friends.contains(name));
    for (int i = 0; i < items.size(); ++i) {
        // Separators stand before the third and the seventh item, so the grouping depends on the
        // order infomenu::items() returns.
        if (i == 2 || i == 6)
            m_menu->addSeparator();
        QAction* action = m_menu->addAction(items[i].caption);
        action->setEnabled(items[i].enabled);
        const infomenu::Command command = items[i].command;
        connect(action, &QAction::triggered, this, [this, command] { infoCommand(command, infoMenuName()); });
    }
    m_menu->popup(QCursor::pos());
}

QString ChatFeatures::infoMenuName() const { return m_menu ? m_menu->property("tag").toString() : QString(); }

// False means that the address holds no member name or the member's own; onLink then opens it as a
// page.
bool ChatFeatures::InfoLinkShow(const QString& address, bool direct)
{
    const QString name = infomenu::infoLinkName(address);
    if (name.isEmpty() || name == m_link.me().name)
        return false;
    InfoShow(common::lang::GBShow(globals().language, name), direct);
    return true;
}

void ChatFeatures::infoCommand(infomenu::Command command, const QString& name)
{
    if (command == infomenu::Chat) {
        m_panes.ShowChatName(name, false);
        return;
    }
    if (command == infomenu::Friend) {
        toggleFriend(name);
        return;
    }
    // The remaining commands stand for pages; one with an empty address does nothing.
    const infomenu::Page page = infomenu::page(command, name, m_link.me().name, globals().BaseURL);
    if (!page.address.isEmpty())
        Pilo_UrlToGo(page.address, page.title, QString(), false);
}

void ChatFeatures::ManListShow()
{
    // The page is built from the table as it is now and does not follow later changes.
    PiloWebFormShow(ManListHtml(m_link.table(), globals().BaseURL, platform::clock().now()), QStringLiteral("在线会员分析"), false);
}

} // namespace pilo
