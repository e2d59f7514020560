/*
 * Keeps the test table, the current selection and the report request as single objects handed out
 * by reference, so later callers see what earlier ones wrote.
 */
#include "client/core/TestTable.h"

namespace qemm {

namespace {
// One placeholder row from the start makes testRowCount() 0, not -1.
QVector<TestRec> g_table(1);
Selection g_selection;
ReportRequest g_report;
} // namespace

QVector<TestRec>& testTable() { return g_table; }

void clearTestTable() { g_table = QVector<TestRec>(1); }

int testIndexOf(qint32 id)
{
    for (int i = 1; i < g_table.size(); ++i)
        if (g_table[i].TestId == id)
            return i;
    return 0;
}

Selection& selection() { return g_selection; }
ReportRequest& reportRequest() { return g_report; }

void resetTestTable()
{
    clearTestTable();
    g_selection = Selection();
    g_report = ReportRequest();
}

} // namespace qemm
