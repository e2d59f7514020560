#pragma once

#include "platform/Form.h"

#include <QImage>

class QMenu;
class QAction;

namespace platform {
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The main window of an ordinary member: the member's index page of the account site in a
// web pane inside a painted frame, a waiting panel over the pane until the page is ready, six
// side buttons (only 0 and 3 act), close and minimise buttons; links of the page, the side
// buttons, the help key and the developer's account menu become program actions.
class FrmTestList : public platform::Form {
    Q_OBJECT
public:
    FrmTestList();
    ~FrmTestList() override;

    // The loaded main window, or null.
    static FrmTestList* current();

    // Draws side button 0..5 in state 0 normal, 1 hover, 2 pressed, 3 disabled.
    void CmdButtonShow(int button, int state);
    // After a payment or a finished test: nothing on this window shows a test's state.
    void SelectedItemRefresh(int row);
    // The prepaid-card top-up page in the in-program browser.
    void CardAddNew();

    // The link router: the click's element as outer HTML; false (the click is cancelled).
    bool mdocDocument_onclick(const QString& outerHtml);
    // The side buttons' actions.
    void cmdButton_Click(int index);
    // The account menu (developer account only) and its items.
    QMenu* accountMenu() const { return m_menu; }
    QAction* menuItem(const QString& name) const;
    // A double-click on the background: the account menu for the developer account.
    void backgroundDoubleClick();
    // The progress of the pane's page (percent of 100).
    void pageProgress(int progress, int maximum);
    // The one-shot timer after a page's progress reached its end.
    void TmrPB_Timer();
    // A double-click on the waiting panel.
    void waitingDoubleClick();

    // The index page's address.
    static QString indexAddress();
    // The address a link's HTML points at (quotes dropped; cut at ">" and then at a blank).
    static QString LinkHrefGet(const QString& outerHtml);
    // The id attribute of the element's opening tag.
    static QString elementId(const QString& outerHtml);

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* PicBg() const { return m_bg; }
    platform::PictureBox* picWB() const { return m_holder; }
    platform::PictureBox* PicWaiting() const { return m_waiting; }
    platform::PictureBox* PicPB() const { return m_track; }
    platform::PictureBox* PB() const { return m_bar; }
    platform::PictureBox* cmdButton(int index) const;
    platform::PictureBox* CmdClose() const { return m_close; }
    platform::PictureBox* CmdMin() const { return m_min; }
    platform::Timer* TmrPB() const { return m_tmrPB; }
    int hoveredButton() const { return m_hover; }
    int buttonState(int index) const;

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void PicBG_Draw();
    void drawClose(int index);
    void drawMin(int index);
    void showWaiting();
    void PageProgressShow(double percent);
    void hoverButton(int index);
    void HoverReset();
    void goTo(const QString& address);
    void buildMenu();

    platform::PictureBox* m_bg = nullptr;
    platform::PictureBox* m_close = nullptr;
    platform::PictureBox* m_min = nullptr;
    platform::PictureBox* m_holder = nullptr;
    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_waiting = nullptr;
    platform::PictureBox* m_track = nullptr;
    platform::PictureBox* m_bar = nullptr;
    platform::PictureBox* m_buttons[6] = {};
    int m_buttonState[6] = {0, 0, 0, 0, 0, 0};
    QImage m_strips[4];
    platform::Timer* m_tmrPB = nullptr;
    QMenu* m_menu = nullptr;
    int m_hover = -1;
    bool m_exiting = false;
};

// The side buttons' captions (buttons 0 to 5).
QStringList sideButtonCaptions();

} // namespace qemm
