/*
 * Builds the chat's two page bodies and the pieces put into them as HTML strings, keeping no state
 * of its own. The body functions write containers, many of them hidden or empty; the others write
 * what varies: list entries, tabs, section headers, the public area and single lines. groupOf
 * supplies the word that entries and tabs use in their icon names, and memberListBody uses the
 * same three words as group ids, so the two must change together. Plain names and texts go through
 * e(), while lineBlockHtml takes finished markup.
 */
#include "assistant/core/ChatPages.h"

#include "assistant/core/ChatText.h"

namespace pilo::chatpages {

namespace {
QString e(const QString& t) { return htmlEscaped(t); }
} // namespace

QString memberListBody(const QString& base)
{
    // Each literal below has its own arg call, because arg works on the literal it follows and not
    // on the whole sum.
    const QString b = e(base);
    // The first child is a hidden entry named by the group id plus "0", such as vip0 inside vip.
    // The title is joined on after arg has run, so it goes in as markup and is not searched for
    // places.
    auto group = [](const QString& id, const QString& cls, const QString& title) {
        return QStringLiteral("<div id='%1' class='%2'><div id='").arg(id, cls) + id +
               QStringLiteral("0' class='ur' style='display:none'></div>") + title + QStringLiteral("</div>");
    };
    // The page starts with the connect link of xw visible and urlist hidden. The vip title carries
    // the counters of all three member groups, since the titles of normal and nolive are empty and
    // hidden.
    return QStringLiteral("<link rel='stylesheet' href='%1/in/css/xw_urlist.css'>").arg(b) +
           QStringLiteral("<div id='timeshow' style='display:none;text-align:center;background:#EEE;border-top:1px solid #888'>"
                          "<table><tr><td><img src='%1/i/clock.gif'></td><td id='now'></td><td id='byte'>0/0</td></tr></table>"
                          "</div>")
               .arg(b) +
           QStringLiteral("<div id='weblist'><div id='ur0' money='0' sex='0' year='0' name='pilo' tag='normal'></div></div>") +
           QStringLiteral("<div id='xw'><div style='border:1px solid #CCC;background:#F4F4F4'>"
                          "<a href='/connect.xw' id='xw_cmd' style='font-family:Verdana;font-size:15px;color:#000'>Open ChatPilo</a>"
                          "</div><div id='xw_info' style='font-size:12px;text-align:center'>正在等待开启在线访谈系统 ...</div></div>") +
           QStringLiteral("<div id='urlist' style='display:none'>") +
           group(QStringLiteral("bar"), QStringLiteral("top"),
                 QStringLiteral("<div><img src='%1/2008/img/xwhelp.gif' width=30 height=34>"
                                "<a href='sos.asp'><b style='color:red'>群发求助信SOS</b></a></div>")
                     .arg(b)) +
           QStringLiteral("<div id='night21show' style='display:none'></div>"
                          "<div id='zbshow' style='display:none'><img src='%1/2008/img/zn.gif'><span id='zn'></span></div>")
               .arg(b) +
           group(QStringLiteral("vip"), QStringLiteral("top"),
                 QStringLiteral("<div class='title'><img src='%1/2008/img/chat_urlist.ico'>VIP在线<span id='vipcount' "
                                "class='mans'>0</span> 普通<span id='normalcount' class='mans'>0</span> 锁定<span "
                                "id='nolivecount' class='mans'>0</span></div>")
                     .arg(b)) +
           group(QStringLiteral("normal"), QStringLiteral("top"), QStringLiteral("<div class='title' style='display:none'></div>")) +
           group(QStringLiteral("nolive"), QStringLiteral("top"), QStringLiteral("<div class='title' style='display:none'></div>")) +
           QStringLiteral("<div id='friend'><div class='title'><img src='%1/2008/img/chat_friendset.ico'>我的好友列表 <span "
                          "id='friend_count'>0</span></div><div id='friend_live'><div lvindex='0' name='pilo' tag='friend'></div>"
                          "</div><div id='friend_nolive'><div lvindex='0' name='pilo' tag='friend'></div></div></div>")
               .arg(b) +
           QStringLiteral("</div>");
}

QString conversationBody()
{
    // Only enview starts visible, and it is empty; the offline notice is already written but
    // hidden.
    return QStringLiteral("<div id='nm' class='nm' style='display:none'></div>"
                          "<div id='nolive' style='display:none;color:#808080;font-size:12px'>对方当前不在线。</div>"
                          "<div id='enview'></div>");
}

QString groupOf(int level, bool live)
{
    // The lock is tested before the level, so a level 5 member who is not live lands in nolive,
    // not in vip.
    if (!live)
        return QStringLiteral("nolive");
    return level >= 2 ? QStringLiteral("vip") : QStringLiteral("normal");
}

QString memberEntryHtml(const UrInfo& r, bool live, int minutes, const QString& base)
{
    const QString group = groupOf(r.Level, live);
    const QString grey = QStringLiteral("#BBB");
    const QString plain = live ? QStringLiteral("#666") : grey;
    const QString border = live ? QStringLiteral("#CCC") : QStringLiteral("#EEE");
    // Being locked outranks the level here too: a level 3 member who is not live gets the grey
    // name, not the red one.
    const QString nameColour = !live ? grey : (r.Level > 1 ? QStringLiteral("#AA0000") : QStringLiteral("#000"));
    // The first arg call fills %1 to %6 in one pass, then each single call takes the lowest place
    // left: age %7, name colour %8, index %9, minutes %10. The calls must keep that order. For
    // server index 12 the minutes span gets the id 12m.
    return QStringLiteral("<table><tr><td><img src='%1/2008/img/chat_%2.ico'></td><td><a href='/%3.name'>"
                          "<span class='sex' style='color:%4;border-right:solid %5 3px'>%6</span>"
                          "<span class='year' style='color:%4'>%7</span><span style='color:%8'>%3</span>"
                          "<span id='%9m' class='mins' style='color:%4'>(%10)</span></a></td></tr></table>")
        .arg(e(base), group, e(r.Name), plain, border, UrTable::sexWord(r.Sex))
        .arg(r.Age)
        .arg(nameColour)
        .arg(r.ServerIndex)
        .arg(minutes);
}

QString chatTabHtml(const QString& name, int sex, int age, int level, bool online, bool own, int lines, const QString& base)
{
    const QString grey = QStringLiteral("#BBB");
    // Offline is settled before groupOf is asked, hence the fixed true: level 2 gives vip when
    // online and nolive when not.
    QString tag = online ? groupOf(level, true) : QStringLiteral("nolive");
    QString label = e(name);
    QString sexText = UrTable::sexWord(sex);
    QString colour = !online ? grey : (level > 1 ? QStringLiteral("#AA0000") : QStringLiteral("#000"));
    // The own tab replaces the look worked out above, whatever the level or online state. The link
    // and the counter id below still use the name passed in, not the fixed label.
    if (own) {
        tag = QStringLiteral("pub");
        label = QStringLiteral("21点夜谈@大家谈");
        sexText = QStringLiteral("群");
        colour = QStringLiteral("#000");
    }
    const QString spanColour = online || own ? QStringLiteral("#666") : grey;
    // The age call must stay even though it passes an empty text for the own tab. Without it the
    // next call would start at %6 and put the colour where the age belongs, moving all later
    // values one place down.
    return QStringLiteral("<table><tr><td><img src='%1/2008/img/chat_%2.ico'></td><td><a href='/%3.name'>"
                          "<span class='sex' style='color:%4'>%5</span><span class='year' style='color:%4'>%6</span>"
                          "<span style='color:%7'>%8</span><span id='%3_count' class='msgc' style='color:%9'>(%10)</span>"
                          "</a></td></tr></table>")
        .arg(e(base), tag, e(name), spanColour, sexText)
        .arg(own ? QString() : QString::number(age))
        .arg(colour, label, online || own ? QStringLiteral("#000") : grey)
        .arg(lines);
}

QString sectionHeaderHtml(const UrInfo& r, const QString& base, bool linksAllowed)
{
    const QString b = e(base);
    const QString n = e(r.Name);
    QString detail;
    // System accounts get a notice instead of sex, age and links, so linksAllowed has no effect on
    // them. The notice closes the current cell and opens a right-aligned one, which the template
    // below then closes.
    if (r.IsSystem) {
        // Matched by the start of the name, so names with anything after this prefix also get the
        // help text.
        const bool helper = r.Name.startsWith(QStringLiteral("互助管理员"));
        detail = QStringLiteral("系统帐号</td><td align=right>") +
                 (helper ? QStringLiteral("+ 在Korvane助手使用过程中遇到任何问题，都可以在此交流，现场答复 +")
                         : QStringLiteral("+ 系统帐号用于执行某种特殊功能，不代表任何特定的会员 +"));
    } else {
        detail = UrTable::sexWord(r.Sex) + QStringLiteral(" / %1岁").arg(r.Age);
        if (linksAllowed)
            detail += QStringLiteral(" <a href='%1/group/private/info.asp?id=%2'><img src='%1/2008/img/chat_info.ico'>个人展板</a>"
                                     " <a href='/%2.friendset.asp'><img src='%1/2008/img/chat_friendset.ico'>好友设置</a>"
                                     " <a href='%1/2005/online/xw_loglist.asp?to=%2'><img src='%1/2008/img/chat_his.ico'>记录</a>"
                                     " <a href='%1/2008/mail/index.asp?id=1&amp;nm=%2'><img src='%1/2008/img/chat_mail.ico'>写信</a>")
                          .arg(b, n);
    }
    // One call inserts all five values, so percent signs inside detail are not taken for places.
    // The icon follows the level alone and the name colour the online state: an offline level 2
    // member keeps the vip icon with a grey name.
    return QStringLiteral("<table class='info'><tr><td><img src='%1/2008/img/chat_%2.ico'></td>"
                          "<td><b style='font-family:Arial;font-size:14px;color:%3'>%4</b> %5</td>"
                          "<td align=right><a href='/%4.close'><img id='imgclose_%4' src='%1/2008/img/xwurclose.gif' "
                          "width=14 height=14></a></td></tr></table>")
        .arg(b, r.Level > 1 ? QStringLiteral("vip") : QStringLiteral("normal"),
             r.Online ? QStringLiteral("green") : QStringLiteral("#808080"), n, detail);
}

QString chineseNumeral(int n)
{
    // The position of a character is its value, so the digits must stay in this order.
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    // Beyond this range plain digits are returned; the limit also keeps the thousands digit below
    // at 9 or less, inside the table.
    if (n < 0 || n > 9999)
        return QString::number(n);
    if (n < 10)
        return digits.at(n);
    // A bare ten has no leading 一: 10 gives 十 and 14 gives 十四.
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? QString(digits.at(n % 10)) : QString());
    if (n < 100)
        return QString(digits.at(n / 10)) + QStringLiteral("十") + (n % 10 ? QString(digits.at(n % 10)) : QString());
    const QString unit = n < 1000 ? QStringLiteral("百") : QStringLiteral("千");
    const int size = n < 1000 ? 100 : 1000;
    const int rest = n % size;
    QString text = QString(digits.at(n / size)) + unit;
    if (rest == 0)
        return text;
    // One 零 stands for all the empty places after the unit: 105 leaves 5, below 10, and gives
    // 一百零五; 1005 leaves 5, below 100, and gives 一千零五.
    if (rest < size / 10)
        text += QStringLiteral("零");
    // Inside a larger number the 一 before 十 comes back: 110 gives 一百一十 and 2014 gives 二千零一十四. The
    // rest is smaller than size, so the recursion ends after two further calls at the latest.
    return text + (rest >= 10 && rest < 20 ? QStringLiteral("一") : QString()) + chineseNumeral(rest);
}

