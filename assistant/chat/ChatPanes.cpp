/*
 * Fills the three web panes of the chat and keeps them in step with the member table and the
 * connection. build() writes the pages and chains handlers into the link's views; after that,
 * table events change the member list, private and public lines are added to the conversation
 * page, and keys and clicks come back as commands. A conversation is a pair: a tab with the id
 * b.name in the list pane and a section with the id name in the chat pane, while m_openChat names
 * the one in view. The member's own name stands for the public area. Line counts are taken from
 * the child elements in the pages, not from variables.
 */
#include "assistant/chat/ChatPanes.h"

#include "assistant/core/ChatPages.h"
#include "assistant/core/ChatText.h"
#include "assistant/core/ErrRecord.h"
#include "assistant/core/PiloGlobals.h"
#include "assistant/core/PubClass_MDL.h"
#include "assistant/core/WebLinkRouter.h"
#include "assistant/chat/FrmPilo_Tip.h"
#include "common/HtmlCleaner.h"
#include "common/ReservedNames.h"
#include "common/UrlEncode.h"
#include "platform/Clock.h"
#include "platform/WebPane.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace pilo {

namespace {

QString js(const QString& text) { return jsString(text); }

QString timeText() { return platform::clock().now().toString(QStringLiteral("HH:mm:ss")); }

const QString kNew = QStringLiteral(" <font class='new'>New!</font>");

const QString kCannotCodeStatus = QStringLiteral("这一行无法私人发送！");
const QString kCannotCodeTip = QStringLiteral("抱歉！这一行文字中有无法加密传输的字符，不能作为私人信息发送。<br>文字仍保留在输入框中，请修改后再发送。");

// Chains a view the panes take over after one the main window installed.
template <typename Slot, typename Added>
void chain(Slot& slot, Added added)
{
    // The earlier handler is copied before the slot is overwritten, because the new one calls it
    // first. Both receive the arguments as lvalues, so the first cannot move them away from the
    // second.
    Slot before = slot;
    slot = [before, added](auto&&... a) {
        if (before)
            before(a...);
        added(a...);
    };
}

} // namespace

