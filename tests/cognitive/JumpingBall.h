#pragma once

#include <QtGlobal>

// The items of the jumping-ball count: an item (places on the ring, laps, pace) drawn so that
// its predicted difficulty equals a target ability, and the jumps of the ball with its
// occasional double jumps, from the installed random source.
namespace qemtest {

struct BallItem {
    int places = 0;
    int pace = 0; // milliseconds per jump
    int laps = 0;
    int attempts = 0;
};

// One draw for the target θ (t = 10 θ, held to -30 .. 30): accepted when the pace lies in 100 to
// 500 ms, places x pace x laps in 20001 to 59999 and places x laps in 101 to 179, or after 500
// attempts (the last draw then stands).
BallItem jumpingBallItem(double theta);
// Whether an item keeps the limits above.
bool jumpingBallItemValid(int places, int pace, int laps);
// The item for a target: when 500 attempts did not suffice, an item for 0 instead, with its
// difficulty 0; `difficulty` is the target the item stands for.
BallItem jumpingBallItemFor(double theta, double& difficulty);

// The ball's run over one item.
struct BallJumps {
    int places = 0;
    int jumpsLeft = 0;
    int current = 0; // 0 before the first jump and after place N
    int ticks = 0;
    int spacing = 0;
    int skipLevel = 0;
    int doubles = 0;

    // The state at the start of an item.
    static BallJumps start(int places, int laps);
    // One jump: the place left and the place reached (1 to N). At most 8 double jumps; a double
    // jump from place N - 1 lands on place 1, one from place N on place 2.
    std::pair<int, int> jump();
};

} // namespace qemtest
