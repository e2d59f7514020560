#pragma once

#include <QString>
#include <QVector>

// The test table the catalogue fills, the test chosen in the main window, and the request
// record of the report window: the values the client windows share about tests.
namespace qemm {

// One row of the test table (rows 1 to n in catalogue order).
struct TestRec {
    qint32 TestId = 0;
    QString TestName;
    qint32 ItemCount = 0;
    qint32 UsedState = 2; // 1 used; 2 after parsing and before the done list
    QString DoneDate;     // "20" + the done list's date text
    qint32 Price = 0;     // whole yuan
    qint16 Category = 1;  // 1 to 7
    qint32 Charged = 0;   // non-zero: a charged test
    qint32 PaidAmount = 0;
    qint32 RowColour = 0;
    qint32 Popularity = 0;
    qint16 Rating = 0;    // 0 to 9
    qint32 DoneFieldA = 0; // print fee already paid
    qint32 DoneFieldB = 0;
    QString TestVersion;   // from the item file
};

// The table, 1-based: element 0 is an unused placeholder, so rows() is size() - 1.
QVector<TestRec>& testTable();
inline int testRowCount() { return int(testTable().size()) - 1; }
// The row of a test id in the table, 0 when the table has none (nothing else runs meanwhile).
int testIndexOf(qint32 id);
// Empties the table (keeps the placeholder row 0).
void clearTestTable();

// The test last chosen in the main window: table row (-1 until a choice) and test id, and the
// query appended to account-site addresses.
struct Selection {
    int SelectedTest = -1;
    qint32 SelectedTestId = -1;
    QString IdentityQuery;
};
Selection& selection();

// What the report window is asked to open.
struct ReportRequest {
    QString TestName;
    QString TestIdText;
    qint32 Price = 0;
    bool Paid = false;
    bool NoteWritten = false;
};
ReportRequest& reportRequest();

// Back to the values of a fresh library (empty table, no choice, empty request).
void resetTestTable();

} // namespace qemm
