/*
 * Makes the items of a jumping ball task and steps the ball around a ring of places. Items are
 * drawn at random until one passes jumpingBallItemValid; BallJumps then moves one place per jump
 * and sometimes skips a place.
 */
#include "tests/cognitive/JumpingBall.h"

#include "common/Numeric.h"
#include "tests/engine/core/EngineNumeric.h"

#include <utility>

namespace qemtest {

namespace {

int clng(double v) { return int(common::num::roundHalfEven(v)); }

double uniform() { return double(randomSource().uniform()); }

} // namespace

bool jumpingBallItemValid(int places, int pace, int laps)
{
    const qint64 duration = qint64(places) * pace * laps;
    const int jumps = places * laps;
    return pace >= 100 && pace <= 500 && duration >= 20001 && duration <= 59999 && jumps >= 101 && jumps <= 179;
}

BallItem jumpingBallItem(double theta)
{
    static const char* const kPlaces = "1218243240485664";
    const double t = qBound(-30.0, 10 * theta, 30.0);
    BallItem item;
    for (;;) {
        item.attempts += 1;
        const int k = GetRndNum(7);
        item.places = QByteArray(kPlaces).mid(2 * k, 2).toInt();
        const double z = P2Z(uniform(), 1, 0, 0, 1000);
        const double q = 7 * (z + 4) / 8 + 1;
        item.laps = q > 4 ? clng(4 + 2 * (q - 4)) : int(q);
        // Pace is solved last, from the difficulty and the drawn places and laps: theta 0, 12
        // places and 10 laps give -32.021 / -0.118, rounded to 271. That is 32520 in duration and
        // 120 jumps, so it passes.
        item.pace = clng((t + 0.575 - 0.763 * item.places - 2.344 * item.laps) / -0.118);
        if (item.attempts > 500 || jumpingBallItemValid(item.places, item.pace, item.laps))
            return item;
    }
}

BallItem jumpingBallItemFor(double theta, double& difficulty)
{
    difficulty = theta;
    BallItem item = jumpingBallItem(theta);
    // More than 500 attempts marks a failed search, so the item is drawn again at difficulty 0 and
    // the caller is told so.
    while (item.attempts > 500) {
        difficulty = 0;
        item = jumpingBallItem(0);
    }
    return item;
}

BallJumps BallJumps::start(int places, int laps)
{
    BallJumps j;
    j.places = places;
    j.jumpsLeft = places * laps;
    j.spacing = clng(double(places) * laps / (6 + 8 * uniform()));
    j.skipLevel = clng(9 * uniform());
    return j;
}

std::pair<int, int> BallJumps::jump()
{
    static const int kJitter[] = {1, 2, 3, 4, -1, -2, -3, -4};
    ticks += 1;
    jumpsLeft -= 1;
    const int previous = current == 0 ? places : current;
    current += 1;
    const int jitter = kJitter[clng(3 * uniform()) * 2 + 1];
    // "Reaches": a target passed while the jitter moved stays reached.
    if (ticks >= spacing + jitter) {
        ticks = 0;
        const int v = clng(10 * uniform());
        if (v <= skipLevel && doubles < 8) {
            doubles += 1;
            current += 1;
            if (current > places)
                current = 1;
            jumpsLeft -= 1;
        }
    }
    // Place 0 stands for the last place between jumps. With 12 places, a jump from 11 returns {11,
    // 12}, or {11, 1} when it skips.
    const int reached = current;
    if (current == places)
        current = 0;
    return {previous, reached};
}

} // namespace qemtest
