/*
 * Turns the text of loaded pages into decisions and strings. One path leads from a question page's
 * mark through parseQuestionInfo and questionNoticeDue to questionNoticeHtml. The other leads from
 * a payment page's text through readCardResult to monthAddUrl, which needs the order, amount,
 * balance and months that are complete only in a Paid result.
 */
#include "assistant/core/WebPageNotices.h"

#include "common/Numeric.h"
#include "common/ServiceDefaults.h"
#include "common/UrlEncode.h"
#include "platform/Settings.h"

namespace pilo {

namespace {

// The value after a label and one more character, up to the line's end, trimmed, from `from`
// on; `end` gets where the line ended. Empty with end -1 when the label is missing.
QString valueAfter(const QString& text, const QString& label, qsizetype from, qsizetype& end)
{
    const qsizetype at = text.indexOf(label, from);
    end = -1;
    if (at < 0)
        return {};
    // The skipped character is the separator, such as a colon. If the label ends the text, start
    // lies one past the end and mid gives an empty string.
    const qsizetype start = at + label.size() + 1;
    end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start).trimmed();
}

} // namespace

bool parseQuestionInfo(const QString& html, QuestionInfo& info)
{
    const QString mark = QStringLiteral(">PSIDINFO:");
    const qsizetype at = html.indexOf(mark);
    // The 23 counts the field and its closing "<", so the at() call stays inside the text.
    if (at < 0 || html.size() < at + mark.size() + 23 || html.at(at + mark.size() + 22) != QLatin1Char('<'))
        return false;
    const QString field = html.mid(at + mark.size(), 22);
    bool ok1 = false, ok2 = false, ok3 = false;
    // The first 8 characters are passed over: "xxxxxxxx00500200012345" gives 5 replies, 2 rated
    // and member 12345. info is filled before the conversions are judged, so its values count only
    // after a true result.
    info.replies = field.mid(8, 3).toInt(&ok1);
    info.rated = field.mid(11, 3).toInt(&ok2);
    info.member = field.mid(14, 8).toLongLong(&ok3);
    return ok1 && ok2 && ok3;
}

bool questionNoticeDue(const QuestionInfo& info, qint64 ownIndex)
{
    return info.member == ownIndex && info.replies > 0 && info.rated < info.replies;
}

QString questionNoticeHtml(const QuestionInfo& info, const QString& baseUrl)
{
    QString html = QStringLiteral("<img src=%1/i/ext/chm.gif width=16 height=16> <b style=color:#CC0000;font-size:10.5pt>重要提示</b>")
                       .arg(baseUrl);
    html += QStringLiteral("<p style=font-size:10.5pt>恭喜您的提问已经获得了<font style=font-family:Arial;color:#CC0000>%1</font>"
                           "位朋友的回复！<br>然而，")
                .arg(info.replies);
    // For a notice that is due the difference is at least 1: 5 replies with 2 rated leave 3.
    if (info.rated == 0)
        html += QStringLiteral("您没有对任何朋友给您的回复进行评价和反馈！");
    else
        html += QStringLiteral("尚有<font style=font-family:Arial;color:#CC0000>%1</font>位朋友的回复期待您的评价和反馈！")
                    .arg(info.replies - info.rated);
    html += QStringLiteral("</p><p>无论回复是否令您满意，都请您及时回应这些热心帮助您的朋友！<br><font color=#CC0000>"
                           "请赶紧点击每条回复下的“我要评分”完成您的使命！</font></p>");
    return html;
}

QString cardPayResultUrl()
{
    return platform::setting(QStringLiteral("Assistant/CardPayResultUrl"),
                             QStringLiteral("https://pay.cardprovider.example/PayNet/CardPay.aspx"))
        .toString();
}

CardResult readCardResult(const QString& pageText, const QString& merchantName, qint64 ownIndex)
{
    CardResult r;
    // A page's text breaks its lines with LF, a saved one with CR LF: both end a value.
    QString text = pageText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // contains() finds an empty word in any text, so an empty merchant name is turned away first
    // and the page stays NotCard.
    for (const QString& word : {QStringLiteral("支付成功"), QStringLiteral("本次消费"), QStringLiteral("卡余额"), QStringLiteral("订单号"),
                                merchantName})
        if (word.isEmpty() || !text.contains(word))
            return r;
    qsizetype end = -1;
    // From here each early return leaves Refused. Every search starts where the previous value's
    // line ended, so the page must print order, amount and balance in that sequence.
    r.outcome = CardResult::Refused;
    r.order = valueAfter(text, QStringLiteral("订单号"), 0, end).remove(QStringLiteral("："));
    if (end < 0 || r.order.size() != 16)
        return r;
    // The start position is passed by value, so the call can reset end to -1 and still search from
    // the old place.
    r.amount = valueAfter(text, QStringLiteral("本次消费"), end, end).remove(QStringLiteral("元")).remove(QStringLiteral("："));
    if (end < 0 || !common::num::isNumeric(r.amount))
        return r;
    r.balance = valueAfter(text, QStringLiteral("卡余额"), end, end).remove(QStringLiteral("元")).remove(QStringLiteral("："));
    if (end < 0 || !common::num::isNumeric(r.balance))
        return r;
    bool ok = false;
    // An order "0000123450000001" belongs to member 12345. A failed conversion yields 0, and !ok
    // keeps that from matching an index of 0.
    if (r.order.left(9).toLongLong(&ok) != ownIndex || !ok)
        return r;
    r.months = common::servicedefaults::cardMonthsFor(r.amount);
    r.outcome = CardResult::Paid;
    return r;
}

QString monthAddUrl(const QString& baseUrl, const QString& memberName, const CardResult& result)
{
    using common::url::URLEnCode;
    return baseUrl + QStringLiteral("/2007/card/month_add.asp?id=") + URLEnCode(memberName) + QStringLiteral("&opt=1&money=") +
           QString::number(result.months) + QStringLiteral("&by=DediZu&code=") +
           URLEnCode(QStringLiteral("DedizuCardFor") + result.amount + QStringLiteral("/ActuallyInPut") + QString::number(result.months) +
                     QStringLiteral("MONTH VIP/NO:") + result.order + QStringLiteral("/CardLeft:") + result.balance);
}

} // namespace pilo
