#pragma once

#include "assistant/core/WebLinkRouter.h"
#include "assistant/frame/WebChrome.h"
#include "platform/Form.h"

#include <functional>

class QAction;

namespace platform {
class Label;
class Timer;
class PictureBox;
class WebPane;
struct ContextMenuEvent;
} // namespace platform

namespace pilo {

class WebEditMenu;

// The one-page web window: a service page or a message in a browser pane, under a caption
// strip, with an address box, a toolbar, a waiting panel, a progress strip and its own
// right-click menu.
class FrmPilo_WB : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_WB();
    ~FrmPilo_WB() override;

    platform::WebPane* WB = nullptr;
    platform::PictureBox* PicWaiting = nullptr;
    platform::Label* lblPer = nullptr;
    QString vMyCap;

    // Empties the page and puts the HTML at the end of its body.
    void AddWebMessage(const QString& html);
    bool MenuAllowed = true;

    // The link router's answer for a link clicked in the page, carried out; the route taken.
    LinkRoute linkClicked(const QString& outerHtml);
    // What the window does when its page completed: the question notice, the card step, the
    // Big5 conversion, the closing of a finished questionnaire, the caption.
    void documentCompleted(const QUrl& url);
    // The card step on a provider's result page; true when it ended the completion handling.
    bool cardStep(const QString& pageText);

    WebToolbar* toolbar = nullptr;      // WBPre, WBNext, WBStop, WBRefresh, WBSave and txtUrl
    WebProgressStrip* strip = nullptr;  // PicSB with lblSB and the progress box
    WebEditMenu* mnuedit = nullptr;     // items 0 to 17, then mnuedit_close
    QAction* mnuedit_close = nullptr;
    platform::Timer* TmrPB = nullptr;
    // The address of the link the menu was opened on (items 14 and 15), and its HTML.
    QString menuLinkHtml;

    // Sets the menu up for a right click in the page; false when no menu shows (a message page).
    bool prepareMenu(const platform::ContextMenuEvent& event);
    // Runs menu item n (18: "关闭本窗口").
    void menuCommand(int n);
    void toolbarCommand(WebToolbar::Button button);
    // Enter in the address box: the typed address opens here, posted when it is the service's.
    void openTypedAddress(const QString& address);
    // The page's progress in percent: the strip, the waiting panel, the timer that hides the bar.
    void progress(int percent);
    // Back and forward follow the page's history; stop is enabled while a page loads.
    void paintToolbar();
    // The caption as the strip shows it: the opener's, cut to the window's width.
    QString fittedCaption() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;

private:
    void carryOut(const LinkRoute& route);
    void navigated(const QUrl& url);
    void showNotice();
    platform::Timer* m_closeTimer = nullptr;
};

// What the web windows ask of windows built elsewhere, until those exist.
struct WebWindowSeams {
    std::function<void()> askForHelp;                                      // AskForHelpSend
    std::function<bool(const QString& address, int flag)> infoLinkShow;   // true: a member-information link taken
};
WebWindowSeams& webWindowSeams();

// Opens a new web window on the address: the service's own addresses are posted (WebTo, with
// the body), foreign ones loaded plainly. The caption defaults to "Korvane Helper 2011".
FrmPilo_WB* Pilo_UrlToGo(const QString& address, const QString& caption, const QString& body, bool topmost);
// Opens a new web window showing the HTML, without a title bar.
FrmPilo_WB* PiloWebFormShow(const QString& html, const QString& caption, bool topmost);

} // namespace pilo
