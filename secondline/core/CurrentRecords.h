#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The two records the whole second line shares: the signed-in member and the test being taken.
// Both are empty at start and after resetGlobals().
namespace zub {

// The signed-in member, filled from the login-information answer. EMAIL not empty means
// "signed in".
struct CurrentUserRecord {
    qint32 ID = 0;
    QString NAME;      // nickname shown on pages, empty until chosen
    QString nickname;  // typed in the nickname form; copied into NAME when NAME is empty at login end
    QString EMAIL;
    QString MAILLIST;  // "1": receives the new-test mails
    qint32 SEX = 0;    // 1 male, otherwise female
    qint32 EDU = 0;
    qint32 JOB = 0;
    qint32 MARRY = 0;
    QString YEAR;        // birth date
    QString PREFER;      // 24 digits: sliders 2 to 9 of the last self-evaluation
    QString PREFER_TIME;
    qint32 LEADER = 0;
    qint32 HAPPY = 0;
    qint32 COMPETENCY = 0;
    QString JOBNAME;
    QString password;  // as typed at the last login, lower-cased and trimmed
    qint32 SCORE = 0;
    QString FACE;      // "noface.jpg" when none
    qint32 MAIL = 0;   // unread letters
    QString MA;        // mind age: "0" or empty when none, else years or years.months
    qint32 TF = 0;     // days of monthly service left
    QString RC;        // empty until the basic information was filled in
    qint16 VERIFY = 0; // 0 while the e-mail address is not confirmed
};

// The test being taken: filled by the test information page and the test start, run by the
// test window, read by the report.
struct CurrentTestRecord {
    qint32 needScore = 0;     // points the test costs
    QString normTime;         // definition element TIME
    qint32 id = 0;            // catalogue id
    QString title;
    qint32 price = 0;         // TESTINFO/PRICE
    QString evalText, evalTitle, evalMax, evalMin; // e0 whole, its TT, MAX, MIN
    qint32 extraEvalCount = 0;      // test-specific self-evaluation sliders (always 1)
    QList<qint32> evalValues;       // slider values of the self-evaluation page, 1-based in the page
    QString ques, quesTitle;        // QUES whole and its TT
    QStringList questions;          // q1, q2, ... (at most 99)
    QStringList questionAnswers;
    qint32 questionCount = 0;
    QString howToUse;               // TESTINFO/HOWTOUSE, reformatted for display
    qint32 timeLimit = 0;           // TESTINFO/TIME_LIMIT, seconds
    qint32 itemCount = 0;
    QStringList items;              // item texts without the keying mark
    qint64 totalChars = 0;          // the item texts' lengths added up
    QString keyingMarks;            // one per item, in item order
    QStringList answers;            // answer code per item, "-" until answered
    QList<qint64> itemTimes;        // milliseconds per item, 0 until answered
    qint32 currentItem = 0;         // index of the item on screen, 0 before the first
    QString startedAt;              // "yyyy-mm-dd hh:mm:ss" when the test page was built
    QString usedItems;              // "/"-delimited item indexes already placed in the order
    qint32 position = 0;            // places of the item order taken so far
    // sex, birth year, month, day, education, marital state, job type, position level, job
    // satisfaction, competence
    qint32 personal[10] = {};
    QString jobName;
    QString itemInfo;               // ITEMS/ITEM_INFO
    qint32 fixedOrder = 0;          // ITEMS/ITEM_ORDER: 1 keeps the definition order
    qint32 step = 0;                // where a resumed test restarts; 3 is the instruction page
    QString resumeKeys;             // one character per item from an earlier start, "-" unanswered
    qint32 answeredBefore = 0;      // characters of resumeKeys other than "-"
};

CurrentUserRecord& currentUser();
CurrentTestRecord& currentTest();
// The values of the last self-evaluation in this program run ("v1,v2,...,"), empty at start.
QString& evaValues();

// Both records and the run's self-evaluation values back to empty (resetGlobals() calls it).
void resetCurrentRecords();

} // namespace zub
