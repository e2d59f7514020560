#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class Form;
}

// The operations of the client's windows that the core and the other windows call: the core
// names no window, it calls these. Each is implemented beside the window it belongs to.
namespace qemm {

// The introduction window of the selected test (not modal).
void ShowIntroductionWindow(platform::Form* owner);
// The in-program browser window on an address, with form data to post (modal).
void ShowBrowserWindow(const QString& address, const QByteArray& formData, platform::Form* owner);
// The online payment browser window for an amount in whole yuan.
void ShowPaymentWindow(qint32 amount, platform::Form* owner);
// The account windows.
void ShowPasswordWindow(platform::Form* owner);
void ShowCardWindow(platform::Form* owner);
void ShowTransferWindow(platform::Form* owner);
void ShowEmailWindow(platform::Form* owner);

// The report window for the current report request.
void ShowReportWindow();
// The hidden watch over a running test (after the hand-over to the test library).
void StartTestWatch();
// Sends again a result whose upload failed earlier (0 nothing, 1 sent and removed, 2 failed).
qint16 TestDataReLoad(qint32 testId);
// Sends a once-scrambled result record through the upload window; true when the service
// accepted it. `show` opens the report afterwards.
bool SaveToMDB(int row, const QString& text, bool show);
// Whether the upload window is sending a record now.
bool isSendingResult();

// The public operations of the edition's main window.
void SelectedItemRefresh();
void ShowMyTests();

// The login step the start-up ends in: the login window of the edition (the partner portal's
// in the partner-portal edition); from then on the client lives in its windows.
void ShowLogin();
// The edition's main window after the login: the agent window, the simple test list of an
// account with assigned tests, or the main window.
enum class MainWindowKind { Agent, Simple, Full };
void LoadMainWindow(MainWindowKind kind);
// The login window while it is loaded (nullptr otherwise), and what the login calls do to it:
// the progress of the login, the state after a refused login (buttons normal, password
// emptied) and the focus on the name to type again.
platform::Form* LoginWindow();
void LoginProgress(double percent, const QString& text);
void LoginRefused();
void LoginRetypeName();
// The introduction window while a hand-over runs: its progress bar, enabling it again and
// closing it.
void IntroductionProgress(int percent);
void EnableIntroduction();
void UnloadIntroduction();
// The fatal-error notice, not modal.
void ShowFatalNoticeWindow();
// Forgets what the windows remember between two of their openings (part of the library's reset).
void ResetWindowState();

} // namespace qemm
