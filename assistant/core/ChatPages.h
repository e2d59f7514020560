#pragma once

#include "assistant/core/UrTable.h"

#include <QDate>
#include <QString>

// The markup of the chat's pages, written by the program: the member list page with its
// groups, entries and conversation tabs, and the conversation pane with its sections, header,
// public area and line blocks. Names and texts of members are escaped wherever they stand.
namespace pilo::chatpages {

// The member list page's body, and the conversation pane's.
QString memberListBody(const QString& base);
QString conversationBody();

// "nolive" for a locked member, "vip" above level 1, else "normal".
QString groupOf(int level, bool live);
// The content of a member's entry in the list.
QString memberEntryHtml(const UrInfo& member, bool live, int minutes, const QString& base);
// The content of a conversation tab; `own` marks the user's own tab (the public area).
QString chatTabHtml(const QString& name, int sex, int age, int level, bool online, bool own, int lines,
                    const QString& base);
// The header of a member's section.
QString sectionHeaderHtml(const UrInfo& member, const QString& base, bool linksAllowed = true);
// The public area under the user's own name.
QString publicAreaHtml(const QString& base, const QDate& today, bool developer);
// "二十八年零1个月": the time the service has run since it opened.
QString runningTimeText(const QDate& today);
// The Chinese numeral of a whole number (0 to 9999).
QString chineseNumeral(int n);
// One line of a conversation: its number, the name division, the time and the text (markup).
QString lineBlockHtml(int lineNumber, const QString& nameDiv, const QString& time, const QString& textHtml);
// A member's text as it is shown: escaped, CR LF as "<br>".
QString shownText(const QString& text);
// "女性[28岁] <a href=/info.asp?id=ann>ann" (the caller closes the link).
QString memberBadge(const UrInfo& member);

} // namespace pilo::chatpages
