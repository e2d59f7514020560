#pragma once

#include <QByteArray>
#include <QString>

namespace platform {
class Form;
}

// The operations by which the client's windows open one another. Each is implemented beside
// the window it opens.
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

// The public operations of the edition's main window.
void SelectedItemRefresh();
void ShowMyTests();

} // namespace qemm
