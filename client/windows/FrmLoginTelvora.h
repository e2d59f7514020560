#pragma once

#include "platform/Form.h"

namespace platform {
class Label;
class PictureBox;
class WebPane;
} // namespace platform

namespace qemm {

// The partner-portal edition's login: the portal's own pages fill the screen; once the member
// has logged in at the portal and the service's entry page is reached, the window fetches the
// member's service credentials and hands them to the login window, which logs in.
class FrmLoginTelvora : public platform::Form {
    Q_OBJECT
public:
    FrmLoginTelvora();

    static FrmLoginTelvora* current();

    // The pane to the registration-needed page.
    void OpenPortalLogin();
    // Fetches the credentials; true with name and password.
    bool GetMyLogin();
    // A navigation of the pane that went through (the address reached).
    void navigationReached(const QUrl& url);
    // The link router (the clicked element's outer HTML).
    void mdocDocument_onclick(const QString& outerHtml);

    // Addresses of the portal's pages.
    static QString registrationNeededAddress();
    static QString entryAddress();
    static QString portalLoginAddress();
    static QString successAddress();
    static QString credentialAddress();
    // The retry question when the credentials cannot be fetched.
    static QString retryQuestion();

    QString fetchedName() const { return m_name; }
    QString fetchedPassword() const { return m_password; }
    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicBg() const { return m_bg; }

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handOver();

    platform::PictureBox* m_bg = nullptr;
    platform::WebPane* m_wb = nullptr;
    platform::Label* m_ver = nullptr;
    QString m_name;
    QString m_password;
    bool m_handingOver = false;
};

} // namespace qemm
