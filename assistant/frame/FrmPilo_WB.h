#pragma once

#include "assistant/core/WebLinkRouter.h"
#include "platform/Form.h"

#include <functional>

namespace platform {
class Label;
class Timer;
class PictureBox;
class WebPane;
} // namespace platform

namespace pilo {

// The one-page web window: a service page or a message in a browser pane, under a caption.
// For now the bare window: its pane, its waiting panel and percentage label, and its caption.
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;

private:
    void carryOut(const LinkRoute& route);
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
