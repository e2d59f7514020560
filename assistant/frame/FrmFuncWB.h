#pragma once

#include "platform/Form.h"

namespace platform {
class WebPane;
}

namespace pilo {

// The hidden page loader: a window that is never shown, whose pane loads a service page by post
// so that the caller can read the page's document.
class FrmFuncWB : public platform::Form {
    Q_OBJECT
public:
    FrmFuncWB();

    platform::WebPane* WB = nullptr;
    bool FuncWBDone = false;
    QString FuncWBUrl; // the address of the page completed last

    // Posts the body to the address and waits until a page of exactly that address completed,
    // at most 20 seconds; true with the page's HTML.
    bool loadPage(const QString& address, const QString& body, QString* html);
};

} // namespace pilo
