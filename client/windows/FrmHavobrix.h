#pragma once

#include "platform/Form.h"

#include <QDate>
#include <QPointer>

namespace platform {
class WebPane;
}

namespace qemm {

// The sister-site window: shows a page of the sister site with the member logged in there by
// a signed automatic-login address; closing it brings the main window back.
class FrmHavobrix : public platform::Form {
    Q_OBJECT
public:
    FrmHavobrix();

    // Stores the target, shows the window (loaded first when needed) and hides the main window.
    static FrmHavobrix* showFor(qint32 target, platform::Form* mainWindow);
    static FrmHavobrix* current();

    // The automatic-login address for the member on a day: the sister site's base (the only
    // host the signature is sent to) + "/user/UserLoginAuto/" + index "," signature "," target.
    static QString loginAddress(const QString& userIndex, const QString& loginName, const QDate& day, qint32 target);

    // A completed navigation of the browser.
    void navigationCompleted(const QUrl& url);
    // A click on a link of the page (its outer HTML); false when the click is cancelled.
    bool linkClick(const QString& outerHtml);

    platform::WebPane* brwWebBrowser() const { return m_wb; }

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::WebPane* m_wb = nullptr;
    QPointer<platform::Form> m_mainWindow;
};

// The pending target of the sister site's automatic login (0: none).
qint32& sisterTarget();

} // namespace qemm