// Makes a JavaScript string literal with its quotes. A JSON document has an array or an object at
// the top, so the text is wrapped in an array and the two brackets are cut off again. Quotes,
// backslashes and line breaks in the text come out escaped and cannot end the literal early.
QString jsString(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Returns whether the element was found. Both values are filled by one arg() call, so percent
// signs in the HTML are not taken for place markers.
bool setInnerHtml(platform::WebPane* pane, const QString& id, const QString& html)
{
    return pane->evaluate(QStringLiteral("(function(){var el=document.getElementById(%1);if(el)el.innerHTML=%2;return !!el;})()")
                              .arg(jsString(id), jsString(html)))
        .toBool();
}

// Lets a send through when 5000 ms or more lie between it and the last one let through: after one
// at 10000, 14999 is refused and 15000 passes. A negative m_lastMs means there was none yet. A
// refusal changes nothing, so repeated attempts do not prolong the wait.
bool SendGate::allow(qint64 nowMs)
{
    if (m_lastMs >= 0 && std::abs(nowMs - m_lastMs) < 5000)
        return false;
    // Has to be saved before m_lastMs is overwritten, or the earlier time would be lost.
    m_previousMs = m_lastMs;
    m_lastMs = nowMs;
    return true;
}

QString publicPostBody(int channel, const QString& topicIndex, const QString& text)
{
    // The text is appended after the arg() calls, because URL encoding brings percent signs
    // followed by digits, which arg() would take for place markers.
    return QStringLiteral("txtID=%1&txtIndex=%2&txtSay=").arg(channel).arg(topicIndex) + common::url::URLEnCode(text);
}

// Just keeps the pointers; the pages are written and the handlers connected by build().
ChatPanes::ChatPanes(ChatLink& link, platform::WebPane* list, platform::WebPane* chat, platform::WebPane* input,
                     QObject* parent)
    : QObject(parent), m_link(link), m_list(list), m_chat(chat), m_input(input)
{
}

// Read on each call and not stored, so a changed address takes effect in whatever is written next.
QString ChatPanes::base() const { return globals().BaseURL; }

void ChatPanes::setInner(platform::WebPane* pane, const QString& id, const QString& html) { setInnerHtml(pane, id, html); }

// Must not run again once it has succeeded: the handlers would be chained and connected a second
// time, and an entry, a line or a key would be handled twice. If a page cannot be written, it
// returns false before anything is connected.
bool ChatPanes::build()
{
    const QString cssChat = QStringLiteral("<link rel='stylesheet' href='%1/in/css/xw_chat.css'>").arg(htmlEscaped(base()));
    const QString cssSay = QStringLiteral("<link rel='stylesheet' href='%1/in/css/xw_say.css'>").arg(htmlEscaped(base()));
    if (!m_list->writeDocument(QStringLiteral("<html><body>") + chatpages::memberListBody(base()) + QStringLiteral("</body></html>")) ||
        !m_chat->writeDocument(QStringLiteral("<html><body>") + cssChat + chatpages::conversationBody() +
                               QStringLiteral("</body></html>")) ||
        !m_input->writeDocument(QStringLiteral("<html><body>") + cssSay +
                                QStringLiteral("<textarea id='txt' style='background:#ffffe1;border:0px;font-family:宋体;"
                                               "font-size:14px;letter-spacing:1px;line-height:19px;padding:3px 3px 3px 5px;"
                                               "width:95%;height:80%'></textarea></body></html>")))
        return false;
    // The input page is left out, as it holds a text box and no links.
    for (platform::WebPane* pane : {m_list, m_chat})
        pane->setLinkRouting(true);
    // Enter sends instead of breaking the line; arrow down breaks it.
    m_input->setKeyRules(platform::KeyRules{platform::KeyRule{13, false, platform::KeyRule::Cancel, 0, true},
                                            platform::KeyRule{40, false, platform::KeyRule::Cancel, 0, true}} +
                         platform::blockedKeyRules());
    // A key or click is handled once the page's report has been delivered: the handlers read
    // and write the pages, and a page does not answer while its own report is being delivered
    // (every read would wait for its time-out and come back empty).
    connect(m_input, &platform::WebPane::keyDown, this, [this](int key, bool, bool, bool, int) { onInputKey(key); }, Qt::QueuedConnection);
    connect(m_list, &platform::WebPane::linkClicked, this, [this](const QString& html) { onPaneClick(html, false); }, Qt::QueuedConnection);
    connect(m_chat, &platform::WebPane::linkClicked, this, [this](const QString& html) { onPaneClick(html, true); }, Qt::QueuedConnection);

    UrTableViews& t = m_link.tableViews();
    chain(t.listEntry, [this](const UrInfo& r, bool live, int m) { UrListAddNew(r, live, m); });
    chain(t.entryGone, [this](const UrInfo& r) { entryGone(r); });
    // Mode 2 draws the tab as online, mode 1 as offline.
    chain(t.tabOnline, [this](const QString& n, bool on) { ChatNameStyle(n, n == m_openChat, on ? 2 : 1); });
    chain(t.listChecked, [this] { UrListValidCheck(); });
    ChatLinkViews& v = m_link.views();
    // A default for when no tip view was installed; unlike the chained views, it does not run
    // beside an existing one.
    if (!v.tip)
        v.tip = [](const QString& text, bool modal, int seconds) { FrmTipShow(text, modal, true, seconds); };
    chain(v.info, [this](const QString& text) { setInner(m_list, QStringLiteral("xw_info"), htmlEscaped(text)); });
    chain(v.cmdColor, [this](const QString& c) { m_list->setElementStyle(QStringLiteral("xw_cmd"), QStringLiteral("color"), c.trimmed()); });
    // The xw block and the member list take turns: showing one hides the other.
    chain(v.showList, [this](bool on) {
        m_list->setElementStyle(QStringLiteral("xw"), QStringLiteral("display"), on ? QStringLiteral("none") : QStringLiteral("block"));
        m_list->setElementStyle(QStringLiteral("urlist"), QStringLiteral("display"), on ? QStringLiteral("block") : QStringLiteral("none"));
    });
    chain(v.openPublicArea, [this] { ShowChatName(m_link.me().name, false); });
    chain(v.privateLine, [this](const UrInfo& r, const QString& text) {
        // This test must come before WordsShow, which creates the section: afterwards hasElement
        // would be true for a new conversation too, and its first line would not be queued. While
        // the chat tab is current, an existing section counts as looked at even if another one is
        // open.
        const bool looking = (!chatTabCurrent || chatTabCurrent()) && (m_openChat == r.Name || m_chat->hasElement(r.Name));
        if (!looking && queueMessage)
            queueMessage(r.Name, text);
        WordsShow(false, r.Name, text, false, timeText(), 0);
    });
    chain(v.publicLine, [this](const QString& s, const QString& text, int slot) {
        WordsToMain(s, text, slot, true);
    });
    // Opens the public area, so a conversation is in view before the first line is typed.
    ShowChatName(m_link.me().name, false);
    return true;
}

// The argument less is the number of children that are not entries: 7 children with 2 to leave out
// show 5. A negative child count leaves the old number standing.
void ChatPanes::setGroupCount(const QString& group, int less)
{
    const int children = m_list->childCount(group);
    if (children >= 0)
        setInner(m_list, group + QStringLiteral("count"), QString::number(qMax(0, children - less)));
}

// Adds a member's entry, or replaces it when the state or group has changed. ServerIndex is the
// element's id, so a repeated call does not double the entry.
void ChatPanes::UrListAddNew(const UrInfo& r, bool live, int minutes)
{
    // One script per entry: a list of a thousand members takes a thousand round trips, not ten
    // times as many.
    const QString group = chatpages::groupOf(r.Level, live);
    // The old entry goes first, and its tag attribute tells which group has to be counted again.
    // The new one is a shallow copy of the group's first child and carries the tag of its new
    // group for the next move. count() leaves out two children, so a group with 12 shows 10.
    const QString script = QStringLiteral(
        "(function(id,group,attrs,html){"
        "function count(g){var e=document.getElementById(g),c=document.getElementById(g+'count');"
        "if(e&&c)c.innerHTML=String(Math.max(0,e.children.length-2));}"
        "var old=document.getElementById(id);"
        "if(old){var from=old.getAttribute('tag');old.parentNode.removeChild(old);count(from);}"
        "var g=document.getElementById(group);if(!g||!g.firstElementChild)return false;"
        "var el=g.firstElementChild.cloneNode(false);el.id=id;"
        "for(var k in attrs)el.setAttribute(k,attrs[k]);"
        "g.appendChild(el);count(group);el.style.display='block';el.innerHTML=html;return true;})(%1,%2,%3,%4)")
                               .arg(js(QString::number(r.ServerIndex)), js(group),
                                    QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("class"), QStringLiteral("ur")},
                                                                                {QStringLiteral("money"), QString::number(r.Level)},
                                                                                {QStringLiteral("sex"), QString::number(r.Sex)},
                                                                                {QStringLiteral("year"), QString::number(r.Age)},
                                                                                {QStringLiteral("name"), r.Name},
                                                                                {QStringLiteral("tag"), group}})
                                                          .toJson(QJsonDocument::Compact)),
                                    js(chatpages::memberEntryHtml(r, live, minutes, base())));
    // Scripts run in the order given, so a later read sees the entry without waiting here.
    m_list->runScript(script);
}

