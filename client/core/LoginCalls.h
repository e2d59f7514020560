#pragma once

#include "client/core/ClientState.h"

#include <QString>
#include <QVector>

class QWidget;

namespace platform {
class Form;
}

// The login and the test-list calls: the login request and its answer, the member-name check,
// the login window's progress bar, the test catalogue (from its cache or from the service),
// the test table built from it, the member's done list, and the lookups and selections of
// test rows the windows use.
namespace qemm {

// --- Login ---

// The record a login sends (scrambled into its "code" value): name, this library's revision
// (the launcher's version in the agent edition, with the service code) and password.
QString loginRecord(const QString& name, const QString& password);
// The full login address for a record.
QString loginAddress(const QString& record);
// Reads a login answer into the member's values. False for a refusal and for an answer that
// cannot be read; in the agent edition only the member's index is read.
bool readLoginAnswer(const QString& answer, bool agent, MemberInfo& m);
// The identity query appended to account-site addresses, from the member's values; every
// value percent-encoded.
QString identityQuery(const MemberInfo& m);

// Sends the name and password to the service; a good answer fills the member's values and
// goes on into GettestList, a refusal shows the login window's message. The owner window is
// disabled while a request runs.
void WebLogin(const QString& name, const QString& password, platform::Form* owner);
// The message of a refused login.
QString loginFailedMessage(bool agent);

// The account-text check for member names and new passwords: 3 to 30 characters without any
// of the refused characters; the staff accounts always pass.
bool PwdCHK(const QString& text);

// The login window's progress bar (errors ignored; nothing when no login window is loaded).
void LoginPBs(double percent, const QString& text);

// --- Catalogue and test table ---

// The catalogue cache "qemldt.bak" of the program folder and the catalogue's address.
QString catalogueCacheFile();
QString catalogueAddress();
// The cached catalogue text when the cache is current for the stamp (its own stamp a number
// and, compared as texts, not below it); false otherwise.
bool cachedCatalogue(const QString& listStamp, QString& text);
// The catalogue text of a downloaded or fetched catalogue file's text: behind its 14-digit
// stamp; behind a stamp of another form (the login's stamp, or 14 characters) when that leaves
// a text whose first piece reads as a record; else the whole text, as a file without a stamp.
QString catalogueOfFileText(const QString& fileText, const QString& listStamp = {});
// The retry question of the catalogue step (before GBShow).
QString catalogueRetryQuestion();

// Takes the catalogue from the cache or the service, builds the test table and opens the
// edition's main window. A catalogue is downloaded at most once per login: after one download
// it is used whatever its stamp, and further attempts fetch and inflate it directly, with the
// retry question after three failed attempts; a declined question ends the client.
void GettestList();
// Unscrambles and joins the pieces of a catalogue text.
bool CteateSomeItem(const QString& text, QString& list, int& count);
// Builds the test table from the joined catalogue text.
bool CreateTestList(const QString& list);

// Fetches the member's done list and marks the test table (retries, then the retry question;
// a declined question ends the client through the fatal-error notice and gives false).
bool GetListDone(QWidget* owner, qint32 index);
// Marks the test table from a done-list answer.
void applyDoneList(const QString& answer);

// The row (1-based) of a test id, or 0; the window messages run between rows.
int GetTestIndex(qint32 id);
// The same lookup without letting the messages run: testIndexOf (TestTable.h).

// The rows of a list selector (only 15 is asked for: the charged tests that are paid and not
// used, in table order); an empty selection gives the single row 0.
void SelectsTests(int selector, QVector<qint32>& rows, bool filter, bool charged);

// Back to a fresh login: the download count of the catalogue step.
void resetLoginCalls();

} // namespace qemm
