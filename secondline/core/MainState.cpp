/*
 * Holds the single main state of the library and answers catalogue and login lookups from it.
 */
#include "secondline/core/MainState.h"
#include "secondline/core/CurrentRecords.h"

namespace zub {

namespace {
MainState g_main;
} // namespace

MainState& mainState() { return g_main; }

void resetMainState() { g_main = MainState(); }

int highestTestId() { return g_main.TestEntry.isEmpty() ? 0 : int(g_main.TestEntry.size()) - 1; }

const TestRow* listedTest(qint32 id)
{
    if (id < 1 || id > highestTestId() || g_main.TestEntry.at(id).id != id)
        return nullptr;
    // Points into TestEntry: do not keep it across resetMainState or a change of the table.
    return &g_main.TestEntry.at(id);
}

bool UserLoginCheck() { return !currentUser().NAME.isEmpty(); }

} // namespace zub
