#pragma once

#include <QString>
#include <QStringList>

// The texts of the test window's pages before the items, without a window: the questionnaire
// with the member's personal data, the self-evaluation sliders, the instruction page and the
// item-information block, the text routines they use, and the bodies of the two posts.
namespace zub {

// --- Text routines ---

// Every CR LF, lone CR and lone LF made CR LF.
QString GetVbcrlf(const QString& text);
// Every leading and every trailing repetition of the piece removed.
QString TrimSome(const QString& text, const QString& piece);
// Each digit d as the letter Asc("a") + d ("0" is "a", "12" is "bc").
QString Number2Char(const QString& digits);
// A text in lines of at most `lineLength` characters, each paragraph after the prefix: the
// half-width characters a button shows badly made full-width, a line never begun with a
// closing punctuation mark (the break moves back before it). The wrap flag is not used.
QString GetLineSplit(const QString& text, int lineLength, const QString& prefix = {}, bool wrap = false);

// --- The questionnaire ---

// The questions block of the question lines (joined by CR LF) under the title; `count` gets the
// number of questions shown.
QString UserinfoFormShow(const QString& lines, const QString& title, int* count = nullptr);

// The member's personal data the questionnaire shows and asks for.
struct PersonalInfo {
    int sex = 0;
    QString birthDate; // "yyyy-m-d"; a text that is not a date leaves year, month and day unset
    int edu = 0, marry = 0, job = 0, leader = 0, happy = 0, competency = 0;
    QString jobName;
};
// The personal-information table: ten lists on their labels or the member's values, and the
// job-name box (the red placeholder when the member has none).
QString CreateUserInfo(const PersonalInfo& info);
// The placeholder of the job-name box; it counts as an empty job name.
QString jobNamePlaceholder();
// The list ids of the table in reading order ("txtursex" ... "txturcompetency").
QStringList personalListIds();

// The QUES page of the question lines, title and personal data; hidden with `hidden` (a resumed
// run that starts at the instruction page).
QString quesPageHtml(const QStringList& questions, const QString& title, const PersonalInfo& info, bool hidden,
                     int* count = nullptr);

// The questionnaire's post: id, question count, the answers, the ten values (in the service's
// order) and the job name. `values` in personalListIds() order.
QString quesPostBody(qint32 testId, const QStringList& answers, const QList<int>& values, const QString& jobName);

// --- The self-evaluation ---

// The starting values of the nine sliders (index 0 is slider 1, always empty): sliders 2 to 9
// from the values of the last evaluation in this run ("v1,...,v9,"), else from the stored
// profile of 24 digits; a value that is not a number stays empty.
QStringList evaStartValues(const QString& evaValues, const QString& prefer);
// The nine sliders: slider 1 the test's own (its tagged text: TT, MIN, MAX), 2 to 9 the fixed
// pairs, each at its starting value or unset at 200.
QString GetEVAShow(const QString& evalText, const QStringList& startValues);
// The EVA page around the sliders (always hidden at first).
QString evaPageHtml(const QString& sliders);
// The self-evaluation's post: id and txteva0 ... txteva8.
QString evaPostBody(qint32 testId, const QList<int>& values);
// Three digits of a slider value (Right("000" & value, 3)).
QString threeDigits(int value);

// --- The instruction and item-information pages ---

// The how-to-use text with each numbered step "01. " ... on its own line.
QString howToUseLines(const QString& text);
// The instruction page; hidden unless `shown`. An item information longer than 20 characters
// makes the start button open the item-information page first.
QString instructionHtml(const QString& howToUse, int timeLimit, const QString& itemInfo, bool shown);
// The item-information block, and the instruction page's content that shows it with the start
// button.
QString itemInfoBlock(const QString& itemInfo);
QString itemInfoPageHtml(const QString& itemInfo);

} // namespace zub
