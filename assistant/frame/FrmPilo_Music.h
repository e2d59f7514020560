#pragma once

#include "assistant/core/SideLinks.h"
#include "platform/Form.h"

namespace platform {
class WebPane;
}

namespace pilo {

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

protected:
    FrmPilo_TwoPanes(const QString& name, SidePage listPage, SidePage contentPage, double listWidth);
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void layoutPanes();
    virtual void showWaiting() {}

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

private:
    FrmPilo_Music();
};

// The reading room: the book list and the book; F3 hides and shows the list.
class FrmPilo_Book : public FrmPilo_TwoPanes {
    Q_OBJECT
public:
    static FrmPilo_Book* open();
    void toggleList();

protected:
    void onKeyDown(int& keyCode, int shift) override;

private:
    FrmPilo_Book();
};

} // namespace pilo
