#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The second line's report arithmetic, without a window: the normal-curve percentile, the
// norm-group names and kinds, the member's age band, the report level, the distribution slice
// and the tagged report record the report page is built from; and the small statistics and
// binary-text conversions the maze shares.
namespace zub {

// The area of the standard normal curve between 0 and z over 4999 strips, rounded to three
// decimals (halves to even). z above 4 counts as 4; z of 0 or below gives 0.
double Z2P(double z);
// The percentile of a score against a group's mean and standard deviation, cut (not rounded)
// to one decimal; z is held within -3..3. 0 when the deviation is 0 or not a number.
double GetP(double mean, double sd, double score);
// The population standard deviation of the numbers the texts hold; 0 for no texts.
double GetSE(const QStringList& texts);
// A real as the service and the report read it: the shortest text that reads back the same.
QString realText(double v);
// Binary digits to a number, each step kept within a 16-bit Integer; 0 on overflow.
qint16 Bin2Int(const QString& text);
// A whole number as binary digits; 0 gives "0".
QString Int2Bin(qint32 n);

// The norm-group codes and names: 291 entries, 1-based (entry 0 is empty). Base codes (normal,
// sex, year, edu, job, marry) and their sex/year/edu combinations.
struct NormName {
    QString code;
    QString name;
};
const QList<NormName>& NormNameTable();
// The name of a norm-group code; empty when the table has no such code.
QString GetNorName(const QString& code);

// One norm group of a test's definition; group 1 is the reference for the overall percentile
// and the distribution.
struct NormGroup {
    QString code;
    QString name;
    qint32 size = 0;
    double mean = 0;
    double sd = 0;
    qint32 maximum = 0;
    qint32 minimum = 0;
    QString distribution; // 35 shares in per mille, "ddd." each, lowest slice first
    QString p;
};

// A norm group from its definition element: the code (attribute t) and the inner HTML with the
// tags S, M, SE, A, I, D and P. The name comes from the name table.
NormGroup normGroupOf(const QString& code, const QString& innerHtml);

// The age band 1..9 of an age in years (below 18 is 1, 46 and above 9).
int ageBand(int age);

// What the report needs of the member.
struct ReportMember {
    QString name;
    QString email;
    int sex = 0;
    QString year; // the birth year first ("1990" or "1990-05-01")
    int edu = 0;
    int job = 0;
    int marry = 0;
};

// The member's own group codes in the current year.
struct MemberCodes {
    QString sex, year, edu, job, marry;
};
MemberCodes memberCodes(const ReportMember& member, int currentYear);

// The kind of sub-group a norm-group code is for this member ("性别特征", ...,
// "性别/年龄阶段/教育程度"); empty when the group is not one of the member's.
QString subGroupKind(const QString& code, const MemberCodes& codes);

// The level letter of a percentile for a test with 2 or 3 report levels ("H", "M", "L"); empty
// for any other number of levels.
QString reportLevel(int levels, double percentile);

// The distribution slice 1..35 of a score between the group's minimum and maximum; a group
// whose maximum is not above its minimum puts every score in slice 1.
int distributionSlice(double score, double minimum, double maximum);
// The per-mille share of a slice in a distribution text; 0 when the text is short.
int sliceShare(const QString& distribution, int slice);

struct ReportInput {
    double score = 0;
    int levels = 0;              // EXPS COUNT
    QString exps;                // the EXPS block: WORDS_H, WORDS_L, EXP and the level texts
    QString testName, testTime, normTime;
    ReportMember member;
    int currentYear = 0;
    QList<NormGroup> groups;     // in definition order; empty when the definition has none
};

// The tagged report record. Without norm groups the record carries no percentile, level,
// distribution or sub-groups; the report page says that no norm is available.
QString buildReportRecord(const ReportInput& input);

} // namespace zub

namespace zub {

// The group description as the report page shows it: line breaks removed; a text longer than
// 150 characters cut after the first whole sentences ("。") that reach 150; then cut back to
// its last "。", which becomes "……". A text with no "。" is cut at 150 characters and given
// "……"; an empty one stays empty (the page leaves the block out).
QString shortenDescription(QString text);

// The reward the comment form offers: the points when the test's catalogue points are below 0
// (they are written negative), else "3-15".
QString noteReward(int points);

// The questions the comment form may ask before it posts; `ask` answers true for Yes.
enum class NoteQuestion { WriteSomething, WriteMore, ConfirmQuestion, WriteThirty };
// A missing rating, besides the questions: the form says so and posts nothing.
enum class NoteOutcome { Post, Stop, MissingRating };
struct NotePost {
    NoteOutcome outcome = NoteOutcome::Stop;
    QString note;  // trimmed; "无" for an empty note
    QString reply; // "1" or "0"
};
NotePost decideNotePost(const QString& note, const QStringList& ratings, bool reply,
                        const std::function<bool(NoteQuestion)>& ask);
// The comment post's body for a test.
QString notePostBody(qint32 testId, const NotePost& post, const QStringList& ratings);

} // namespace zub

namespace zub {

// A recommended book of a test's catalogue entry.
struct ReportBook {
    QString id, picture, title, author, note;
};

// What the report page needs besides the record.
struct ReportPageContext {
    qint32 testId = 0;
    int currentYear = 0;
    QString doneDate;       // the catalogue entry's done date, "yyyy-mm-dd ..."
    int points = 0;         // the catalogue entry's points
    ReportBook book;        // empty id: no book advice
    QString serviceUrl, serviceHost, imgFolder;
    bool titlePicture = false; // the test's title picture is in the image folder
};

// The report page of a record: the summary shown first and the detailed part hidden. Without a
// percentile in the record the page says that the test has no norm yet. The member's own name
// and e-mail are written as text, never as markup.
QString GetExpHtmlPage(const QString& record, const ReportPageContext& context);

// The extra block of test 92 as the service sends it, with "{" and "}" standing for "<" and ">".
QString moreInfoHtml(const QString& answer);

} // namespace zub

namespace zub {

// The report window's requests to the service (three tries of 25 seconds, the owner window
// left enabled). The comment: Taken when the answer's info is "1".
enum class NoteResult { Taken, Refused, Failed };
NoteResult postNote(qint32 testId, const NotePost& post, const QStringList& ratings, QWidget* owner);
// The rating of the score's place; its answer is not used.
void postMyScore(qint32 testId, const QString& value, QWidget* owner);
// Test 92's extra block as page markup; empty when the transfer fails.
QString fetchMoreInfo(QWidget* owner);

} // namespace zub
