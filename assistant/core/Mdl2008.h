#pragma once

#include <QString>

// The assistant's address tests and its link reader, which the link routers of its web windows
// use to decide where an address belongs and how a clicked link opens.
namespace pilo {

// True when no entry of the own-domain list occurs in the address (exact, case-sensitive).
bool IsForeignUrl(const QString& address);
// True when the address contains the main or chat web base, or is "about:blank".
bool IsServiceUrl(const QString& address);
// True when the page text is not the browser's own error page.
bool IsNotErrorPage(const QString& pageText);
// True for the addresses of the chat pages ("/2008/ie/", "/2008/pubxw/", "/2005/online/").
bool IsChatPagePath(const QString& address);
// Host and path of an address, for telling whether two addresses show the same page.
QString UrlPathKey(const QString& address);
// Every occurrence of the legacy host address replaced by the chat web base.
QString LegacyHostReplace(const QString& text);

// Reads a clicked link from its tag name and outer HTML: the absolute address (completed from
// the current page when relative) and whether it opens a new window (another page than the
// current one, or a target of "_blank"). The address keeps its case; the tags, attributes and
// page keys are compared in lower case. False for anything but an "A" element with an address.
bool GetUrlInfo(const QString& tagName, const QString& outerHtml, const QString& currentPage, QString& linkAddress,
                bool& newWindow);

// The library's e-mail address rule.
bool EmailValid(const QString& text);

} // namespace pilo