// Removes a member's entry from the list, while a conversation with enough content stays open for
// reading.
void ChatPanes::entryGone(const UrInfo& r)
{
    const QString id = QString::number(r.ServerIndex);
    if (m_list->hasElement(id)) {
        m_list->removeElement(id);
        setGroupCount(chatpages::groupOf(r.Level, !r.Inactive), 2);
    }
    const QString tab = QStringLiteral("b.") + r.Name;
    if (m_list->hasElement(tab)) {
        // Two children or fewer make one line at most by the count of sectionLines, and the
        // conversation is closed. With more, the tab stays and is drawn as offline.
        if (!m_chat->hasElement(r.Name) || m_chat->childCount(r.Name) <= 2)
            CloseChatName(r.Name);
        else
            ChatNameStyle(r.Name, r.Name == m_openChat, 1);
    }
    // Comes after CloseChatName, which changes m_openChat when it closes the open conversation.
    // The offline notice therefore appears just for a section that stays in view.
    if (r.Name == m_openChat)
        m_chat->setElementStyle(QStringLiteral("nolive"), QStringLiteral("display"), QStringLiteral("block"));
}

int ChatPanes::channelLines(int channel)
{
    // Each channel section opens with blocks of its own: an empty one, and in the topic channel
    // the welcome, the topic and the banner, in the staff room its topic.
    static const char* ids[] = {"pub_pub", "pub_topic", "pub_pilo"};
    // What to subtract for each channel, in the order of ids: a topic channel with 9 children has
    // 5 lines. Both arrays have to follow the page; a further opening block without a change here
    // would be counted as a line.
    static const int own[] = {1, 4, 2};
    // A channel out of range is moved to the nearest one: -1 reads channel 0 and 7 reads channel
    // 2.
    const int c = qBound(0, channel, 2);
    return qMax(0, m_chat->childCount(QString::fromLatin1(ids[c])) - own[c]);
}

