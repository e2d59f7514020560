#include "client/windows/FrmTip.h"

#include "client/core/ClientState.h"

namespace qemm {

// Placeholder until the shared box is in place: nothing is shown and every question answers Cancel.
TipResult FrmTipShow(const QString& text, bool modal, bool, int, const QString&, const QString&, const QString&, bool,
                     bool)
{
    qCInfo(lcClient) << "message box:" << text;
    TipResult r;
    r.Cancelled = modal;
    return r;
}

void showNotice(const QString& text) { FrmTipShow(text, false, true, 5, {}, {}, {}, true, false); }

bool askQuestion(const QString& text, int timeOut, bool onTop)
{
    return FrmTipShow(text, true, onTop, timeOut, {}, {}, {}, true, true).Confirmed;
}

} // namespace qemm
