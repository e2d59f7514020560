#pragma once

#include "platform/Form.h"
#include "secondline/frame/WindowFrame.h"

#include <QString>

namespace platform {
class PictureBox;
class WebPane;
} // namespace platform

namespace zub {

// The second line's browser window for the service's own pages: it loads the pending address
// once its blank page is in, sends links to outside sites to the system's browser, starts a
// test from a test link, and brings the main window back when it closes.
class frmBrowser : public platform::Form {
    Q_OBJECT
public:
    frmBrowser();
    ~frmBrowser() override;

    // Shows the one browser window (made when none is loaded) on the pending address.
    static frmBrowser* open();
    static frmBrowser* current();
    platform::WebPane* brwWebBrowser() const { return m_browser; }
    platform::PictureBox* CmdMin() const { return m_caption.min; }
    platform::PictureBox* CmdMax() const { return m_caption.max; }
    platform::PictureBox* CmdCLose() const { return m_caption.close; }
    // A click on a link (its outer HTML); true when the link is followed inside the window.
    bool linkClick(const QString& outerHtml);

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void loadPending();
    void paintFrame();

    platform::WebPane* m_browser = nullptr;
    CaptionButtons m_caption;
    platform::PictureBox* m_logo = nullptr;
};

} // namespace zub
