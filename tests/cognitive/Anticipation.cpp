/*
 * Makes the ball items of the anticipation test and turns the error of an answer into a score, a
 * rating and thresholds. Speed and slope are drawn at random and the rise is solved from them to
 * meet the target.
 */
#include "tests/cognitive/Anticipation.h"

#include "common/Numeric.h"
#include "tests/engine/core/EngineNumeric.h"

#include <QStringList>

namespace qemtest {

AnticipationItem BallItemCreate(double theta)
{
    AnticipationItem item;
    item.target = qMax(theta, -1.1);
    for (int tries = 1; tries <= 10000; ++tries) {
        item.attempts = tries;
        item.speed = 10 + GetRndNum(90);
        item.slope = 4 * double(randomSource().uniform());
        if (item.slope < 1)
            item.slope = 0;
        // With target 0, speed 80 and slope 2 the bracket is -1.337, so the rise is 14.24, rounded
        // to 14 and kept. Speed 50 gives 3, which is drawn again.
        item.rise = int(common::num::roundHalfEven((item.target - (0.0934 - 0.03653 * item.speed + 0.746 * item.slope)) / 0.0939));
        if (item.rise >= 10 && item.rise <= 50)
            break;
    }
    // The sign is chosen after the rise is solved, so the direction does not change it.
    if (GetRndNum(1) != 1)
        item.slope = -item.slope;
    return item;
}

int anticipationScore(double distance)
{
    if (distance < 200)
        return 4;
    if (distance < 500)
        return 3;
    if (distance < 900)
        return 2;
    if (distance < 1400)
        return 1;
    return 0;
}

QString anticipationRating(int score)
{
    switch (score) {
    case 4:
        return QStringLiteral("很完美　perfect");
    case 3:
        return QStringLiteral("很不错　good");
    case 2:
        return QStringLiteral("水平一般　moderate");
    case 1:
        return QStringLiteral("不太高　close to moderate");
    default:
        return QStringLiteral("比较差　failed");
    }
}

QString anticipationThresholds(double target)
{
    // Target 1 gives -0.856, 0.203, 1.438 and 3.215, in rising order.
    return QStringList{numberText(0.64 * target - 1.496), numberText(0.823 * target - 0.62), numberText(1.08 * target + 0.358),
                       numberText(1.456 * target + 1.759)}
        .join(QLatin1Char('#'));
}

} // namespace qemtest
