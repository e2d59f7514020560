#pragma once

#include "common/TipBox.h"

#include <QString>

// The main client's HTML message box as its core and windows call it: notices and questions
// to the member. The box itself is a window (FrmTip), which implements these.
namespace qemm {

// The library's parameter record; after a modal box its caller may read the answer here too.
common::TipInfo& tipInfo();

// The answer of one box, as the caller reads it from the library's record after a modal box.
struct TipResult {
    bool Cancelled = false;
    bool Confirmed = false;
};

// Opens a box: the message (CR LF shows as an empty line), modal or not, topmost or not, the
// seconds after which it closes itself with the Cancel answer, the three carried addresses,
// whether it opens as a window (every caller: true) and the button-strip flag. A modal call
// returns when its box has closed, with that box's own answer; a call that is not modal
// returns at once (its answer is of no use).
TipResult FrmTipShow(const QString& text, bool modal, bool onTop, int timeOut, const QString& cancelUrl = {},
                     const QString& helpUrl = {}, const QString& okUrl = {}, bool asWindow = true,
                     bool showButtons = false);

// The two uses that cover almost every call: a notice (not modal, topmost, 5 seconds, no
// button strip asked for) and a question (modal, strip shown; true only when confirmed).
void showNotice(const QString& text);
bool askQuestion(const QString& text, int timeOut, bool onTop = false);

} // namespace qemm
