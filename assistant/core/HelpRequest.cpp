/*
 * Splits a relayed payload into a Request and builds two HTML messages from it, which share the
 * link markup of questionLink and differ only in the surrounding sentences.
 */
#include "assistant/core/HelpRequest.h"

#include "assistant/core/ChatText.h"

#include <QStringList>

namespace pilo::help {

namespace {

QString questionLink(const Request& r, const QString& base)
{
    // The href value is unquoted, so a space would end it; spaces in the page become %20 on a
    // copy, leaving the request unchanged.
    return QStringLiteral("<div style=font-size:10.5pt>") + htmlEscaped(r.id) + QStringLiteral(".<a href=") + htmlEscaped(base) +
           QStringLiteral("/paper/") + htmlEscaped(QString(r.page).replace(QLatin1Char(' '), QStringLiteral("%20"))) + QStringLiteral("><font color=#BB0000>") +
           htmlEscaped(r.title) + QStringLiteral("</font></a></div>");
}

} // namespace

std::optional<Request> parse(const QString& payload)
{
    if (!payload.contains(QLatin1Char('#')))
        return std::nullopt;
    const QStringList f = payload.split(QLatin1Char('#'));
    if (f.size() < 5)
        return std::nullopt;
    bool ok = false;
    // Only the success flag matters; the id stays text, so "007" keeps its zeros.
    f.at(3).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Any "#" beyond the fourth belongs to the place: "a#b#c#7#x#y" gives the place "x#y".
    return Request{f.at(0), f.at(1), f.at(2), f.at(3), f.mid(4).join(QLatin1Char('#'))};
}

QString ownMessage(const Request& r, const QString& base)
{
    return QStringLiteral("为你查询到了在") + htmlEscaped(r.place) + QStringLiteral("的最新提问：<br>") + questionLink(r, base) +
           QStringLiteral("<br>Pilo(PILO)已经将此求助信息发送给了所有的在线会员！");
}

QString othersMessage(const Request& r, const QString& base)
{
    return QStringLiteral("您好！我在") + htmlEscaped(r.place) + QStringLiteral("有个互助提问：<br>") + questionLink(r, base) +
           QStringLiteral("<br>现在急切想要得到朋友们的指点和帮助！您现在如果有时间，麻烦请读一下我的这个提问，希望能给我点建议！非常感谢！");
}

} // namespace pilo::help