int ChatPanes::publicLines() { return channelLines(0) + channelLines(1) + channelLines(2); }

// The own name means the public area, so its three channels are added up. In a private section one
// child is not a line; a missing section gives 0.
int ChatPanes::sectionLines(const QString& name)
{
    if (name == m_link.me().name)
        return publicLines();
    return m_chat->hasElement(name) ? qMax(0, m_chat->childCount(name) - 1) : 0;
}

// Makes sure that a conversation has a visible tab. A name that is not in the table gets a status
// line and no tab, except for the own name, which the public area needs even with slot 0.
void ChatPanes::ChatNameAddNew(const QString& name, int slot)
{
    const bool own = name == m_link.me().name;
    if (slot == 0 && !own) {
        callView(m_link.views().statusLine, QStringLiteral("交谈对象当前不在线！"));
        return;
    }
    const UrInfo& r = m_link.table().at(slot);
    if (slot == 0 && !own)
        return;
    m_list->setElementStyle(QStringLiteral("bar"), QStringLiteral("display"), QStringLiteral("block"));
    const QString tab = QStringLiteral("b.") + name;
    // Level, sex and age are stored on the tab when it is made. ChatNameStyle redraws from these
    // attributes, so it still can when the member has left the table.
    if (!m_list->hasElement(tab)) {
        m_list->cloneElement(QStringLiteral("bar0"), tab, QStringLiteral("bar"));
        m_list->setElementAttribute(tab, QStringLiteral("class"), QStringLiteral("ur"));
        m_list->setElementAttribute(tab, QStringLiteral("money"), QString::number(r.Level));
        m_list->setElementAttribute(tab, QStringLiteral("sex"), QString::number(r.Sex));
        m_list->setElementAttribute(tab, QStringLiteral("year"), QString::number(r.Age));
        m_list->setElementAttribute(tab, QStringLiteral("name"), name);
        m_list->setElementAttribute(tab, QStringLiteral("tag"), chatpages::groupOf(r.Level, !r.Inactive));
    }
    m_list->setElementStyle(tab, QStringLiteral("display"), QStringLiteral("block"));
    // Draws an existing tab as online too; ShowChatName corrects this afterwards for a partner who
    // is offline.
    ChatNameStyle(name, name == m_openChat, 2);
}

// Mode 0 sets the selection class and nothing else, mode 1 marks the tab as offline and redraws
// it, mode 2 redraws it as online. The selected argument counts in mode 0 alone, so a redraw keeps
// the class the tab already has.
void ChatPanes::ChatNameStyle(const QString& name, bool selected, int mode)
{
    const QString tab = QStringLiteral("b.") + name;
    if (name.isEmpty() || !m_list->hasElement(tab))
        return;
    if (mode == 0) {
        m_list->setElementAttribute(tab, QStringLiteral("class"), selected ? QStringLiteral("ur_seled") : QStringLiteral("ur"));
        return;
    }
    const int money = m_list->elementAttribute(tab, QStringLiteral("money")).toInt();
    const int sex = m_list->elementAttribute(tab, QStringLiteral("sex")).toInt();
    const int year = m_list->elementAttribute(tab, QStringLiteral("year")).toInt();
    const bool own = name == m_link.me().name;
    if (mode == 1)
        m_list->setElementAttribute(tab, QStringLiteral("tag"), QStringLiteral("nolive"));
    setInner(m_list, tab, chatpages::chatTabHtml(name, sex, year, money, mode == 2, own, sectionLines(name), base()));
}

