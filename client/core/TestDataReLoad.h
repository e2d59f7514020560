#pragma once

#include <QString>

class QWidget;

// Results kept from an earlier failed upload, sent again before their test starts again, and the
// progress log a test sends with the answers given so far.
namespace qemm {

// TestDataReLoad (test id) is declared with the windows' operations (WindowSeams.h): 0 nothing
// uploaded, 1 uploaded and removed, 2 the upload failed again (the file is kept).

// The progress log of a test row: (agent edition: the service code) login name, "(" index ") ",
// test id, name and item count, then answer "@" time "@" key "a" for each item up to `count`,
// ending after the first item without a time.
QString progressLogText(int count, int row, qint32 testId);

// Sends the progress log of a test to the service; a failed request ends quietly.
void SaveNowLog(int count, int row, QWidget* owner, qint32 testId);

} // namespace qemm
