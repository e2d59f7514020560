#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The result record of a finished test: reading the test library's answer and time strings, the
// client's right and wrong marks and the record in the edition's tag order (PendingResult keeps
// it until the service has accepted it).
namespace qemm {

// The parts of the test library's answer string: the scrambled answer log behind the first "#",
// the ability block before the first "$" of what precedes it, and the answers (two digits each).
struct AnswerParts {
    QString answers;
    QString theta;
    QString log;
};
AnswerParts splitAnswerString(const QString& answerString);

// Items 1..count of the answers (two digits each) and the time string (each time followed by
// "."), into the 1-based arrays, which grow when they are too short.
void readItems(const QString& answers, const QString& timeString, int count, QVector<qint32>& answerArray,
               QVector<double>& timeArray);

// Right and wrong for items 1..count: an answer above 98 becomes 9; any other answer but 9
// becomes 1 when it equals the item's key and 0 when it does not; 9 stays 9.
void scoreAnswers(QVector<qint32>& answers, const QVector<qint32>& keys, int count);

// The answer text (decimal answers joined) and the time text (whole milliseconds, at most
// 999999999, each followed by ".") of items 1..itemCount. Raises when the arrays hold fewer
// items.
QString answerText(const QVector<qint32>& answers, int itemCount);
QString timeText(const QVector<double>& times, int itemCount);

// What a result record carries.
struct ResultFields {
    QString UserName;
    qint32 TestId = 0;
    QString ListNumber;
    QString UserIndex;
    QString Answers; // the answer text
    QString Theta;
    QString Times;   // the time text
    // Agent edition only.
    QString TestVersion;
    QString ClientRecord; // OI
    QString Revision;     // the client library's revision
    QString ServiceCode;  // GI
};
// The record of the user edition (UN TI NT UI AK KY TH TM) or the agent edition
// (UN TI TV NT UI ID AV AG TH KY TM).
QString buildResultRec(const ResultFields& fields, bool agentEdition);

// The lines of a text cut every `width` characters (the last one shorter; none for "").
QStringList cutLines(const QString& text, int width);

} // namespace qemm
