#pragma once

#include "platform/Form.h"

namespace platform {
class Label;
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

    platform::WebPane* WB = nullptr;
    platform::PictureBox* PicWaiting = nullptr;
    platform::Label* lblPer = nullptr;
    QString vMyCap;

    // Empties the page and puts the HTML at the end of its body.
    void AddWebMessage(const QString& html);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Opens a new web window on the address: the service's own addresses are posted (WebTo, with
// the body), foreign ones loaded plainly. The caption defaults to "Korvane Helper 2011".
FrmPilo_WB* Pilo_UrlToGo(const QString& address, const QString& caption, const QString& body, bool topmost);
// Opens a new web window showing the HTML, without a title bar.
FrmPilo_WB* PiloWebFormShow(const QString& html, const QString& caption, bool topmost);

} // namespace pilo