QString runningTimeText(const QDate& today)
{
    const QDate opened(1998, 11, 7);
    const int years = today.year() - opened.year();
    // Counts month boundaries; the day of the month plays no part. December 2026 gives 28 * 12 +
    // 12 - 11 = 337, and 337 % 12 leaves 1 month.
    const int boundaries = (today.year() - opened.year()) * 12 + today.month() - opened.month();
    return QStringLiteral("%1年零%2个月").arg(chineseNumeral(years)).arg(boundaries % 12);
}

QString publicAreaHtml(const QString& base, const QDate& today, bool developer)
{
    Q_UNUSED(base);
    // The id yields two element ids, such as pub_bar_topic and pub_topiccount. The label goes in
    // as markup, which lets the topic tab give its text an id of its own.
    auto tab = [](const QString& id, const QString& label, const QString& link, bool hidden) {
        return QStringLiteral("<span id='pub_bar_%1' class='pubbartitle'%4><a href='/%3.pub'>%2</a>"
                              "(<span id='pub_%1count'>0</span>)</span>")
            .arg(id, label, link, hidden ? QStringLiteral(" style='display:none'") : QString());
    };
    // Each tab id has a pane named pub_ plus that id, and the bar as a whole starts hidden. The
    // developer flag changes only the style of the pilo tab; that tab and its pane are written
    // either way, so their ids are present for every user.
    return QStringLiteral("<div style='padding:5px 5px 0px 5px'>") + QStringLiteral("<div id='pub_bar' style='display:none'>") +
           tab(QStringLiteral("pub"), QStringLiteral("闲聊广场"), QStringLiteral("pub"), false) +
           tab(QStringLiteral("topic"), QStringLiteral("<font id='todaytopic'>21点夜谈</font>"), QStringLiteral("topic"), false) +
           tab(QStringLiteral("pilo"), QStringLiteral("咨询团内部会议室"), QStringLiteral("pilo"), !developer) + QStringLiteral("</div>") +
           QStringLiteral("<div id='pub_topic' class='pubsay'><div style='display:none'></div>"
                          "<div class='info' style='color:#996600;background:#EEE'>欢迎进入在线访谈系统！本系统已经运行%1！<br>"
                          "<a href='/group/private/user.asp' style='float:right'>Korvane助手网站</a>"
                          "您当前在闲聊广场，每位在线的朋友都能即时看到您的发言内容！<br>如需进行私人访谈，请点击左列的在线会员名录，"
                          "内容加密传输自动保存！</div>"
                          "<div id='topic' class='info' style='display:none'></div>"
                          "<div style='text-align:right;font-size:12px;font-weight:bold;color:white;background:#a3b5c3'> ... "
                          "每天1小时，相约21点，给思想加油！</div></div>")
               .arg(runningTimeText(today)) +
           QStringLiteral("<div id='pub_pilo' class='pubsay'><div style='display:none'></div>"
                          "<div id='topic_pilo' class='info' style='display:none'></div></div>"
                          "<div id='pub_pub' class='pubsay'><div style='display:none'></div></div></div>");
}

QString lineBlockHtml(int lineNumber, const QString& nameDiv, const QString& time, const QString& textHtml)
{
    // The number goes in first, while the template holds no text from outside. The other three
    // follow in a single call, so a "%4" typed by a member stays as typed. Name and text are
    // inserted as markup and must arrive escaped.
    return QStringLiteral("<div id='%1' class='lst'>%2<div class='tm'>%3</div><br /><div class='sy'>%4</div></div>")
        .arg(lineNumber)
        .arg(nameDiv, time, textHtml);
}

// Escaping comes first; the other way round the inserted line break tags would be escaped and
// shown as text.
QString shownText(const QString& text) { return e(text).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")); }

QString memberBadge(const UrInfo& r)
{
    // The age fills %1, then the name fills both %2 places, the address and the visible text.
    return UrTable::sexWord(r.Sex) + QStringLiteral("性[%1岁] <a href=/info.asp?id=%2>%2").arg(r.Age).arg(e(r.Name));
}

} // namespace pilo::chatpages
