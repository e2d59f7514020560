/*
 * Builds the HTML fragments and status texts of the main window's pages as strings, and decides
 * small questions from text: what a heartbeat answer asks for, whether a test may be repeated,
 * which test or page a link names. The functions keep no state of their own; the catalogue, the
 * current member and the settings are read through other modules. The date rules build on each
 * other: repeatAllowed asks calendarDays, which parses both texts with dateOf. Unreadable input
 * gives an empty optional, an invalid date, 0 or an empty text instead of an error.
 */
#include "secondline/core/MainPages.h"

#include "secondline/core/CurrentRecords.h"
#include "secondline/core/MDL_NongLi.h"
#include "secondline/core/Routines.h"
#include "common/Numeric.h"
#include "platform/Settings.h"

#include <QRegularExpression>

namespace zub {

// Starts at row 1 because row 0 of the navigation table is unused, and stops early when the list
// holds fewer than 12 rows. The current item is printed highlighted and without a link, even when
// its shown flag is off.
QString navigateBarCells(const QList<NavItem>& items, int id)
{
    QString cells;
    // Bounds-checked, because item 10 asks about item 11, which a shorter list does not have.
    const auto shown = [&](int i) { return i < items.size() && items.at(i).shown; };
    for (int i = 1; i <= 11 && i < items.size(); ++i) {
        const NavItem& item = items.at(i);
        if (i == id)
            cells += QStringLiteral("<td nowrap><div style='color:#FFF;border-top:0px;border-bottom:0px;font-weight:Normal;"
                                    "background:#CC0000;padding:2px 3px 2px 3px;'>") +
                     item.title + QStringLiteral("</div></td>");
        else if (item.shown)
            cells += QStringLiteral("<td nowrap><div class='abar' style='padding:2px 3px 2px 3px;'><a href=/bar_") + QString::number(i) +
                     QStringLiteral(">") + item.title + QStringLiteral("</a></td>");
        // The separator follows the item's own shown flag, so a current item that is hidden gets
        // none.
        if (i < 11 && item.shown && !(i == 10 && !shown(11)))
            cells += QStringLiteral("<td width=11 style='font-family:宋体;font-weigt:normal;color:#356108;font-size:10px;"
                                    "text-align:center;'>|</td>");
    }
    return QStringLiteral("<table><tr>") + cells + QStringLiteral("</tr></table>");
}

QString feedbackForm(const QString& email)
{
    const QString value = email.isEmpty() ? QLatin1String(kEmailPlaceholder) : email;
    QString escaped = value.toHtmlEscaped();
    return QStringLiteral("<div style='width:650px;margin:30px auto 0px auto;border:1px solid #EEE;background:#F6F6F6;text-align:center;'>"
                          "<b>诚挚邀请您递交建议或意见，以便我们改进工作，更好为您服务！</b><br>"
                          "<textarea id='ursay_text' class='g_textarea' style='width:600px;height:250px;border:3px solid #DDD;"
                          "font-family:宋体;font-size:13px;'></textarea><br>"
                          "我们会给您回信，解答您的问题或要求！并根据留言情况，向您赠送相应的积分！<br>"
                          "您的电子邮件地址：<input type='text' id='ursay_email' style='width:370px;ime-mode:disabled;' value='") +
           escaped + QStringLiteral("' /><br><input type='button' id='ursay_cmd' value='递交留言' /></div>");
}

QString piloRegForm()
{
    return QStringLiteral("<div style='display:none;text-align:center;font-weight:bold;font-size:15px;color:#AA0000;'>加入PiloKorvane助手！</div>"
                          "<table align='center' cellpadding='5' cellspacing='5'>"
                          "<tr><td>设置称呼：</td><td><input type='text' id='txtpiloname' /></td></tr>"
                          "<tr><td></td><td>称呼需要3-15个字符，可以是数字、英文字符以及中文；请不要包含*&amp;%&lt;&gt;等特殊字符</td></tr>"
                          "<tr><td>自我简介：</td><td><textarea id='txtpiloself' style='height:120px;width:450px;'></textarea></td></tr>"
                          "<tr><td></td><td><input type='button' id='cmdpiloreg' value='加入PiloKorvane助手' /></td></tr></table>");
}

QString statusText(const QDateTime& now, qint32 onlineMinutes)
{
    // Qt numbers Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0, so this text must
    // begin with Sunday's character.
    static const QString weekdays = QStringLiteral("日一二三四五六");
    const QDate d = now.date();
    return QStringLiteral("农历") + GetYLDate(d.toString(QStringLiteral("yyyy-MM-dd"))) + QLatin1Char(' ') +
           d.toString(QStringLiteral("MM月dd日")) + QStringLiteral(" 星期") + weekdays.at(d.dayOfWeek() % 7) + QLatin1Char(' ') +
           now.time().toString(QStringLiteral("HH:mm")) + QStringLiteral(" 当前在线") + QString::number(onlineMinutes) +
           QStringLiteral("分钟");
}

HeartbeatAnswer readHeartbeat(const QString& answer)
{
    HeartbeatAnswer out;
    const QString score = GetXML(answer, QStringLiteral("SCORE"));
    // A score that is not a number is dropped. An accepted one stays text, so its digits reach the
    // caller unchanged apart from outer blanks.
    if (!score.isEmpty() && common::num::isNumeric(score))
        out.score = score.trimmed();
    // The word "invalid" and the minute count share this one tag, so an answer never sets both
    // fields.
    const QString info = GetXML(answer, QStringLiteral("INFO")).toLower();
    if (info == QLatin1String("invalid"))
        out.invalid = true;
    else if (!info.isEmpty() && common::num::isNumeric(info))
        out.minutes = common::num::cLng(common::num::val(info));
    return out;
}

std::optional<int> progressPercent(qint64 progress, qint64 maximum)
{
    // Refusing a maximum of 0 also keeps the division below defined; what passes lies in 0 to 100.
    if (maximum <= 0 || maximum < progress || progress < 0)
        return std::nullopt;
    // Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    return int(common::num::roundHalfEven(double(progress) * 100.0 / double(maximum)));
}

QString progressCaption(int percent)
{
    return percent == 0 ? QString() : QString::number(percent) + QStringLiteral("% Service Loading ...");
}

QDate dateOf(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})"));
    const QRegularExpressionMatch m = form.match(text);
    // QDate itself refuses impossible days: "2024-02-30" has the right form but yields an invalid
    // date.
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
}

