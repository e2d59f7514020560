#pragma once

#include "common/TipBox.h"

#include <QString>

#include <functional>

// The assistant's tip box ("FrmPilo_Tip"): its messages, questions and notices in the box the
// libraries share, with the assistant's look, its close addresses opened in web windows and its
// routing of links in the message page.
namespace pilo {

// The library's record; after a modal box its caller reads Cancelled and Confirmed here.
common::TipInfo& tipInfo();
// The assistant's look of the box; `asWindow` is the call's AsWindow (-1 places the box centred,
// any other non-zero value off screen).
common::TipBoxStyle tipStyle(int asWindow = -1);

// What the box asks of other windows: the chat's member information for a service page
// (true when it took the address), and the default browser for the rest. Until those exist the
// first takes nothing and the second is the shell.
struct TipSeams {
    std::function<bool(const QString& address, bool flag)> infoLinkShow;
};
TipSeams& tipSeams();

// Opens a box: the message (CR LF shows as an empty line), modal or not, topmost or not, the
// seconds after which it closes itself as by Esc, the addresses opened after Esc, F1 and Enter,
// AsWindow (0 only fills the record) and whether the button strip comes to the front. A modal
// call returns when its box has closed; a notice while a box is open is dropped.
void FrmTipShow(const QString& text, bool modal, bool onTop, int seconds, const QString& cancelUrl = {},
                const QString& helpUrl = {}, const QString& okUrl = {}, int asWindow = -1, bool withButtons = false);

// Where a link clicked in a box's page goes: the absolute address, made from the link's outer
// HTML with the service's base in front of the service's own paths, and the member-information
// page in place of the pop-up chat page.
QString tipLinkAddress(const QString& outerHtml);
// Routes a clicked link: the service's pages to the member information (else a web window),
// everything else to the default browser.
void routeTipLink(const QString& outerHtml);

} // namespace pilo
