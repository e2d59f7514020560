#pragma once

#include "platform/Form.h"

class QAction;
class QMenu;

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The agent edition's main window: a browser on the service's agent pages, opening on the
// agent's clients and their tests; a client's test information page starts that test, and
// links ask for the password window, the end of the program or a new login.
class FrmAgent : public platform::Form {
    Q_OBJECT
public:
    FrmAgent();

    static FrmAgent* current();

    // Waiting panel in front, the pane to the home page.
    void ShowDoneList();
    // The close request: unloads on the home page (which asks), goes home elsewhere.
    void CmdCLose_Click();
    // A completed page of the pane.
    void pageCompleted(const QUrl& url, bool ok);
    // The link router (the clicked element's outer HTML); the click is always cancelled.
    void mdocDocument_onclick(const QString& outerHtml);
    // The page's progress.
    void pageProgress(int progress, int maximum);
    void PBs(double percent);
    // The edit menu: items enabled for the current page, then shown at the mouse.
    void updateMenu();
    void popupMenu();
    QMenu* mnuedit() const { return m_menu; }
    QAction* mnuedits(int index) const;

    // The agent caption for a page title.
    static QString agentCaption(const QString& pageTitle);
    // The home page's address.
    static QString homeAddress();
    // The values a client's test link gives: OP and OI, and the address to load.
    static QString takeTestLink(const QString& target);
    // The address of a link after completion (relative to the main host or the page).
    static QString completeAddress(const QString& address, const QString& pageAddress);

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicWaiting() const { return m_waiting; }
    platform::PictureBox* PicSB() const { return m_sb; }
    platform::PictureBox* PicPB() const { return m_track; }
    platform::PictureBox* PB() const { return m_bar; }
    platform::Label* lblSay() const { return m_say; }
    bool leaveWithoutQuestion() const { return m_leave; }

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relogin();
    void layout();
    void goTo(const QString& address);
    void menuItem(int index);

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_waiting = nullptr;
    platform::PictureBox* m_logo = nullptr;
    platform::PictureBox* m_sb = nullptr;
    platform::PictureBox* m_track = nullptr;
    platform::PictureBox* m_bar = nullptr;
    platform::Label* m_say = nullptr;
    platform::Timer* m_tmrPB = nullptr;
    platform::Timer* m_tmrWB = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_items[12] = {};
    bool m_leave = false;
    bool m_exitAsked = false;
};

} // namespace qemm
