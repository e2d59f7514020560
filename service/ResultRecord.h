#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace service {

struct SampleTest;

// The value between the first "<tag>" and the first "</tag>" after it; found is false when
// either is missing.
QString tagValue(const QString& text, const QString& tag, bool* found = nullptr);

// A result record as the client sends it, in the member form (UN TI NT UI AK KY TH TM) or the
// agent form (UN TI TV NT UI ID AV AG TH KY TM); tags are read wherever they stand.
struct ResultRecord {
    bool agent = false;
    QString userName;
    int testId = 0;
    QString listNumber;
    QString userIndex;
    QString answers;     // KY: the answers' decimal texts joined
    QString theta;       // TH
    QString times;       // TM: each item's milliseconds followed by "."
    QString testVersion; // TV
    qint64 outIndex = 0; // ID: the agent's client record number
    QString clientVersion;
    QString serviceCode; // AG

    // nullopt when a required tag is missing or a number is not one.
    static std::optional<ResultRecord> parse(const QString& record);
};

// The answers of an answer text of `count` items: each answer one or two digits and one of
// `allowed` (all of 0..99 when empty), preferring one-digit answers; nullopt when the text
// cannot be read as `count` such answers.
std::optional<QList<int>> splitAnswers(const QString& text, int count, const QSet<int>& allowed = {});
// The times of a time text ("1523.0.872." gives 1523, 0, 872); nullopt unless it holds exactly
// `count` whole numbers each followed by ".".
std::optional<QList<qint64>> splitTimes(const QString& text, int count);
// The ability estimate of a theta text ("<N>1</N><1>0.52</1>,..."); nullopt when there is none.
std::optional<double> thetaOf(const QString& theta);

// The buttons a generic questionnaire item of this key (kind in the tens digit) offers.
int buttonsOfKey(int key);
// The answers a test's window can give.
QSet<int> allowedAnswers(const SampleTest& test, const QList<int>& keys);

struct ScaleScore {
    QString name;
    double value = 0;
};
// Simple scores: per scale the sum of the option points (option number + 1) of a
// questionnaire, the count of right answers of a keyed test, or the ability estimate.
QList<ScaleScore> scoreResult(const SampleTest& test, const QList<int>& keys, const QList<int>& answers,
                              const QString& theta);
QString scoreText(const QList<ScaleScore>& scores);
QList<ScaleScore> parseScoreText(const QString& text);
// What a scale of the test measures and how to read its score (empty for an unknown scale).
QString scaleAbout(const SampleTest& test, const QString& scaleName);

} // namespace service
