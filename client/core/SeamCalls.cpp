/*
 * Opens the client's other windows unless an active recorder takes the call. Each open function
 * asks recorded first and calls its Show function only on false, so with a recorder present the
 * call is noted and nothing appears. clientRoutes separately hands out the one shared routes
 * object.
 */
#include "client/core/SeamCalls.h"

#include "client/core/ClientRoutes.h"
#include "client/core/TestTable.h"
#include "client/core/WindowSeams.h"
#include "platform/Form.h"

#include <QStringList>

namespace qemm {

namespace {

// True when a recorder took the call.
bool recorded(const QString& name, platform::Form* owner, const QString& address = {}, const QByteArray& formData = {})
{
    SeamRecorder* r = SeamRecorder::active();
    if (!r)
        return false;
    SeamCall c;
    c.name = name;
    c.address = address;
    c.formData = formData;
    c.owner = owner ? owner->name() : QString();
    // Copied now, because the selection may change before the recorded call is looked at.
    c.selectedTest = selection().SelectedTest;
    c.selectedTestId = selection().SelectedTestId;
    r->record(c);
    return true;
}

} // namespace

ClientRoutes& clientRoutes()
{
    // Built at the first call and kept until the program ends, so callers share the same object.
    static ClientRoutes routes;
    return routes;
}

void openIntroduction(platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowIntroductionWindow"), owner))
        ShowIntroductionWindow(owner);
}

void openBrowser(const QString& address, const QByteArray& formData, platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowBrowserWindow"), owner, address, formData))
        ShowBrowserWindow(address, formData, owner);
}

void openReport()
{
    // The report window has no owner, so the recorded owner name is empty. The name is plain text,
    // tied to the function below only by its spelling, so the two must be changed together.
    if (!recorded(QStringLiteral("ShowReportWindow"), nullptr))
        ShowReportWindow();
}

void openPassword(platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowPasswordWindow"), owner))
        ShowPasswordWindow(owner);
}

void openCard(platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowCardWindow"), owner))
        ShowCardWindow(owner);
}

void openTransfer(platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowTransferWindow"), owner))
        ShowTransferWindow(owner);
}

void openEmail(platform::Form* owner)
{
    if (!recorded(QStringLiteral("ShowEmailWindow"), owner))
        ShowEmailWindow(owner);
}

} // namespace qemm
