#pragma once

#include "common/CallRecorder.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {
class Form;
}

// The way the login, list and main windows open the windows of WindowSeams.h (introduction,
// in-program browser, report and account windows), with a recorder that stands in for those
// windows while it exists: calls are recorded and nothing opens, so the routing of links and
// buttons can be checked without another window taking over.
namespace qemm {

struct SeamCall {
    QString name;         // "ShowIntroductionWindow", "ShowBrowserWindow", ...
    QString address;      // the browser window's address
    QByteArray formData;  // the browser window's form data
    QString owner;        // the owner window's name
    int selectedTest = 0; // the selection when the call was made
    qint32 selectedTestId = 0;
};

using SeamRecorder = common::CallRecorder<SeamCall>;

void openIntroduction(platform::Form* owner);
void openBrowser(const QString& address, const QByteArray& formData, platform::Form* owner);
void openReport();
void openPassword(platform::Form* owner);
void openCard(platform::Form* owner);
void openTransfer(platform::Form* owner);
void openEmail(platform::Form* owner);

} // namespace qemm
