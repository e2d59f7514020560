#pragma once

#include <QString>

// Opening the test library's message box.
namespace qemtest {

// Fills the run's Tip record and opens a new box (modally when asked); the answer is read from
// the record afterwards (Cancelled, Confirmed). The two arguments after timeOut are not used.
// A failure is reported as "FrmTipShow" with the text.
void FrmTipShow(const QString& text, bool modal, bool onTop, int timeOut, const QString& unused1,
                const QString& unused2, const QString& cancelUrl, const QString& helpUrl, const QString& okUrl,
                bool asWindow, bool showButtons);

// The library's own questions (quit, display scale): modal, topmost, 60 seconds, no
// addresses, as a window with buttons. True only when the member answered Sure.
bool askQuestion(const QString& html);

} // namespace qemtest
