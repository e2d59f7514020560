// Placeholders for windows not yet part of this build; each goes when its window comes.
#include "client/windows/WindowSeams.h"

#include "common/ErrorReport.h"

namespace qemm {

// Reports CannotCreateObject under its own name and returns; no window opens and the owner is not
// used. It meets the declaration in WindowSeams.h so that callers link, and it has to go when the
// real definition is added, since two definitions of one function clash at link time.
void ShowIntroductionWindow(platform::Form*)
{
    common::errReport(QStringLiteral("ShowIntroductionWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

// Neither the address nor the form data is used, so a return from here does not mean that a page
// was visited or posted to.
void ShowBrowserWindow(const QString&, const QByteArray&, platform::Form*)
{
    common::errReport(QStringLiteral("ShowBrowserWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

// The amount is dropped and no payment starts.
void ShowPaymentWindow(qint32, platform::Form*)
{
    common::errReport(QStringLiteral("ShowPaymentWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void ShowPasswordWindow(platform::Form*)
{
    common::errReport(QStringLiteral("ShowPasswordWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void ShowCardWindow(platform::Form*)
{
    common::errReport(QStringLiteral("ShowCardWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void ShowTransferWindow(platform::Form*)
{
    common::errReport(QStringLiteral("ShowTransferWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

void ShowEmailWindow(platform::Form*)
{
    common::errReport(QStringLiteral("ShowEmailWindow"), common::err::CannotCreateObject, QStringLiteral("This window is not part of this build"));
}

} // namespace qemm
