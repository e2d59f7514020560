#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the service's done check says about starting a test: whether the member has the points,
// and whether an unfinished run is resumed, with its step and the answers given so far.
namespace zub {

struct DoneCheck {
    enum Outcome {
        Refused,    // the answer holds no points, or an old unfinished run may not be resumed
        NeedPoints, // a new run the member's points do not cover
        NewRun,     // a new run: the service is asked to start it
        Resume,     // an unfinished run, resumed at `step` with `keys`
    } outcome = Refused;
    bool points = false; // NEEDSCORE and MYSCORE were both numbers
    qint32 need = 0;  // NEEDSCORE
    qint32 own = 0;   // MYSCORE
    qint32 step = 0;  // STEP
    QString keys;     // KEYLIST
};

class FrmWb;

// What a test start takes from the current definition (the definition window's store).
struct StartContent {
    QString price;       // TESTINFO/PRICE
    QString howToUse;    // TESTINFO/HOWTOUSE
    qint32 timeLimit = 0; // TESTINFO/TIME_LIMIT, seconds
    QString itemInfo;    // ITEMS/ITEM_INFO
    qint32 itemOrder = 0; // ITEMS/ITEM_ORDER, 0 when empty
    QString ques, quesTitle;       // QUES whole and QUES/TT
    QStringList quesParts;         // q1, q2, ... until the first empty one (at most 99)
    QString eval, evalTitle, evalMax, evalMin; // e0 whole, e0/TT, e0/MAX, e0/MIN
    QStringList items;   // i1, i2, ... until the first empty one (at most 999), keying mark cut off
    QString keys;        // the keying marks, one per item
    qint64 totalLength = 0; // the items' lengths added up
};

// Reads the start's values from the definition; progress 20, 30, then 42 + 2 per item (at most
// 100).
StartContent readStartContent(const FrmWb& wb, const std::function<void(int)>& progress = {});

// Reads the answer of "/test/zub_donecheck.asp".
DoneCheck readDoneCheck(const QString& answer);

// The question asked when the points do not cover the test.
QString pointsQuestion(qint32 need, qint32 own);

// The answers of a resumed run made as long as the items: missing answers are "-", answers
// beyond the last item are dropped. No answers at all give one "-" per item.
QString resumeAnswers(const QString& keys, int itemCount);
// The answers given before: the characters that are not "-".
int answeredBefore(const QString& keys);

// Fills the current test from the start's values for test `id` (its catalogue title), a resume
// step and the answers of an earlier start ("" for a new run): the run's own fields start empty.
void fillCurrentTest(const StartContent& content, qint32 id, const QString& title, qint32 step, const QString& answers);

} // namespace zub
