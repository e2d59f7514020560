#pragma once

#include "client/core/CompFiles.h"
#include "platform/Component.h"
#include "platform/Form.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace platform {
class Timer;
}

// The hand-over to the test library: once the item file of the chosen test has been read, the
// client prepares its answer arrays, makes sure the test library file is present and current
// (fetching it through the download library when it is not), creates the library's class and
// writes the test's settings, items, user data and token into it; the last write starts the
// test. Then the test watch starts and the introduction closes.
namespace qemm {

// The client's arrays for the test being handed over, 1..n (element 0 unused).
struct HandOverArrays {
    QVector<qint32> Answers;
    QVector<double> Times;
    QVector<qint32> ItemKeys;
};
HandOverArrays& handOverArrays();

// The id of the test being prepared (recorded when the member starts it).
qint32& testInProgress();

// Entries into ToShowMain since the library check last passed.
int& handOverAttempts();

// The test library object: lives from the hand-over until the test watch releases it.
platform::ObjectRef& testLibraryObject();

// One member write of the hand-over.
struct HandOverValue {
    QString member;
    QVariant value;
};
// Every value written to the test library for the test of a row, in the order written, from
// the prepared item file; the caller token is made from the clock at the time of the call.
QList<HandOverValue> handOverValues(int row);

// The pieces of those values.
QString responseFormatCode(const QStringList& items); // HL: two digits of each item's key
QString itemTextList(const QStringList& items);       // jl: each text after its key, "@#$@" behind
QString instructionText(const QString& templateText, int itemCount); // KL
qint32 timeoutLimit(int itemCount);                   // LL
qint32 itemKey(const QString& itemText);
QString testUserInfoText();                           // QL: the agent values of testUserInfo()

// Hands the test of a row over to the test library (see above).
void ToShowMain(int row);

// The hidden poller of the test library's download: at its end it unpacks the file and hands
// the test over again; a failed download closes the introduction.
class FrmDllState_Test : public DownloadPoller {
    Q_OBJECT
public:
    FrmDllState_Test();
    static FrmDllState_Test* instance();

private:
    void TmrState_Timer() override;
};

} // namespace qemm
