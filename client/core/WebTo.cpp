/*
 * Sends a browser pane to an address as a form post: WebTo checks the pane and the address, then
 * passes on the body and headers built here. A common::Error on the way ends in a report and does
 * not reach the caller.
 */
#include "client/core/WebTo.h"

#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/InetFunc.h"
#include "common/CodeMask.h"
#include "common/ErrorReport.h"
#include "platform/CodePage.h"
#include "platform/Inet.h"
#include "platform/WebPane.h"

namespace qemm {

QByteArray formBody(const QString& formText)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray body;
    const QByteArray bytes = platform::codepage::toGbk(formText);
    body.reserve(bytes.size());
    for (const char ch : bytes) {
        // char may be signed; without the cast a Chinese byte would be negative and index hex out
        // of bounds.
        const uchar c = uchar(ch);
        if (c == ' ') {
            body += '+';
        } else if (c < 0x21 || c >= 0x7F) {
            // The high four bits give the first digit and the low four the second: byte 0xD6
            // becomes %D6.
            body += '%';
            body += hex[c >> 4];
            body += hex[c & 15];
        } else {
            // Signs such as "&", "=", "+" and "%" pass unchanged, so callers must escape them
            // inside field values beforehand.
            body += char(c);
        }
    }
    return body;
}

QByteArray formHeaders()
{
    return QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: ") +
           state().BrowserUserAgent.toLatin1() + QByteArrayLiteral("\r\n");
}

void WebTo(const QString& address, const QString& formText, platform::WebPane* browser)
{
    try {
        if (!browser)
            common::raise(common::err::ObjectRequired, QStringLiteral("Object required"));
        const QUrl url = platform::Inet::toUrl(address);
        if (!url.isValid())
            common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
        browser->navigatePost(url, formBody(formText), formHeaders());
    } catch (const common::Error& e) {
        // The address and the form text may carry scrambled credentials.
        ErrReport(QStringLiteral("WebTo"), e.number, e.description, common::maskCodeValues(address) + common::maskCodeValues(formText));
    }
}

} // namespace qemm
