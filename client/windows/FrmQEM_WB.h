#pragma once

#include "platform/Form.h"

#include <QString>
#include <QUrl>

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The client's in-program browser window: shows one page of the service (registration,
// password recovery, balance, payment and account pages) and turns the service's account links
// inside it into the client's own windows and actions.
class FrmQEM_WB : public platform::Form {
    Q_OBJECT
public:
    FrmQEM_WB();
    ~FrmQEM_WB() override;

    // The loaded window, or null.
    static FrmQEM_WB* current();
    // The page the window loads when it opens, with the form data posted to it.
    static QString& pageAddress();
    static QString& pageForm();

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicWaiting() const { return m_picWaiting; }
    platform::PictureBox* picWB() const { return m_picWB; }
    platform::PictureBox* PicPB() const { return m_picPB; }
    platform::PictureBox* CmdCLose() const { return m_cmdClose; }

    // Loads a page in the window (the page of a routed link, or of a later request for the window).
    void loadPage(const QString& address, const QString& form);
    // A click on a link of the page (its outer HTML): true lets the page go on with it.
    bool mdocDocument_onclick(const QString& outerHtml);
    // The browser's progress; only events with 0 <= progress <= maximum and maximum > 0 count.
    void WB_ProgressChange(int progress, int maximum);

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void WB_DocumentComplete(const QUrl& url, bool ok);
    void WB_NavigateComplete2(const QUrl& url);
    void applyKeyRules();
    void routeServiceLink(const QString& target, const QString& linkText);

    platform::PictureBox* m_picBg = nullptr;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_cmdClose = nullptr;
    platform::PictureBox* m_picWaiting = nullptr;
    platform::PictureBox* m_picWB = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::PictureBox* m_pb = nullptr;
    platform::WebPane* m_wb = nullptr;
    platform::Timer* m_tmrPB = nullptr;
};

} // namespace qemm
