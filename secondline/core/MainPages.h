#pragma once

#include "secondline/core/MainState.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts of the main window's pages and status line, and the rules its handlers decide by,
// apart from the window: the navigation bar, the feedback and registration forms, the status
// text, the heartbeat's answer, the progress mapping and the repeat-test rule.
namespace zub {

// The bar's table row for page `id`: the current item highlighted, shown items as "/bar_" links,
// separators between shown items (none after item 10 while item 11 is hidden).
QString navigateBarCells(const QList<NavItem>& items, int id);
// The feedback form (page 6000) with the member's e-mail, else the placeholder.
QString feedbackForm(const QString& email);
inline constexpr const char* kEmailPlaceholder = "yourname@hostname";
// The Pilo registration form (page 999).
QString piloRegForm();

// "农历" + lunar date + " MM月dd日 星期X HH:mm 当前在线" + minutes + "分钟" for a local time.
QString statusText(const QDateTime& now, qint32 onlineMinutes);

// What a heartbeat answer asks for.
struct HeartbeatAnswer {
    std::optional<QString> score;   // a non-empty number
    bool invalid = false;           // INFO "invalid" in any case
    std::optional<qint32> minutes;  // INFO a number
};
HeartbeatAnswer readHeartbeat(const QString& answer);

// The bar's percentage for the page browser's progress; none when it is ignored.
std::optional<int> progressPercent(qint64 progress, qint64 maximum);
// The caption printed on the bar ("" for 0).
QString progressCaption(int percent);

// The calendar days from a date text to another (dates as "yyyy-mm-dd", "yyyy/m/d", a time may
// follow); none when either is no date.
std::optional<qint64> calendarDays(const QString& from, const QString& to);
// The date at the start of such a text; invalid when there is none.
QDate dateOf(const QString& text);
// The repeat-test rule: true when the member may be asked to repeat (the developer account
// always; others 30 days after the done date or later).
bool repeatAllowed(const QString& doneDate, const QString& serverTime, bool developer);

// The settings the dispatcher and the windows test links and accounts against (built-in
// defaults in brackets): the assistant's site ("SecondLine/AssistantHost", "pilo.example.com"),
// the outside shop ("SecondLine/ShopHost", "shop.example.com"), the outside bookstore
// ("SecondLine/BookstoreHost", "books.example.com") and a web portal ("SecondLine/PortalHost",
// "portal.example.com"); the bookstore's affiliate address ("SecondLine/BookstoreAffiliate",
// "http://books.example.com/union/"); the software download page
// ("SecondLine/SoftwarePage", "http://www.example.com/download/"); the developer e-mail
// ("SecondLine/DeveloperEmail", none).
QString assistantHost();
QString shopHost();
QString bookstoreHost();
QString portalHost();
QString bookstoreAffiliate();
QString softwarePage();
QString developerEmail();
// True when the current member is the developer account (never without a setting).
bool isDeveloper();

// A test id of a "mytestgo.asp?id=" link: the digits after the key up to the next double
// quote; 0 when the text there is not a listed test id.
qint32 myTestGoId(const QString& outerHtml);
// The text after "/bar_" up to the next double quote (when one stands after its first
// character).
QString barText(const QString& outerHtml);

} // namespace zub
