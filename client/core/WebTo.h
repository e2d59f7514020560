#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class WebPane;
}

// Browser form navigation: a browser pane loads an address as a form submission.
namespace qemm {

// The body of a form text: a blank becomes "+", every other character goes as its code page 936
// bytes, percent-encoded where a form body cannot carry them (bytes outside printable ASCII,
// so Chinese text arrives whole).
QByteArray formBody(const QString& formText);
// The headers of a form navigation: the form content type and the client's browser
// identification.
QByteArray formHeaders();

// Sends the pane to the address as a form submission with the form text as the body; nothing
// comes from or goes to the cache. The page loads on its own; a failure is reported as "WebTo",
// with every "code=" value of the address and the form text masked.
void WebTo(const QString& address, const QString& formText, platform::WebPane* browser);

} // namespace qemm
