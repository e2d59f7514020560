#pragma once

#include <QList>
#include <QString>

// The public chat room that the assistant polls over HTTP: the poll's request body, its tagged
// answer, the poll intervals, and the markup of the room's blocks in the member list (time,
// member on duty, the nightly talk's participants) and of today's topic. Names from the answer
// are escaped wherever they are written.
namespace pilo::pubchat {

struct Line {
    QString speaker; // A
    QString text;    // B
    QString time;    // D, "HH:MM:SS"
    int channel = 0; // K: 0 square, 1 topic, 2 staff room
};

struct Answer {
    QList<Line> lines;
    QString T;
    QString urlist;
    QString CP;
    QString ZN;
};

// Reads the line records from the start of the answer (a channel that is not a number takes the
// previous record's), then the other tags.
Answer parseAnswer(QString answer);

// The poll's form body.
QString pollBody(bool male, int age, int ownChars, const QString& name, bool hosted, int level, const QString& pagePath);

// The next poll interval in milliseconds.
int pollInterval(bool windowVisible, bool chatTabCurrent, bool privateOpen, int emptyPolls);

// "MON 26-02-15 19:30" from a 9-digit time; empty for anything else.
QString nowText(const QString& T, int year);
// The service time "19:30:07" (hour without a leading zero) from a 9-digit time and the local
// seconds; empty for anything else.
QString serviceTimeText(const QString& T, int localSeconds);
// Whether a line of the user's own, stamped `lineTime`, lies within 60 seconds of the service time.
bool isRecentEcho(const QString& lineTime, const QString& serviceTime);

// The member on duty.
QString dutyHtml(const QString& name);
// The content of the nightly talk's block: heading, numbered names (none for "False") and the
// booking link, which offers cancelling when the user is among the names.
QString night21Html(const QString& urlist, const QString& user);

struct TodayTopic {
    QString index;
    QString url;
    QString title;
    QString author;
    QString text;
};
// Today's topic from its page's answer; nothing in `index` when the answer is too short.
TodayTopic parseTodayTopic(QString answer);
QString todayTopicHtml(const TodayTopic& topic, const QString& base, const QString& chatWeb, const QString& user);

} // namespace pilo::pubchat
