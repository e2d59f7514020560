#pragma once

#include "assistant/core/SideLinks.h"
#include "platform/Form.h"

class QAction;
class QMenu;

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace pilo {

class WebEditMenu;

// The two-pane side windows: a list of the service's pages on the left and the page it opens on
// the right, each link routed by the window, foreign and error pages blanked. Closing by the
// close box only hides the window, so its panes stay as they were.
class FrmPilo_TwoPanes : public platform::Form {
    Q_OBJECT
public:
    platform::WebPane* WB = nullptr;  // the list
    platform::WebPane* WB2 = nullptr; // the player or the book being read
    // Opens an address in a pane (posted, the last address forgotten so it is fetched again).
    void openIn(platform::WebPane* pane, const QString& address);
    double listLeft = -30;
    double listWidth = 0;
    platform::PictureBox* PicSB = nullptr; // the status strip
    platform::Label* lblSB = nullptr;

protected:
    FrmPilo_TwoPanes(const QString& name, SidePage listPage, SidePage contentPage, double listWidth);
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void layoutPanes();
    virtual void showWaiting() {}
    // A right click in a page of the window.
    virtual void pageMenu(SidePage page) { Q_UNUSED(page) }
    // A key-down a page reported (after its rules neutralised F5 and Ctrl keys).
    virtual void pageKey(SidePage page, int keyCode, bool ctrl) { Q_UNUSED(page) Q_UNUSED(keyCode) Q_UNUSED(ctrl) }
    virtual double stripGap() const { return 0; }

private:
    void linkClicked(SidePage page, platform::WebPane* pane, const QString& html);
};

// The music box: the song list and the player.
class FrmPilo_Music : public FrmPilo_TwoPanes {
    Q_OBJECT
public:
    static FrmPilo_Music* instance();
    // Shows the window (loading it the first time) and plays the song when one is named.
    static FrmPilo_Music* open(const QString& songAddress = {});
    void MusicShow(const QString& url);

    // The waiting panel over the list, with its bar, shown while a list page loads.
    platform::PictureBox* PicWaiting = nullptr;
    platform::PictureBox* PicSpeed = nullptr;
    platform::PictureBox* PB = nullptr;
    platform::Timer* TmrPB = nullptr;
    // The list page's menu and the player page's menu.
    QMenu* mnufiles = nullptr;
    WebEditMenu* mnuedit = nullptr;
    // The menus' commands, by the menus' own words.
    void addFavouriteSong();
    void playAnySong();
    void stopPlaying();
    void reloadList();
    void playerCommand(int n);
    // The list pane's progress in percent.
    void listProgress(int percent);

protected:
    void showWaiting() override;
    void pageMenu(SidePage page) override;
    void pageKey(SidePage page, int keyCode, bool ctrl) override;
    void resizeEvent(QResizeEvent* event) override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    FrmPilo_Music();
};

// The reading room: the book list and the book; F3 hides and shows the list.
class FrmPilo_Book : public FrmPilo_TwoPanes {
    Q_OBJECT
public:
    static FrmPilo_Book* open();
    void toggleList();
    // The reading room's menu; its one item shows or hides the list.
    QMenu* mnubook = nullptr;
    QAction* mnubook_showlist = nullptr;
    // Captions the list item for the list's state; false when the page keeps the browser's own
    // menu (the list page, for the developer).
    bool prepareMenu(SidePage page);

protected:
    void onKeyDown(int& keyCode, int shift) override;
    void pageMenu(SidePage page) override;
    double stripGap() const override { return 120; }

private:
    FrmPilo_Book();
};

} // namespace pilo