// Removes tab and section and, if the conversation was open, goes to the next tab or else to the
// previous one. With tabs for a, b and c in this order, closing an open b shows c, and closing an
// open c shows b.
void ChatPanes::CloseChatName(const QString& name)
{
    const QString tab = QStringLiteral("b.") + name;
    // Read before the tab is removed, while it still has siblings. The answer is two lines, the
    // next id and the previous id, and either may be empty.
    const QString neighbours = m_list
                                   ->evaluate(QStringLiteral("(function(){var t=document.getElementById(%1);if(!t)return '';"
                                                             "var n=t.nextElementSibling,p=t.previousElementSibling;"
                                                             "return (n&&n.id?n.id:'')+'\\n'+(p&&p.id?p.id:'');})()")
                                                  .arg(js(tab)))
                                   .toString();
    m_list->removeElement(tab);
    m_chat->removeElement(name);
    // Closing a conversation in the background leaves the open one in place.
    if (name != m_openChat)
        return;
    // Cleared before the move, so ShowChatName does not look for the removed section, and so no
    // conversation counts as open when there is no other tab.
    m_openChat.clear();
    const QString next = neighbours.section(QLatin1Char('\n'), 0, 0);
    const QString before = neighbours.section(QLatin1Char('\n'), 1, 1);
    // An element without the b. prefix, such as bar0, is not a conversation and is passed over.
    const QString target = next.startsWith(QLatin1String("b.")) ? next : before;
    if (target.startsWith(QLatin1String("b.")))
        ShowChatName(target.mid(2), false);
}

void ChatPanes::UrListValidCheck()
{
    for (const QString& group : {QStringLiteral("vip"), QStringLiteral("normal"), QStringLiteral("nolive")}) {
        // The ids are fetched in one go before anything is removed, because removing shifts the
        // positions. The loop starts at 2 to skip the same two children that setGroupCount leaves
        // out below. An empty group gives an empty string, which SkipEmptyParts turns into no ids.
        const QStringList ids = m_list
                                    ->evaluate(QStringLiteral("(function(){var g=document.getElementById(%1);var r=[];if(g)"
                                                              "for(var i=2;i<g.children.length;i++)r.push(g.children[i].id);"
                                                              "return r.join('\\n');})()")
                                                   .arg(js(group)))
                                    .toString()
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            const UrInfo& r = m_link.table().at(m_link.table().UrIndexByServerIndex(id.toInt()));
            // An empty name means that the table does not know the id; a member who is known but
            // offline loses the entry as well.
            if (r.Name.isEmpty() || !r.Online)
                m_list->removeElement(id);
        }
        setGroupCount(group, 2);
    }
}

void ChatPanes::ShowChatName(const QString& name, bool switchTab)
{
    if (name.isEmpty())
        return;
    // Needs both seams, one to tell whether the chat tab is current and one to select it.
    if (switchTab && chatTabCurrent && !chatTabCurrent() && selectChatTab)
        selectChatTab();
    const int slot = m_link.table().UrIndexByName(name);
    // Existing tabs and sections are used again, so the same call opens a new conversation and
    // returns to an old one.
    ChatNameAddNew(name, slot);
    ChatWindowAddNew(name, slot);
    // Hiding comes before showing, so a request for the conversation already open ends with it
    // visible.
    if (!m_openChat.isEmpty() && m_chat->hasElement(m_openChat)) {
        m_chat->setElementStyle(m_openChat, QStringLiteral("display"), QStringLiteral("none"));
        setInner(m_list, m_openChat + QStringLiteral("_count"), QStringLiteral("(%1)").arg(sectionLines(m_openChat)));
    }
    if (!m_chat->hasElement(name)) {
        m_chat->scrollIntoView(QStringLiteral("enview"));
        return;
    }
    m_chat->setElementStyle(name, QStringLiteral("display"), QStringLiteral("block"));
    // Deselecting comes before selecting for the same reason: in the other order, asking for the
    // open conversation again would leave its tab unselected.
    ChatNameStyle(m_openChat, false, 0);
    ChatNameStyle(name, true, 0);
    m_openChat = name;
    const UrInfo& r = m_link.table().at(slot);
    // The public area has no partner and cannot be offline. With slot 0 there is no member's
    // entry, so the partner counts as offline without a look at Online.
    const bool offline = name != m_link.me().name && (slot == 0 || !r.Online);
    m_chat->setElementStyle(QStringLiteral("nolive"), QStringLiteral("display"), offline ? QStringLiteral("block") : QStringLiteral("none"));
    // ChatNameAddNew has drawn the tab of a member in the table as online, so it is redrawn here.
    if (offline)
        ChatNameStyle(name, true, 1);
    if (m_link.ChatIsConnected())
        m_chat->scrollIntoView(QStringLiteral("enview"));
}

