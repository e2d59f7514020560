#pragma once

#include <QtGlobal>

// The figure-puzzle packs of tests 248 to 256: the window cuts them by this table, not by its
// item texts, and the service's sample generator builds them to it. Picture 0 (the practice
// sheet, the same for every test) is bytes 1 to kFigurePuzzlePracticeEnd; picture 1 ends at
// the test's own offset.
namespace common {

inline constexpr qint64 kFigurePuzzlePracticeEnd = 59493;
inline constexpr qint32 kFigurePuzzleFirstTest = 248;
inline constexpr qint32 kFigurePuzzleLastTest = 256;

// The end of picture 1 of a test index (1-based byte position); 0 for an index outside 248..256.
inline constexpr qint64 figurePuzzleFormalEnd(qint32 testIndex)
{
    constexpr qint64 ends[] = {603138, 565687, 663546, 645114, 628914, 594945, 691242, 685125, 685125};
    return testIndex >= kFigurePuzzleFirstTest && testIndex <= kFigurePuzzleLastTest ? ends[testIndex - kFigurePuzzleFirstTest] : 0;
}

} // namespace common
