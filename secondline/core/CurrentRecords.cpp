/*
 * Holds the shared records as file-level objects; a reset assigns empty values in place, so
 * references handed out earlier stay valid.
 */
#include "secondline/core/CurrentRecords.h"

namespace zub {

namespace {
CurrentUserRecord g_user;
CurrentTestRecord g_test;
QString g_evaValues;
} // namespace

CurrentUserRecord& currentUser() { return g_user; }
CurrentTestRecord& currentTest() { return g_test; }
QString& evaValues() { return g_evaValues; }

void resetCurrentRecords()
{
    g_user = CurrentUserRecord();
    g_test = CurrentTestRecord();
    g_evaValues.clear();
}

} // namespace zub