// Creates the section of a conversation once and leaves it hidden; ShowChatName makes it visible.
// Nothing is created for a partner who is not in the table, which is why callers test hasElement
// afterwards.
void ChatPanes::ChatWindowAddNew(const QString& name, int slot)
{
    const bool own = name == m_link.me().name;
    if (name.isEmpty() || (slot == 0 && !own) || m_chat->hasElement(name))
        return;
    if (!m_chat->cloneElement(QStringLiteral("nm"), name))
        return;
    // The section goes before the anchor, which stays last.
    m_chat->evaluate(QStringLiteral("(function(){var s=document.getElementById(%1),a=document.getElementById('enview');"
                                    "a.parentNode.insertBefore(s,a);})()")
                         .arg(js(name)));
    // The own section gets the public area with its channels, a partner's section a header made
    // from the table entry.
    const QString head = own ? chatpages::publicAreaHtml(base(), platform::clock().now().date(),
                                                         m_link.me().name == developerAccount())
                             : chatpages::sectionHeaderHtml(m_link.table().at(slot), base());
    m_chat->insertAdjacentHtml(QStringLiteral("afterBegin"), head, name);
    m_chat->setElementStyle(name, QStringLiteral("display"), QStringLiteral("none"));
}

// In a private line, name is the partner in both directions and own tells who wrote it. Public
// lines and notices go to the section under the member's own name. The channel and the given time
// count for public lines; a private one takes the current time.
void ChatPanes::WordsShow(bool isPublic, const QString& name, const QString& text, bool own, const QString& time, int channel)
{
    const QString me = m_link.me().name;
    const bool notice = name == QLatin1String(common::reservednames::kAssistantVoice) || name == chatSystemAccount();
    // A notice is public whatever the caller passed, so it lands in the public area and not in a
    // conversation with its sender.
    isPublic = isPublic || notice;
    const QString section = isPublic ? me : name;
    const int slot = m_link.table().UrIndexByName(section);
    ChatNameAddNew(section, slot);
    ChatWindowAddNew(section, slot);
    // The section is still missing if the partner is not in the table; the line is then not shown.
    if (!m_chat->hasElement(section))
        return;
    ++m_lineCounter;
    QString nameDiv;
    if (notice)
        nameDiv = QStringLiteral("<div class='nm' style=color:#AA0000>信息公告</div>");
    else if (isPublic)
        nameDiv = name == me ? QStringLiteral("<div class='nm' style='color:#996600'><u>%1</u></div>").arg(htmlEscaped(me))
                             : QStringLiteral("<div class='nm'><a href='/chat.asp'>%1</a></div>").arg(htmlEscaped(name));
    else
        nameDiv = QStringLiteral("<div class='nm' style='color:%1'>%2</div>")
                      .arg(own ? QStringLiteral("#996600") : QStringLiteral("#008000"), htmlEscaped(own ? me : name));
    // A notice keeps its markup, cleaned of anything that could act; a member's line is text.
    const QString shown = notice ? common::cleanHtml(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")))
                                 : chatpages::shownText(text);
    const QString block = chatpages::lineBlockHtml(m_lineCounter, nameDiv, isPublic ? time : timeText(), shown);
    if (!isPublic) {
        m_chat->insertAdjacentHtml(QStringLiteral("beforeEnd"), block, section);
        setInner(m_list, section + QStringLiteral("_count"), QStringLiteral("(%1)").arg(sectionLines(section)));
    } else {
        static const char* channels[] = {"pub_pub", "pub_topic", "pub_pilo"};
        const QString id = QString::fromLatin1(channels[qBound(0, channel, 2)]);
        m_chat->insertAdjacentHtml(QStringLiteral("beforeEnd"), block, id);
        // Counted after the insertion, so the new line is included.
        setInner(m_chat, id + QStringLiteral("count"), QString::number(channelLines(channel)) + kNew);
    }
    // Out of view, the tab's count gets the New! mark; in the open conversation the pane scrolls
    // down to the line.
    if (section != m_openChat)
        setInner(m_list, section + QStringLiteral("_count"), QStringLiteral("(%1)").arg(sectionLines(section)) + kNew);
    else
        m_chat->scrollIntoView(QStringLiteral("enview"));
    (own ? m_ownChars : m_otherChars) += int(text.size());
    // Running totals, the member's own characters before the slash and the others' behind it,
    // counted on the text as passed in, without markup.
    setInner(m_list, QStringLiteral("byte"), QStringLiteral("%1/%2").arg(m_ownChars).arg(m_otherChars));
}

void ChatPanes::WordsToMain(const QString& sender, const QString& text, int slot, bool isPublic)
{
    // The server's notice keeps its markup, cleaned of anything that could act; a member's line is text.
    const bool admi = sender == QLatin1String(common::reservednames::kNoticeSender);
    const QString shown = admi ? common::cleanHtml(text) : chatpages::shownText(text);
    // Sex and age in the header come from the slot the caller gives, not from a search for the
    // sender.
    const UrInfo& r = m_link.table().at(slot);
    QString header;
    if (admi)
        header = QStringLiteral("<font color=#CC0000><b>信息公告</b></font>");
    else if (isPublic)
        header = QStringLiteral("<a href='/chatpub.asp' title='公开发言' style='color:#996600'>%1</a> %2 %3岁")
                     .arg(htmlEscaped(sender), UrTable::sexWord(r.Sex))
                     .arg(r.Age);
    else
        header = QStringLiteral("<a href='/chat.asp' title='私人信息' style='color:#008000'>%1</a>").arg(htmlEscaped(sender));
    const QDateTime now = platform::clock().now();
    // The block's id is the second of the day, 3661 for 01:01:01, and gives scrollIntoView its
    // target.
    const QString id = QString::number(now.time().msecsSinceStartOfDay() / 1000);
    const QString block = QStringLiteral("<div id='%1' style='font-size:12px;margin:5px 15px'>%2<div style='font-size:12px;"
                                         "line-height:15px;letter-spacing:1px;color:black'>%3</div><div style='font:bold 7pt "
                                         "Verdana;color:#999999'>%4</div></div>")
                              .arg(id, header, shown, now.toString(QStringLiteral("HH:mm:ss")));
    m_chat->insertAdjacentHtml(QStringLiteral("beforeEnd"), block);
    m_chat->scrollIntoView(id);
}

// Sends the text in the box to the partner or to the public area, depending on m_openChat. The
// gate is asked first, so an attempt that comes too soon leaves the text in the box.
SendOutcome ChatPanes::sendTyped()
{
    if (!m_gate.allow(platform::clock().monotonicMs()))
        return SendOutcome::TooSoon;
    const QString me = m_link.me().name;
    const QString typed = m_input->elementValue(QStringLiteral("txt"));
    SendOutcome outcome = SendOutcome::Sent;
    // The system account takes the private path even with its own section open. It is exempt from
    // the tests for a known partner who is online, but it still needs the connection.
    if (m_openChat != me || me == chatSystemAccount()) {
        const int slot = m_link.table().UrIndexByName(m_openChat);
        if (slot == 0 && me != chatSystemAccount()) {
            // The refusals for an unknown partner, a lost connection and an offline partner do not
            // clear the box, so the text can be sent later.
            callView(m_link.views().statusLine, QStringLiteral("交谈对象当前不在线！"));
            FrmTipShow(QStringLiteral("抱歉！当前交谈对象不在线，无法继续交谈！"), true, true, 10);
            outcome = SendOutcome::PartnerUnknown;
        } else if (!m_link.ChatIsConnected()) {
            callView(m_link.views().statusLine, QStringLiteral("已经与服务器失去联系！"));
            FrmTipShow(QStringLiteral("你已经失去与服务端的联系！"), true, true, 10);
            outcome = SendOutcome::NotConnected;
        } else if (me == chatSystemAccount() || m_link.table().at(slot).Online) {
            // Cut to length first, so the test, the sending and the display below work on the same
            // text.
            const QString text = typed.left(kChatLineLength);
            // A line the character shift cannot code stays in the box, and the member is told.
            if (!text.isEmpty() && !codePrivateText(ChatTextClean(text))) {
                // The test ran on the cleaned text, the form that WordsShow displays later. Of the
                // exits behind the gate, this one alone calls cancelLast().
                callView(m_link.views().statusLine, kCannotCodeStatus);
                FrmTipShow(kCannotCodeTip, true, true, 10);
                m_gate.cancelLast();
                m_input->setFocus();
                return SendOutcome::CannotCode;
            }
            m_input->setElementValue(QStringLiteral("txt"), QString());
            if (text.isEmpty())
                return SendOutcome::Empty;
            const UrInfo& r = m_link.table().at(slot);
            if (!m_link.SendData(text, me == chatSystemAccount(), r.ServerIndex, slot, true))
                return SendOutcome::NotConnected;
            // Shown after SendData has accepted it, so a line that was not sent does not appear in
            // the conversation.
            WordsShow(false, m_openChat, ChatTextClean(text), true, timeText(), 0);
        } else {
            FrmTipShow(QStringLiteral("此会员已经下线，无法继续在线交谈！"), true, true, 10);
            callView(m_link.views().statusLine, m_openChat + QStringLiteral("，已经断线。"));
            outcome = SendOutcome::PartnerOffline;
        }
    } else {
        // In public the order is reversed: the line is shown before it is posted, and it stays on
        // the page if the post fails. The text is not cut to kChatLineLength here.
        m_input->setElementValue(QStringLiteral("txt"), QString());
        WordsShow(true, me, typed, true, timeText(), channel);
        QString answer;
        const QString address = globals().ChatWebURL + QStringLiteral("/2008/pubxw/chatsay.asp");
        if (!InetFunc(address, answer, nullptr, true, false, true, QStringLiteral("POST"), 25,
                      publicPostBody(channel, topicIndex, typed))) {
            outcome = SendOutcome::PostFailed;
        } else if (answer == QLatin1String("OK.")) {
            outcome = SendOutcome::Posted;
            if (pollPublicRoom)
                pollPublicRoom();
        } else {
            // An answer other than OK. is recorded word for word, and the caller gets PostRefused;
            // PostFailed means that the request itself did not succeed.
            ErrRecord(QStringLiteral("FrmPilo_Main_mdocDocument_To_onkeydown"), 0, QStringLiteral("ChatSayAddNewFail"), answer);
            outcome = SendOutcome::PostRefused;
        }
    }
    m_input->setFocus();
    return outcome;
}

void ChatPanes::onInputKey(int keyCode)
{
    // build() cancels the browser's own effect of both keys, so it is made here: arrow down puts a
    // line break at the caret, in place of a selection if there is one, and Enter sends.
    if (keyCode == 40) {
        m_input->evaluate(QStringLiteral("(function(){var t=document.getElementById('txt');var p=t.selectionStart;"
                                         "t.value=t.value.slice(0,p)+'\\r\\n'+t.value.slice(t.selectionEnd);"
                                         "t.selectionStart=t.selectionEnd=p+2;})()"));
    } else if (keyCode == 13) {
        sendTyped();
    }
}

void ChatPanes::onPaneClick(const QString& outerHtml, bool chatPane)
{
    // The pane reports the markup of the clicked element and not an address, so the href has to be
    // cut out. Without one the click is ignored.
    int from = 0;
    int length = 0;
    if (!platform::hrefValueSpan(outerHtml, from, length))
        return;
    // Some links wrap the address in a script call: javascript:views('x/y') is reduced to x/y. The
    // ampersands are decoded because the value comes from HTML source.
    QString href = outerHtml.mid(from, length)
                       .remove(QStringLiteral("javascript:views('"))
                       .remove(QStringLiteral("javascript:viewprofile('"))
                       .remove(QStringLiteral("')"))
                       .remove(QLatin1Char('"'))
                       .remove(QLatin1Char('\''))
                       .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // The panes' pages are written by the program: a relative address is the service's.
    if (href.startsWith(QLatin1Char('/')))
        href = base() + href;
    else if (!href.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        href = base() + QLatin1Char('/') + href;
    // The handler gets the completed address, while the rules below look at the path behind the
    // base address.
    PaneLink link{href, linkText(outerHtml), chatPane};
    // The list's own links are told by their path.
    const QString path = href.startsWith(base()) ? href.mid(base().size()) : href;
    const QString last = path.section(QLatin1Char('/'), -1);
    if (!chatPane && path.contains(QLatin1String("connect.xw"))) {
        m_link.ConnectRequest();
    } else if (path.endsWith(QLatin1String(".close"))) {
        // The suffix .close has 6 characters, so abc.close leaves abc; .name has 5.
        CloseChatName(last.chopped(6));
    } else if (path.endsWith(QLatin1String(".name"))) {
        const QString name = last.chopped(5);
        // A tab in the list pane opens even if the partner has left the table, because the section
        // may still be there to read. In the chat pane the name has to be in the table or be the
        // member's own; otherwise the click ends here without reaching linkHandler.
        if (!chatPane || m_link.table().UrIndexByName(name) > 0 || name == m_link.me().name)
            ShowChatName(name, false);
    } else if (linkHandler) {
        linkHandler(link);
    }
}

} // namespace pilo
