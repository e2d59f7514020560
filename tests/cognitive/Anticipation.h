#pragma once

#include <QString>
#include <QtGlobal>

// The items and the scoring of the time-movement anticipation test, from the installed random
// source: a ball's speed, rise and slope made for a target ability, the score of the error, and
// the graded thresholds of an item.
namespace qemtest {

struct AnticipationItem {
    double target = 0; // held to -1.1 at least
    int speed = 0;     // twips per move tick, 10 to 100
    int rise = 0;      // twips per unit of accumulated slope, 10 to 50
    double slope = 0;  // 0, or 1 to 4 with a random sign
    int attempts = 0;
};

// At most 10000 draws until the rise lies in 10 to 50 (the last draw stands after that).
AnticipationItem BallItemCreate(double theta);
// The score of an error distance in twips: 4 below 200, 3 below 500, 2 below 900, 1 below 1400,
// else 0.
int anticipationScore(double distance);
// The rating text of a score.
QString anticipationRating(int score);
// The four thresholds of an item made for θt, joined by "#".
QString anticipationThresholds(double target);

} // namespace qemtest
