/*
 * Turns the chat service's tagged answers into records and those into markup, and builds the form
 * body of the next poll. Nothing is kept between calls: the caller passes in the service's 9-digit
 * time, the local seconds and the count of empty polls. That time is one digit for the weekday
 * followed by month, day, hour and minute, two digits each. Names and topic texts pass through the
 * escaping helper before they enter the markup, whose attributes are mostly single-quoted.
 */
#include "assistant/core/PubChat.h"

#include "assistant/core/ChatText.h"
#include "common/TagText.h"
#include "common/UrlEncode.h"

#include <QTime>

namespace pilo::pubchat {

namespace {

// Text for a page, also safe inside a single-quoted attribute.
QString e(const QString& t) { return htmlEscaped(t).replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// Shared gate of both time formatters, which cut the text at fixed positions and rely on exactly
// nine characters.
bool nineDigits(const QString& T)
{
    if (T.size() != 9)
        return false;
    for (const QChar c : T)
        if (!c.isDigit())
            return false;
    return true;
}

// Seconds since midnight, or -1 unless there are three numeric parts: "19:30:07" gives 68400 +
// 1800 + 7 = 70207. An hour without a leading zero is accepted, as serviceTimeText writes it.
int secondsOf(const QString& time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    bool ok[3];
    const int h = parts[0].toInt(&ok[0]), m = parts[1].toInt(&ok[1]), s = parts[2].toInt(&ok[2]);
    return ok[0] && ok[1] && ok[2] ? h * 3600 + m * 60 + s : -1;
}

} // namespace

Answer parseAnswer(QString answer)
{
    using common::GetTagText;
    Answer a;
    // Declared outside the loop because a record without a usable K inherits the channel of the
    // one before it; the first record falls back to 0.
    int channel = 0;
    // Records are taken only while the next one stands at the very start, so the first other text
    // ends the list.
    while (answer.startsWith(QLatin1String("<L>"))) {
        QString record = GetTagText(answer, QStringLiteral("L"), false);
        const qsizetype end = answer.indexOf(QLatin1String("</L>"));
        // A record without its closing tag is dropped, and the rest of the answer is left for the
        // tags read below.
        if (end < 0)
            break;
        Line line;
        line.speaker = GetTagText(record, QStringLiteral("A"), false);
        line.text = GetTagText(record, QStringLiteral("B"), false);
        line.time = GetTagText(record, QStringLiteral("D"), false);
        bool ok = false;
        const int k = GetTagText(record, QStringLiteral("K"), false).toInt(&ok);
        if (ok)
            channel = k;
        line.channel = channel;
        a.lines << line;
        // Skips the four characters of the closing tag. The loop depends on this cut to move on,
        // and the tags after it are then searched without the lines' contents.
        answer = answer.mid(end + 4);
    }
    a.T = GetTagText(answer, QStringLiteral("T"), false);
    a.urlist = GetTagText(answer, QStringLiteral("urlist"), false);
    a.CP = GetTagText(answer, QStringLiteral("CP"), false);
    a.ZN = GetTagText(answer, QStringLiteral("ZN"), false);
    return a;
}

QString pollBody(bool male, int age, int ownChars, const QString& name, bool hosted, int level, const QString& pagePath)
{
    using common::url::URLEnCode;
    // One digit for the sex, the age padded to two digits, then the character count: a male of 7
    // with 120 characters gives "107120". The padding keeps the count starting at the fourth
    // character for ages below 100.
    const QString info = (male ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("%1").arg(age, 2, 10, QLatin1Char('0')) +
                         QString::number(ownChars);
    return QStringLiteral("txtInfo=") + URLEnCode(info) + QStringLiteral("&txtName=") + URLEnCode(name) +
           QStringLiteral("&txtFrom=") + (hosted ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("&txtType=") +
           QString::number(level) + QStringLiteral("&txtPath=") + URLEnCode(pagePath);
}

// The tests run from the least visible state to the most visible, and the first match wins. The
// count of empty polls matters only while the chat tab is on screen: 10 still gives the quick
// rate, 11 the slow one.
int pollInterval(bool windowVisible, bool chatTabCurrent, bool privateOpen, int emptyPolls)
{
    if (!windowVisible)
        return 90000;
    if (!chatTabCurrent)
        return 30000;
    if (privateOpen)
        return emptyPolls > 10 ? 60000 : 15000;
    return emptyPolls > 10 ? 30000 : 5000;
}

QString nowText(const QString& T, int year)
{
    if (!nineDigits(T))
        return {};
    // Every name takes four characters including its blank, which the offset (d - 1) * 4 relies
    // on. For "202151930" and the year 2026, d is 2, the offset is 4 and the result is "MON
    // 26-02-15 19:30".
    static const QString days = QStringLiteral("SUN MON TUE WED THU FRI SAT ");
    const int d = T.left(1).toInt();
    // The first digit counts the days from 1 for Sunday; 0, 8 and 9 name no day and give an empty
    // text.
    if (d < 1 || d > 7)
        return {};
    return days.mid((d - 1) * 4, 3) + QLatin1Char(' ') + QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')) +
           QLatin1Char('-') + T.mid(1, 2) + QLatin1Char('-') + T.mid(3, 2) + QLatin1Char(' ') + T.mid(5, 2) + QLatin1Char(':') +
           T.mid(7, 2);
}

QString serviceTimeText(const QString& T, int localSeconds)
{
    if (!nineDigits(T))
        return {};
    // The number conversion drops the hour's leading zero: "202150905" with 7 local seconds gives
    // "9:05:07". The service's time stops at the minute, hence the seconds from the local clock.
    return QString::number(T.mid(5, 2).toInt()) + QLatin1Char(':') + T.mid(7, 2) + QLatin1Char(':') +
           QStringLiteral("%1").arg(localSeconds, 2, 10, QLatin1Char('0'));
}

bool isRecentEcho(const QString& lineTime, const QString& serviceTime)
{
    const int a = secondsOf(lineTime);
    const int b = secondsOf(serviceTime);
    // A time that cannot be read never counts as recent. The limit itself is excluded: 19:30:07
    // against 19:31:06 is 59 seconds and passes, 19:31:07 does not.
    return a >= 0 && b >= 0 && std::abs(a - b) < 60;
}

QString dutyHtml(const QString& name)
{
    // Both values go in through one arg call, which replaces in a single pass, so a name
    // containing "%2" is not expanded again.
    return QStringLiteral("<a href='/%1.name' style=font-family:Arial;font-size:12px;letter-spacing:0px;color:#AA0000>%2</a>正在值班")
        .arg(e(name), e(name));
}

QString night21Html(const QString& urlist, const QString& user)
{
    QString list;
    // "False" is the service's word for no participants and must not be listed as a name. An empty
    // text is not the same: it still produces the surrounding block, without entries.
    if (urlist != QLatin1String("False")) {
        int n = 0;
        for (const QString& name : urlist.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list += QStringLiteral("<span style='margin-right:7px;'>%1. <a href='/info.asp?id=%2' style=font-family:Arial;"
                                   "font-size:12px;letter-spacing:0px;color:#AA0000>%3</a></span> ")
                        .arg(++n)
                        .arg(e(name), e(name));
        list = QStringLiteral("<div style='margin:15px;font-family:Arial;font-size:12px;text-align:left;border-bottom:1px dotted "
                              "#CCC;padding-bottom:10px;line-height:23px;'>") +
               list + QStringLiteral("</div>");
    }
    // Blanks around both sides make this a whole-name comparison, so the user "ann" is not found
    // in "joanna bob". The comparison is case-sensitive.
    const bool booked = (QLatin1Char(' ') + urlist + QLatin1Char(' ')).contains(QLatin1Char(' ') + user + QLatin1Char(' '));
    // The participant list is concatenated and arg applies only to the last literal, so a "%1"
    // inside a name stays as it is. "False" is tested again for the link, or a user of that name
    // would seem to have booked.
    return QStringLiteral("<div style='text-align:center;font-size:13px;font-weight:bold;margin-top:15px;'><span "
                          "style='padding:5px;background:#AA0000;color:#FFF;'>21点夜谈</span><span "
                          "style='padding:5px;background:#FFF;color:#AA0000;'>今天参与者预告</span></div>") +
           list +
           QStringLiteral("<div style='text-align:center;margin:15px 5px 0px 0px;font-size:12px;'>... <a href=21.myplan "
                          "style='font-size:12px;letter-spacing:0px;color:#000' id='tonight21opt'>%1</a> ...</div>")
               .arg(booked && urlist != QLatin1String("False") ? QStringLiteral("取消我预约的今夜的交流活动")
                                                               : QStringLiteral("我想预约参与今夜的交流活动"));
}

TodayTopic parseTodayTopic(QString answer)
{
    using common::GetTagText;
    TodayTopic t;
    // An answer of ten characters or fewer is treated as no topic, and the fields stay empty.
    if (answer.size() <= 10)
        return t;
    t.index = GetTagText(answer, QStringLiteral("INDEX"), false);
    t.url = GetTagText(answer, QStringLiteral("URL"), false);
    t.title = GetTagText(answer, QStringLiteral("TITLE"), false);
    t.author = GetTagText(answer, QStringLiteral("AUTHOR"), false);
    t.text = GetTagText(answer, QStringLiteral("TEXT"), false);
    return t;
}

// Values in the query part are percent-encoded first and escaped for the attribute second. The
// topic's text is escaped too, so tags in it show up as plain text. An address of another kind
// leaves the title's link with an empty target.
QString todayTopicHtml(const TodayTopic& t, const QString& base, const QString& chatWeb, const QString& user)
{
    using common::url::URLEnCode;
    const QString b = e(base);
    const QString c = e(chatWeb);
    // The topic's address is the service's own; only web addresses become links.
    const QString url = t.url.startsWith(QLatin1String("http://")) || t.url.startsWith(QLatin1String("https://")) || t.url.startsWith(QLatin1Char('/'))
                            ? e(t.url)
                            : QString();
    // Concatenated, so that no text of the topic is taken for a place holder.
    return QStringLiteral("<div style='padding:15px;border:1px solid #CCC;background:#EEE'><div style='float:right'><img src='") + b +
           QStringLiteral("/2008/img/dis.gif'> 浏览<a href='") + c +
           QStringLiteral("/2008/pubxw/topiclist.asp'>其它较早期议题@VIP</a></div><img src='") + b +
           QStringLiteral("/2008/img/chat_pubtitle.gif' width=63 height=64 style='float:left'>No:") + e(t.index) +
           QStringLiteral(". 今日议题 by <a href='/group/private/info.asp?id=") + e(t.author) + QStringLiteral("'><u>") +
           e(t.author) + QStringLiteral("</u></a><br><a href='") + url +
           QStringLiteral("' target='_balnk' style='color:#AA0000;font-size:14px'><u>") + e(t.title) +
           QStringLiteral("</u></a><div style='font-size:12px'>") + e(t.text) +
           QStringLiteral("</div><div style='text-align:right'>... 新进来的会员，请查看本议题的<a href='") + c +
           QStringLiteral("/2008/pubxw/topicview.asp?id=") + e(URLEnCode(t.index)) + QStringLiteral("&amp;un=") + e(URLEnCode(user)) +
           QStringLiteral("&amp;page=1'>完整交谈记录</a>，欢迎您发表看法！</div></div>");
}

} // namespace pilo::pubchat
