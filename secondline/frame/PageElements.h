#pragma once

#include "platform/WebPane.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

class QWidget;

// The element routines every page writer of the second line uses on its panes, and the
// navigation of a pane with the library's headers.
namespace zub {

// Runs a fixed script in the page: `function` is the body of a function of `a`, the values as
// JSON data (so no value can change what the script does); null when it failed.
QVariant pageCall(platform::WebPane* browser, const QString& function, const QJsonArray& args);

// An attribute's value ("value" reads the element's current value), or the inner HTML with an
// empty name; "" when the document, the element or the id is missing.
QString GetByIDValue(platform::WebPane* browser, const QString& id, const QString& attribute = {});
// Sets an attribute, or the inner HTML with an empty name; nothing for an empty id or a missing
// element.
void SetByIDValue(platform::WebPane* browser, const QString& id, const QString& value, const QString& attribute = {});
// The element's style display becomes "block" or "none".
void DisplaySet(platform::WebPane* browser, const QString& id, bool show);
// Replaces the body's inner HTML, or adds the HTML at its end.
void WBAddHtml(platform::WebPane* browser, const QString& html, bool replace);
// Adds a style sheet ("css") or a script ("js") of that address to the document's first head.
void LoadJsCssFile(platform::WebPane* browser, const QString& address, const QString& kind);

// A file of the page folder, or the page folder's blank page, as an address.
QUrl pageFileUrl(const QString& path);
// Navigates a pane unless the address is the one it went to last: a POST of the text's bytes
// (a GET without one), with the form header and the agent tag.
void WebTo(const QString& address, const QString& postText, platform::WebPane* browser, const QString& agent);
inline constexpr const char* kAgentTag = "QEM/ZUBb.";

// The key rules of the library's panes: F5 and every key with Ctrl reach the page as 67, and do
// nothing else.
platform::KeyRules pageKeyRules();
// The rules of a window's page that the program runs alone: the library's key rules, no text
// selection, and every INPUT click reported to the program with its own action cancelled.
void programPageRules(platform::WebPane* browser);
// A double click on a window's body: maximised windows come back to their size, others maximise.
void toggleMaximised(QWidget* window);

} // namespace zub