std::optional<qint64> calendarDays(const QString& from, const QString& to)
{
    const QDate a = dateOf(from), b = dateOf(to);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // Signed and blind to the time of day: negative when the second date is earlier, 1 from late
    // evening to the next morning, 30 from 2024-01-31 to 2024-03-01.
    return a.daysTo(b);
}

bool repeatAllowed(const QString& doneDate, const QString& serverTime, bool developer)
{
    if (developer)
        return true;
    // A done date later than the server's gives a negative count and is refused as well.
    const std::optional<qint64> days = calendarDays(doneDate, serverTime);
    // A date that cannot be read counts as recent: the member is told, nothing is overwritten.
    return days && *days >= 30;
}

namespace {
QString textSetting(const char* key, const char* fallback)
{
    return platform::setting(QLatin1String(key), QLatin1String(fallback)).toString();
}
} // namespace

QString assistantHost() { return textSetting("SecondLine/AssistantHost", "pilo.example.com"); }
QString shopHost() { return textSetting("SecondLine/ShopHost", "shop.example.com"); }
QString bookstoreHost() { return textSetting("SecondLine/BookstoreHost", "books.example.com"); }
QString portalHost() { return textSetting("SecondLine/PortalHost", "portal.example.com"); }
QString bookstoreAffiliate() { return textSetting("SecondLine/BookstoreAffiliate", "http://books.example.com/union/"); }
QString softwarePage() { return textSetting("SecondLine/SoftwarePage", "http://www.example.com/download/"); }
QString developerEmail() { return textSetting("SecondLine/DeveloperEmail", ""); }

bool isDeveloper()
{
    const QString account = developerAccount();
    // Without the empty check, a member with no e-mail would equal an unset account and count as
    // the developer.
    return !account.isEmpty() && account.compare(currentUser().EMAIL, Qt::CaseInsensitive) == 0;
}

qint32 myTestGoId(const QString& outerHtml)
{
    static const QString key = QStringLiteral("mytestgo.asp?id=");
    const int at = int(outerHtml.indexOf(key));
    if (at < 0)
        return 0;
    const int from = at + int(key.size());
    const int quote = int(outerHtml.indexOf(QLatin1Char('"'), from));
    const QString text = quote < 0 ? outerHtml.mid(from) : outerHtml.mid(from, quote - from);
    // At most six digits, so toInt cannot overflow; a sign, a blank or a further parameter such as
    // "42&x=1" gives 0.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(text).hasMatch())
        return 0;
    const qint32 id = text.toInt();
    // The catalogue must know the id; before it is loaded every id gives 0.
    return listedTest(id) ? id : 0;
}

QString barText(const QString& outerHtml)
{
    static const QString key = QStringLiteral("/bar_");
    const int at = int(outerHtml.indexOf(key));
    if (at < 0)
        return {};
    QString text = outerHtml.mid(at + int(key.size()));
    const int quote = int(text.indexOf(QLatin1Char('"')));
    // A quote directly after the key is left in and nothing is cut; otherwise href="/bar_3" yields
    // "3".
    if (quote > 0)
        text = text.left(quote);
    return text;
}

} // namespace zub
