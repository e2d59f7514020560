#pragma once

#include "common/ErrorReport.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QString>
#include <QVector>
#include <optional>

// The run discipline the test windows share: their set-up and item arrays, the per-item
// countdown bar, pauses, the quit rule, the result strings, the answer stopwatch and the
// engine's waits. The numeric helpers (GetRndNum, Z2P, P2Z, ItemRndReCreate on an order) come
// from the engine's numerics.
namespace qemtest {

// Prepares the current test window for a run (full screen, caption, title, close and pause
// pictures, item texts and order, answers 99 and times 0).
void FormTestIni();
// Splits the item list into the item texts and draws their order, the last item last. A list
// that does not hold every item ends the run with "ERROR.".
void ItemCreate();
// Re-orders the run's items by sections (1-based sizes), each section's last item last.
void ItemRndReCreate(const QVector<qint32>& sections);
// Waits the given seconds while events are processed (on the monotonic clock).
void LoopTime(double seconds);

// The countdown bar.
void PicTMColorIni();
void PicTMReset();
void PicTMDraw(int cell, bool isOn);

// The pause picture's action: at most two pauses in a run.
void TestPause();
// The quit rule: true when the test window may close. A failure of the rule is reported and
// answers false; `failure`, when given, receives the error.
bool UnloadTip(std::optional<common::Error>* failure = nullptr);
// Writes the answer and time strings (whole milliseconds) and sets the current item to the
// item count.
void SaveMyData();
// The texts of one answer and one time as the result strings hold them.
QString answerText(qint32 code);
QString timeText(double milliseconds);

// The answer stopwatch on the 32-bit millisecond clock; the span wraps with the clock.
void TimeStart();
qint32 TimeSpan();

// Shows a message box for the numerics' messages (error icon, the program's title).
void installNumericMessages();

} // namespace qemtest
