#pragma once

#include "platform/Form.h"

#include <QString>
#include <QUrl>

namespace platform {
class WebPane;
}

namespace qemm {

// The online payment browser window: once its blank start page has loaded it submits the
// member's index and the amount to the pending payment page, and the member pays on in the
// outside payment service's pages.
class frmBrowser : public platform::Form {
    Q_OBJECT
public:
    frmBrowser();
    ~frmBrowser() override;

    // The payment page to submit to (emptied once submitted) and the amount with two decimals.
    static QString& pendingPaymentAddress();
    static QString& amountText();
    // The outside sites whose links open in the system's browser (setting
    // "Payment/OutsideDomains", comma-separated).
    static QStringList outsideDomains();

    static frmBrowser* current();
    platform::WebPane* brwWebBrowser() const { return m_browser; }
    // A click on a link of the page (its outer HTML).
    void linkClick(const QString& outerHtml);

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void documentComplete(const QUrl& url, bool ok);

    platform::WebPane* m_browser = nullptr;
};

} // namespace qemm
