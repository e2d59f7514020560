#pragma once

#include "secondline/core/MazeGenerator.h"

#include <QList>
#include <QString>
#include <QStringList>

// The arithmetic of a second-line test run, apart from its window: the item order, the item's
// stem and choice buttons, the answer and time lists, the score and the request bodies, the
// countdown and the counters of the back link.
namespace zub::testrun {

// The one uniform source of a run (item order and shuffled choices): seeded once per run.
using Uniform = maze::Uniform;

// The item order, place -> item index (both from 1; element 0 of the list is place 1). With
// `fixedOrder` 1 the definition's order; otherwise each place draws an item not placed yet. The
// used-items list ("/1/5/...") grows as the places are taken; `placed` is told each place.
QList<int> itemOrder(int count, qint32 fixedOrder, const Uniform& rnd, QString* usedItems = nullptr,
                     const std::function<void(int place)>& placed = {});
// The progress bar written after each place while the order is built.
QString orderProgressHtml(int place, int count);

// "Ta", "TA" and "ta" read 她 for a member of sex 1, else 他.
QString taReplaced(QString text, qint32 sex);
// The stem: the item text before its first "#".
QString itemStem(const QString& item, qint32 sex);
// The choices: "##" read as "#", the text after the first "#" split at "#" and at ASCII commas.
QStringList itemChoices(const QString& item, qint32 sex);
// The choice buttons of an item for the test's type: 1 side by side in the item's order, 2
// shuffled one under another, any other type none. Ids keep the choice numbers ("cmdchoice3");
// the letters A-G follow the screen places, none past the seventh.
QString choiceButtonsHtml(const QStringList& choices, qint32 type, const QString& imgFolder, const Uniform& rnd);

// The key list (the answers joined) and the time list (the times joined by ".").
QString keyList(const QStringList& answers);
QString timeList(const QList<qint64>& times);
// The score: per item the answer (an answer of an earlier start where the resume keys hold one),
// as it stands for keying mark "1", else choices - 1 - answer.
qint32 runScore(const QStringList& answers, const QString& keyingMarks, const QString& resumeKeys, qint32 choices);
// The bodies of the final upload and of the temporary save.
QString uploadBody(qint32 score, const QString& keys, const QString& times);
QString tempSaveBody(qint32 testId, const QString& keys, const QString& times);
// A temporary save is due after the s-th shown item of this run.
bool tempSaveDue(int shown, int itemCount, int answeredBefore);

// The countdown of the seconds left, "mm:ss".
QString countdownText(qint64 secondsLeft);
// The elapsed share of the time bar (t seconds against total characters / 2.5), 0 to 100.
int elapsedShare(qint64 seconds, qint64 totalChars);

// The shown places of this run (",", then "," and each place shown), the position and the
// count of shown items, stepped back so that the place before the current one is shown next.
struct ShownPlaces {
    QString list = QStringLiteral(",");
    int position = 0;
    int shown = 0;
};
void stepBack(ShownPlaces& places);

} // namespace zub::testrun
