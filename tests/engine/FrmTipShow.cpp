/*
 * Passes the library's message boxes to the shared box code, with the run's Tip record and a fresh
 * style. The answer comes back through that record and not as a return value.
 */
#include "tests/engine/FrmTipShow.h"

#include "tests/engine/ErrReport.h"
#include "tests/engine/FrmTip.h"
#include "tests/engine/TestRunState.h"

namespace qemtest {

void FrmTipShow(const QString& text, bool modal, bool onTop, int timeOut, const QString& unused1,
                const QString& unused2, const QString& cancelUrl, const QString& helpUrl, const QString& okUrl,
                bool asWindow, bool showButtons)
{
    Q_UNUSED(unused1)
    Q_UNUSED(unused2)
    try {
        common::FrmTipShow(runState().Tip, tipStyle(), text, modal, onTop, timeOut, cancelUrl, helpUrl, okUrl,
                           asWindow, showButtons);
    } catch (...) {
        // Whatever is thrown ends here as a report, so callers cannot tell a failed box by an
        // exception.
        ErrReport(QStringLiteral("FrmTipShow"), 999, QStringLiteral("unexpected failure"), text);
    }
}

bool askQuestion(const QString& html)
{
    FrmTipShow(html, true, true, 60, QString(), QString(), QString(), QString(), QString(), true, true);
    // Readable at once because the box was opened modally.
    return runState().Tip.Confirmed;
}

} // namespace qemtest
